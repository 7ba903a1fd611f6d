/*
 * Scripted finger contacts are fed into the headless desktop, and the tests check what the windows
 * receive: touch batches, gestures, mouse messages or hit-testing questions. Window handlers copy
 * what they need while a message is being handled, because touch and gesture handles do not stay
 * valid afterwards. Play sends a script frame by frame and moves the virtual clock between frames,
 * so taps, holds and double clicks are told apart without real delays. Registration and gesture
 * settings belong to a window, so each test creates its own.
 */
#include "platform/win/Touch.h"

#include <gtest/gtest.h>

#include "platform/win/Hooks.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

// Contacts and mouse state outlive a single test, so they are reset on both sides of it: a test
// that stops at a failed assertion leaves no finger down for the next.
class Touch : public ::testing::Test {
protected:
    void SetUp() override { ResetInput(); }
    void TearDown() override { ResetInput(); }
    TLog Log;
};

TTouchContactFeed Down(DWORD ID, TPoint At) { return {ID, At, TOUCHEVENTF_DOWN}; }
TTouchContactFeed Move(DWORD ID, TPoint At) { return {ID, At, TOUCHEVENTF_MOVE}; }
TTouchContactFeed Up(DWORD ID, TPoint At) { return {ID, At, TOUCHEVENTF_UP}; }

// The part of a gesture record that a script determines. Instance and sequence IDs are left out,
// so whole lists can be compared with fixed expectations.
struct TGesture {
    DWORD ID;
    DWORD Flags;
    TPoint At;
    uint64_t Arguments;
    bool operator==(const TGesture&) const = default;
    friend std::ostream& operator<<(std::ostream& Out, const TGesture& G)
    {
        return Out << "{" << G.ID << " " << G.Flags << " (" << G.At.X << "," << G.At.Y << ") " << G.Arguments << "}";
    }
};

// Gesture records are read in the handler, before the default handling closes them.
THandler KeepGestures(std::vector<TGestureInfo>& Into)
{
    // Into is held by reference and must outlive the window, so the tests declare the vector
    // first.
    return [&Into](HWND, UINT M, WPARAM, LPARAM LP) -> std::optional<LRESULT> {
        if (M == WM_GESTURE) {
            TGestureInfo Info;
            EXPECT_TRUE(GetGestureInfo(reinterpret_cast<HGESTUREINFO>(LP), Info));
            Into.push_back(Info);
        }
        // An empty result passes the message on to the default handling, even for a gesture that
        // was just recorded.
        return std::nullopt;
    };
}

std::vector<TGesture> Summary(const std::vector<TGestureInfo>& Infos)
{
    std::vector<TGesture> Out;
    for (const TGestureInfo& I : Infos)
        Out.push_back(TGesture{I.dwID, I.dwFlags, I.ptsLocation, I.ullArguments});
    return Out;
}

// Feeds each frame at the current virtual time and then lets Gap milliseconds pass. Messages are
// pumped once, after the last frame, so handlers run when the whole script has been fed. An empty
// frame makes time pass without a new contact change.
void Play(const std::vector<std::vector<TTouchContactFeed>>& Frames, uint32_t Gap)
{
    for (const auto& Frame : Frames) {
        FeedTouch(Frame);
        Headless().AdvanceClock(Gap);
    }
    PumpReady();
}

} // namespace

