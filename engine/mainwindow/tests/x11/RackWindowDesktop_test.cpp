// The channel rack in the program on a real X server: twelve channels driven by the user's keys,
// wheel and middle button, samples dragged from another program onto its rows, and its two
// modes with folded rows as the server shows them (written for review).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/mainwindow/tests/x11/DesktopStart.h"
#include "platform/win/CodePage.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/GoldenPng.h"
#include "testing/OutsideTools.h"

namespace {

using namespace x11test;

// P is relative to Control; the result is "X Y" in screen pixels, ready to follow xdotool's
// mousemove.
std::string ScreenPoint(TControl& Control, TPoint P)
{
    const TPoint S = Control.ClientToScreen(P);
    return std::to_string(S.X) + " " + std::to_string(S.Y);
}

// Each test calls Start from its own body instead of through SetUp, because the session it needs
// comes from VN_REQUIRE_X11 there. The program lives in Program until the fixture is destroyed.
class RackWindowDesktop : public ::testing::Test {
protected:
    // The program started on the server with the rack showing twelve channels in two filter
    // groups and a pattern of 64 steps, 16 of them shown.
    void Start(TSession& X11)
    {
        Program = std::make_unique<TDesktopStart>();
        // A failed ASSERT only leaves this function, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(StepSeqForm, nullptr);
        TChannelRack& Rack = EngineObjects->Rack();
        TSongState& Song = EngineObjects->Song();
        Song.PatternTable[size_t(Song.CurPatNum)].SSLength = 64;
        // Tops up whatever channels the start already made, so the count is twelve either way.
        while (Rack.ChanList.Count() < 12)
            InsertChannel(Rack, InsertAtEnd, false);
        Rack.FilterGroups.Names = {u"Bass", u"Drums"};
        // Channels 0 to 5 go into group 0 and 6 to 11 into group 1; a filter of -1 shows both
        // groups.
        for (int32_t I = 0; I < 12; ++I)
            Rack.ChanList.GetChannel(I)->FilterNum = I < 6 ? 0 : 1;
        StepSeqForm->SetChanFilter(-1);
        StepSeqForm->SetnStepsShown(16);
        StepSeqForm->RearrangeChannels(false);
        ASSERT_TRUE(PumpUntil([&] { return X11.Backend->Settle() && X11.Backend->XWindowOf(Program->Main().Handle()); }));
    }
    TChannelRack& Rack() { return EngineObjects->Rack(); }
    TPublicChannel& Chan(int32_t I) { return *Rack().ChanList.GetChannel(I); }
    // The row is looked up by channel at each call, so the index follows channels that a drop has
    // moved.
    TControl& NameButton(int32_t I) { return *StepSeqForm->RowOf(Chan(I))->SetBtn; }
    // Files dragged out of another program and let go at To, a screen point.
    void DragFromPeer(const std::vector<std::string>& Files, const std::string& To)
    {
        std::vector<std::string> Args{"/usr/bin/python3",
                                      std::string(VN_TEST_DATA) + "/../../../../platform/x11/tests/data/drag_peer.py",
                                      "1400", "100", "300", "300"};
        for (const std::string& File : Files)
            Args.push_back("file://" + File);
        TOtherProgram Peer(Args);
        ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "ready"; })) << "the GTK 3 peer did not start";
        // The drag counts as done once the channel count rises, so the drop must add at least one
        // channel.
        const size_t Before = size_t(Rack().ChanList.Count());
        EXPECT_TRUE(DragOutOfPeer("1500 200", "900 400", To, [&] { return size_t(Rack().ChanList.Count()) > Before; }));
        // The condition never holds, so this pumps for the full 300 ms and lets the rest of the
        // drop finish after its first new channel.
        PumpUntil([] { return false; }, 300);
    }

    std::unique_ptr<TDesktopStart> Program;
};

