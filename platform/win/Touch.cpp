/*
 * Turns frames of finger contacts into window messages. A contact gets its target when it goes
 * down and keeps it until it lifts. FeedTouch sorts each frame by target: registered windows get
 * one WM_TOUCH with a handle to a stored batch, the rest goes to the gesture recogniser, and mouse
 * input follows from both. The maps share one mutex, which is released wherever a window is asked,
 * a message posted or mouse input fed, since handlers may call back into these functions.
 */
#include "platform/win/Touch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/win/GestureRecogniser.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/PixelRegion.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

// One finger from down to up. Target, Primary, Gesture and Offset are settled when it goes down,
// so registering or unregistering the window in mid-touch does not reroute it.
struct TContact {
    HWND Target = nullptr;
    bool Primary = false;
    bool Gesture = false; // the target is not registered: the recogniser has it
    TPoint Offset;        // from touch hit testing: where the contact counts, less where it is
    TTouchInput Last;     // the record the target got last
};

struct TTouchState {
    std::mutex Lock;
    std::map<HWND, UINT> Registered;
    std::map<HWND, UINT> HitTesting;
    std::map<DWORD, TContact> Contacts;
    // A batch stays here until its handle is closed; reading it does not remove it.
    std::map<HTOUCHINPUT, std::vector<TTouchInput>> Batches;
    // Starts at 1 so that the first handle is not null.
    uintptr_t NextHandle = 1;
};

TTouchState& TouchState()
{
    static TTouchState S;
    return S;
}

// Pixels become hundredths: x 250 is stored as 25000. A contact is in range except when it lifts,
// so the primary finger going down has flags 0x1A and lifting has 0x14.
TTouchInput RecordOf(const TTouchContactFeed& C, bool Primary)
{
    TTouchInput R;
    R.x = C.At.X * 100;
    R.y = C.At.Y * 100;
    R.dwID = C.ID;
    R.dwFlags = C.Event | (C.Event & TOUCHEVENTF_UP ? 0 : TOUCHEVENTF_INRANGE) | (Primary ? TOUCHEVENTF_PRIMARY : 0);
    R.dwTime = GetTickCount();
    R.dwExtraInfo = uintptr_t(MI_WP_SIGNATURE | MI_TOUCH_FLAG);
    if (C.Width > 0 && C.Height > 0) {
        R.dwMask = TOUCHINPUTMASKF_CONTACTAREA;
        R.cxContact = DWORD(C.Width) * 100;
        R.cyContact = DWORD(C.Height) * 100;
    }
    return R;
}

// Wnd's tree, front first: a window's children come before it.
void FrontFirst(HWND Wnd, std::vector<HWND>& Out)
{
    for (HWND Child = GetWindow(Wnd, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT))
        FrontFirst(Child, Out);
    Out.push_back(Wnd);
}

// True for an entry of whatever value, TOUCH_HIT_TESTING_NONE included; AskedForTouch sorts those
// out. It takes the lock itself, so the caller must not hold it.
bool AnyTouchHitTesting()
{
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    return !TouchState().HitTesting.empty();
}

// Registered for WM_TOUCHHITTESTING, shown, enabled and reached by the contact's area.
bool AskedForTouch(HWND Wnd, const TRect& Area)
{
    {
        std::lock_guard<std::mutex> Guard(TouchState().Lock);
        auto Found = TouchState().HitTesting.find(Wnd);
        if (Found == TouchState().HitTesting.end() || Found->second != TOUCH_HIT_TESTING_CLIENT)
            return false;
    }
    TRect R;
    return IsWindowVisible(Wnd) && IsWindowEnabled(Wnd) && GetWindowRect(Wnd, R) &&
           !IsEmptyRect(IntersectRects(R, Area));
}

// Reverses PackTouchHitTestingProximityEvaluation: closeness 3095 in the high half gives score
// 1000, and an answer of 0 gives 4095, not a target. The int16_t casts restore the sign, so 0xFFFB
// is -5, as on a monitor left of the primary one.
TTouchHitTestingProximityEvaluation Unpack(LRESULT Answer)
{
    TTouchHitTestingProximityEvaluation E;
    E.score = uint16_t(TOUCH_HIT_TESTING_PROXIMITY_FARTHEST - (uint64_t(Answer) >> 32 & 0xFFF));
    E.adjustedPoint = {int16_t(Answer & 0xFFFF), int16_t(Answer >> 16 & 0xFFFF)};
    return E;
}