TEST_F(Touch, ARegisteredWindowGetsABatchOfThreeContacts)
{
    std::vector<TTouchInput> Records;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 400, 400}}, [&](HWND, UINT M, WPARAM WP, LPARAM LP) -> std::optional<LRESULT> {
        if (M != WM_TOUCH)
            return std::nullopt;
        // The low word of WPARAM is the number of contacts, and the buffer must have that size
        // before it is filled.
        Records.resize(WP & 0xFFFF);
        EXPECT_TRUE(GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(LP), UINT(Records.size()), Records.data(), sizeof(TTouchInput)));
        EXPECT_TRUE(CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(LP)));
        // The handle was closed on the line above, so a second read must fail.
        EXPECT_FALSE(GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(LP), 1, Records.data(), sizeof(TTouchInput)));
        return 0;
    });
    ASSERT_TRUE(RegisterTouchWindow(W.Wnd, TWF_WANTPALM));
    UINT Flags = 0;
    EXPECT_TRUE(IsTouchWindow(W.Wnd, &Flags));
    EXPECT_EQ(Flags, TWF_WANTPALM);
    // Contact 8 is given a size of 12 by 14 and the others none, so a single record should carry a
    // contact area.
    FeedTouch({Down(7, {10, 20}), TTouchContactFeed{8, {100, 120}, TOUCHEVENTF_DOWN, 12, 14}, Down(9, {200, 220})});
    PumpReady();
    ASSERT_EQ(Records.size(), 3u);
    EXPECT_EQ(Records[0].dwID, 7u);
    EXPECT_EQ(Records[0].x, 1000); // hundredths of a pixel
    EXPECT_EQ(Records[0].y, 2000);
    // The first finger down is the primary contact, and the flag is absent from the other two.
    EXPECT_EQ(Records[0].dwFlags, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(Records[1].dwFlags, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE);
    EXPECT_EQ(Records[1].dwMask, TOUCHINPUTMASKF_CONTACTAREA);
    // The contact size is in hundredths of a pixel too: 14 becomes 1400.
    EXPECT_EQ(Records[1].cyContact, 1400u);
    EXPECT_EQ(Records[2].dwMask, 0u);
    FeedTouch({Up(7, {10, 20}), Up(8, {100, 120}), Up(9, {200, 220})});
    PumpReady();
    EXPECT_EQ(Records.size(), 3u);
    // A lifted contact is no longer in range, so UP stands alone.
    EXPECT_EQ(Records[2].dwFlags, TOUCHEVENTF_UP);
    // A window registered for touch gets batches in place of gestures.
    EXPECT_EQ(Log.Of(W.Wnd, {WM_GESTURE}).size(), 0u);
}

TEST_F(Touch, ThePrimaryContactIsAlsoMouseInputWhetherTheBatchIsHandledOrNot)
{
    for (bool Handled : {false, true}) {
        std::vector<std::pair<UINT, LPARAM>> Mouse;
        TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 400, 400}},
                          [&](HWND, UINT M, WPARAM, LPARAM LP) -> std::optional<LRESULT> {
                              if (M == WM_MOUSEMOVE || M == WM_LBUTTONDOWN || M == WM_LBUTTONUP)
                                  Mouse.emplace_back(M, GetMessageExtraInfo());
                              // A handler that takes the batch closes the handle itself and
                              // returns 0. Otherwise the message falls through to the default
                              // handling, and the mouse messages must be the same in both rounds.
                              if (M == WM_TOUCH && Handled) {
                                  CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(LP));
                                  return 0;
                              }
                              return std::nullopt;
                          });
        RegisterTouchWindow(W.Wnd, 0);
        // A second passes so that the press of the second round is too late to pair with the first
        // as a double click.
        Headless().AdvanceClock(1000);
        Play({{Down(1, {50, 60}), Down(2, {300, 300})}, {Up(1, {50, 60}), Up(2, {300, 300})}}, 20);
        ASSERT_EQ(Mouse.size(), 4u) << Handled; // move and down, move and up, of contact 1 only
        EXPECT_EQ(Mouse[1].first, WM_LBUTTONDOWN);
        EXPECT_EQ(Mouse[3].first, WM_LBUTTONUP);
        // The extra info marks each of these mouse messages as coming from touch, which lets a
        // program tell them from a real mouse.
        for (auto& [Msg, Extra] : Mouse)
            EXPECT_TRUE(IsTouchMessage(Extra));
    }
}

