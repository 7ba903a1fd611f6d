/*
 * Tests drag and drop between our windows and a GTK 3 program, with xdotool moving the real
 * pointer, and then the data conversions on their own. The other program prints a line for what
 * happens to it, and the tests wait for those lines to learn what arrived. A drag out of our
 * window blocks the thread that starts it, so a second thread moves the pointer meanwhile.
 */
#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/win/DragDrop.h"
#include "platform/win/MouseInput.h"
#include "platform/x11/GdkDragData.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

namespace gdkdragdrop_test {

using namespace x11test;

// The GTK 3 program on the other side, at 1000,100 (300 x 300); it drags out TheirUri.
constexpr const char* TheirUri = "file:///tmp/their%20take.wav";

// Waits until the program reports itself ready; null means that it did not, and the tests stop
// there. The program is held by the returned pointer, so a test keeps it for as long as it needs
// the window.
std::unique_ptr<TOtherProgram> StartPeer()
{
    auto Peer = std::make_unique<TOtherProgram>(std::vector<std::string>{
        "/usr/bin/python3", std::string(VN_TEST_DATA) + "/drag_peer.py", "1000", "100", "300", "300", TheirUri});
    if (!Peer->AwaitLine([](const std::string& L) { return L == "ready"; }))
        return nullptr;
    return Peer;
}

class TDropSourceSeen : public IDropSource {
public:
    // Escape is looked at first, so it cancels even while the button is held. Otherwise a held
    // left button goes on with the drag and a released one drops.
    HRESULT QueryContinueDrag(bool EscapePressed, DWORD Keys) override
    {
        if (EscapePressed)
            return DRAGDROP_S_CANCEL;
        return (Keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    // The first feedback comes once the desktop's drag has begun.
    HRESULT GiveFeedback(DWORD) override
    {
        Started = true;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    // Atomic because the dragging side sets it while the mover thread polls it.
    std::atomic<bool> Started = false;
};

// Drags our window's files with the button held from 200,200; Moves then runs with the drag,
// once it has begun: pointer moves before the drag's grab would not reach the other program.
HRESULT DragOurFiles(const std::function<void()>& Moves, DWORD& Effect)
{
    // The button goes down before the drag starts, since QueryContinueDrag would take a button
    // that is up for a drop.
    RunOnDisplay("xdotool mousemove 200 200 mousedown 1");
    TDropSourceSeen Source;
    // DoDragDrop returns only when the drag is over, so the moves that end it must come from
    // another thread.
    std::thread Mover([&Moves, &Source] {
        WaitUntil([&Source] { return Source.Started.load(); });
        Moves();
    });
    TDragData Data;
    Data.Files = {u"/tmp/take one.wav"};
    const HRESULT Result = DoDragDrop(Data, Source, DROPEFFECT_MOVE | DROPEFFECT_COPY, Effect);
    // The thread uses Source and Moves by reference and must have ended before this function
    // returns.
    Mover.join();
    // The Escape drag ends with the button still down; without this release the next test would
    // start with it pressed.
    RunOnDisplay("xdotool mouseup 1");
    return Result;
}

TEST(GdkDragDrop, OurFilesReachTheOtherProgramAsUrisWithTheMoveAction)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Ours(RGB(40, 40, 40), {100, 100, 400, 400});
    auto Peer = StartPeer();
    ASSERT_TRUE(Peer) << "the GTK 3 peer (python3-gi) did not start";
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });

