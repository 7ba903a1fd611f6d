#include "platform/win/GestureRecogniser.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/win/Monitors.h"
#include "platform/win/WindowRecords.h"

namespace {

// A finger counts as moved beyond this many pixels from where it went down.
constexpr int32_t PanThreshold = 5;
// Fingers down within this time of each other are pressed together (a two-finger tap);
// otherwise the first one is held (press-and-tap).
constexpr DWORD TogetherTime = 150;
// The longest a tap may last.
constexpr DWORD TapTime = 500;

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
    DWORD FirstID = 0;
    DWORD StartTime = 0;
    int32_t FingersSeen = 0;
    bool Panning = false;
    bool Moved = false;
    bool TwoFingerTapPending = false;
    TPoint TapCentre = {};
    uint64_t TapDistance = 0;
};

struct TGestureState {
    std::mutex Lock;
    TSession Session;
    std::map<HWND, std::map<DWORD, bool>> Wanted; // by window and gesture id
    std::map<HGESTUREINFO, TGestureInfo> Handles;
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
    if (Window == S.Wanted.end())
        return true;
    auto Found = Window->second.find(ID);
    return Found == Window->second.end() || Found->second;
}

uint64_t Distance(TPoint A, TPoint B)
{
    return uint64_t(std::lround(std::hypot(double(A.X - B.X), double(A.Y - B.Y))));
}

TPoint Centre(TPoint A, TPoint B)
{
    return TPoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2};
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
    S.Handles[Handle] = TGestureInfo{sizeof(TGestureInfo), G.Flags, G.ID, Session.Target, G.At, Session.Instance,
                                     Session.Sequence++, G.Arguments, 0};
    return TMsg{Session.Target, WM_GESTURE, WPARAM(G.ID), reinterpret_cast<LPARAM>(Handle), GetTickCount(), G.At, 0};
}

// The pan's place: the one finger, or the middle of the first two.
TPoint PanPoint(const TSession& S, uint64_t& Arguments)
{
    Arguments = 0;
    auto It = S.Fingers.begin();
    TPoint At = It->second.At;
    if (S.Fingers.size() >= 2) {
        TPoint Other = std::next(It)->second.At;
        Arguments = Distance(At, Other);
        At = Centre(At, Other);
    }
    return At;
}

} // namespace

namespace wincore {

HWND GestureTarget()
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    return GestureState().Session.Target;
}

void RecogniseTouch(HWND Target, const TTouchContactFeed& Contact)
{
    TGestureState& S = GestureState();
    std::vector<TMsg> Out;
    bool Notify = false;
    TGestureNotifyStruct NotifyRecord;
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        TSession& Session = S.Session;
        DWORD Now = GetTickCount();
        if (Contact.Event & TOUCHEVENTF_DOWN) {
            if (Session.Fingers.empty()) {
                Session = TSession{Target, S.NextInstance++};
                Session.FirstID = Contact.ID;
                Session.StartTime = Now;
                Notify = true;
                NotifyRecord = TGestureNotifyStruct{sizeof(TGestureNotifyStruct), 0, Target, Contact.At, Session.Instance};
            }
            Session.Fingers[Contact.ID] = TFinger{Contact.At, Contact.At, Now};
            ++Session.FingersSeen;
        }
    }
    if (Notify) {
        SendMessage(Target, WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&NotifyRecord));
        std::lock_guard<std::mutex> Guard(S.Lock);
        Out.push_back(MakeGesture(S, {GID_BEGIN, GF_BEGIN, Contact.At, 0}));
    }
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        TSession& Session = S.Session;
        auto Found = Session.Fingers.find(Contact.ID);
        if (Found != Session.Fingers.end() && Session.Target == Target) {
            TFinger& F = Found->second;
            DWORD Now = GetTickCount();
            F.At = Contact.At;
            if (Distance(F.At, F.Down) > uint64_t(PanThreshold))
                F.Moved = Session.Moved = true;
            uint64_t Arguments;
            if (Contact.Event & TOUCHEVENTF_MOVE) {
                if (Session.Moved && IsWanted(S, Target, GID_PAN)) {
                    TPoint At = PanPoint(Session, Arguments);
                    Out.push_back(MakeGesture(S, {GID_PAN, Session.Panning ? 0 : GF_BEGIN, At, Arguments}));
                    Session.Panning = true;
                }
            } else if (Contact.Event & TOUCHEVENTF_UP) {
                if (!Session.Moved && Session.FingersSeen == 2 && Session.Fingers.size() == 2) {
                    TFinger& Other = Session.Fingers.begin()->first == Contact.ID ? std::next(Session.Fingers.begin())->second
                                                                                 : Session.Fingers.begin()->second;
                    DWORD Gap = F.DownTime >= Other.DownTime ? F.DownTime - Other.DownTime : Other.DownTime - F.DownTime;
                    bool Held = Contact.ID != Session.FirstID && Gap > TogetherTime;
                    if (Held && Now - F.DownTime <= TapTime && IsWanted(S, Target, GID_PRESSANDTAP)) {
                        uint64_t Offset = uint64_t(uint16_t(int16_t(F.Down.X - Other.Down.X))) |
                                          (uint64_t(uint16_t(int16_t(F.Down.Y - Other.Down.Y))) << 16);
                        Out.push_back(MakeGesture(S, {GID_PRESSANDTAP, 0, Other.Down, Offset}));
                    } else if (!Held) {
                        Session.TwoFingerTapPending = true;
                        Session.TapCentre = Centre(F.Down, Other.Down);
                        Session.TapDistance = Distance(F.Down, Other.Down);
                    }
                }
                bool Last = Session.Fingers.size() == 1;
                if (Session.Panning && (Last || Session.Fingers.size() == 2)) {
                    TPoint At = PanPoint(Session, Arguments);
                    Out.push_back(MakeGesture(S, {GID_PAN, GF_END, At, Arguments}));
                    Session.Panning = false;
                }
                Session.Fingers.erase(Found);
                if (Last) {
                    if (Session.TwoFingerTapPending && !Session.Moved && IsWanted(S, Target, GID_TWOFINGERTAP) &&
                        Now - Session.StartTime <= TapTime)
                        Out.push_back(MakeGesture(S, {GID_TWOFINGERTAP, 0, Session.TapCentre, Session.TapDistance}));
                    Out.push_back(MakeGesture(S, {GID_END, GF_END, Contact.At, 0}));
                    Session = TSession{};
                }
            }
        }
    }
    for (const TMsg& M : Out)
        PostInputMessage(M);
}

void GesturesForgetWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    GestureState().Wanted.erase(Wnd);
    if (GestureState().Session.Target == Wnd)
        GestureState().Session = TSession{};
}

} // namespace wincore

bool GetGestureInfo(HGESTUREINFO Gesture, TGestureInfo& Info)
{
    std::lock_guard<std::mutex> Guard(GestureState().Lock);
    auto Found = GestureState().Handles.find(Gesture);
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
        for (DWORD ID : {GID_PAN, GID_TWOFINGERTAP, GID_PRESSANDTAP})
            if (C.dwID == 0 || C.dwID == ID) {
                if (C.dwBlock & 1)
                    Wanted[ID] = false;
                if (C.dwWant & 1)
                    Wanted[ID] = true;
            }
    }
    return true;
}
