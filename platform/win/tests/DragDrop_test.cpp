#include <gtest/gtest.h>

#include "platform/win/DragDrop.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/win/tests/WindowFixture.h"

namespace dragdrop_test {

using namespace wintest;

TDragStep MoveTo(TPoint At, uint32_t AfterMs = 0) { return {TDragStep::Move, At, MK_LBUTTON, AfterMs}; }
// A step without a position, with no mouse button held; used for Release and Escape.
TDragStep Let(TDragStep::TKind Kind, uint32_t AfterMs = 0) { return {Kind, {}, 0, AfterMs}; }

TEST(DroppedFiles, LongNonAsciiNamesArriveWhole)
{
    ResetInput();
    std::u16string Long = u"/home/musician/";
    // The start has 15 UTF-16 units and each round adds 6, as the clef is a surrogate pair, so the
    // loop ends at 303, beyond the classic 260-unit path limit.
    while (Long.size() < 300)
        Long += u"Ω音𝄞ü-";
    TLog Log;
    std::vector<std::u16string> Names;
    TPoint Point;
    bool InClient = false;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}},
                      [&](HWND, UINT Msg, WPARAM WParam, LPARAM) -> std::optional<LRESULT> {
                          if (Msg != WM_DROPFILES)
                              return std::nullopt;
                          HDROP Drop = reinterpret_cast<HDROP>(WParam);
                          // Index 0xFFFFFFFF asks for the number of files instead of a name.
                          for (UINT I = 0; I < DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0); ++I) {
                              // A null buffer returns the length without the terminator. The call
                              // below passes one unit more, which lands on the string's own
                              // terminator.
                              std::u16string Name(DragQueryFileW(Drop, I, nullptr, 0), u'\0');
                              EXPECT_EQ(DragQueryFileW(Drop, I, Name.data(), UINT(Name.size() + 1)), Name.size());
                              Names.push_back(Name);
                          }
                          // A short buffer gets the name's beginning, terminated.
                          char16_t Short[5];
                          // Room for five units holds four of the name and the terminator.
                          EXPECT_EQ(DragQueryFileW(Drop, 1, Short, 5), 4u);
                          EXPECT_EQ(std::u16string(Short), u"/b.w");
                          InClient = DragQueryPoint(Drop, Point);
                          // Releases the drop handle, so every query has to come before it.
                          DragFinish(Drop);
                          return 0;
                      });
    DragAcceptFiles(W.Wnd, true);
    const TDragData Data{{Long, u"/b.wav"}, std::nullopt, {}};
    EXPECT_EQ(FeedIncomingDrag(Data, DROPEFFECT_COPY | DROPEFFECT_MOVE,
                               {MoveTo({30, 40}), MoveTo({50, 60}), Let(TDragStep::Release)}),
              DROPEFFECT_COPY);
    // The handler runs when the message is dispatched, so Names and Point are checked only after
    // pumping.
    PumpReady();
    EXPECT_EQ(Names, (std::vector<std::u16string>{Long, u"/b.wav"}));
    EXPECT_TRUE(InClient);
    EXPECT_EQ(Point, (TPoint{50, 60}));
    DragAcceptFiles(W.Wnd, false);
}

