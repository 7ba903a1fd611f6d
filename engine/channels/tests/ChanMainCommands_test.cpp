/*
 * Runs the rack's menu and button commands with no window behind them and checks what they leave
 * in their own fields, in the rack and in a recording implementation of their links. A test sets
 * the answers the links will give, such as the focused control or whether an editor takes MIDI,
 * calls a command and reads what was recorded. The clipboard and the progress text outlive a test,
 * so the tests that use them empty them again at the end.
 */
#include "engine/channels/ChanMainCommands.h"

#include <gtest/gtest.h>

#include "Units/base/AllTools_Progress.h"
#include "engine/channels/ProgressGauge.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/tests/ChanListFixture.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/Clipboard.h"

namespace {

class TRecordingChanCommandLinks : public TChanMainCommandLinks {
public:
    void RefreshEditors() override { ++Refreshes; }
    void ShowSnapLabel(bool Enabled) override { SnapLabelEnabled = Enabled; }
    void ShowBlendRecordButton(bool Down) override { BlendDown = Down; }
    void ShowHint(const std::u16string& Text) override { Hints.push_back(Text); }
    // A negative FocusedKind, the default, reports no focused control; kind 0 already counts as
    // one.
    bool LastFocusedControl(int32_t& Kind, int32_t& ID) override
    {
        Kind = FocusedKind;
        ID = FocusedID;
        return FocusedKind >= 0;
    }
    bool EditorTakesMIDI() override { return TakesMIDI; }
    void ImportMIDIIntoEditor(const std::vector<uint8_t>& Data) override { Imported = Data; }
    void SelectNextEmptyPattern(int32_t Mode, int32_t X, int32_t Y) override
    {
        Calls.push_back("NextEmpty " + std::to_string(Mode) + " " + std::to_string(X) + "," + std::to_string(Y));
    }