    DWORD Effect = 0;
    const auto Moves = [&] {
        // The pointer enters the other window in steps, with pauses between them, and ends at
        // 1150,250, well inside its area from 1000,100 to 1300,400.
        DropOnPeer(*Peer, "mousemove 600 200 sleep 0.1 mousemove 1100 200 sleep 0.1 mousemove 1150 250", 1150, 250);
    };
    EXPECT_EQ(DragOurFiles(Moves, Effect), DRAGDROP_S_DROP);
    // Copy was allowed too; with no modifier key held the drag suggests a move.
    EXPECT_EQ(Effect, DWORD(DROPEFFECT_MOVE));
    EXPECT_TRUE(Peer->AwaitLine([](const std::string& L) { return L.starts_with("drop "); }));
    // The line before waits for a drop of any kind, so this one need not wait again: a drop with
    // wrong details fails at once and shows the last line printed.
    EXPECT_TRUE(Peer->AwaitLine([](const std::string& L) { return L == "drop move 1150 250 file:///tmp/take%20one.wav"; }, 0))
        << (Peer->Lines().empty() ? "" : Peer->Lines().back());
}

TEST(GdkDragDrop, EscapeCancelsOurDragOverTheOtherProgram)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Ours(RGB(40, 40, 40), {100, 100, 400, 400});
    auto Peer = StartPeer();
    ASSERT_TRUE(Peer) << "the GTK 3 peer (python3-gi) did not start";
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });

    // Starts as a copy so that DROPEFFECT_NONE below proves the cancelled drag wrote the effect.
    DWORD Effect = DROPEFFECT_COPY;
    EXPECT_EQ(DragOurFiles([] { RunOnDisplay("xdotool mousemove 1100 200 sleep 0.1 mousemove 1150 250 sleep 0.3 key Escape"); },
                           Effect),
              DRAGDROP_S_CANCEL);
    EXPECT_EQ(Effect, DWORD(DROPEFFECT_NONE));
    // The program must first have seen the drag leave; only then does the absence of a drop within
    // the following wait mean anything.
    EXPECT_TRUE(Peer->AwaitLine([](const std::string& L) { return L == "leave"; }));
    EXPECT_FALSE(Peer->AwaitLine([](const std::string& L) { return L.starts_with("drop "); }, 300));
}

// Our drop target: what came in and where it was dropped.
class TDropTargetSeen : public IDropTarget {
public:
    // Entering and moving both answer with copy, as the answer given while the pointer moves
    // decides whether a drop is accepted.
    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD& Effect) override
    {
        Effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, TPoint, DWORD& Effect) override
    {
        Effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint At, DWORD& Effect) override
    {
        // All fields are set under one lock, so once HasDrop returns true the files and the point
        // are complete.
        std::lock_guard<std::mutex> Guard(Lock);
        Files = Data.Files;
        DroppedAt = At;
        Dropped = true;
        Effect = DROPEFFECT_COPY;
        return S_OK;
    }
    bool HasDrop()
    {
        std::lock_guard<std::mutex> Guard(Lock);
        return Dropped;
    }

    std::mutex Lock;
    bool Dropped = false;
    std::vector<std::u16string> Files;
    TPoint DroppedAt;
};

TEST(GdkDragDrop, TheOtherProgramsFilesReachOurTargetWithThePoint)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Ours(RGB(40, 40, 40), {100, 100, 400, 400});
    auto Target = std::make_shared<TDropTargetSeen>();
    ASSERT_EQ(RegisterDragDrop(Ours.Wnd, Target), S_OK);
    auto Peer = StartPeer();
    ASSERT_TRUE(Peer) << "the GTK 3 peer (python3-gi) did not start";
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });

    // Our window's thread answers hit tests during the drag: it pumps while the pointer moves.
    EXPECT_TRUE(DragOutOfPeer("1100 200", "600 300", "250 260", [&] { return Target->HasDrop(); }));
    std::lock_guard<std::mutex> Guard(Target->Lock);
    // The program sent their%20take.wav as a URI; the target gets a plain path with the space
    // restored.
    EXPECT_EQ(Target->Files, std::vector<std::u16string>{u"/tmp/their take.wav"});
    EXPECT_EQ(Target->DroppedAt, (TPoint{250, 260}));
    EXPECT_TRUE(Peer->AwaitLine([](const std::string& L) { return L == "sent"; }));
    RevokeDragDrop(Ours.Wnd);
}

