#include <gtest/gtest.h>

#include <atomic>

#include <thread>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/DropSourceEx.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"

namespace dropsource_desktop_test {

using namespace x11test;

// Files with names beyond ASCII leave our window for the GTK 3 program at 1000,100 while the
// thumbnail follows the pointer on the shared clock; the target takes them as URIs with the
// move it chose, and the thumbnail frees itself after its closing animation.
TEST(DropSourceDesktop, FilesReachTheOtherProgramAsUrisWithTheMoveAction)
{
    VN_REQUIRE_X11("xdotool");
    InitDispMetrics();
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> Clock(FontCacheEntries().AcquireSharedAnimTimer,
                                                          &AcquireSharedAnimTimer);
    TPaintedWindow Ours(RGB(40, 40, 40), {100, 100, 400, 400});
    TOtherProgram Peer({"/usr/bin/python3", VN_DRAG_PEER, "1000", "100", "300", "300", "file:///tmp/theirs.wav"});
    ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "ready"; }))
        << "the GTK 3 peer (python3-gi) did not start";
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });

    TDropFileSource Source(nullptr);
    Source.Files = {u"/tmp/première prise.wav", u"/tmp/音 2.wav"};
    Source.DragTypes = dragdrop::DragTypeBit(dragdrop::dtCopy) | dragdrop::DragTypeBit(dragdrop::dtMove);
    TDIB Picture(120, 60, 32, false);
    Picture.FillRect(Picture.GetRect(), 0xFFE08020, 256);
    Source.DragImage = &Picture;
    Source.ShowImage = true;
    TDragThumbForm* Thumb = nullptr;
    double MsAnimated = 0;
    // The first feedback comes once the desktop's drag has begun: the pointer moves wait for it.
    std::atomic<bool> Started = false;
    Source.OnFeedback = [&](TObject&, DWORD, bool&) {
        Thumb = Source.DragThumbForm;
        MsAnimated = Thumb ? Thumb->MotionStep : 0;
        Started = true;
    };

    RunOnDisplay("xdotool mousemove 200 200 mousedown 1");
    std::thread Mover([&Peer, &Started] {
        WaitUntil([&Started] { return Started.load(); });
        DropOnPeer(Peer, "mousemove 600 200 sleep 0.1 mousemove 1100 200 sleep 0.1 mousemove 1150 250", 1150, 250);
    });
    const dragdrop::TDragResult Result = Source.Execute();
    Mover.join();
    RunOnDisplay("xdotool mouseup 1");

    EXPECT_EQ(Result, dragdrop::drDropMove);
    EXPECT_TRUE(Peer.AwaitLine([](const std::string& L) {
        return L == "drop move 1150 250 file:///tmp/premi%C3%A8re%20prise.wav file:///tmp/%E9%9F%B3%202.wav";
    })) << (Peer.Lines().empty() ? "" : Peer.Lines().back());
    ASSERT_NE(Thumb, nullptr);
    EXPECT_GT(MsAnimated, 0) << "the clock did not tick during the drag";
    EXPECT_TRUE(Thumb->IsDone);
    Thumb->Reference = &Thumb;
    EXPECT_TRUE(PumpUntil([&] { return Thumb == nullptr; }));
    DoneAnimClockConnection();
    FreeDispMetrics();
}

} // namespace dropsource_desktop_test
