/*
 * Leads a drag from screen point to window to drop target, for drags begun in this program and for
 * those fed in from another. DoDragDrop loops over steps from the window backend, while
 * TIncomingDrag takes them one call at a time; both drive a TDragSession, which remembers the
 * current target and pairs enter, over, leave and drop calls. Windows without a target that accept
 * files get a posted WM_DROPFILES, whose handle the DragQuery functions read and DragFinish frees.
 * Registrations sit in one process-wide table behind a mutex.
 */
#include "platform/win/DragDrop.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <set>

#include "platform/win/Messages.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowTree.h"

// Declared outside the unnamed namespace because HDROP in the header points to this type.
struct TDropFiles {
    std::vector<std::u16string> Files;
    TPoint Point;
    bool NonClient = false;
};

namespace {

struct TDropTable {
    std::mutex Lock;
    std::map<HWND, std::shared_ptr<IDropTarget>> Targets;
    std::set<HWND> FileWindows;
};

TDropTable& Drops()
{
    static TDropTable T;
    return T;
}

// The drop target in charge of a point: a registered target of the window under it or of a
// parent, else a window that takes files, else nothing; Outside when no window of this
// program is there.
struct TTargetAt {
    bool Outside = false;
    HWND Wnd = nullptr;
    std::shared_ptr<IDropTarget> Target; // nullptr with Wnd: a window taking WM_DROPFILES
    // Target is left out: two points over different children that resolve to the same Wnd count as
    // one place, so moving between them gives DragOver, not a leave and an enter.
    bool operator==(const TTargetAt& O) const { return Outside == O.Outside && Wnd == O.Wnd; }
};

// The nearest window wins, and at the same window a registered target comes before WM_DROPFILES.
// The climb ends at the first window without WS_CHILD. The returned shared_ptr keeps the target
// alive after a revoke, and the lock is gone before the target is called, so its callbacks may
// register or revoke.
TTargetAt TargetAt(TPoint At)
{
    HWND Under = WindowFromPoint(At);
    if (!Under)
        return TTargetAt{true, nullptr, nullptr};
    TDropTable& T = Drops();
    std::lock_guard<std::mutex> Guard(T.Lock);
    for (HWND Wnd = Under; Wnd; Wnd = (GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CHILD) ? GetParent(Wnd) : nullptr) {
        auto Found = T.Targets.find(Wnd);
        if (Found != T.Targets.end())
            return TTargetAt{false, Wnd, Found->second};
        if (T.FileWindows.contains(Wnd))
            return TTargetAt{false, Wnd, nullptr};
    }
    return {};
}

void PostDroppedFiles(HWND Wnd, const TDragData& Data, TPoint At)
{
    // The receiver owns this block once the post succeeds; a failed post frees it here.
    auto* Drop = new TDropFiles{Data.Files, At};
    TRect Client;
    ScreenToClient(Wnd, Drop->Point);
    GetClientRect(Wnd, Client);
    // Right and bottom are excluded: in a client area 200 wide, x = 199 is inside and x = 200 is
    // not.
    Drop->NonClient = Drop->Point.X < 0 || Drop->Point.Y < 0 || Drop->Point.X >= Client.Right ||
                      Drop->Point.Y >= Client.Bottom;
    if (!PostMessage(Wnd, WM_DROPFILES, reinterpret_cast<WPARAM>(Drop), 0))
        delete Drop;
}

// One drag over the targets of this program and, for a drag this program started, of others.
class TDragSession {
public:
    TDragSession(const TDragData& Data, DWORD Allowed, bool FromHere) : FData(Data), FAllowed(Allowed), FFromHere(FromHere) {}

    DWORD Over(TPoint At, DWORD Keys)
    {
        const TTargetAt Now = TargetAt(At);
        DWORD Effect = FAllowed;
        if (FEntered && Now == FCurrent) {
            if (Now.Target)
                OnTargetThread(Now, [&] { Now.Target->DragOver(Keys, At, Effect); }, Effect);
            else
                Effect = Answer(Now, At, Keys, false);
        } else {
            // The old target must hear DragLeave before FCurrent is replaced and the new one is
            // entered. A target that refuses still counts as entered, so it is asked again at the
            // next step.
            Leave();
            FCurrent = Now;
            FEntered = true;
            if (Now.Target)
                OnTargetThread(Now, [&] { Now.Target->DragEnter(FData, Keys, At, Effect); }, Effect);
            else
                Effect = Answer(Now, At, Keys, false);
        }
        // Keeps a target from choosing what the source forbids: with copy and move allowed (3), an
        // answer of link (4) becomes 0, a refusal.
        return Effect & FAllowed;
    }