TEST_F(Touch, ABatchReportsAContactHeldStillAgainUnchanged)
{
    std::vector<std::vector<TTouchInput>> Batches;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 400, 400}},
                      [&](HWND, UINT M, WPARAM WP, LPARAM LP) -> std::optional<LRESULT> {
                          if (M == WM_TOUCH) {
                              Batches.emplace_back(WP & 0xFFFF);
                              GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(LP), UINT(WP & 0xFFFF),
                                                Batches.back().data(), sizeof(TTouchInput));
                          }
                          // The handle is not closed here, since the message goes on to the
                          // default handling.
                          return std::nullopt;
                      });
    RegisterTouchWindow(W.Wnd, 0);
    // Four frames give four batches. Contact 1 is missing from the second frame and contact 2 from
    // the third, though both are still down.
    Play({{Down(1, {50, 60}), Down(2, {300, 300})}, {Move(2, {310, 300})}, {Up(1, {50, 60})}, {Up(2, {310, 300})}}, 20);
    ASSERT_EQ(Batches.size(), 4u);
    ASSERT_EQ(Batches[1].size(), 2u);
    // The contact that was fed comes first and the one held still is added after it.
    EXPECT_EQ(Batches[1][0].dwID, 2u);
    EXPECT_EQ(Batches[1][1].dwID, 1u);
    EXPECT_EQ(Batches[1][1].x, 5000); // where it went down
    // A held contact is reported as a move at its old position, and it keeps its primary flag.
    EXPECT_EQ(Batches[1][1].dwFlags, TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE | TOUCHEVENTF_PRIMARY);
    ASSERT_EQ(Batches[2].size(), 2u);
    // Contact 2 is repeated at the place it moved to, 310 pixels, not where it went down.
    EXPECT_EQ(Batches[2][1].x, 31000);
    EXPECT_EQ(Batches[3].size(), 1u); // the lifted finger is gone
}

TEST_F(Touch, UnregisteredWindowsGetTheThreeGestures)
{
    std::vector<TGestureInfo> Got;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 400, 400}}, KeepGestures(Got));
    using G = TGesture;

    // The pan starts at the first move, 20 pixels from the press, and its end repeats the last
    // position. GID_BEGIN and GID_END enclose the gesture.
    Play({{Down(1, {100, 100})}, {Move(1, {120, 100})}, {Move(1, {140, 110})}, {Up(1, {140, 110})}}, 20);
    EXPECT_EQ(Summary(Got), (std::vector<G>{{GID_BEGIN, GF_BEGIN, {100, 100}, 0},
                                           {GID_PAN, GF_BEGIN, {120, 100}, 0},
                                           {GID_PAN, 0, {140, 110}, 0},
                                           {GID_PAN, GF_END, {140, 110}, 0},
                                           {GID_END, GF_END, {140, 110}, 0}}));
    EXPECT_EQ(Log.Of(W.Wnd, {WM_GESTURENOTIFY}).size(), 1u);

    Got.clear();
    // The tap is placed midway between the fingers, (115, 120), and its argument is their
    // distance: 30 across and 40 down give 50.
    Play({{Down(1, {100, 100}), Down(2, {130, 140})}, {Up(1, {100, 100}), Up(2, {130, 140})}}, 30);
    EXPECT_EQ(Summary(Got), (std::vector<G>{{GID_BEGIN, GF_BEGIN, {100, 100}, 0},
                                           {GID_TWOFINGERTAP, 0, {115, 120}, 50},
                                           {GID_END, GF_END, {130, 140}, 0}}));

    Got.clear();
    // The first finger rests for eight gaps of 30 ms, 240 ms in all, before the second taps. That
    // hold separates a press and tap from a two-finger tap.
    Play({{Down(1, {100, 100})}, {}, {}, {}, {}, {}, {}, {}, {Down(2, {110, 90})}, {Up(2, {110, 90})}, {Up(1, {100, 100})}}, 30);
    ASSERT_EQ(Got.size(), 3u);
    EXPECT_EQ(Got[1].dwID, GID_PRESSANDTAP);
    EXPECT_EQ(Got[1].ptsLocation.X, 100);
    EXPECT_EQ(int16_t(Got[1].ullArguments & 0xFFFF), 10);
    // The offset from the pressing to the tapping finger is packed as two signed 16-bit halves.
    // Without the cast, -10 would read as 65526.
    EXPECT_EQ(int16_t((Got[1].ullArguments >> 16) & 0xFFFF), -10);
    // One gesture keeps its instance ID from begin to end, while the sequence ID grows with its
    // messages.
    EXPECT_EQ(Got[0].dwInstanceID, Got[2].dwInstanceID);
    EXPECT_LT(Got[0].dwSequenceID, Got[2].dwSequenceID);
}