TEST_F(RackWindowDesktop, KeysWheelAndMiddleButtonFromTheUser)
{
    VN_REQUIRE_X11("xdotool");
    ASSERT_NO_FATAL_FAILURE(Start(*X11));
    SetFocus(StepSeqForm->Handle());
    const struct {
        const char* Keys;
        int32_t Filter;
    } Pages[] = {{"Next", 0}, {"Next", 1}, {"Next", -1}, {"Prior", 1}};
    // Each entry starts from the filter the one before it left: from -1, Next goes to 0, 1 and
    // back to -1, and Prior then goes backwards to 1.
    for (const auto& P : Pages) {
        RunOnDisplay(std::string("xdotool key ") + P.Keys);
        EXPECT_TRUE(PumpUntil([&] { return StepSeqForm->ChanFilter == P.Filter; })) << P.Keys << " to " << P.Filter;
    }
    // The last page left filter 1 on, which holds channels 6 to 11.
    EXPECT_EQ(Rack().FilteredChanList.Count(), 6);
    StepSeqForm->SetChanFilter(-1);

    // The keys count channels from 1 and Chan from 0, so key 1 turns off Chan(0). Ctrl+3 below
    // leaves Chan(2) on and turns others off.
    RunOnDisplay("xdotool key 1");
    EXPECT_TRUE(PumpUntil([&] { return !Chan(0).ChanEnabled; }));
    RunOnDisplay("xdotool key ctrl+3");
    EXPECT_TRUE(PumpUntil([&] { return Chan(2).ChanEnabled && !Chan(3).ChanEnabled && !Chan(11).ChanEnabled; }));

    TVectorDigiWheel& Selector = *Program->Main().PatSelect;
    const int32_t Pattern = Selector.Value();
    // X reports the wheel as buttons: 5 is a notch down and 4 a notch up.
    RunOnDisplay("xdotool mousemove " + ScreenPoint(*StepSeqForm->BackWP, {50, 20}) + " click 5");
    EXPECT_TRUE(PumpUntil([&] { return Selector.Value() == Pattern + 1; })) << "the wheel steps the selector";
    // Shift is released in the same command, so it does not stay down on the server for later
    // input.
    RunOnDisplay("xdotool keydown shift click 4 keyup shift");
    // The selector is expected to stay put, so there is no change to wait for; a fixed time gives
    // a wrong step the chance to show.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Selector.Value(), Pattern + 1) << "with Shift the pattern moves instead";

    TControl& Grid = *StepSeqForm->RowOf(Chan(1))->Grid;
    const int32_t Step = StepSeqForm->BaseStepWidth;
    // Dragging from step 6 to step 3 pulls the grid three steps to the left, so step 3 becomes the
    // first shown. The wait also asks for CurrentAction to be 0, so the test does not end in the
    // middle of the drag.
    RunOnDisplay("xdotool mousemove " + ScreenPoint(Grid, {6 * Step, 10}) + " mousedown 2 mousemove " +
                 ScreenPoint(Grid, {4 * Step, 10}) + " mousemove " + ScreenPoint(Grid, {3 * Step, 10}) + " mouseup 2");
    EXPECT_TRUE(PumpUntil([&] { return Rack().StepView.FirstStepShown == 3 && StepSeqForm->BackWP->CurrentAction == 0; }))
        << Rack().StepView.FirstStepShown;
}

TEST_F(RackWindowDesktop, SamplesDraggedFromAnotherProgramLandOnARowOrBetweenRows)
{
    VN_REQUIRE_X11("xdotool");
    ASSERT_NO_FATAL_FAILURE(Start(*X11));
    std::vector<std::string> Files;
    for (const char* Name : {"kick.wav", "snare.wav", "hat.wav"}) {
        Files.push_back(Program->Temp.Path(Name));
        // A short sawtooth that climbs from -0.5 to 0.475 and starts again every 40 samples.
        WriteTestWAV(Files.back(), 44100, 441, [](int32_t I) { return (I % 40) / 40.0 - 0.5; });
    }
    const auto SampleOf = [&](int32_t I) {
        // A channel without a sample gives an empty name, so the comparison fails cleanly instead
        // of following a null pointer.
        const TPublicChannel& C = Chan(I);
        return C.WAVSample ? Utf16ToUtf8(C.WAVSample->SampleFileName) : std::string();
    };

    // The pointer identifies the channel whatever its index: two new channels go in before it, so
    // it must move from 1 to 3.
    TPublicChannel* Second = &Chan(1);
    // At half the button's height the drop is onto the row: the first file goes into channel 0 and
    // the other two become channels 1 and 2, which makes 12 + 2 = 14.
    DragFromPeer(Files, ScreenPoint(NameButton(0), {20, NameButton(0).Height() / 2}));
    ASSERT_EQ(Rack().ChanList.Count(), 14);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_EQ(SampleOf(I), Files[size_t(I)]) << "onto the row, then new channels after it: " << I;
    EXPECT_EQ(&Chan(3), Second);

    TPublicChannel* Sixth = &Chan(5);
    // One pixel below the button's top edge the drop falls between rows, so all three files become
    // new channels 5 to 7. The count goes from 14 to 17 and the old channel 5 moves to 8.
    DragFromPeer(Files, ScreenPoint(NameButton(5), {20, 1}));
    ASSERT_EQ(Rack().ChanList.Count(), 17);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_EQ(SampleOf(5 + I), Files[size_t(I)]) << "new channels between the rows: " << I;
    EXPECT_EQ(&Chan(8), Sixth);
}