// A target that copies on the left half, moves on the right half and refuses the bottom strip;
// it keeps what it was told.
class TZoneTarget : public IDropTarget {
public:
    std::vector<std::string> Calls;
    // At is in screen coordinates and is converted first. The bottom strip is tested before the
    // halves, so (150, 90) is refused although it lies on the right. The mask keeps the answer
    // within the offered effects: a move zone yields none when only a copy is offered.
    DWORD Answer(TPoint At, DWORD Effect) const
    {
        TPoint P = At;
        ScreenToClient(Wnd, P);
        if (P.Y >= 80)
            return DROPEFFECT_NONE;
        return Effect & (P.X < 100 ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
    }
    // Effect comes in as the set of offered effects and goes out as the one chosen.
    HRESULT DragEnter(const TDragData& Data, DWORD, TPoint At, DWORD& Effect) override
    {
        Calls.push_back("enter " + std::to_string(Data.Files.size()));
        Effect = Answer(At, Effect);
        return S_OK;
    }
    HRESULT DragOver(DWORD, TPoint At, DWORD& Effect) override
    {
        Calls.push_back("over");
        Effect = Answer(At, Effect);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        Calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(const TDragData&, DWORD, TPoint At, DWORD& Effect) override
    {
        Effect = Answer(At, Effect);
        // Recorded after Effect is replaced, so the text shows the chosen effect and not the
        // offer.
        Calls.push_back("drop " + std::to_string(Effect));
        return S_OK;
    }
    // Must be set before a drag starts, since Answer converts points relative to it.
    HWND Wnd = nullptr;
};

// Cancels on Escape, drops when the button is let go; keeps each feedback.
class TRecordingSource : public IDropSource {
public:
    std::vector<DWORD> Feedback;
    HRESULT QueryContinueDrag(bool Escape, DWORD Keys) override
    {
        // Escape is tested before the button, so it cancels even when the button is up too.
        if (Escape)
            return DRAGDROP_S_CANCEL;
        return (Keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD Effect) override
    {
        Feedback.push_back(Effect);
        // Leaves the cursor shape to the system.
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

// Sets up a 200 by 100 window registered as a drop target, with a peer for points outside it. Log
// is declared before W because W's initialiser uses it. TearDown runs before the members are
// destroyed, so the window still exists when its target is revoked.
struct DragSessions : ::testing::Test {
    void SetUp() override
    {
        ResetInput();
        Target->Wnd = W.Wnd;
        ASSERT_EQ(RegisterDragDrop(W.Wnd, Target), S_OK);
        EXPECT_EQ(RegisterDragDrop(W.Wnd, Target), DRAGDROP_E_ALREADYREGISTERED);
        // Other programs take a link left of the screen, nothing elsewhere.
        Headless().SetDragPeer([](TPoint At, DWORD, DWORD Allowed, bool) { return At.X < 0 ? Allowed & DROPEFFECT_LINK : 0; });
        Headless().SetCursorPos({20, 20});
    }
    void TearDown() override
    {
        RevokeDragDrop(W.Wnd);
        // The peer belongs to the shared headless platform and would otherwise stay in place for
        // later tests.
        Headless().SetDragPeer(nullptr);
    }
    TLog Log;
    TRecordedWindow W{Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 200, 100}}};
    std::shared_ptr<TZoneTarget> Target = std::make_shared<TZoneTarget>();
    TRecordingSource Source;
    const TDragData Data{{u"/a.wav"}, u"a", {}};
};

TEST_F(DragSessions, EffectsFollowThePositionAndFeedbackEachChange)
{
    // The effects are copy, move, move, none and link. Five moves give four feedbacks because the
    // second move effect changes nothing.
    Headless().ScriptDrag({MoveTo({30, 20}),
                           MoveTo({150, 20}),
                           MoveTo({160, 20}),
                           MoveTo({150, 90}),
                           MoveTo({-50, 20}),
                           Let(TDragStep::Release)});
    // 99 matches none of the expected effects, so the check below proves that the call wrote a
    // result.
    DWORD Effect = 99;
    EXPECT_EQ(DoDragDrop(Data, Source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, Effect), DRAGDROP_S_DROP);
    EXPECT_EQ(Effect, DROPEFFECT_LINK);
    EXPECT_EQ(Source.Feedback, (std::vector<DWORD>{DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_NONE, DROPEFFECT_LINK}));
    // The release happens over the peer, so the target gets a leave and no drop, while the call
    // still reports the peer's link.
    EXPECT_EQ(Target->Calls, (std::vector<std::string>{"enter 1", "over", "over", "over", "over", "leave"}));
}

TEST_F(DragSessions, EscapeCancelsAndReleaseDropsWithMove)
{
    Headless().ScriptDrag({MoveTo({150, 20}), Let(TDragStep::Escape)});
    DWORD Effect = 99;
    EXPECT_EQ(DoDragDrop(Data, Source, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    EXPECT_EQ(Target->Calls.back(), "leave");

    Target->Calls.clear();
    Headless().ScriptDrag({MoveTo({150, 20}), Let(TDragStep::Release)});
    EXPECT_EQ(DoDragDrop(Data, Source, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect), DRAGDROP_S_DROP);
    EXPECT_EQ(Effect, DROPEFFECT_MOVE);
    // 2 is the value of DROPEFFECT_MOVE, the answer for the right half.
    EXPECT_EQ(Target->Calls.back(), "drop 2");

    // A drop the target refuses is a cancel.
    Headless().ScriptDrag({MoveTo({150, 90}), Let(TDragStep::Release)});
    EXPECT_EQ(DoDragDrop(Data, Source, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
}

TEST_F(DragSessions, TimersAndPaintingGoOnDuringTheDrag)
{
    int32_t Ticks = 0, Paints = 0;
    W.Handler = [&](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (Msg == WM_TIMER) {
            ++Ticks;
            // Each tick makes the window need painting, so Paints can grow only if the drag loop
            // serves both timers and paints.
            InvalidateRect(Wnd, nullptr, false);
        }
        if (Msg == WM_PAINT)
            ++Paints;
        return std::nullopt;
    };
    // Handles the messages left from creating the window, so that the reset below makes Paints
    // count from the drag on.
    PumpReady();
    Paints = 0;
    SetTimer(W.Wnd, 3, 16);
    // Three steps of 40 ms last about 120 ms, room for some seven ticks of 16 ms; asking for three
    // leaves slack on a slow machine.
    Headless().ScriptDrag({MoveTo({30, 20}, 40), MoveTo({40, 20}, 40), Let(TDragStep::Release, 40)});
    DWORD Effect;
    EXPECT_EQ(DoDragDrop(Data, Source, DROPEFFECT_COPY, Effect), DRAGDROP_S_DROP);
    EXPECT_GE(Ticks, 3);
    EXPECT_GE(Paints, 3);
    KillTimer(W.Wnd, 3);
}

} // namespace dragdrop_test