TEST_F(Touch, BlockedGesturesAreNotMade)
{
    std::vector<TGestureInfo> Got;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 400, 400}}, KeepGestures(Got));
    // The fields are the gesture ID, the wanted flags and the blocked flags, so both entries
    // block.
    TGestureConfig Config[] = {{GID_PAN, 0, GC_PAN}, {GID_TWOFINGERTAP, 0, GC_TWOFINGERTAP}};
    ASSERT_TRUE(SetGestureConfig(W.Wnd, 0, 2, Config, sizeof(TGestureConfig)));
    Play({{Down(1, {100, 100})}, {Move(1, {150, 100})}, {Up(1, {150, 100})}}, 20);
    Play({{Down(1, {100, 100}), Down(2, {130, 140})}, {Up(1, {100, 100}), Up(2, {130, 140})}}, 30);
    // The enclosing begin and end still arrive for a blocked gesture.
    for (const TGestureInfo& I : Got)
        EXPECT_TRUE(I.dwID == GID_BEGIN || I.dwID == GID_END) << I.dwID;
    // ID 0 with GC_ALLGESTURES applies to the gestures as a group and lifts the two blocks set
    // before.
    TGestureConfig All{0, GC_ALLGESTURES, 0};
    SetGestureConfig(W.Wnd, 0, 1, &All, sizeof(TGestureConfig));
    Got.clear();
    Play({{Down(1, {100, 100})}, {Move(1, {150, 100})}, {Up(1, {150, 100})}}, 20);
    // With a single move these are begin, pan begin, pan end and end.
    EXPECT_EQ(Got.size(), 4u);
}

TEST_F(Touch, ProximityScoresRunFromInsideToOutOfReach)
{
    TTouchHitTestingInput Input{1, {100, 100}, {80, 80, 121, 121}, {80, 80, 121, 121}, 0};
    // A lower score is a better match: 0 with the point inside the control, 4095 when the control
    // lies outside the contact area. In between, the point moves to the nearest edge, so (100,
    // 100) against a control starting at x = 105 becomes (105, 100), and the score grows with the
    // distance.
    struct TCase {
        TRect Control;
        uint16_t MinScore, MaxScore;
        TPoint Adjusted;
    } Cases[] = {
        {{90, 90, 110, 110}, 0, 0, {100, 100}},
        {{105, 90, 130, 110}, 1, 2000, {105, 100}},
        {{119, 90, 130, 110}, 2000, 4094, {119, 100}},
        {{200, 200, 210, 210}, 4095, 4095, {100, 100}},
    };
    for (const TCase& C : Cases) {
        TTouchHitTestingProximityEvaluation E;
        ASSERT_TRUE(EvaluateProximityToRect(C.Control, Input, E));
        EXPECT_GE(E.score, C.MinScore) << C.Control.Left;
        EXPECT_LE(E.score, C.MaxScore) << C.Control.Left;
        EXPECT_EQ(E.adjustedPoint.X, C.Adjusted.X);
        EXPECT_EQ(E.adjustedPoint.Y, C.Adjusted.Y);
    }
}

