/*
 * Runs ParseCommandLine over a table of parameter lists and compares the switch mask, file list,
 * render target and presence of an error with the expected row. A second test ties the usage text
 * to the parser: each long switch it looks for must be both printed and recognised.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Units/base/CommandLine.h"

namespace command_line_test {

using TParams = std::vector<std::u16string>;
// The switch's enum value is its bit number, so it must stay below 32 for the shift to be defined.
constexpr uint32_t Bit(TCommandSwitch S) { return 1u << uint32_t(S); }

struct TCase {
    TParams Params;
    uint32_t Switches;
    TParams Files;
    std::u16string RenderFile;
    bool Error;
};

TEST(CommandLine, SwitchesAreWholeWordsAndEverythingElseIsAFile)
{
    const TCase Cases[] = {
        {{u"/Reset"}, Bit(TCommandSwitch::Reset), {}, u"", false},
        {{u"/home/u/Reset"}, 0, {u"/home/u/Reset"}, u"", false},
        {{u"--no-splash"}, Bit(TCommandSwitch::NoSplash), {}, u"", false},
        {{u"/nosplash", u"--SETUP", u"/FullSetup"},
         Bit(TCommandSwitch::NoSplash) | Bit(TCommandSwitch::Setup) | Bit(TCommandSwitch::FullSetup), {}, u"", false},
        {{u"--", u"/Setup", u"--bogus"}, 0, {u"/Setup", u"--bogus"}, u"", false},
        {{u"--render", u"out.wav"}, Bit(TCommandSwitch::Render), {}, u"out.wav", false},
        {{u"--render", u"--"}, Bit(TCommandSwitch::Render), {}, u"--", false},
        // A path that begins like the short render switch is a path.
        {{u"/Rock/x.vnp"}, 0, {u"/Rock/x.vnp"}, u"", false},
        {{u"/R", u"x.vnp"}, 0, {u"/R", u"x.vnp"}, u"", false},
        {{u"-bogus", u"/bmp", u"song.vnp"}, Bit(TCommandSwitch::BMP), {u"-bogus", u"song.vnp"}, u"", false},
        {{u"--bogus"}, 0, {}, u"", true},
        {{u"song.vnp", u"--render"}, 0, {u"song.vnp"}, u"", true},
    };
    for (const TCase& C : Cases) {
        const TCommandLine Line = ParseCommandLine(C.Params);
        // Labels a failure with the row's first parameter, so a row needs at least one; the
        // narrowing to char suits ASCII only.
        const std::string First(C.Params[0].begin(), C.Params[0].end());
        EXPECT_EQ(Line.Switches, C.Switches) << First;
        EXPECT_EQ(Line.Files, C.Files) << First;
        EXPECT_EQ(Line.RenderFile, C.RenderFile) << First;
        // Only the presence of an error is compared, so its wording may change freely.
        EXPECT_EQ(!Line.Error.empty(), C.Error) << First;
    }
}

TEST(CommandLine, UsageNamesEveryLongForm)
{
    const std::string Usage = CommandLineUsage();
    for (const char* Word : {"--setup", "--full-setup", "--icon-setup", "--plugin-setup", "--remove-dxi",
                             "--remove-rewire", "--reset", "--no-splash", "--bmp", "--render"}) {
        EXPECT_NE(Usage.find(Word), std::string::npos) << Word;
        TCommandSwitch S;
        // Widening char by char is enough because the switch names are ASCII.
        EXPECT_TRUE(FindCommandSwitch(std::u16string(Word, Word + strlen(Word)), S)) << Word;
    }
}

} // namespace command_line_test
