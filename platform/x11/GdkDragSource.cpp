/*
 * Carries an outgoing drag across two threads. The dragging thread calls Start, takes steps from
 * NextStep, asks OutsideEffect what the other program would do, and calls End; the GDK calls are
 * made on the display thread. There Handle turns grabbed input into steps, SendMotion tells the
 * window under the pointer, and StatusArrived and DropFinished record its replies. Results cross
 * between the threads under FLock, with FChanged waking the waiting side. A window has one
 * position outstanding at a time, and a drop waits until that one is answered.
 */
#include "platform/x11/GdkDragSource.h"

#include <chrono>
#include <cmath>
#include <optional>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/win/MouseInput.h"
#include "platform/x11/GdkBackend.h"
#include "platform/x11/GdkDisplayThread.h"

namespace gdkdesk {

namespace {

// Without input the dragging thread still gets a step this often, to pump its messages.
constexpr auto QuietStep = std::chrono::milliseconds(16);
// How long another program may take to answer a position, and to take a drop.
constexpr auto StatusTimeOut = std::chrono::milliseconds(500);
// Covers a status still outstanding when the drop is asked for as well as the drop itself.
constexpr auto DropTimeOut = std::chrono::milliseconds(3000);

// The selection through which XDND targets fetch the dragged data from its owner.
GdkAtom XdndSelection() { return gdk_atom_intern_static_string("XdndSelection"); }

DWORD KeysOf(guint State)
{
    return ((State & GDK_BUTTON1_MASK) ? MK_LBUTTON : 0) | ((State & GDK_BUTTON2_MASK) ? MK_MBUTTON : 0) |
           ((State & GDK_BUTTON3_MASK) ? MK_RBUTTON : 0) | ((State & GDK_SHIFT_MASK) ? MK_SHIFT : 0) |
           ((State & GDK_CONTROL_MASK) ? MK_CONTROL : 0);
}

// A key event's state is from before the key: Shift and Ctrl themselves count at once.
DWORD KeysAfter(const GdkEventKey& K)
{
    // Pressing Ctrl with nothing held arrives with state 0 and gives MK_CONTROL; releasing it
    // arrives with Ctrl still in the state, and the bit is taken out.
    DWORD Keys = KeysOf(K.state);
    DWORD Own = 0;
    if (K.keyval == GDK_KEY_Shift_L || K.keyval == GDK_KEY_Shift_R)
        Own = MK_SHIFT;
    if (K.keyval == GDK_KEY_Control_L || K.keyval == GDK_KEY_Control_R)
        Own = MK_CONTROL;
    return K.type == GDK_KEY_PRESS ? Keys | Own : Keys & ~Own;
}

// Floor rather than a cast, which would round towards zero: -0.5 belongs to pixel -1, not 0.
TPoint RootOf(double X, double Y) { return TPoint{int32_t(std::floor(X)), int32_t(std::floor(Y))}; }

} // namespace

TGdkDragSource::~TGdkDragSource()
{
    // Asked rather than posted, because the work uses this object. Finish goes first, while the
    // widget whose window holds the grab still exists.
    FDisplay.Ask<bool>([this] {
        Finish();
        if (FInvisible)
            gtk_widget_destroy(FInvisible);
        FInvisible = nullptr;
        return true;
    });
}

bool TGdkDragSource::Start(const TDragData& Data, DWORD Allowed)
{
    {
        // Cleared before Begin is asked for: once the grab holds, events can push steps before
        // Start returns, and a later reset would lose them.
        std::lock_guard<std::mutex> Guard(FLock);
        FSteps.clear();
        FBroken = FOverPeer = FDropDone = FDropped = false;
        FAnswered = true;
        FAction = 0;
    }
    const std::optional<std::optional<TPoint>> At =
        FDisplay.Ask<std::optional<TPoint>>([this, Offer = OfferOf(Data), Allowed]() mutable { return Begin(std::move(Offer), Allowed); });
    std::lock_guard<std::mutex> Guard(FLock);
    // The outer optional is empty when the display thread did not answer in time, the inner one
    // when Begin could not take the selection or the grab. Either way FBroken makes NextStep
    // answer false.
    if (!At || !*At) {
        FBroken = true;
        return false;
    }
    FStepAt = **At;
    return true;
}

std::optional<TPoint> TGdkDragSource::Begin(TDragOffer Offer, DWORD Allowed)
{
    // Made at the first drag and kept for later ones, so the signal is connected just once.
    if (!FInvisible) {
        FInvisible = gtk_invisible_new();
        gtk_widget_show(FInvisible);
        g_signal_connect(FInvisible, "selection-get", G_CALLBACK(&TGdkDragSource::AnswerRequest), this);
    }
    FOffer = std::move(Offer);
    FPossible = ActionsOf(Allowed);
    FAwaiting = FDropAsked = FDropSent = false;
    // Targets of the previous drag would otherwise stay, with numbers that no longer fit FOffer.
    gtk_selection_clear_targets(FInvisible, XdndSelection());
    GList* Targets = nullptr;
    for (size_t I = 0; I < FOffer.size(); ++I) {
        GdkAtom Target = gdk_atom_intern(FOffer[I].first.c_str(), false);
        // The number registered with the target is its index in FOffer; AnswerRequest gets it back
        // and finds the bytes by it.
        gtk_selection_add_target(FInvisible, XdndSelection(), Target, guint(I));
        Targets = g_list_append(Targets, Target);
    }
    GdkWindow* Window = gtk_widget_get_window(FInvisible);
    GdkSeat* Seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* Pointer = gdk_seat_get_pointer(Seat);
    FContext = gdk_drag_begin_for_device(Window, Pointer, Targets);
    g_list_free(Targets);
    // GDK takes the finishing event for itself and tells of it by this signal only.
    g_signal_connect_swapped(FContext, "dnd-finished", G_CALLBACK(+[](TGdkDragSource* Self) { Self->DropFinished(); }), this);
    gint X = 0, Y = 0;
    GdkModifierType State{};
    gdk_device_get_position(Pointer, nullptr, &X, &Y);
    // No event has come under the grab yet, so the modifiers are asked of the device; the left
    // button counts as held whatever it says.
    gdk_window_get_device_position(gdk_get_default_root_window(), Pointer, nullptr, nullptr, &State);
    FAt = {X, Y};
    FKeys = KeysOf(State) | MK_LBUTTON;
    FTime = gtk_get_current_event_time();
    // Other programs ask the selection's owner for the data, so without ownership the grab is not
    // even tried. If either fails, Finish aborts the context just made.
    const bool Owned = gtk_selection_owner_set(FInvisible, XdndSelection(), FTime);
    const bool Grabbed = Owned && gdk_seat_grab(Seat, Window, GDK_SEAT_CAPABILITY_ALL, false, nullptr, nullptr, nullptr,
                                                nullptr) == GDK_GRAB_SUCCESS;
    if (!Grabbed) {
        Finish();
        return std::nullopt;
    }
    return FAt;
}

// Does nothing without a context, so a failed Begin, End and the destructor may each call it, in
// any order.
void TGdkDragSource::Finish()
{
    if (!FContext)
        return;
    // Once the drop is sent the other program is taking the data, and an abort would call the drag
    // off.
    if (!FDropSent)
        gdk_drag_abort(FContext, FTime);
    gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
    g_object_unref(FContext);
    // From here Dragging answers false and Handle passes events on.
    FContext = nullptr;
}

void TGdkDragSource::End()
{
    // Returns without waiting. Work runs in order of posting, so the Begin of a following Start
    // finds this drag already finished.
    FDisplay.Post([this] { Finish(); });
}

void TGdkDragSource::Push(TDragStep Step)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FSteps.push_back(Step);
    FChanged.notify_all();
}