    int32_t Refreshes = 0;
    bool SnapLabelEnabled = true, BlendDown = false, TakesMIDI = true;
    int32_t FocusedKind = -1, FocusedID = 0;
    std::vector<std::u16string> Hints;
    std::vector<uint8_t> Imported;
    std::vector<std::string> Calls;
};

class ChanMainCommandsTest : public ::testing::Test, public TChanListFixture {
protected:
    TRecordingChanCommandLinks CommandLinks;
    TChanMainCommands Commands{CommandLinks};
};

TEST_F(ChanMainCommandsTest, SnapSwitchesToNoneAndBackToTheLastValue)
{
    struct TStep {
        int32_t Select;  // -1: switch instead
        int32_t Snap, Remembered;
        bool LabelEnabled;
    };
    // Selecting 5 also remembers it, the label press goes to NoSnap and the next press brings 5
    // back. Selecting NoSnap by hand leaves 5 remembered, while selecting 7 replaces it, so the
    // last press keeps 7.
    const TStep Steps[] = {
        {5, 5, 5, true}, {-1, NoSnap, 5, false}, {-1, 5, 5, true}, {NoSnap, NoSnap, 5, false}, {7, 7, 7, true},
        {-1, NoSnap, 7, false},
    };
    for (const TStep& Step : Steps) {
        if (Step.Select >= 0)
            Commands.SnapSelectChange(Step.Select);
        else
            Commands.SnapLabelMouseDown(true);
        EXPECT_EQ(Commands.Snap, Step.Snap);
        EXPECT_EQ(Commands.RememberedSnap, Step.Remembered);
        EXPECT_EQ(CommandLinks.SnapLabelEnabled, Step.LabelEnabled);
    }
    Commands.SnapLabelMouseDown(false);
    EXPECT_EQ(Commands.Snap, NoSnap) << "only the left button switches";
    // One refresh for each of the six steps; the ignored press must add none.
    EXPECT_EQ(CommandLinks.Refreshes, 6);
}

TEST_F(ChanMainCommandsTest, BlendRecordingToggles)
{
    TRecordingRecordLinks RecLinks;
    TSongRecording Recording{Patterns, Rack, RecLinks};
    Commands.BlendRecordMenuClick(Recording);
    EXPECT_TRUE(Recording.Switches.BlendRecording);
    EXPECT_TRUE(CommandLinks.BlendDown);
    Commands.BlendRecordMenuClick(Recording);
    EXPECT_FALSE(Recording.Switches.BlendRecording);
}

TEST_F(ChanMainCommandsTest, SoloActsOnTheLastFocusedChannelOrSlot)
{
    AddChannels(u"ABC");
    CommandLinks.FocusedKind = ChannelControlKind;
    // The upper 16 bits hold 1, which picks the second channel: B stays on and the other two turn
    // lower case.
    CommandLinks.FocusedID = (1 << 16) + 8;
    Commands.SoloMenuClick(Rack);
    EXPECT_EQ(ChannelNames(), "aBc");

    auto SlotsOn = [this] {
        std::string S;
        for (int32_t Slot = 0; Slot < FXSlotCount; ++Slot)
            S += Mixer.Track(2).PluginsT[Slot]->Enabled_Auto ? '1' : '0';
        return S;
    };
    CommandLinks.FocusedKind = 0;
    // Track 2, slot 3 counted from 0: the first solo leaves only the fourth digit at 1, and a
    // second solo of the same slot turns all ten back on.
    CommandLinks.FocusedID = FXEventID(2, 3, FXItemSlotEnable);
    Commands.SoloMenuClick(Rack);
    EXPECT_EQ(SlotsOn(), "0001000000");
    Commands.SoloMenuClick(Rack);
    EXPECT_EQ(SlotsOn(), "1111111111");
}

TEST_F(ChanMainCommandsTest, PastingMIDINeedsTheEditorAndTheFormat)
{
    const std::vector<uint8_t> Data = {'M', 'T', 'h', 'd'};
    // Whatever the clipboard held before must go, or the first check could find MIDI left by
    // something else.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(Commands.EEPasteMIDIMenuClick()) << "no MIDI on the clipboard";
    ASSERT_TRUE(OpenClipboard(nullptr));
    SetClipboardData(RegisterClipboardFormat(u"Standard MIDI File"), Data);
    CloseClipboard();
    // The data is there now, so only the editor's refusal can stop the paste.
    CommandLinks.TakesMIDI = false;
    EXPECT_FALSE(Commands.EEPasteMIDIMenuClick());
    EXPECT_TRUE(CommandLinks.Imported.empty());
    CommandLinks.TakesMIDI = true;
    EXPECT_TRUE(Commands.EEPasteMIDIMenuClick());
    EXPECT_EQ(CommandLinks.Imported, Data);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(ChanMainCommandsTest, ProgressShowsTheTextAloneWithoutATotal)
{
    TProgressGauge Gauge([this](const std::u16string& Text) { CommandLinks.Hints.push_back(Text); });
    ThreadProgressText = "Loading";
    Commands.ProgressCallBack(Gauge, nullptr, 0, 0);
    Commands.ProgressCallBack(Gauge, nullptr, 10, 20);
    ThreadProgressText.clear();
    EXPECT_EQ(CommandLinks.Hints, (std::vector<std::u16string>{u"Loading", u"^.kLoading"}));
}

TEST_F(ChanMainCommandsTest, PatternButtonsAnchorAtTheButtonsLeftMiddle)
{
    // The anchor keeps x at 100 and takes y as 40 + 20 / 2 = 50.
    const TChanCommandButton Button{100, 40, 20};
    Commands.PatNextEmptyBtnClick(Button);
    // With false the release records nothing, which leaves mode 0 to the click alone; with true it
    // asks for mode 1.
    Commands.PatNextEmptyBtnMouseUp(Button, false);
    Commands.PatNextEmptyBtnMouseUp(Button, true);
    EXPECT_EQ(CommandLinks.Calls, (std::vector<std::string>{"NextEmpty 0 100,50", "NextEmpty 1 100,50"}));
}

} // namespace