TEST_F(Touch, TheFirstFingerOfAGestureWindowIsTheMouseUnlessItPans)
{
    std::vector<UINT> Mouse;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 400, 400}},
                      [&](HWND, UINT M, WPARAM, LPARAM) -> std::optional<LRESULT> {
                          if (M == WM_MOUSEMOVE || M == WM_LBUTTONDOWN || M == WM_LBUTTONUP) {
                              Mouse.push_back(M);
                              EXPECT_TRUE(IsTouchMessage(GetMessageExtraInfo()));
                          }
                          return std::nullopt;
                      });
    constexpr UINT Mv = WM_MOUSEMOVE, Dn = WM_LBUTTONDOWN, Upm = WM_LBUTTONUP;
    // The tap lifts one pixel away from the press, which is too little to count as a pan.
    const std::vector<std::vector<TTouchContactFeed>> Tap{{Down(1, {50, 60})}, {Up(1, {51, 60})}},
        Drag{{Down(1, {50, 60})}, {Move(1, {90, 60})}, {Up(1, {90, 60})}},
        TwoFingers{{Down(1, {50, 60}), Down(2, {90, 60})}, {Up(1, {50, 60}), Up(2, {90, 60})}};
    // Script is a reference, so the scripts above must outlive the table.
    struct TCase {
        const char* Name;
        bool PanBlocked;
        const std::vector<std::vector<TTouchContactFeed>>& Script;
        std::vector<UINT> Expected;
    } Cases[] = {
        {"a tap clicks where the finger went down", false, Tap, {Mv, Dn, Upm}},
        {"a pan is no drag", false, Drag, {}},
        {"two fingers are no click", false, TwoFingers, {}},
        {"without pan the finger drags at once", true, Drag, {Mv, Dn, Mv, Mv, Upm}},
    };
    // In the tap case the press is held back until the finger lifts without panning, and both
    // buttons then follow one move. With pan blocked there is nothing to wait for: down gives move
    // and press, the drag gives a move, and lifting gives move and release.
    for (const TCase& C : Cases) {
        // The setting stays with the window from case to case, so each case writes both the wanted
        // and the blocked flags.
        TGestureConfig Pan{GID_PAN, C.PanBlocked ? 0 : GC_PAN, C.PanBlocked ? GC_PAN : 0};
        SetGestureConfig(W.Wnd, 0, 1, &Pan, sizeof(TGestureConfig));
        Mouse.clear();
        Headless().AdvanceClock(1000); // no double click with the case before
        Play(C.Script, 20);
        EXPECT_EQ(Mouse, C.Expected) << C.Name;
    }
}

TEST_F(Touch, TwoFingersZoomAndRotateOnceRotationIsWanted)
{
    std::vector<TGestureInfo> Got;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 400, 400}}, KeepGestures(Got));
    // Finger 1 stays at (100, 200). The distance to finger 2 goes from 100 to 160 and then to 144,
    // the whole part of the root of 80 squared plus 120 squared.
    const std::vector<std::vector<TTouchContactFeed>> Pinch{{Down(1, {100, 200}), Down(2, {200, 200})},
                                                            {Move(2, {260, 200})},
                                                            {Move(2, {180, 80})},
                                                            {Up(2, {180, 80}), Up(1, {100, 200})}};
    auto TwoFingerGestures = [&] {
        std::vector<TGestureInfo> Out;
        for (const TGestureInfo& I : Got)
            if (I.dwID == GID_ZOOM || I.dwID == GID_ROTATE)
                Out.push_back(I);
        return Out;
    };
    using G = TGesture;
    // The points are the midpoints between the fingers: (180, 200) after the first move and (140,
    // 140) after the second.
    const std::vector<G> Zooms{{GID_ZOOM, GF_BEGIN, {180, 200}, 160}, {GID_ZOOM, 0, {140, 140}, 144},
                               {GID_ZOOM, GF_END, {140, 140}, 144}};
    Play(Pinch, 20);
    EXPECT_EQ(Summary(TwoFingerGestures()), Zooms); // rotation is not wanted by default

    // Naming just rotation leaves zoom on, as the identical zoom list below confirms.
    TGestureConfig Rotate{GID_ROTATE, GC_ROTATE, 0};
    ASSERT_TRUE(SetGestureConfig(W.Wnd, 0, 1, &Rotate, sizeof(TGestureConfig)));
    Got.clear();
    Play(Pinch, 20);
    const std::vector<TGestureInfo> Two = TwoFingerGestures();
    ASSERT_EQ(Two.size(), 5u);
    // Rotation starts with the second move, since the first kept the fingers level. The order is
    // therefore zoom begin, zoom, rotate begin, zoom end, rotate end.
    EXPECT_EQ(Summary({Two[0], Two[1], Two[3]}), Zooms);
    for (const TGestureInfo& R : {Two[2], Two[4]}) {
        EXPECT_EQ(R.dwID, GID_ROTATE);
        EXPECT_EQ(R.ptsLocation.X, 140);
        // The line between the fingers turned from level to (80, 120) up and right.
        EXPECT_NEAR(GID_ROTATE_ANGLE_FROM_ARGUMENT(R.ullArguments), std::atan2(120.0, 80.0), 0.001);
    }
    EXPECT_EQ(Two[2].dwFlags, GF_BEGIN);
    EXPECT_EQ(Two[4].dwFlags, GF_END);
}

