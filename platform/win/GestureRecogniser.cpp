/*
 * Turns touch contacts into gesture messages and, for the first finger, into mouse actions.
 * RecogniseTouch keeps one session from the first finger down to the last finger up: a press
 * records where things started, a move is measured against that, and a lift decides taps and ends
 * what is running. Gesture messages are collected under the state's lock and posted after it is
 * released, while the mouse actions are returned to the caller. A message carries only a handle;
 * the receiver looks up the record with GetGestureInfo and frees it with CloseGestureInfoHandle.
 * SetGestureConfig stores what each window wants.
 */
#include "platform/win/GestureRecogniser.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/win/Monitors.h"
#include "platform/win/WindowRecords.h"

namespace {

// A finger counts as moved beyond this many pixels from where it went down; two fingers pan
// once their middle moved as far.
constexpr int32_t PanThreshold = 5;
// Two fingers zoom once their distance changed by this many pixels, and rotate once they
// turned by this angle (10 degrees).
constexpr int32_t ZoomThreshold = 8;
constexpr double RotateThreshold = 0.17453292519943295;
// Fingers down within this time of each other are pressed together (a two-finger tap);
// otherwise the first one is held (press-and-tap).
constexpr DWORD TogetherTime = 150;
// The longest a tap may last.
constexpr DWORD TapTime = 500;
constexpr double Pi = 3.14159265358979323846;

struct TFinger {
    TPoint Down;
    TPoint At;
    DWORD DownTime = 0;
    bool Moved = false;
};

struct TSession {
    HWND Target = nullptr;
    DWORD Instance = 0;
    DWORD Sequence = 0;
    std::map<DWORD, TFinger> Fingers = {};
    // The finger that opened the session, the only one that acts as the mouse.
    DWORD FirstID = 0;
    DWORD StartTime = 0;
    // Counts presses, not fingers now down, and never falls within a session, so a third finger
    // rules out the two-finger taps for good.
    int32_t FingersSeen = 0;
    bool Panning = false;
    // Set once some finger passes the threshold and kept until the session ends: no tap can follow
    // a movement, even if the finger returns.
    bool Moved = false;
    bool TwoFingerTapPending = false;
    TPoint TapCentre = {};
    uint64_t TapDistance = 0;
    // The two fingers as they were when the second went down.
    TPoint PairCentre = {};
    uint64_t PairDistance = 0;
    double PairAngle = 0;
    bool Zooming = false;
    bool Rotating = false;
    // The first finger as the mouse: at once, or held back for a tap; a gesture ends the tap.
    bool MouseAtOnce = false;
    bool MouseDown = false;
    bool TapHeld = false;
};

struct TGestureState {
    std::mutex Lock;
    TSession Session;
    std::map<HWND, std::map<DWORD, bool>> Wanted; // by window and gesture id
    std::map<HGESTUREINFO, TGestureInfo> Handles;
    // Starts at 1, so that no handle is null.
    uintptr_t NextHandle = 1;
    DWORD NextInstance = 1;
};

TGestureState& GestureState()
{
    static TGestureState S;
    return S;
}

bool IsWanted(TGestureState& S, HWND Wnd, DWORD ID)
{
    auto Window = S.Wanted.find(Wnd);
    if (Window != S.Wanted.end())
        if (auto Found = Window->second.find(ID); Found != Window->second.end())
            return Found->second;
    // Without a setting of its own for the window, a gesture is on, except rotation, which must be
    // asked for.
    return ID != GID_ROTATE;
}

uint64_t Distance(TPoint A, TPoint B)
{
    return uint64_t(std::lround(std::hypot(double(A.X - B.X), double(A.Y - B.Y))));
}

TPoint Centre(TPoint A, TPoint B)
{
    return TPoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

// The direction from A to B, counter-clockwise on the screen.
double AngleOf(TPoint A, TPoint B)
{
    // Screen Y grows downwards, so its difference is reversed: from (0, 0) to (0, -10), straight
    // up, gives plus a quarter turn.
    return std::atan2(double(A.Y - B.Y), double(B.X - A.X));
}

// An angle between -pi and pi.
double Turn(double Radians)
{
    // Without this a pair crossing the half-turn line would seem to spin round: from 170 to -170
    // degrees the difference is -340, which becomes 20.
    return std::remainder(Radians, 2 * Pi);
}

struct TPendingGesture {
    DWORD ID;
    DWORD Flags;
    TPoint At;
    uint64_t Arguments;
};

// Locked: the record for the queue; posted once the lock is let go.
TMsg MakeGesture(TGestureState& S, const TPendingGesture& G)
{
    TSession& Session = S.Session;
    HGESTUREINFO Handle = reinterpret_cast<HGESTUREINFO>(S.NextHandle++);
    // The record stays in the map until its handle is closed; the sequence number rises by one
    // with each gesture of the session.
    S.Handles[Handle] = TGestureInfo{sizeof(TGestureInfo), G.Flags, G.ID, Session.Target, G.At, Session.Instance,
                                     Session.Sequence++, G.Arguments, 0};
    return TMsg{Session.Target, WM_GESTURE, WPARAM(G.ID), reinterpret_cast<LPARAM>(Handle), GetTickCount(), G.At, 0};
}

// The first two fingers, nullptr for the second when only one is down.
std::pair<const TFinger*, const TFinger*> FirstTwo(const TSession& S)
{
    // At least one finger must be down. The map is ordered by contact ID, so "first" here means
    // the lowest ID and not necessarily the finger that landed first.
    auto It = S.Fingers.begin();
    const TFinger* First = &It->second;
    return {First, S.Fingers.size() >= 2 ? &std::next(It)->second : nullptr};
}

// The pan's place: the one finger, or the middle of the first two.
TPoint PanPoint(const TSession& S, uint64_t& Arguments)
{
    auto [A, B] = FirstTwo(S);
    // A pan with one finger reports a distance of 0.
    Arguments = B ? Distance(A->At, B->At) : 0;
    return B ? Centre(A->At, B->At) : A->At;
}

// Two fingers moved: zoom and rotate as they start or go on.
void PairMoved(TGestureState& S, std::vector<TMsg>& Out)
{
    TSession& Session = S.Session;
    auto [A, B] = FirstTwo(Session);
    const TPoint At = Centre(A->At, B->At);
    const uint64_t Apart = Distance(A->At, B->At);
    // The threshold applies only to the start: a pair that was 100 pixels apart begins to zoom at
    // 109 or 91, and from then on each move is reported, however small.
    if (IsWanted(S, Session.Target, GID_ZOOM) &&
        (Session.Zooming || std::llabs(int64_t(Apart) - int64_t(Session.PairDistance)) > ZoomThreshold)) {
        Out.push_back(MakeGesture(S, {GID_ZOOM, Session.Zooming ? 0 : GF_BEGIN, At, Apart}));
        Session.Zooming = true;
    }
    // Measured from the moment the second finger landed, so the reported angle is the whole turn
    // so far and not the step since the last message.
    const double Turned = Turn(AngleOf(A->At, B->At) - Session.PairAngle);
    if (IsWanted(S, Session.Target, GID_ROTATE) && (Session.Rotating || std::fabs(Turned) > RotateThreshold)) {
        Out.push_back(MakeGesture(S, {GID_ROTATE, Session.Rotating ? 0 : GF_BEGIN, At, GID_ROTATE_ANGLE_TO_ARGUMENT(Turned)}));
        Session.Rotating = true;
    }
}

// The second of two fingers is about to lift: zoom and rotate end where the pair is.
void PairEnds(TGestureState& S, std::vector<TMsg>& Out)
{
    TSession& Session = S.Session;
    auto [A, B] = FirstTwo(Session);
    const TPoint At = Centre(A->At, B->At);
    if (Session.Zooming)
        Out.push_back(MakeGesture(S, {GID_ZOOM, GF_END, At, Distance(A->At, B->At)}));
    if (Session.Rotating)
        Out.push_back(MakeGesture(S, {GID_ROTATE, GF_END, At,
                                      GID_ROTATE_ANGLE_TO_ARGUMENT(Turn(AngleOf(A->At, B->At) - Session.PairAngle))}));
    Session.Zooming = Session.Rotating = false;
}

// Whether the fingers went far enough for a pan: the one finger, or the middle of two.
bool PanReached(const TSession& S)
{
    auto [A, B] = FirstTwo(S);
    if (!B)
        return S.Moved;
    // The middle stays put when two fingers spread evenly, so a plain pinch does not also pan.
    return Distance(Centre(A->At, B->At), S.PairCentre) > uint64_t(PanThreshold);
}

} // namespace

namespace wincore {

HWND GestureTarget()
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    return GestureState().Session.Target;
}

std::vector<TMouseFromTouch> RecogniseTouch(HWND Target, const TTouchContactFeed& Contact)
{
    TGestureState& S = GestureState();
    std::vector<TMsg> Out;
    std::vector<TMouseFromTouch> Mouse;
    bool Notify = false;
    TGestureNotifyStruct NotifyRecord;
    {
        // The work is done in three locked stages, since the window has to be notified between the
        // first and the second without the lock: its handler may call SetGestureConfig, which
        // takes it.
        std::lock_guard<std::mutex> Guard(S.Lock);
        TSession& Session = S.Session;
        DWORD Now = GetTickCount();
        if (Contact.Event & TOUCHEVENTF_DOWN) {
            if (Session.Fingers.empty()) {
                // The first finger starts from a fresh session with a new instance number; the
                // remaining fields return to their defaults.
                Session = TSession{Target, S.NextInstance++};
                Session.FirstID = Contact.ID;
                Session.StartTime = Now;
                Notify = true;
                NotifyRecord = TGestureNotifyStruct{sizeof(TGestureNotifyStruct), 0, Target, Contact.At, Session.Instance};
            }
            Session.Fingers[Contact.ID] = TFinger{Contact.At, Contact.At, Now};
            ++Session.FingersSeen;
            // The reference for zoom, rotation and the two-finger pan is taken where both fingers
            // are now, not where the first one went down.
            if (Session.Fingers.size() == 2) {
                auto [A, B] = FirstTwo(Session);
                Session.PairCentre = Centre(A->At, B->At);
                Session.PairDistance = Distance(A->At, B->At);
                Session.PairAngle = AngleOf(A->At, B->At);
                // A second finger makes this a gesture, so the first finger no longer produces a
                // click when it lifts.
                Session.TapHeld = false;
            }
        }
    }
    if (Notify) {
        // The window may configure its gestures here, so what it wants is read after.
        SendMessage(Target, WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&NotifyRecord));
        std::lock_guard<std::mutex> Guard(S.Lock);
        Out.push_back(MakeGesture(S, {GID_BEGIN, GF_BEGIN, Contact.At, 0}));
        // A window that does not want pans gets the press at once, so a finger can drag as a mouse
        // does. Otherwise the press waits, because the touch may still turn into a pan.
        S.Session.MouseAtOnce = !IsWanted(S, Target, GID_PAN);
        S.Session.TapHeld = !S.Session.MouseAtOnce;
        if (S.Session.MouseAtOnce) {
            Mouse.push_back({TMouseFromTouch::Move, Contact.At});
            Mouse.push_back({TMouseFromTouch::Down, Contact.At});
            S.Session.MouseDown = true;
        }
    }
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        TSession& Session = S.Session;
        auto Found = Session.Fingers.find(Contact.ID);
        // Looked up again because the notification handler ran without the lock and may have ended
        // the session, for instance by destroying the window.
        if (Found != Session.Fingers.end() && Session.Target == Target) {
            TFinger& F = Found->second;
            DWORD Now = GetTickCount();
            const bool First = Contact.ID == Session.FirstID;
            F.At = Contact.At;
            // A finger put down at (100, 100) has not moved at (105, 100), a distance of 5, but
            // has at (106, 100).
            if (Distance(F.At, F.Down) > uint64_t(PanThreshold))
                F.Moved = Session.Moved = true;
            uint64_t Arguments;
            if (Contact.Event & TOUCHEVENTF_MOVE) {
                if (Session.Fingers.size() >= 2)
                    PairMoved(S, Out);
                // A running pan goes on without the threshold, so it does not stop when the
                // fingers come back near their start.
                if ((Session.Panning || PanReached(Session)) && IsWanted(S, Target, GID_PAN)) {
                    TPoint At = PanPoint(Session, Arguments);
                    Out.push_back(MakeGesture(S, {GID_PAN, Session.Panning ? 0 : GF_BEGIN, At, Arguments}));
                    Session.Panning = true;
                }
                if (First && Session.MouseDown)
                    Mouse.push_back({TMouseFromTouch::Move, Contact.At});
                // A finger that has travelled is no click, even where the window wants no pan
                // message for it.
                if (Session.Moved)
                    Session.TapHeld = false;
            } else if (Contact.Event & TOUCHEVENTF_UP) {
                // Looks at the first of the two fingers to lift, while the other is still down and
                // both records exist.
                if (!Session.Moved && Session.FingersSeen == 2 && Session.Fingers.size() == 2) {
                    TFinger& Other = Session.Fingers.begin()->first == Contact.ID ? std::next(Session.Fingers.begin())->second
                                                                                 : Session.Fingers.begin()->second;
                    // The times are unsigned, so the smaller is taken from the larger.
                    DWORD Gap = F.DownTime >= Other.DownTime ? F.DownTime - Other.DownTime : Other.DownTime - F.DownTime;
                    // With the first finger down at 1000 and the second at 1200, the gap of 200
                    // means held; if the second lifts by 1700 it is a press-and-tap. With the
                    // second down at 1100 the pair counts as pressed together, and a two-finger
                    // tap is noted.
                    bool Held = !First && Gap > TogetherTime;
                    if (Held && Now - F.DownTime <= TapTime && IsWanted(S, Target, GID_PRESSANDTAP)) {
                        // The second finger's offset from the first, X in the low 16 bits and Y
                        // above. Going through uint16_t keeps a negative X from spilling into Y:
                        // 30 right and 20 up gives 0xFFEC001E.
                        uint64_t Offset = uint64_t(uint16_t(int16_t(F.Down.X - Other.Down.X))) |
                                          (uint64_t(uint16_t(int16_t(F.Down.Y - Other.Down.Y))) << 16);
                        Out.push_back(MakeGesture(S, {GID_PRESSANDTAP, 0, Other.Down, Offset}));
                    } else if (!Held) {
                        // Only noted here; the message waits until the other finger lifts as well,
                        // since that one may still move or stay too long.
                        Session.TwoFingerTapPending = true;
                        Session.TapCentre = Centre(F.Down, Other.Down);
                        Session.TapDistance = Distance(F.Down, Other.Down);
                    }
                }
                bool Last = Session.Fingers.size() == 1;
                // Must come before the finger is erased, as the closing messages are worked out
                // from both positions.
                if (Session.Fingers.size() == 2)
                    PairEnds(S, Out);
                // Going from two fingers to one also ends the pan, because its point would jump
                // from the middle to the remaining finger; that finger may begin a new one.
                if (Session.Panning && (Last || Session.Fingers.size() == 2)) {
                    TPoint At = PanPoint(Session, Arguments);
                    Out.push_back(MakeGesture(S, {GID_PAN, GF_END, At, Arguments}));
                    Session.Panning = false;
                }
                if (First && Session.MouseDown) {
                    Mouse.push_back({TMouseFromTouch::Move, Contact.At});
                    Mouse.push_back({TMouseFromTouch::Up, Contact.At});
                    Session.MouseDown = false;
                } else if (First && Session.TapHeld) {
                    // The held tap is played back as a whole click at the place where the finger
                    // landed, so a tremble below the threshold does not shift it.
                    Mouse.push_back({TMouseFromTouch::Move, F.Down});
                    Mouse.push_back({TMouseFromTouch::Down, F.Down});
                    Mouse.push_back({TMouseFromTouch::Up, F.Down});
                }
                // The reference F dies with this entry and must not be used below.
                Session.Fingers.erase(Found);
                if (Last) {
                    // The limit runs from the first finger's press to the last one's lift, so both
                    // fingers must be gone within 500 ms.
                    if (Session.TwoFingerTapPending && !Session.Moved && IsWanted(S, Target, GID_TWOFINGERTAP) &&
                        Now - Session.StartTime <= TapTime)
                        Out.push_back(MakeGesture(S, {GID_TWOFINGERTAP, 0, Session.TapCentre, Session.TapDistance}));
                    Out.push_back(MakeGesture(S, {GID_END, GF_END, Contact.At, 0}));
                    // Cleared only after the end message is made, because MakeGesture takes the
                    // target and the numbers from the session.
                    Session = TSession{};
                }
            }
        }
    }
    for (const TMsg& M : Out)
        PostInputMessage(M);
    return Mouse;
}

void GesturesForgetWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    GestureState().Wanted.erase(Wnd);
    // Drops a gesture in progress, so later contacts of its fingers find no entry and are ignored
    // until a new press.
    if (GestureState().Session.Target == Wnd)
        GestureState().Session = TSession{};
}

} // namespace wincore

bool GetGestureInfo(HGESTUREINFO Gesture, TGestureInfo& Info)
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    auto Found = GestureState().Handles.find(Gesture);
    // The caller must set cbSize before the call; on a mismatch Info is left as it was.
    if (Found == GestureState().Handles.end() || Info.cbSize != sizeof(TGestureInfo))
        return false;
    Info = Found->second;
    return true;
}

bool CloseGestureInfoHandle(HGESTUREINFO Gesture)
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    return GestureState().Handles.erase(Gesture) > 0;
}

bool SetGestureConfig(HWND Wnd, DWORD, UINT Count, const TGestureConfig* Configs, UINT Size)
{
    if (!IsWindow(Wnd) || Size != sizeof(TGestureConfig) || (Count && !Configs))
        return false;
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    auto& Wanted = GestureState().Wanted[Wnd];
    for (UINT I = 0; I < Count; ++I) {
        const TGestureConfig& C = Configs[I];
        // An entry with ID 0 applies to all five gestures. Entries work in order, so blocking
        // everything with ID 0 and then wanting GID_PAN leaves only the pan on.
        for (DWORD ID : {GID_ZOOM, GID_PAN, GID_ROTATE, GID_TWOFINGERTAP, GID_PRESSANDTAP})
            if (C.dwID == 0 || C.dwID == ID) {
                if (C.dwBlock & 1)
                    Wanted[ID] = false;
                // Applied after the block, so an entry that sets both bits turns the gesture on;
                // one that sets neither leaves the earlier choice.
                if (C.dwWant & 1)
                    Wanted[ID] = true;
            }
    }
    return true;
}