// Waits up to QuietStep for input and otherwise repeats the last place and keys, so the caller
// gets a step about every 16 ms. False means the drag is broken; steps still queued are then not
// delivered.
bool TGdkDragSource::NextStep(TDragStep& Step)
{
    std::unique_lock<std::mutex> Held(FLock);
    const auto Start = std::chrono::steady_clock::now();
    FChanged.wait_for(Held, QuietStep, [this] { return FBroken || !FSteps.empty(); });
    if (FBroken)
        return false;
    Step.AfterMs = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count());
    if (FSteps.empty()) {
        Step.Kind = TDragStep::Move; // nothing happened: the same place again
        Step.At = FStepAt;
        Step.Keys = FStepKeys;
        return true;
    }
    // Copying the queued step over Step would wipe the time just measured, so it is kept aside and
    // put back.
    const uint32_t AfterMs = Step.AfterMs;
    Step = FSteps.front();
    Step.AfterMs = AfterMs;
    FSteps.pop_front();
    // A release or Escape leaves the remembered place alone; quiet steps repeat the last move.
    if (Step.Kind == TDragStep::Move) {
        FStepAt = Step.At;
        FStepKeys = Step.Keys;
    }
    return true;
}

bool TGdkDragSource::Handle(GdkEvent* Event)
{
    if (!FContext)
        return false;
    switch (Event->type) {
    case GDK_DRAG_STATUS:
        // GDK's own status on a change of window (send_event) carries no answer.
        if (Event->dnd.context == FContext && !Event->dnd.send_event)
            StatusArrived();
        // A status is told by its context and the input below by the grabbing window, hence the
        // two separate switches.
        return Event->dnd.context == FContext;
    default: break;
    }
    if (Event->any.window != gtk_widget_get_window(FInvisible))
        return false;
    switch (Event->type) {
    case GDK_MOTION_NOTIFY:
        Moved(RootOf(Event->motion.x_root, Event->motion.y_root), KeysOf(Event->motion.state), Event->motion.time);
        return true;
    case GDK_BUTTON_RELEASE:
        FTime = Event->button.time;
        // Carries the keys of the last move or key event, in which the button now released still
        // counts as held.
        Push(TDragStep{TDragStep::Release, RootOf(Event->button.x_root, Event->button.y_root), FKeys});
        return true;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
        FTime = Event->key.time;
        if (Event->type == GDK_KEY_PRESS && Event->key.keyval == GDK_KEY_Escape)
            Push(TDragStep{TDragStep::Escape, FAt, FKeys});
        else
            Moved(FAt, KeysAfter(Event->key), Event->key.time);
        return true;
    case GDK_GRAB_BROKEN: {
        // Wakes both waits of the dragging thread: NextStep then answers false, and OutsideEffect
        // stops waiting for the other program.
        std::lock_guard<std::mutex> Guard(FLock);
        FBroken = true;
        FChanged.notify_all();
        return true;
    }
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_SCROLL: return true; // input under the grab belongs to the drag
    default: return false;        // requests for the data are GTK's to answer
    }
}