    void Leave()
    {
        if (FEntered && FCurrent.Target) {
            DWORD Ignored = 0;
            OnTargetThread(FCurrent, [this] { FCurrent.Target->DragLeave(); }, Ignored);
        }
        FEntered = false;
        FCurrent = {};
    }

    DWORD Drop(TPoint At, DWORD Keys)
    {
        // Asking once more enters a window the pointer has only now reached; a refusal here ends
        // in DragLeave instead of Drop.
        if (Over(At, Keys) == DROPEFFECT_NONE) {
            Leave();
            return DROPEFFECT_NONE;
        }
        const TTargetAt Target = FCurrent;
        // Drop ends the target's part in the drag, so a later Leave must not send it DragLeave.
        FEntered = false;
        DWORD Effect = FAllowed;
        if (Target.Target)
            OnTargetThread(Target, [&] { Target.Target->Drop(FData, Keys, At, Effect); }, Effect);
        else
            Effect = Answer(Target, At, Keys, true);
        if (!Target.Outside && !Target.Target && Effect)
            PostDroppedFiles(Target.Wnd, FData, At);
        return Effect & FAllowed;
    }

private:
    // A target runs on its window's thread, as that window's messages do; a window gone
    // meanwhile takes nothing.
    static void OnTargetThread(const TTargetAt& T, const std::function<void()>& Call, DWORD& Effect)
    {
        // Call captures the caller's locals by reference and Effect is read straight afterwards,
        // so the call must be finished when RunOnWindowThread returns.
        if (!RunOnWindowThread(T.Wnd, Call))
            Effect = DROPEFFECT_NONE;
    }

    // Targets without an interface here: another program, or a window taking files (a copy).
    DWORD Answer(const TTargetAt& T, TPoint At, DWORD Keys, bool Drop) const
    {
        if (T.Outside)
            return FFromHere ? WindowBackend().OutsideDropEffect(At, Keys, FAllowed, Drop) : DROPEFFECT_NONE;
        // File windows only copy. If the source allows just move, Over masks 1 with 2 to 0 and no
        // files are posted.
        return T.Wnd && !FData.Files.empty() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }

    // A reference, so the data must outlive the session.
    const TDragData& FData;
    DWORD FAllowed;
    bool FFromHere;
    bool FEntered = false;
    TTargetAt FCurrent;
};

void PumpThread()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

constexpr DWORD AnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// Tells the backend of the drag for as long as it runs.
struct TBackendDrag {
    TBackendDrag(const TDragData& Data, DWORD OkEffects) { WindowBackend().DragStarting(Data, OkEffects); }
    ~TBackendDrag() { WindowBackend().DragEnded(); }
};

HRESULT RunDrag(const TDragData& Data, IDropSource& Source, DWORD OkEffects, DWORD& Effect)
{
    // Its destructor reports the end of the drag on every return and when an exception passes
    // through.
    TBackendDrag Announced(Data, OkEffects);
    TDragSession Session(Data, OkEffects, true);
    TPoint At;
    GetCursorPos(At);
    DWORD Keys = MK_LBUTTON;
    DWORD Shown = Session.Over(At, Keys);
    Source.GiveFeedback(Shown);
    for (;;) {
        PumpThread();
        TDragStep Step;
        if (!WindowBackend().NextDragStep(Step)) {
            Session.Leave();
            return DRAGDROP_S_CANCEL;
        }
        PumpThread();
        if (Step.Kind == TDragStep::Move) {
            At = Step.At;
            Keys = Step.Keys;
        } else if (Step.Kind == TDragStep::Release) {
            // A release carries on from the last position and clears only the buttons: left button
            // with Ctrl leaves Ctrl.
            Keys &= ~AnyButton;
        }
        const HRESULT Next = Source.QueryContinueDrag(Step.Kind == TDragStep::Escape, Keys);
        if (Next == DRAGDROP_S_DROP) {
            Effect = Session.Drop(At, Keys);
            return Effect ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
        }
        if (Next != S_OK) {
            Session.Leave();
            return Next;
        }
        // Asked after every step, even without movement, since changed keys can change the effect;
        // the source hears of it only when it differs from the last one shown.
        const DWORD Now = Session.Over(At, Keys);
        if (Now != Shown) {
            Shown = Now;
            Source.GiveFeedback(Now);
        }
    }
}

} // namespace