TEST_F(Touch, TouchHitTestingMovesAContactToTheClosestTarget)
{
    // The form answers for a small target of its own at (200, 200, 220, 220); its button
    // window is not registered.
    const TRect Target{200, 200, 220, 220};
    std::vector<TTouchHitTestingInput> Asked;
    std::vector<std::pair<HWND, LPARAM>> Downs;
    // Both windows share this handler, so Asked and Downs also reveal a question or a press that
    // reached the wrong one.
    auto Record = [&](HWND Wnd, UINT M, WPARAM, LPARAM LP) -> std::optional<LRESULT> {
        if (M == WM_LBUTTONDOWN)
            Downs.emplace_back(Wnd, LP);
        if (M != WM_TOUCHHITTESTING)
            return std::nullopt;
        const TTouchHitTestingInput& Input = *reinterpret_cast<const TTouchHitTestingInput*>(LP);
        Asked.push_back(Input);
        TTouchHitTestingProximityEvaluation E;
        EvaluateProximityToRect(Target, Input, E);
        // The score and the adjusted point travel back packed into the message result, so no
        // memory is shared for the answer.
        return PackTouchHitTestingProximityEvaluation(Input, E);
    };
    TRecordedWindow Form(Log, {WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 400, 400}}, Record);
    TRecordedWindow Button(Log, {WS_CHILD | WS_VISIBLE, 0, {100, 100, 140, 140}, Form.Wnd}, Record);
    ASSERT_TRUE(RegisterTouchHitTestingWindow(Form.Wnd, TOUCH_HIT_TESTING_CLIENT));
    // Builds the LPARAM of a mouse message, with x in the low 16 bits and y in the high ones.
    auto Packed = [](int32_t X, int32_t Y) { return LPARAM(uint32_t(uint16_t(X)) | uint32_t(uint16_t(Y)) << 16); };
    // A contact of size 20 at (195, 195) covers 185 to 205, which reaches the target's corner at
    // (200, 200). At (120, 120) it covers 110 to 130, far from the target, so the press stays on
    // the button at its client point (20, 20).
    struct TCase {
        const char* Name;
        TPoint At;
        int32_t Size;
        size_t AskedTimes;
        HWND Wnd;
        LPARAM ClientPoint;
    } Cases[] = {
        {"near the target: moved onto it", {195, 195}, 20, 1, Form.Wnd, Packed(200, 200)},
        {"on the button: the button keeps it", {120, 120}, 20, 1, Button.Wnd, Packed(20, 20)},
        {"no contact area: nobody is asked", {195, 195}, 0, 0, Form.Wnd, Packed(195, 195)},
    };
    for (const TCase& C : Cases) {
        Asked.clear();
        Downs.clear();
        Headless().AdvanceClock(1000);
        Play({{TTouchContactFeed{1, C.At, TOUCHEVENTF_DOWN, C.Size, C.Size}}, {Up(1, C.At)}}, 20);
        // The count is asserted first, because the checks below read Asked[0].
        ASSERT_EQ(Asked.size(), C.AskedTimes) << C.Name;
        if (!Asked.empty()) {
            EXPECT_EQ(Asked[0].point.X, C.At.X) << C.Name;
            EXPECT_EQ(Asked[0].boundingBox, (TRect{C.At.X - 10, C.At.Y - 10, C.At.X + 10, C.At.Y + 10})) << C.Name;
        }
        ASSERT_EQ(Downs.size(), 1u) << C.Name;
        // The form lies at the screen origin, so its client points equal screen points, while the
        // button's are offset by 100.
        EXPECT_EQ(Downs[0].first, C.Wnd) << C.Name;
        EXPECT_EQ(Downs[0].second, C.ClientPoint) << C.Name;
    }
}
