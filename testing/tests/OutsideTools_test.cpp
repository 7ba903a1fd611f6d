/*
 * Pins down how missing outside tools are reported by name, and when they fail a test: that
 * depends on CI, which is overridden for a scope so the runner's own value has no say.
 */
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

void NeedsAnAbsentTool() { VN_REQUIRE_TOOLS("sh", "vn-absent-tool"); }

} // namespace

TEST(OutsideTools, AMissingToolFailsOnlyUnderCi)
{
    struct Case {
        const char* Ci;
        bool Fails;
    };
    // An empty CI and the word false count the same as an unset one.
    for (const Case& C : {Case{"true", true}, Case{"1", true}, Case{nullptr, false}, Case{"", false},
                          Case{"false", false}}) {
        vntest::TScopedEnv Env("CI", C.Ci);
        const vntest::TToolCheck Check = vntest::CheckTools({"sh", "vn-absent-tool", "vn-other-absent-tool"});
        EXPECT_EQ(Check.Missing, "vn-absent-tool vn-other-absent-tool");
        EXPECT_EQ(Check.Fails, C.Fails) << (C.Ci ? C.Ci : "unset");
    }
    EXPECT_EQ(vntest::CheckTools({"sh"}).Missing, "");
}

TEST(OutsideTools, ATestNeedingAnAbsentToolFailsUnderCiWithTheToolsName)
{
    vntest::TScopedEnv Env("CI", "true");
    EXPECT_FATAL_FAILURE(NeedsAnAbsentTool(), "outside tool missing under CI: vn-absent-tool");
}

TEST(OutsideTools, OnlyExecutableFilesOnThePathCount)
{
    EXPECT_TRUE(vntest::ToolInstalled("sh"));
    EXPECT_FALSE(vntest::ToolInstalled("vn-absent-tool"));
    // Replaced only after the sh lookup above, which needs the real PATH.
    vntest::TScopedEnv Path("PATH", "/etc:/");
    EXPECT_FALSE(vntest::ToolInstalled("passwd")); // /etc/passwd is not executable
    EXPECT_FALSE(vntest::ToolInstalled("tmp"));    // a folder
}

TEST(OutsideTools, ACommandKeepsItsQuotesUnderTheTimeLimit)
{
    // printf reuses its format for each argument, so a split 'a b' would give a|b| instead of a
    // b|.
    EXPECT_EQ(vntest::ToolOutput("printf '%s|' 'a b' \"it's\" && echo"), "a b|it's|\n");
    EXPECT_EQ(vntest::ToolOutput("echo out; echo err >&2", true), "out\nerr\n");
    // A failing exit status empties the result, though echo had already printed.
    EXPECT_EQ(vntest::ToolOutput("echo out; false"), "");
}
