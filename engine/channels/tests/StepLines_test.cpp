/*
 * Checks the storage of step lines, the colours and texts of step parameters, and the switching of
 * steps as notes. SetFX writes into a channel's line for a pattern, which comes into being on the
 * first value that differs from its default, while PRSetBit adds, mutes or deletes notes of the
 * current pattern. After a PRSetBit the channel's step summary can be read back through PRGetBit
 * without a separate scan.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/QuickRegIniFile.h"
#include "engine/channels/tests/StepsFixture.h"
#include "testing/TempVelvonaHome.h"

namespace {

TEST(StepLines, WritesAndEmptiness)
{
    TStepsFixture F;
    TStepLines& L = F.Chan(0).SSGrid.Lines;
    const int32_t SSLength = 16;

    // A default value allocates nothing and changes nothing.
    F.Steps.SetFX(F.Chan(0), 3, 5, spVelocity, 100);
    EXPECT_EQ(L.Line(3), nullptr);
    EXPECT_TRUE(L.IsPatVirgin(3, SSLength));
    EXPECT_TRUE(F.PatLinks.Calls.empty());

    // A note other than 60 is content, but no step is on.
    F.Steps.SetFX(F.Chan(0), 3, 5, spNote, 61);
    ASSERT_NE(L.Line(3), nullptr);
    EXPECT_EQ(L.Line(3)->At(spVelocity, 0), 100); // the other rows hold their defaults
    EXPECT_FALSE(L.IsPatEmpty(3, SSLength));
    // Three degrees are told apart: a line with a changed parameter is neither empty nor virgin,
    // yet it is still empty of steps until a dot is on.
    EXPECT_TRUE(L.IsPatEmpty_Step(3, SSLength));
    EXPECT_FALSE(L.IsPatVirgin(3, SSLength));
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"SetProjectModified", "UpdateProjectWorkTime"}));
    // Steps at or past SSLength do not count.
    EXPECT_TRUE(L.IsPatEmpty(3, 5));
    EXPECT_TRUE(L.IsPatVirgin(3, 5));

    F.Steps.SetFX(F.Chan(0), 3, 9, spDot, StepDotOn);
    EXPECT_FALSE(L.IsPatEmpty_Step(3, SSLength));
    EXPECT_EQ(L.FirstStepOn(3, SSLength), 9);
    // The length is an exclusive end, so step 9 is not found when 9 steps are searched.
    EXPECT_EQ(L.FirstStepOn(3, 9), -1);

    L.ResetPat(3);
    EXPECT_EQ(L.Line(3), nullptr);
    EXPECT_TRUE(L.IsPatEmpty(3, SSLength));
}

TEST(StepLines, NextLineFindsThePatternsWithLinesAcrossWords)
{
    TStepsFixture F;
    TStepLines& L = F.Chan(0).SSGrid.Lines;
    // 63 and 64 lie on either side of a multiple of 64, and the first and last of these patterns
    // test the ends of the search.
    for (const int32_t P : {1, 63, 64, LastPatNum})
        L.AllocPat(P);
    // The search includes its starting pattern, so 1 finds 1. PatternCount means that nothing was
    // found, and it is accepted as a start as well, which lets a loop over the lines end cleanly.
    const std::vector<std::pair<int32_t, int32_t>> FromTo = {
        {0, 1}, {1, 1}, {2, 63}, {64, 64}, {65, LastPatNum}, {PatternCount, PatternCount}};
    for (const auto& [From, To] : FromTo)
        EXPECT_EQ(L.NextLine(From), To) << From;
    L.ResetPat(63);
    L.ResetPat(LastPatNum);
    EXPECT_EQ(L.NextLine(2), 64);
    EXPECT_EQ(L.NextLine(65), PatternCount);
}

// Lines share blocks: resetting some patterns, or emptying a block, leaves the others' steps,
// and a pattern that takes a freed place starts from the defaults.
TEST(StepLines, EachPatternKeepsItsOwnLineAsOthersAreResetAndRetaken)
{
    TStepsFixture F;
    TStepLines& L = F.Chan(0).SSGrid.Lines;
    constexpr int32_t Patterns = 20;
    // The step set depends on the pattern number, so a line handed to the wrong pattern shows up
    // as a wrong first step.
    for (int32_t P = 1; P <= Patterns; ++P)
        L.SetFX(P, P % StepLineSteps, spDot, StepDotOn);
    for (int32_t P = 1; P <= Patterns; P += 2)
        L.ResetPat(P);
    for (int32_t P = 1; P <= Patterns; P += 4)
        L.AllocPat(P);
    for (int32_t P = 1; P <= Patterns; ++P) {
        // Of 1 to 20, the even patterns are left alone, 1, 5, 9, 13 and 17 are reset and allocated
        // again, and 3, 7, 11, 15 and 19 stay without a line. A retaken line must have no step on,
        // whatever its block held before.
        const bool Kept = P % 2 == 0, Retaken = P % 4 == 1;
        ASSERT_EQ(L.Line(P) != nullptr, Kept || Retaken) << P;
        EXPECT_EQ(L.FirstStepOn(P, StepLineSteps), Kept ? P % StepLineSteps : -1) << P;
    }
    for (int32_t P = 1; P <= Patterns; ++P)
        L.ResetPat(P);
    EXPECT_EQ(L.NextLine(0), PatternCount);
}

TEST(StepLines, ParameterColours)
{
    for (int32_t Row = 0; Row < StepParamCount; ++Row) {
        SCOPED_TRACE(Row);
        uint32_t Expected = 0;
        if (Row < 7) {
            // Seven rows share the hue circle evenly. Row 2 gives 7 / 7 + 0.41333 = 1.41333,
            // wrapped to 0.41333. Rows from 7 on have colour 0.
            const double Hue = std::fmod((9.0 - Row) / 7.0 + 0.41333333, 1.0);
            Expected = HSLToColorBalanced(float(Hue), 0.55f, 0.5f);
            if (Row == 0)
                Expected = BrightenColor(Expected, 8);
        }
        EXPECT_EQ(StepParams()[size_t(Row)].Color, Expected);
    }
}

TEST(StepLines, ParameterAndPositionTexts)
{
    TStepsFixture F;
    // Values are clamped before they are converted: 300 becomes 128 for the pan. Rows 3 and 4 show
    // 2 * value - 255, so 128 reads 1, and row 5 shows 10 * (value - 120), so 999 is cut to 240
    // and reads 1200. Rows 7 and 8 have no text.
    const struct {
        int32_t Row, Value;
        const char16_t* Text;
    } Cases[] = {
        {0, 64, u"pan 64 128"},       {0, 300, u"pan 128 128"},   {1, -5, u"percent 0 128"},
        {2, 100, u"percent 100 128"}, {3, 0, u"percent -255 255"}, {4, 255, u"percent 255 255"},
        {3, 128, u"percent 1 255"},   {5, 120, u"cents 0"},        {5, 0, u"cents -1200"},
        {5, 999, u"cents 1200"},      {6, 12, u"time 12"},         {7, 60, u""},
        {8, 1, u""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Row << " " << C.Value);
        EXPECT_EQ(F.Steps.GetStepParamText(C.Row, C.Value), C.Text);
    }

    F.Steps.ShowStepParamHint(1, 64, u"Velocity");
    EXPECT_EQ(F.StepLinks.Hints, (std::vector<std::u16string>{u"^^percent 64 128^Velocity"}));

    const int32_t SSLength = F.Patterns.Pattern(F.SongRig.Song.CurPatNum).SSLength;
    EXPECT_EQ(F.Steps.StepPosText(0), u"pos 0 384 0");
    const std::string Last = "pos " + std::to_string((SSLength - 1) * 24) + " 384 0";
    EXPECT_EQ(F.Steps.StepPosText(SSLength - 1), std::u16string(Last.begin(), Last.end()));
    // A step outside 0 to SSLength - 1 gives an empty text and not the position of a step that the
    // pattern lacks.
    EXPECT_EQ(F.Steps.StepPosText(SSLength), u"");
    EXPECT_EQ(F.Steps.StepPosText(-1), u"");
}

TEST(StepEdit, SettingAStepAddsAStepNote)
{
    TStepsFixture F;
    F.Steps.PRSetBit(F.Chan(1), 3, 1);
    TNoteRecChannel& Notes = F.CurNotes();
    ASSERT_EQ(Notes.Count(), 1);
    const TNoteEvent& E = Notes.Note(0);
    // Step 3 starts at 3 * 24 = 72 ticks. The channel number sits above the low 16 bits of the ID,
    // so 0x14000 belongs to channel 1, and a length of 0 marks a step note.
    EXPECT_EQ(E.Time, 72);
    EXPECT_EQ(E.ID, 0x14000);
    EXPECT_EQ(E.Length, 0);
    EXPECT_EQ(E.NoteNum, 60);
    EXPECT_EQ(E.Levels.Word(), DefaultNoteLevels);
    EXPECT_EQ(E.PitchOfs, DefaultPitchOfs);
    EXPECT_EQ(E.Release, DefaultRelease);
    // The summaries follow at once.
    EXPECT_EQ(F.Chan(1).SSGrid.PRGetBit(3), 1);
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(3), 0);
    EXPECT_EQ(F.PatLinks.Calls.back(), "UpdateProjectWorkTime");
    EXPECT_EQ(F.StepLinks.Calls.front(), "RepaintStepGrid 0");
}

TEST(StepEdit, ClearingDeletesEveryNoteOfTheChannelInTheStep)
{
    TStepsFixture F;
    const int32_t Cur = F.SongRig.Song.CurPatNum;
    F.AddNote(Cur, 48, 0);
    F.AddNote(Cur, 48, 0, 10, 64);
    F.AddNote(Cur, 49, 1);
    F.AddNote(Cur, 50, 0);
    F.AddNote(Cur, 72, 0);
    // Step 2 covers ticks 48 to 71. Both notes at 48 and the one at 50 go, whatever their length;
    // 49 belongs to channel 1, and 72 is already step 3.
    F.Steps.PRSetBit(F.Chan(0), 2, 0);
    TNoteRecChannel& Notes = F.CurNotes();
    ASSERT_EQ(Notes.Count(), 2);
    EXPECT_EQ(Notes.Note(0).Time, 49);
    EXPECT_EQ(Notes.Note(0).ChanID(), 1);
    EXPECT_EQ(Notes.Note(1).Time, 72);
}

TEST(StepEdit, MuteRemovedStepsMutesAndUnmutesTheSameNote)
{
    // Declared before Settings, so it is destroyed after it and the settings have their home for
    // as long as they live.
    vntest::TTempVelvonaHome Home;
    TQuickRegIniFile Settings(u"Software\\Quorvane\\Velvona 12");
    TStepsFixture F;
    F.Steps.ReadSettings(Settings);
    EXPECT_FALSE(F.Steps.MuteRemovedSteps);
    Settings.WriteBool(u"General\\TamborelMainForm", u"MuteRemovedSteps", true);
    F.Steps.ReadSettings(Settings);
    ASSERT_TRUE(F.Steps.MuteRemovedSteps);

    F.Steps.PRSetBit(F.Chan(0), 4, 1);
    F.Steps.PRSetBit(F.Chan(0), 4, 0);
    TNoteRecChannel& Notes = F.CurNotes();
    // Clearing the step kept the note and muted it. A muted note counts as no step, and setting
    // the step again has to find this note and unmute it; adding a new one would make the count 2.
    ASSERT_EQ(Notes.Count(), 1);
    EXPECT_TRUE(Notes.Note(0).IsMuted());
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(4), 0);
    F.Steps.PRSetBit(F.Chan(0), 4, 1);
    ASSERT_EQ(Notes.Count(), 1);
    EXPECT_FALSE(Notes.Note(0).IsMuted());
    EXPECT_EQ(F.Chan(0).SSGrid.PRGetBit(4), 1);
}

} // namespace