// Where a contact going down counts: the window under it, unless a window of the same
// top-level window registered for touch hit testing claims it; the window under the point
// scores closest unless it is asked itself.
HWND TouchTargetAt(const TTouchContactFeed& C, TPoint& At)
{
    HWND Under = WindowFromPoint(C.At);
    // Without a contact area there is nothing to weigh; At keeps the value the caller put in.
    if (!Under || C.Width <= 0 || C.Height <= 0)
        return Under;
    if (!AnyTouchHitTesting()) { // nothing to ask: the window under the point scores closest
        At = C.At;
        return Under;
    }
    // Right and Bottom are built from Left and Top plus the full size, so odd sizes lose nothing:
    // width 5 at X 100 gives 98 to 103.
    const TRect Area{C.At.X - C.Width / 2, C.At.Y - C.Height / 2, C.At.X - C.Width / 2 + C.Width,
                     C.At.Y - C.Height / 2 + C.Height};
    HWND Top = GetAncestorRoot(Under);
    TRect TopRect;
    GetWindowRect(Top, TopRect);
    const TTouchHitTestingInput Input{C.ID, C.At, Area, IntersectRects(Area, TopRect), 0};
    std::vector<HWND> Tree;
    FrontFirst(Top, Tree);
    HWND Best = nullptr;
    TTouchHitTestingProximityEvaluation BestScore;
    for (HWND Wnd : Tree) {
        TTouchHitTestingProximityEvaluation E;
        if (AskedForTouch(Wnd, Area))
            E = Unpack(SendMessage(Wnd, WM_TOUCHHITTESTING, 0, reinterpret_cast<LPARAM>(&Input)));
        else if (Wnd == Under)
            E = {TOUCH_HIT_TESTING_PROXIMITY_CLOSEST, C.At};
        else
            continue;
        // Strictly less, so on equal scores the earlier window in the front-first tree stays. A
        // window answering "farthest" is out, even the one under the point.
        if (E.score < TOUCH_HIT_TESTING_PROXIMITY_FARTHEST && (!Best || E.score < BestScore.score)) {
            Best = Wnd;
            BestScore = E;
        }
    }
    // Nobody claimed the contact, so it falls to the window under the point, unadjusted.
    if (!Best)
        return Under;
    At = BestScore.adjustedPoint;
    return Best;
}

// The contact's window: where it went down, or the window of the gesture under way.
TContact Place(TTouchState& S, const TTouchContactFeed& C, std::unique_lock<std::mutex>& Held)
{
    // A known contact is returned as a copy, so later changes to the map do not reach the caller's
    // value.
    auto Found = S.Contacts.find(C.ID);
    if (Found != S.Contacts.end())
        return Found->second;
    // A move or lift of an unknown contact gets no target and is dropped. This happens when its
    // window was forgotten in mid-touch; the finger counts again at its next down.
    if (!(C.Event & TOUCHEVENTF_DOWN))
        return TContact{};
    // Primary is the finger that goes down while no other is tracked. It is read before the lock
    // is released.
    bool Primary = S.Contacts.empty();
    // Finding the target sends messages and calls functions that take this same non-recursive
    // mutex; holding it here would deadlock.
    Held.unlock();
    HWND Target = GestureTarget();
    TPoint At = C.At;
    if (!Target)
        Target = TouchTargetAt(C, At);
    Held.lock();
    TContact Contact;
    Contact.Target = Target;
    Contact.Primary = Primary;
    Contact.Gesture = Target && !S.Registered.contains(Target);
    // A touch at (100, 50) adjusted to (104, 48) keeps the offset (4, -2), so a later move to
    // (110, 60) counts at (114, 58).
    Contact.Offset = {At.X - C.At.X, At.Y - C.At.Y};
    if (Target)
        S.Contacts[C.ID] = Contact;
    return Contact;
}

} // namespace

// Registering again replaces the flags.
bool RegisterTouchWindow(HWND Wnd, UINT Flags)
{
    if (!IsWindow(Wnd))
        return false;
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    TouchState().Registered[Wnd] = Flags;
    return true;
}

bool UnregisterTouchWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    return TouchState().Registered.erase(Wnd) > 0;
}

