/*
 * Leads a drag from another program through three stages: fetching its data, handing positions and
 * the drop to the core, and sending the answers back. Handle records what GDK reports, FetchNext
 * and Fetched take turns until no target is left, and Pump then posts work to the feeding thread,
 * whose result returns through Answered. FDrag is touched on the display thread only; work under
 * way holds its own reference to the drag, which may therefore outlive its place in FDrag.
 */
#include "platform/x11/GdkDropTarget.h"

#include <gdk/gdk.h>

#include "platform/win/DragDrop.h"
#include "platform/win/MouseInput.h"
#include "platform/x11/GdkDisplayThread.h"
#include "platform/x11/GdkDragData.h"
#include "platform/x11/InputFeeder.h"

namespace gdkdesk {

struct TGdkDropTarget::TDrag {
    GdkDragContext* Context = nullptr; // a reference held
    GdkWindow* Window = nullptr;
    uint32_t Time = 0;
    // The front one is being fetched now; the drag is ready when none is left.
    std::vector<std::string> ToFetch;
    std::map<std::string, std::vector<uint8_t>> Fetched;
    bool Ready = false; // all fetched
    bool Busy = false;  // the core has a position or the drop and has not answered yet
    // The newest position not yet handed over; a later one replaces it.
    std::optional<TPoint> Motion;
    // Goes ahead of any waiting Motion.
    std::optional<TPoint> DropAt;
    // Feeding thread only: the core's side of the drag, made at the first position.
    std::shared_ptr<std::unique_ptr<TIncomingDrag>> Core = std::make_shared<std::unique_ptr<TIncomingDrag>>();