HRESULT RegisterDragDrop(HWND Wnd, std::shared_ptr<IDropTarget> Target)
{
    if (!IsWindow(Wnd))
        return DRAGDROP_E_INVALIDHWND;
    if (!Target)
        return E_INVALIDARG;
    TDropTable& T = Drops();
    std::lock_guard<std::mutex> Guard(T.Lock);
    // emplace leaves an existing registration untouched, so a window must be revoked before it
    // gets another target.
    return T.Targets.emplace(Wnd, std::move(Target)).second ? S_OK : DRAGDROP_E_ALREADYREGISTERED;
}

HRESULT RevokeDragDrop(HWND Wnd)
{
    TDropTable& T = Drops();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Targets.erase(Wnd) ? S_OK : DRAGDROP_E_NOTREGISTERED;
}

HRESULT DoDragDrop(const TDragData& Data, IDropSource& Source, DWORD OkEffects, DWORD& Effect)
{
    // Set first, so that refusals and cancelled drags report no effect.
    Effect = DROPEFFECT_NONE;
    if (!OkEffects)
        return E_INVALIDARG;
    try {
        return RunDrag(Data, Source, OkEffects, Effect);
    } catch (const std::bad_alloc&) {
        Effect = DROPEFFECT_NONE;
        return E_OUTOFMEMORY;
    }
}

struct TIncomingDrag::TState {
    TState(TDragData D, DWORD OkEffects) : Data(std::move(D)), Session(Data, OkEffects, false) {}
    // Must stay declared before Session, which keeps a reference to it.
    TDragData Data;
    TDragSession Session;
};

TIncomingDrag::TIncomingDrag(TDragData Data, DWORD OkEffects) : FState(std::make_unique<TState>(std::move(Data), OkEffects)) {}

// Defined here because unique_ptr needs the complete TState to delete it.
TIncomingDrag::~TIncomingDrag() = default;

DWORD TIncomingDrag::Over(TPoint At, DWORD Keys)
{
    PumpThread();
    return FState->Session.Over(At, Keys);
}

DWORD TIncomingDrag::Drop(TPoint At, DWORD Keys)
{
    PumpThread();
    // Button flags are cleared so the target sees the same keys as at the release in RunDrag.
    return FState->Session.Drop(At, Keys & ~AnyButton);
}

void TIncomingDrag::Leave()
{
    PumpThread();
    FState->Session.Leave();
}

// The drop lands at the last move's position. Steps after an escape or release are ignored, and a
// list that ends without either counts as leaving.
DWORD FeedIncomingDrag(const TDragData& Data, DWORD OkEffects, const std::vector<TDragStep>& Steps)
{
    TIncomingDrag Drag(Data, OkEffects);
    TPoint At;
    DWORD Keys = MK_LBUTTON;
    for (const TDragStep& Step : Steps) {
        if (Step.Kind == TDragStep::Escape)
            break;
        if (Step.Kind == TDragStep::Release)
            return Drag.Drop(At, Keys);
        At = Step.At;
        Keys = Step.Keys;
        Drag.Over(At, Keys);
    }
    Drag.Leave();
    return DROPEFFECT_NONE;
}

void DragAcceptFiles(HWND Wnd, bool Accept)
{
    TDropTable& T = Drops();
    std::lock_guard<std::mutex> Guard(T.Lock);
    if (Accept && IsWindow(Wnd))
        T.FileWindows.insert(Wnd);
    else
        T.FileWindows.erase(Wnd);
}

UINT DragQueryFileW(HDROP Drop, UINT Index, char16_t* Buffer, UINT Size)
{
    if (!Drop)
        return 0;
    // Must come before the range check, which would answer 0 for this index.
    if (Index == 0xFFFFFFFF)
        return UINT(Drop->Files.size());
    if (Index >= Drop->Files.size())
        return 0;
    const std::u16string& Name = Drop->Files[Index];
    if (!Buffer)
        return UINT(Name.size());
    if (Size == 0)
        return 0;
    // With Size 5, a name of 10 units gives 4 units and the 0, and the answer is 4. Size 0 has
    // returned above, as Size - 1 would wrap round.
    const UINT Count = std::min<UINT>(UINT(Name.size()), Size - 1);
    std::copy_n(Name.begin(), Count, Buffer);
    Buffer[Count] = 0;
    return Count;
}

bool DragQueryPoint(HDROP Drop, TPoint& Point)
{
    if (!Drop)
        return false;
    // Point is filled in even when the answer is false.
    Point = Drop->Point;
    return !Drop->NonClient;
}

// nullptr is allowed; any other handle may be finished only once.
void DragFinish(HDROP Drop) { delete Drop; }