bool IsTouchWindow(HWND Wnd, UINT* Flags)
{
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    auto Found = TouchState().Registered.find(Wnd);
    if (Found == TouchState().Registered.end())
        return false;
    if (Flags)
        *Flags = Found->second;
    return true;
}

// Count may be less than the batch holds; the first Count records are copied then. The handle
// stays open either way.
bool GetTouchInputInfo(HTOUCHINPUT Input, UINT Count, TTouchInput* Inputs, int32_t Size)
{
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    auto Found = TouchState().Batches.find(Input);
    if (Found == TouchState().Batches.end() || Size != int32_t(sizeof(TTouchInput)) || !Inputs ||
        Count > Found->second.size())
        return false;
    std::copy_n(Found->second.begin(), Count, Inputs);
    return true;
}

bool CloseTouchInputHandle(HTOUCHINPUT Input)
{
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    return TouchState().Batches.erase(Input) > 0;
}

bool RegisterTouchHitTestingWindow(HWND Wnd, UINT Value)
{
    if (!IsWindow(Wnd) || Value > TOUCH_HIT_TESTING_NONE)
        return false;
    std::lock_guard<std::mutex> Guard(TouchState().Lock);
    TouchState().HitTesting[Wnd] = Value;
    return true;
}

// Closeness is the score turned round, so that the plain answer 0 means farthest. The min keeps
// scores above 4095 from going negative. The point travels as two 16-bit halves, which limits
// coordinates to -32768 to 32767.
LRESULT PackTouchHitTestingProximityEvaluation(const TTouchHitTestingInput&, const TTouchHitTestingProximityEvaluation& E)
{
    const uint64_t Closeness = TOUCH_HIT_TESTING_PROXIMITY_FARTHEST - std::min(E.score, TOUCH_HIT_TESTING_PROXIMITY_FARTHEST);
    return LRESULT(Closeness << 32 | uint64_t(uint16_t(E.adjustedPoint.X)) | uint64_t(uint16_t(E.adjustedPoint.Y)) << 16);
}

// Clamps the touch point into the control and scores how far it had to move. An empty control
// returns false and leaves Evaluation as it was.
bool EvaluateProximityToRect(const TRect& Control, const TTouchHitTestingInput& Input,
                             TTouchHitTestingProximityEvaluation& Evaluation)
{
    if (Control.Right <= Control.Left || Control.Bottom <= Control.Top)
        return false;
    TPoint P = Input.point;
    // Right and Bottom are exclusive, hence the last pixel inside is one less.
    TPoint Nearest{std::clamp(P.X, Control.Left, Control.Right - 1), std::clamp(P.Y, Control.Top, Control.Bottom - 1)};
    const TRect& Box = Input.boundingBox;
    bool Reaches = Nearest.X >= Box.Left && Nearest.X < Box.Right && Nearest.Y >= Box.Top && Nearest.Y < Box.Bottom;
    Evaluation.adjustedPoint = Reaches ? Nearest : P;
    if (Nearest.X == P.X && Nearest.Y == P.Y) {
        Evaluation.score = TOUCH_HIT_TESTING_PROXIMITY_CLOSEST;
        return true;
    }
    if (!Reaches) {
        Evaluation.score = TOUCH_HIT_TESTING_PROXIMITY_FARTHEST;
        return true;
    }
    // Measured against the farthest corner of the contact area from the touch point.
    double Reach = std::max(std::hypot(double(std::max(P.X - Box.Left, Box.Right - 1 - P.X)),
                                       double(std::max(P.Y - Box.Top, Box.Bottom - 1 - P.Y))),
                            1.0);
    double Away = std::hypot(double(Nearest.X - P.X), double(Nearest.Y - P.Y));
    // Scores run from 1 to 4094, leaving 0 and 4095 to the cases above. With the touch at (100,
    // 50), a 20 by 20 box around it and the control's edge at X 104, Away is 4 and Reach about
    // 14.14, which gives 1159.
    Evaluation.score = uint16_t(1 + std::lround(std::min(Away / Reach, 1.0) * 4093));
    return true;
}