TEST(GdkDragDrop, ClicksOnATransparentWindowReachAnotherProgramBelow)
{
    VN_REQUIRE_X11("xdotool");
    auto Peer = StartPeer();
    ASSERT_TRUE(Peer) << "the GTK 3 peer (python3-gi) did not start";
    // The glass window covers the other program's whole area with 50 pixels to spare on each side,
    // so a click reaches that program only by passing through.
    TPaintedWindow Glass(RGB(0, 0, 255), {950, 50, 1350, 450}, WS_POPUP | WS_VISIBLE,
                         WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Glass.Wnd); });
    ForgetInput();
    RunOnDisplay("xdotool mousemove 1100 200 click 1");
    EXPECT_TRUE(Peer->AwaitLine([](const std::string& L) { return L == "click 1100 200"; }));
    EXPECT_FALSE(Saw(Glass.Wnd, WM_LBUTTONDOWN));

    // Switched off and on again while shown, at once.
    const LONG_PTR Style = GetWindowLongPtr(Glass.Wnd, GWL_EXSTYLE);
    // Without the transparent bit the same window must take the click itself. Settle comes before
    // the click so that the change of style has gone through first.
    SetWindowLongPtr(Glass.Wnd, GWL_EXSTYLE, Style & ~LONG_PTR(WS_EX_TRANSPARENT));
    X11->Backend->Settle();
    RunOnDisplay("xdotool mousemove 1110 210 click 1");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Glass.Wnd, WM_LBUTTONUP); }));
    SetWindowLongPtr(Glass.Wnd, GWL_EXSTYLE, Style);
    X11->Backend->Settle();
    // Each click has its own point, so a line printed for the first one cannot pass for this one.
    RunOnDisplay("xdotool mousemove 1120 220 click 1");
    EXPECT_TRUE(Peer->AwaitLine([](const std::string& L) { return L == "click 1120 220"; }));
}

TEST(GdkDragData, UriListsCarryLocalFilesOnly)
{
    // The comment, the web address and the line that is no URI are left out, and lines may end in
    // CR LF or a bare LF. %C3%A9 is the UTF-8 form of é.
    EXPECT_EQ(gdkdesk::FilesOf("# from a file manager\r\nfile:///tmp/a%20b.wav\r\nhttp://example.org/c.wav\r\n"
                               "file:///tmp/%C3%A9t%C3%A9.mid\n\nnot a uri\r\n"),
              (std::vector<std::u16string>{u"/tmp/a b.wav", u"/tmp/été.mid"}));
    // The way back escapes the space and the bytes of é but keeps the slashes, and ends each URI
    // with CR LF, the last one included.
    EXPECT_EQ(gdkdesk::UriListOf({u"/tmp/a b.wav", u"/tmp/été.mid"}), "file:///tmp/a%20b.wav\r\nfile:///tmp/%C3%A9t%C3%A9.mid\r\n");
}

TEST(GdkDragData, KeysSuggestTheActionAmongThoseAllowed)
{
    const DWORD CopyMove = DROPEFFECT_COPY | DROPEFFECT_MOVE, All = CopyMove | DROPEFFECT_LINK;
    struct TCase {
        DWORD Allowed, Keys;
        int Action;
    };
    // Move is the choice without a modifier, Control asks for a copy, and Control with Shift for a
    // link. When the keys ask for something not allowed, as Shift does where only copy is, an
    // allowed action is suggested instead.
    for (const TCase& C : {TCase{CopyMove, MK_LBUTTON, GDK_ACTION_MOVE}, TCase{CopyMove, MK_CONTROL, GDK_ACTION_COPY},
                           TCase{All, MK_CONTROL | MK_SHIFT, GDK_ACTION_LINK}, TCase{DROPEFFECT_COPY, MK_SHIFT, GDK_ACTION_COPY},
                           TCase{DROPEFFECT_LINK, 0, GDK_ACTION_LINK}})
        EXPECT_EQ(gdkdesk::SuggestedAction(C.Allowed, C.Keys), C.Action) << C.Allowed << " " << C.Keys;
    EXPECT_EQ(gdkdesk::ChosenAction(CopyMove, GDK_ACTION_COPY), GDK_ACTION_COPY);
    // An action outside the allowed effects gives way to one that is allowed; with nothing allowed
    // the result is 0.
    EXPECT_EQ(gdkdesk::ChosenAction(DROPEFFECT_COPY, GDK_ACTION_MOVE), GDK_ACTION_COPY);
    EXPECT_EQ(gdkdesk::ChosenAction(DROPEFFECT_NONE, GDK_ACTION_MOVE), 0);
}

} // namespace gdkdragdrop_test
