#pragma once
// Tests that need an outside program (sox, flac, lame, …) start with VN_REQUIRE_TOOLS. On a
// developer's machine a missing tool skips the test; under CI (CI=true), where the set-up script
// installs every tool, it fails the test with the tool's name.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vntest {

bool ToolInstalled(const char* Tool);

struct TToolCheck {
    std::string Missing; // the missing tools' names, separated by spaces; empty when all are there
    bool Fails;          // a missing tool fails the test rather than skipping it
};
TToolCheck CheckTools(std::initializer_list<const char*> Tools);
// The same for files a package installs (plugins, sound fonts), by their paths.
TToolCheck CheckFiles(std::initializer_list<std::string> Paths);

// What a shell command prints on its standard output, with its errors too when WithErrors;
// empty when the command fails or runs past ToolTimeLimitSeconds (a tool waiting for input that
// never comes must not hang the test).
constexpr int ToolTimeLimitSeconds = 30;
std::string ToolOutput(const std::string& Command, bool WithErrors = false);

} // namespace vntest

#define VN_REQUIRE_TOOLS(...)                                                                      \
    if (const ::vntest::TToolCheck VnToolCheck = ::vntest::CheckTools({__VA_ARGS__});              \
        VnToolCheck.Missing.empty()) {                                                             \
    } else if (VnToolCheck.Fails)                                                                  \
        GTEST_FAIL() << "outside tool missing under CI: " << VnToolCheck.Missing;                  \
    else                                                                                           \
        GTEST_SKIP() << "outside tool missing: " << VnToolCheck.Missing

// Files that a package of the set-up script installs, checked as VN_REQUIRE_TOOLS checks tools.
#define VN_REQUIRE_FILES(...)                                                                      \
    if (const ::vntest::TToolCheck VnFileCheck = ::vntest::CheckFiles({__VA_ARGS__});              \
        VnFileCheck.Missing.empty()) {                                                             \
    } else if (VnFileCheck.Fails)                                                                  \
        GTEST_FAIL() << "installed file missing under CI: " << VnFileCheck.Missing;                \
    else                                                                                           \
        GTEST_SKIP() << "installed file missing: " << VnFileCheck.Missing