// Works in two stages: under the lock it places the contacts and gathers what each receiver is
// due, then without it delivers WM_TOUCH batches, first-finger mouse input and gestures, in that
// order.
void FeedTouch(const std::vector<TTouchContactFeed>& Frame)
{
    TTouchState& S = TouchState();
    std::map<HWND, std::vector<TTouchInput>> Batches;
    std::vector<std::pair<HWND, TTouchContactFeed>> ForGestures;
    std::vector<TTouchContactFeed> FirstFingers;
    {
        std::unique_lock<std::mutex> Held(S.Lock);
        for (const TTouchContactFeed& Fed : Frame) {
            TContact Contact = Place(S, Fed, Held);
            if (!Contact.Target)
                continue;
            TTouchContactFeed C = Fed;
            C.At = {C.At.X + Contact.Offset.X, C.At.Y + Contact.Offset.Y};
            if (Contact.Gesture) {
                ForGestures.emplace_back(Contact.Target, C);
            } else {
                const TTouchInput Record = RecordOf(C, Contact.Primary);
                Batches[Contact.Target].push_back(Record);
                // Kept for later frames of the same window in which this finger does not appear.
                S.Contacts[C.ID].Last = Record;
                if (Contact.Primary)
                    FirstFingers.push_back(C);
            }
            // Erased only after its record is made, so the batch still tells of the lift, while
            // the filling below does not add the finger again.
            if (C.Event & TOUCHEVENTF_UP)
                S.Contacts.erase(C.ID);
        }
        // Every batch holds all the window's contacts, as a touch screen reports each frame:
        // a finger held still comes again unchanged.
        for (auto& [Target, Records] : Batches)
            for (const auto& [ID, Contact] : S.Contacts)
                if (Contact.Target == Target && !Contact.Gesture &&
                    std::none_of(Records.begin(), Records.end(), [ID = ID](const TTouchInput& R) { return R.dwID == ID; })) {
                    // The last record may say "down"; sent again as it is, it would be a second
                    // press. The flags are therefore rebuilt as a move in range.
                    TTouchInput Still = Contact.Last;
                    Still.dwFlags = TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE | (Contact.Primary ? TOUCHEVENTF_PRIMARY : 0);
                    Still.dwTime = GetTickCount();
                    Records.push_back(Still);
                }
    }
    for (auto& [Target, Records] : Batches) {
        HTOUCHINPUT Handle;
        {
            // The batch is stored before its message is posted, so the receiver finds it however
            // soon it looks.
            std::lock_guard<std::mutex> Guard(S.Lock);
            Handle = reinterpret_cast<HTOUCHINPUT>(S.NextHandle++);
            S.Batches[Handle] = Records;
        }
        PostInputMessage(TMsg{Target, WM_TOUCH, WPARAM(Records.size()), reinterpret_cast<LPARAM>(Handle), GetTickCount(),
                              TPoint{Records[0].x / 100, Records[0].y / 100}, LPARAM(MI_WP_SIGNATURE | MI_TOUCH_FLAG)});
    }
    // The first finger is the mouse as well, whatever the window does with its batch.
    for (const TTouchContactFeed& C : FirstFingers) {
        // The move comes first so that the button changes at the finger's position.
        FeedMouseMove(C.At, TPointerKind::Touch);
        if (C.Event & (TOUCHEVENTF_DOWN | TOUCHEVENTF_UP))
            FeedMouseButton(VK_LBUTTON, (C.Event & TOUCHEVENTF_DOWN) != 0, TPointerKind::Touch);
    }
    // The recogniser decides which mouse steps a contact yields, possibly none; they are fed in
    // the order it returns them.
    for (auto& [Target, C] : ForGestures)
        for (const TMouseFromTouch& M : RecogniseTouch(Target, C)) {
            if (M.Kind == TMouseFromTouch::Move)
                FeedMouseMove(M.At, TPointerKind::Touch);
            else
                FeedMouseButton(VK_LBUTTON, M.Kind == TMouseFromTouch::Down, TPointerKind::Touch);
        }
}

namespace wincore {

// Dropping the contacts makes Place ignore further moves of fingers still down on the window.
// Batches already posted stay until their handles are closed.
void TouchForgetsWindow(HWND Wnd)
{
    {
        std::lock_guard<std::mutex> Guard(TouchState().Lock);
        TouchState().Registered.erase(Wnd);
        TouchState().HitTesting.erase(Wnd);
        std::erase_if(TouchState().Contacts, [Wnd](const auto& C) { return C.second.Target == Wnd; });
    }
    GesturesForgetWindow(Wnd);
}

} // namespace wincore