void TGdkDragSource::Moved(TPoint At, DWORD Keys, uint32_t Time)
{
    FAt = At;
    FKeys = Keys;
    FTime = Time;
    // Sent before the step is queued: when the dragging thread sees the step, FOverPeer and
    // FAnswered already belong to this position, and OutsideEffect does not take an old answer for
    // the new place.
    SendMotion();
    Push(TDragStep{TDragStep::Move, At, Keys});
}

// Tells the window under the pointer of the latest position. A change of window is told at once;
// within the same window nothing goes out while a status is outstanding, and StatusArrived catches
// up later.
void TGdkDragSource::SendMotion()
{
    GdkWindow* Dest = nullptr;
    GdkDragProtocol Protocol = GDK_DRAG_PROTO_NONE;
    gdk_drag_find_window_for_screen(FContext, nullptr, gdk_screen_get_default(), FAt.X, FAt.Y, &Dest, &Protocol);
    if (Dest && TGdkBackend::WindowOf(gdk_x11_window_lookup_for_display(gdk_display_get_default(), gdk_x11_window_get_xid(Dest)))) {
        // Our own windows: the core is their drop target.
        g_object_unref(Dest);
        // Cleared so that the reference is not given back a second time at the end, and so that
        // GDK sees no target here.
        Dest = nullptr;
        Protocol = GDK_DRAG_PROTO_NONE;
    }
    const bool NewWindow = Dest != gdk_drag_context_get_dest_window(FContext);
    const int Action = SuggestedAction(EffectsOf(FPossible), FKeys);
    if (NewWindow || !FAwaiting) {
        gdk_drag_motion(FContext, Dest, Protocol, FAt.X, FAt.Y, GdkDragAction(Action), GdkDragAction(FPossible), FTime);
        // Without a window nobody will send a status, so there is nothing to wait for and
        // FAnswered is set at once.
        FAwaiting = Dest != nullptr;
        FSentAt = FAt;
        FSentAction = Action;
        std::lock_guard<std::mutex> Guard(FLock);
        FOverPeer = Dest != nullptr;
        FAnswered = !FOverPeer;
        // The action belonged to the window just left.
        if (!FOverPeer)
            FAction = 0;
    }
    if (Dest)
        g_object_unref(Dest);
}