    ~TDrag() { g_object_unref(Context); }
};

TGdkDropTarget::~TGdkDropTarget() { Leave(); }

bool TGdkDropTarget::Handle(GdkEvent* Event)
{
    const GdkEventDND& D = Event->dnd;
    switch (Event->type) {
    case GDK_DRAG_ENTER: Enter(D.context, D.window, D.time); return true;
    case GDK_DRAG_LEAVE:
        // A leave for a drag already replaced or dropped must not end the current one.
        if (FDrag && FDrag->Context == D.context)
            Leave();
        return true;
    case GDK_DRAG_MOTION:
    case GDK_DROP_START:
        // A position from a context not entered yet counts as its entry, so FDrag is set below.
        if (!FDrag || FDrag->Context != D.context)
            Enter(D.context, D.window, D.time);
        FDrag->Time = D.time;
        (Event->type == GDK_DROP_START ? FDrag->DropAt : FDrag->Motion) = TPoint{D.x_root, D.y_root};
        Pump();
        return true;
    case GDK_SELECTION_NOTIFY:
        // Answers to other selection requests, told by window and selection, are left to other
        // handlers.
        if (!FDrag || Event->selection.window != FDrag->Window || Event->selection.selection != gdk_drag_get_selection(FDrag->Context))
            return false;
        Fetched(Event->selection.window, Event->selection.property != GDK_NONE);
        return true;
    default: return false;
    }
}

void TGdkDropTarget::Enter(GdkDragContext* Context, GdkWindow* Window, uint32_t Time)
{
    // Ends the core's side of an earlier drag before its place is taken.
    Leave();
    FDrag = std::make_shared<TDrag>();
    FDrag->Context = GDK_DRAG_CONTEXT(g_object_ref(Context));
    FDrag->Window = Window;
    FDrag->Time = Time;
    std::vector<std::string> Offered;
    for (GList* T = gdk_drag_context_list_targets(Context); T; T = T->next) {
        gchar* Name = gdk_atom_name(GDK_POINTER_TO_ATOM(T->data));
        Offered.emplace_back(Name);
        g_free(Name);
    }
    FDrag->ToFetch = WantedTargets(Offered);
    FetchNext();
}

void TGdkDropTarget::FetchNext()
{
    // Reached at once when no offered target is of use; the core then gets a drag with empty data.
    // Pump sends the position or drop that came during the fetching.
    if (FDrag->ToFetch.empty()) {
        FDrag->Ready = true;
        Pump();
        return;
    }
    // One request at a time: its answer comes as a GDK_SELECTION_NOTIFY, and Fetched asks for the
    // next. Answers can thus be matched to the front of ToFetch.
    gdk_selection_convert(FDrag->Window, gdk_drag_get_selection(FDrag->Context),
                          gdk_atom_intern(FDrag->ToFetch.front().c_str(), false), FDrag->Time);
}

void TGdkDropTarget::Fetched(GdkWindow* Window, bool Converted)
{
    if (FDrag->ToFetch.empty())
        return;
    guchar* Bytes = nullptr;
    GdkAtom Type;
    gint Format = 0;
    const gint Length = Converted ? gdk_selection_property_get(Window, &Bytes, &Type, &Format) : -1;
    if (Length >= 0 && Bytes)
        FDrag->Fetched[FDrag->ToFetch.front()] = std::vector<uint8_t>(Bytes, Bytes + Length);
    g_free(Bytes);
    // Removed even when the conversion failed: that target is then missing from Fetched, and the
    // rest still get their turn.
    FDrag->ToFetch.erase(FDrag->ToFetch.begin());
    FetchNext();
}

// Hands over at most one request at a time. If B and C arrive while the core works on A, C
// replaces B and goes out once A is answered; a drop arriving as well goes instead of C.
void TGdkDropTarget::Pump()
{
    const std::shared_ptr<TDrag> Drag = FDrag;
    if (!Drag || !Drag->Ready || Drag->Busy)
        return;
    const bool Drop = Drag->DropAt.has_value();
    if (!Drop && !Drag->Motion)
        return;
    const TPoint At = Drop ? *Drag->DropAt : *Drag->Motion;
    Drag->Motion.reset();
    Drag->Busy = true;
    const DWORD Allowed = EffectsOf(gdk_drag_context_get_actions(Drag->Context));
    // The fetched bytes are copied into the work and Core is shared, so the feeding thread reads
    // no field that the display thread changes.
    FFeeder.Post([this, Drag, Core = Drag->Core, Fetched = Drag->Fetched, Allowed, At, Drop] {
        if (!*Core)
            *Core = std::make_unique<TIncomingDrag>(DataOf(Fetched), Allowed);
        const DWORD Effect = Drop ? (*Core)->Drop(At, MK_LBUTTON) : (*Core)->Over(At, MK_LBUTTON);
        // The drop ends the core's side, so a Leave that comes after it finds nothing to tell.
        if (Drop)
            Core->reset();
        FDisplay.Post([this, Drag, Effect, Drop] { Answered(Drag, Effect, Drop); });
    });
}

void TGdkDropTarget::Answered(const std::shared_ptr<TDrag>& Drag, DWORD Effect, bool Drop)
{
    Drag->Busy = false;
    // Compares the drag itself, as another one may have entered since; its context must not get
    // this answer.
    if (Drag != FDrag)
        return; // it left meanwhile
    if (Drop) {
        // The action taken is the one the last status gave.
        gdk_drop_finish(Drag->Context, Effect != DROPEFFECT_NONE, Drag->Time);
        // Reset without Leave, as the core's side already ended with the drop.
        FDrag.reset();
        return;
    }
    // The other program's suggestion wins if the core's effects include it; with no effect the
    // action is 0, which refuses this position.
    const int Action = ChosenAction(Effect, gdk_drag_context_get_suggested_action(Drag->Context));
    gdk_drag_status(Drag->Context, GdkDragAction(Action), Drag->Time);
    Pump();
}

void TGdkDropTarget::Leave()
{
    if (!FDrag)
        return;
    // Takes only the core's slot along, not the drag. The slot is empty when no position ever
    // reached the core or the drop has emptied it.
    FFeeder.Post([Core = FDrag->Core] {
        if (*Core)
            (*Core)->Leave();
        Core->reset();
    });
    FDrag.reset();
}

} // namespace gdkdesk