TEST_F(RackWindowDesktop, BothModesWithFoldedRowsAsTheServerShowsThem)
{
    VN_REQUIRE_X11();
    ASSERT_NO_FATAL_FAILURE(Start(*X11));
    // Three neighbouring rows and a single one, so the pictures cover a run of folded rows as well
    // as a lone one, in both filter groups.
    for (const int32_t I : {2, 3, 4, 8})
        Chan(I).Zipped = true;
    StepSeqForm->RearrangeChannels(false);
    const TPoint Origin = StepSeqForm->ClientToScreen({0, 0});
    // Measured after the rearranging, so the area is that of the rack with its rows folded.
    const TRect Area{Origin.X, Origin.Y, Origin.X + StepSeqForm->ClientWidth(), Origin.Y + StepSeqForm->ClientHeight()};
    const auto Settled = [&] {
        std::vector<uint32_t> Screen;
        int32_t Same = 0;
        EXPECT_TRUE(PumpUntil([&] {
            if (!X11->Backend->Settle())
                return false;
            std::vector<uint32_t> Now = Screenshot(Area);
            // The first picture is compared with an empty one and gives 0; two more equal ones
            // bring Same to 2, which makes three alike in a row. Any difference starts the count
            // again.
            Same = Now == Screen ? Same + 1 : 0;
            Screen = std::move(Now);
            return Same >= 2;
        }));
        for (uint32_t& P : Screen)
            P |= 0xFF000000u; // the server's pixels carry no alpha
        return Screen;
    };
    const struct {
        bool Interactive;
        const char* Review;
    } Modes[] = {{true, "RackStepsFolded.png"}, {false, "RackOverviewFolded.png"}};
    std::vector<std::vector<uint32_t>> Shots;
    for (const auto& M : Modes) {
        // The button is only updated when the rack is in the other mode; the ASSERT below makes
        // sure the wanted mode is on before the picture is taken.
        if (Rack().StepView.InteractiveSteps != M.Interactive)
            StepSeqForm->IntSSBtn->UpdateState(M.Interactive, true);
        ASSERT_EQ(Rack().StepView.InteractiveSteps, M.Interactive);
        // Channel 2 is one of the folded ones, and its grid must stay hidden in both modes.
        ASSERT_FALSE(StepSeqForm->RowOf(Chan(2))->Grid->Visible()) << "folded";
        Shots.push_back(Settled());
        const std::string Review = std::string(VN_BUILD_TREE) + M.Review;
        // The stream is a temporary, so the file is closed at the end of this statement. A pixel
        // is four bytes, hence a row of width * 4.
        std::ofstream(Review, std::ios::binary) << EncodePng(reinterpret_cast<const uint8_t*>(Shots.back().data()),
                                                             (Area.Right - Area.Left) * 4, Area.Right - Area.Left,
                                                             Area.Bottom - Area.Top);
        // Puts the picture's path into the test's report.
        RecordProperty(M.Review, Review);
    }
    // Both shots cover the same area, so a difference comes from what is drawn and not from the
    // size.
    EXPECT_NE(Shots[0], Shots[1]) << "the grids show steps, then the overview";
}

} // namespace
