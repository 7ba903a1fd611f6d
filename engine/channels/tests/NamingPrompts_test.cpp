/*
 * Checks the prompts that name patterns and playlist tracks, the clearing of the playlist and the
 * choice of a pattern for main automation. The fixture's recording links take the place of the
 * dialog: once Accept is set they hand back the entered name, colour and icon, and they log the
 * dialogs shown and the calls made. A test therefore prepares the song, runs the function and
 * compares both the song's tables and those logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "engine/channels/NamingPrompts.h"
#include "engine/channels/PlaylistHelpers.h"
#include "engine/channels/tests/PatternsFixture.h"
#include "testing/ScopedOverride.h"

namespace {

class NamingPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        F.PatLinks.EnteredName = u"Bass";
        F.PatLinks.EnteredColor = 0x0000FF;
        F.PatLinks.EnteredIcon = 12;
    }
    // Searches the log for both calls wherever they are, so neither their order nor calls between
    // them matter.
    bool Modified() const
    {
        const auto& Calls = F.PatLinks.Calls;
        return std::find(Calls.begin(), Calls.end(), "SetProjectModified") != Calls.end() &&
               std::find(Calls.begin(), Calls.end(), "UpdateProjectWorkTime") != Calls.end();
    }
    // Declared before F, so the folder is already replaced while the fixture is built and is put
    // back after the fixture is gone.
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, u"/opt/velvona/"};
    TPatternsFixture F;
};

TEST_F(NamingPromptsTest, SelectedPatternsGetTheNameAndUniqueVariants)
{
    F.PatLinks.PatSelFirst = 4;
    F.PatLinks.PatSelLast = 6;
    F.Song.PatternTable[4].Name = u"Old";
    F.Song.PatternTable[4].Color = 0x304050;
    F.Song.PatternTable[6].Name = u"Bass #2"; // its old name does not push the new ones along
    F.PatLinks.Accept = true;
    // Pattern -1 means the selection, here patterns 4 to 6. The dialog opens with the name and
    // colour of the first of them.
    PromptPatternName(F.Patterns, 30, 40, -1);

    ASSERT_EQ(F.PatLinks.Dialogs.size(), 1u);
    const TRecordingPatternLinks::TDialog& D = F.PatLinks.Dialogs[0];
    EXPECT_EQ(D.Title, u"Name for patterns");
    EXPECT_EQ(D.Name, u"Old");
    EXPECT_EQ(D.Color, 0x304050);
    EXPECT_EQ(D.X, 30);
    EXPECT_EQ(D.Y, 40);
    EXPECT_EQ(D.PresetsFile, u"/opt/velvona/System/Config/NamePresets_Pattern.txt");
    // Names are given out in pattern order: 4 takes the plain name, 5 the variant #2, and 6 moves
    // on to #3.
    EXPECT_EQ(F.Song.PatternTable[4].Name, u"Bass");
    EXPECT_EQ(F.Song.PatternTable[5].Name, u"Bass #2");
    EXPECT_EQ(F.Song.PatternTable[6].Name, u"Bass #3");
    for (int32_t N = 4; N <= 6; ++N)
        EXPECT_EQ(F.Song.PatternTable[size_t(N)].Color, NormalizeClipColor(0x0000FF)) << N;
    EXPECT_TRUE(Modified());
}

TEST_F(NamingPromptsTest, OnePatternIsNamedAsEntered)
{
    F.Song.PatternTable[3].Name = u"Bass";
    F.PatLinks.Accept = true;
    // A pattern number given outright names that pattern alone, and the name is kept as typed even
    // though pattern 3 already has it.
    PromptPatternName(F.Patterns, 0, 0, 12);
    ASSERT_EQ(F.PatLinks.Dialogs.size(), 1u);
    EXPECT_EQ(F.PatLinks.Dialogs[0].Title, u"Имя паттерна 12");
    EXPECT_EQ(F.Song.PatternTable[12].Name, u"Bass");
}

TEST_F(NamingPromptsTest, CancelChangesNothing)
{
    F.PatLinks.PatSelFirst = 2;
    F.PatLinks.PatSelLast = 3;
    F.Song.PatternTable[2].Name = u"Keep";
    F.Song.PLTrackTable[7].Name = u"Drums";
    F.Song.PLTrackTable[7].IconIndex = 2;
    // Accept is not set in this test, so both dialogs end as cancelled.
    PromptPatternName(F.Patterns, 0, 0, -1);
    SetPLTrackProps(F.Patterns, 0, 0, 7, 1);
    EXPECT_EQ(F.PatLinks.Dialogs.size(), 2u);
    EXPECT_EQ(F.Song.PatternTable[2].Name, u"Keep");
    EXPECT_EQ(F.Song.PatternTable[2].Color, DefaultClipColor);
    EXPECT_EQ(F.Song.PLTrackTable[7].Name, u"Drums");
    EXPECT_EQ(F.Song.PLTrackTable[7].IconIndex, 2);
    // A cancelled prompt must not mark the project as modified or touch its work time either.
    EXPECT_TRUE(F.PatLinks.Calls.empty());
}

TEST_F(NamingPromptsTest, TrackPropsDialog)
{
    F.Song.PLTrackTable[7].Name = u"Drums";
    F.Song.PLTrackTable[7].IconIndex = 2;
    F.PatLinks.Accept = true;
    SetPLTrackProps(F.Patterns, 5, 6, 7, 1);
    ASSERT_EQ(F.PatLinks.Dialogs.size(), 1u);
    const TRecordingPatternLinks::TDialog& D = F.PatLinks.Dialogs[0];
    EXPECT_EQ(D.Title, u"Имя трека 7 ");
    EXPECT_EQ(D.Name, u"Drums");
    EXPECT_EQ(D.Icon, 2);
    EXPECT_EQ(D.TextHeight, 19);
    EXPECT_EQ(D.Options, 5);
    EXPECT_EQ(D.PresetsFile, u"/opt/velvona/System/Config/NamePresets_PlaylistTrack.txt");
    const TPLTrackInfo& T = F.Song.PLTrackTable[7];
    // The dialog opened with the track's own icon 2; the entered 12 replaces it on accepting.
    EXPECT_EQ(T.IconIndex, 12);
    EXPECT_EQ(T.Name, u"Bass");
    EXPECT_EQ(T.Color, NormalizeClipColor(0x0000FF));
    // Besides being stored in the table, the new name is passed on through the links, once.
    EXPECT_EQ(F.PatLinks.TrackNames, (std::vector<std::u16string>{u"Bass"}));
    EXPECT_TRUE(Modified());
}

TEST_F(NamingPromptsTest, ClearPlaylistEmptiesTheSong)
{
    TPLEvent E{};
    F.Song.SongPlaylist.InitEvent(&E);
    E.ID = 0x50010000;
    F.Song.SongPlaylist.InsertTimedEvent(&E);
    F.Song.SongMarkers.AddMarker(384, u"Drop", 0);
    F.AddNote(1, 0, 96, 60);
    // A low and a high pattern both get content, to show that the clearing reaches across the
    // table.
    F.AddNote(999, 0, 96, 60);
    F.Song.PatternTable[999].Name = u"Outro";
    ClearPlaylist(F.Patterns);
    EXPECT_EQ(F.Song.SongPlaylist.Count(), 0);
    EXPECT_EQ(F.Song.SongMarkers.GetMarkerCount(), 0);
    // The note channel itself is gone afterwards, not merely emptied.
    EXPECT_FALSE(F.Song.PatternTable[1].NoteRecChan);
    EXPECT_FALSE(F.Song.PatternTable[999].NoteRecChan);
    EXPECT_TRUE(F.Song.PatternTable[999].Name.empty());
    // Compares just the first five calls, in order; what follows them is left open.
    const std::vector<std::string> Head(F.PatLinks.Calls.begin(), F.PatLinks.Calls.begin() + 5);
    EXPECT_EQ(Head, (std::vector<std::string>{"RecalcEditorNoteLists", "ClearEditorSelection", "InvalidateEditorPanels",
                                              "HideGoalTimeArrow", "ClearSongPosMarker"}));
}

TEST(MainAutomationPattern, TakesAFreePatternBelowTheUsedOnes)
{
    struct TCase {
        const char* What;
        std::vector<int32_t> WithContent;
        std::vector<std::pair<int32_t, std::u16string>> Named;
        int32_t Expected;
    };
    // In these cases the result is the lowest free pattern: with 1, 2, 3, 998 and 999 in use it is
    // 4. A pattern that already carries the name is returned itself.
    const TCase Cases[] = {
        {"patterns 1 to 5 used", {1, 2, 3, 4, 5}, {}, 6},
        {"a named pattern with content at the top", {1, 2, 3, 998, 999}, {{999, u"Lead"}}, 4},
        {"a named empty pattern at the top", {1, 2}, {{999, u"Idea"}}, 3},
        {"already there", {1, 2, 999}, {{999, u"Main automation"}}, 999},
        {"all empty", {}, {}, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // A fresh song for each case, so names and notes do not carry over.
        TPatternsFixture F;
        for (int32_t N : C.WithContent) {
            F.AddNote(N, 0, 96, 60);
            F.Patterns.UpdatePatternLength(N);
        }
        for (const auto& [N, Name] : C.Named)
            F.Song.PatternTable[size_t(N)].Name = Name;
        EXPECT_EQ(MakeMainAutomationPattern(F.Patterns), C.Expected);
        EXPECT_EQ(F.Song.PatternTable[size_t(C.Expected)].Name, u"Main automation");
        // Names given beforehand must survive, so a named pattern is not taken over even when it
        // is empty.
        for (const auto& [N, Name] : C.Named)
            EXPECT_EQ(F.Song.PatternTable[size_t(N)].Name, Name) << N;
    }
}

TEST(MainAutomationPattern, AFullSongKeepsPatternOneAndSaysWhy)
{
    TPatternsFixture F;
    // A name is enough to make a pattern count as taken, so naming 1 to LastPatNum leaves none
    // free.
    for (int32_t N = 1; N <= LastPatNum; ++N)
        F.Song.PatternTable[size_t(N)].Name = u"Take " + IntToStrPadded(N, 0, u' ');
    F.AddNote(1, 0, 96, 60);
    F.Patterns.UpdatePatternLength(1);
    // Empties the list of shown boxes, so the later call returns just what this attempt raised.
    TakeShownMessageBoxes();
    // 0 reports that no pattern was found; pattern numbers start at 1.
    EXPECT_EQ(MakeMainAutomationPattern(F.Patterns), 0);
    EXPECT_EQ(F.Song.PatternTable[1].Name, u"Take 1");
    EXPECT_EQ(F.Patterns.GetPatNoteRecChan(1, false).Count(), 1);
    const std::vector<TShownMessageBox> Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Main automation");
    EXPECT_NE(Boxes[0].Message.find(u"no pattern to go to"), std::u16string::npos);
}

} // namespace