void TGdkDragSource::StatusArrived()
{
    FAwaiting = false;
    // Sent at (10,10), with the pointer at (30,10) by now: this status is not taken as the answer.
    // SendMotion sends (30,10), and FAnswered stays false until that status comes. A change of
    // keys that alters the suggested action does the same.
    if (FAt != FSentAt || SuggestedAction(EffectsOf(FPossible), FKeys) != FSentAction) {
        SendMotion(); // positions while waiting were not sent: the latest goes now
        return;
    }
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FAction = gdk_drag_context_get_selected_action(FContext);
        FAnswered = true;
        FChanged.notify_all();
    }
    DropIfAnswered();
}

void TGdkDragSource::DropFinished()
{
    std::lock_guard<std::mutex> Guard(FLock);
    FDropDone = true;
    FDropped = gdk_drag_drop_succeeded(FContext);
    FChanged.notify_all();
}

// Called when the drop is asked for and again when a status is taken as the answer; whichever
// comes later sends the drop.
void TGdkDragSource::DropIfAnswered()
{
    if (!FDropAsked || FAwaiting)
        return;
    int Action;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        Action = FAction;
        if (!Action || !FOverPeer) {
            // Done but not dropped: OutsideEffect answers none at once instead of sitting out
            // DropTimeOut.
            FDropDone = true; // nothing there takes it
            FChanged.notify_all();
            return;
        }
    }
    // Keeps Finish from aborting a drag whose drop is under way.
    FDropSent = true;
    gdk_drag_drop(FContext, FTime);
}

// Blocks the dragging thread until the other program has answered. A time-out or a broken grab
// leaves the flags unset and gives DROPEFFECT_NONE. The answer is cut to Allowed, whatever action
// the other program chose.
DWORD TGdkDragSource::OutsideEffect(DWORD Allowed, bool Drop)
{
    if (Drop) {
        FDisplay.Post([this] {
            // The drag may have been finished before this work got its turn.
            if (!FContext)
                return;
            FDropAsked = true;
            DropIfAnswered();
        });
        std::unique_lock<std::mutex> Held(FLock);
        FChanged.wait_for(Held, DropTimeOut, [this] { return FDropDone || FBroken; });
        return FDropped ? EffectsOf(FAction) & Allowed : DROPEFFECT_NONE;
    }
    std::unique_lock<std::mutex> Held(FLock);
    FChanged.wait_for(Held, StatusTimeOut, [this] { return FAnswered || FBroken; });
    return FOverPeer && FAnswered ? EffectsOf(FAction) & Allowed : DROPEFFECT_NONE;
}

void TGdkDragSource::AnswerRequest(GtkWidget*, void* Selection, unsigned Index, unsigned, void* Data)
{
    auto* Self = static_cast<TGdkDragSource*>(Data);
    // Index is the number Begin registered with the target.
    if (Index >= Self->FOffer.size())
        return;
    const std::vector<uint8_t>& Bytes = Self->FOffer[Index].second;
    auto* S = static_cast<GtkSelectionData*>(Selection);
    // Format 8 marks the data as single bytes, so no byte order applies. GTK takes its own copy,
    // and FOffer keeps the bytes for further requests.
    gtk_selection_data_set(S, gtk_selection_data_get_target(S), 8, Bytes.data(), gint(Bytes.size()));
}

} // namespace gdkdesk
