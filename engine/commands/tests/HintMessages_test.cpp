/*
 * Table-driven checks of how hint strings with leading "^" codes are taken apart, and of the texts
 * built for gauges, song positions and times. The first two tests give similar strings to two
 * parsers: ParseHintPrefix returns the visible text and flags, while ParseHintCodes keeps what
 * each code carried in THintCodes. The last test goes the other way, from numbers to text, and
 * takes its song from TSongFixture.
 */
#include "engine/commands/HintMessages.h"

#include <gtest/gtest.h>

#include "engine/channels/tests/SongStateFixture.h"

namespace {

TEST(HintMessages, LeadingCodesAreRemovedAndReported)
{
    // Codes count only at the front of the hint. In "^aA^1" the "A" ends the run, so the later
    // "^1" stays as text, and "Plain ^h" loses nothing.
    const struct {
        const char16_t* Hint;
        const char16_t* Visible;
        int32_t Flags;
    } Cases[] = {
        {u"^.kLoading", u"Loading", hpGauge},
        {u"^.k", u"", hpGauge},
        {u"^.", u"", hpGauge},
        {u"^^F5^Playlist", u"Playlist", 0},
        {u"^^no closing", u"no closing", 0},  // only the code's two characters go
        {u"^?172^^d^^+- ^Pattern 1", u"Pattern 1", 0},
        {u"^_second line^Text", u"Text", hpPopup},
        {u"^`popup\rtext^Text", u"Text", hpPopup},
        {u"^hFailed autosaving", u"Failed autosaving", 0},
        {u"^a^1^ZC", u"C", 0},
        {u"^aA^1", u"A^1", 0},
        {u"^", u"^", 0},
        {u"Plain ^h", u"Plain ^h", 0},
        {u"", u"", 0},
    };
    for (const auto& C : Cases) {
        // No row expects -1, so a parser that leaves Flags unwritten fails the check.
        int32_t Flags = -1;
        EXPECT_EQ(ParseHintPrefix(C.Hint, Flags), C.Visible) << std::u16string(C.Hint).size();
        EXPECT_EQ(Flags, C.Flags) << std::u16string(C.Visible).size();
        EXPECT_EQ(StripHintPrefix(C.Hint), C.Visible);
    }
}

TEST(HintMessages, TheCodesKeepWhatTheHintBarDraws)
{
    // ProgressStep is the letter's distance from "a": "k" gives 10 and "u" gives 20. "v" would be
    // 21, so -1 is expected.
    const struct {
        const char16_t* Hint;
        int32_t ProgressStep;
        bool HelpMark;
        const char16_t *HelpTopic, *Shortcut, *Line2, *Replacement, *Icons, *Text;
    } Cases[] = {
        {u"^.kLoading", 10, false, u"", u"", u"", u"", u"", u"Loading"},
        {u"^.uDone", 20, false, u"", u"", u"", u"", u"", u"Done"},
        {u"^.vBeyond", -1, false, u"", u"", u"", u"", u"", u"Beyond"},  // past "u": no ring
        {u"^hFailed", -1, false, u"", u"", u"", u"", u"h", u"Failed"},
        {u"^^s^main", -1, false, u"", u"s", u"", u"", u"", u"main"},
        {u"^?169^^d^^+- ^Pattern 1", -1, true, u"169", u"+- ", u"", u"", u"d", u"Pattern 1"},
        {u"^_line^Text", -1, false, u"", u"", u"line", u"", u"", u"Text"},
        {u"^`repl^Text", -1, false, u"", u"", u"", u"repl", u"", u"Text"},
        {u"^?open", -1, true, u"", u"", u"", u"", u"", u"open"},  // unterminated: the mark stays
        {u"^_open", -1, false, u"", u"", u"", u"", u"", u"open"},
        {u"^b^m^aZ", -1, false, u"", u"", u"", u"", u"bm", u"Z"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::u16string(C.Hint).size());
        const THintCodes Codes = ParseHintCodes(C.Hint);
        EXPECT_EQ(Codes.ProgressStep, C.ProgressStep);
        EXPECT_EQ(Codes.HasHelpMark, C.HelpMark);
        EXPECT_EQ(Codes.HelpTopic, C.HelpTopic);
        EXPECT_EQ(Codes.Shortcut, C.Shortcut);
        EXPECT_EQ(Codes.Line2, C.Line2);
        EXPECT_EQ(Codes.Replacement, C.Replacement);
        EXPECT_EQ(Codes.IconLetters, C.Icons);
        EXPECT_EQ(Codes.Text, C.Text);
    }
}

TEST(HintMessages, GaugeLevelsSongPositionsAndTimes)
{
    // With Max 100, 0 gives "a", 50 gives "k" and 100 gives "u", the same 21 levels the parser
    // reads. 3000000000 does not fit in 32 bits, so narrowing the value would show in that row.
    const struct {
        int64_t Value, Max;
        const char16_t* Text;
    } Gauges[] = {{0, 100, u"^.aSaving"}, {100, 100, u"^.uSaving"}, {50, 100, u"^.kSaving"},
                  {1, 0, u"^.uSaving"},  // Max 0 counts as 1: 21, capped at 20
                  {3000000000LL, 3000000000LL, u"^.uSaving"}};
    for (const auto& G : Gauges)
        EXPECT_EQ(HintValueGaugeText(u"Saving", G.Value, G.Max), G.Text) << G.Value << "/" << G.Max;

    TSongFixture F;
    EXPECT_EQ(GetHintValue_SongPos(F.Song, 0), u"1:01:00");
    // 847 ticks are two bars of 384, three steps of 24 and 7 ticks. Bars and steps count from one
    // and ticks from zero, hence 3:04:07.
    EXPECT_EQ(GetHintValue_SongPos(F.Song, 384 * 2 + 24 * 3 + 7), u"3:04:07");
    // 48ths of a step at 24 ticks a step.
    const struct {
        int32_t Value;
        const char16_t* Text;
    } Times[] = {{0, u"0:00"}, {48, u"1:00"}, {50, u"1:01"}, {48 * 3 + 24, u"3:12"}, {-72, u"-1:12"}};
    // The part after the colon is in ticks: 50 is one step and 2/48, which is one tick of 24. For
    // -72 the sign stands before 1:12, so the value is not rounded down to -2 steps.
    for (const auto& T : Times)
        EXPECT_EQ(GetHintValue_Time(F.Song, T.Value), T.Text) << T.Value;
}

} // namespace
