#include "platform/x11/GdkEvents.h"

#include <cmath>
#include <string>

#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include "platform/win/CodePage.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Touch.h"
#include "platform/x11/GdkBackend.h"
#include "platform/x11/GdkKeys.h"
#include "platform/x11/InputFeeder.h"

namespace gdkdesk {

namespace {

TPoint RootPoint(double X, double Y) { return TPoint{int32_t(std::floor(X)), int32_t(std::floor(Y))}; }

uint16_t ButtonOf(guint Button)
{
    switch (Button) {
    case 1: return VK_LBUTTON;
    case 2: return VK_MBUTTON;
    case 3: return VK_RBUTTON;
    case 8: return VK_XBUTTON1;
    case 9: return VK_XBUTTON2;
    default: return 0;
    }
}

TPointerKind KindOf(GdkEvent* Event)
{
    GdkDevice* Device = gdk_event_get_source_device(Event);
    switch (Device ? gdk_device_get_source(Device) : GDK_SOURCE_MOUSE) {
    case GDK_SOURCE_PEN:
    case GDK_SOURCE_ERASER: return TPointerKind::Pen;
    case GDK_SOURCE_TOUCHSCREEN: return TPointerKind::Touch;
    default: return TPointerKind::Mouse;
    }
}

// The pointing device of an XInput 2 device id, nullptr for none.
GdkDevice* PointingDevice(int Id)
{
    GdkSeat* Seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* Found = nullptr;
    GList* Devices = gdk_seat_get_slaves(Seat, GDK_SEAT_CAPABILITY_ALL_POINTING);
    for (GList* D = Devices; D && !Found; D = D->next)
        if (gdk_x11_device_get_id(GDK_DEVICE(D->data)) == Id)
            Found = GDK_DEVICE(D->data);
    g_list_free(Devices);
    return Found;
}

// Whether an XInput 2 event has one of the buttons held that the core knows.
bool ButtonHeld(const XIDeviceEvent& D)
{
    for (int Button : {1, 2, 3, 8, 9})
        if (Button < D.buttons.mask_len * 8 && XIMaskIsSet(D.buttons.mask, Button))
            return true;
    return false;
}

bool Outside(const XIDeviceEvent& D, GdkWindow* Window)
{
    return D.event_x < 0 || D.event_y < 0 || D.event_x >= gdk_window_get_width(Window) ||
           D.event_y >= gdk_window_get_height(Window);
}

} // namespace

GdkFilterReturn QueueOurButtons(GdkXEvent* Native, GdkEvent*, gpointer)
{
    const XEvent* E = static_cast<XEvent*>(Native);
    const int Type = E->type == GenericEvent && E->xcookie.data ? E->xcookie.evtype : 0;
    if (Type != XI_ButtonPress && Type != XI_ButtonRelease && Type != XI_Motion)
        return GDK_FILTER_CONTINUE;
    const auto& D = *static_cast<const XIDeviceEvent*>(E->xcookie.data);
    GdkWindow* Window = gdk_x11_window_lookup_for_display(gdk_display_get_default(), D.event);
    if (!TGdkBackend::WindowOf(Window))
        return GDK_FILTER_CONTINUE;
    GdkEvent* Event = nullptr;
    auto Place = [&](auto& Of) {
        Of.window = GDK_WINDOW(g_object_ref(Window));
        Of.time = guint32(D.time);
        Of.x = D.event_x;
        Of.y = D.event_y;
        Of.x_root = D.root_x;
        Of.y_root = D.root_y;
    };
    if (Type == XI_Motion) {
        // The server sends the moves of a held button to the window pressed, wherever the
        // pointer is; GDK, keeping no grab for our buttons, would drop those past the window.
        if (!ButtonHeld(D) || !Outside(D, Window))
            return GDK_FILTER_CONTINUE;
        Event = gdk_event_new(GDK_MOTION_NOTIFY);
        Place(Event->motion);
    } else {
        // Wheel buttons are GDK's to make scrolls of.
        if (!ButtonOf(guint(D.detail)))
            return GDK_FILTER_CONTINUE;
        Event = gdk_event_new(Type == XI_ButtonPress ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        Place(Event->button);
        Event->button.button = guint(D.detail);
    }
    GdkSeat* Seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(Event, gdk_seat_get_pointer(Seat));
    if (GdkDevice* Source = PointingDevice(D.sourceid))
        gdk_event_set_source_device(Event, Source);
    gdk_event_put(Event);
    gdk_event_free(Event);
    return GDK_FILTER_REMOVE;
}

TEventTranslator::~TEventTranslator()
{
    // A check still to come would find the translator gone.
    if (FFocusCheck)
        g_source_remove(FFocusCheck);
}

bool TEventTranslator::Translate(GdkEvent* Event)
{
    switch (Event->type) {
    case GDK_MOTION_NOTIFY: {
        const TPoint At = RootPoint(Event->motion.x_root, Event->motion.y_root);
        const TPointerKind Kind = KindOf(Event);
        FFedAt = At;
        FFeeder.PostRouted(TGdkBackend::WindowOf(Event->any.window), [At, Kind] { FeedMouseMove(At, Kind); });
        return true;
    }
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
        // Double clicks are the core's to make: GDK's own double-press events are left out.
        const uint16_t Button = ButtonOf(Event->button.button);
        if (!Button)
            return true;
        const TPoint At = RootPoint(Event->button.x_root, Event->button.y_root);
        const bool Down = Event->type == GDK_BUTTON_PRESS;
        const TPointerKind Kind = KindOf(Event);
        // A press or release where the pointer already was is no move: the core hears only the
        // button, without the hit tests of a move before it.
        const bool Moved = FFedAt != At;
        FFedAt = At;
        FFeeder.PostRouted(TGdkBackend::WindowOf(Event->any.window), [At, Button, Down, Kind, Moved] {
            if (Moved)
                FeedMouseMove(At, Kind);
            else
                TInputFeeder::SetPointer(At);
            FeedMouseButton(Button, Down, Kind);
        });
        // What GDK does with a press of its own, once the press is on its way. Without a window
        // manager nobody reads it, and GDK would ask the server each time whether one runs.
        if (Down && FManaged)
            gdk_x11_window_set_user_time(gdk_window_get_toplevel(Event->button.window), Event->button.time);
        return true;
    }
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS: return true;
    case GDK_SCROLL: Scroll(Event); return true;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: Key(Event); return true;
    case GDK_FOCUS_CHANGE: Focus(Event); return true;
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: Touch(Event); return true;
    case GDK_DELETE:
        // The window manager's close (its button, wmctrl -c): the window hears it as from its
        // own close button.
        if (const HWND Wnd = TGdkBackend::WindowOf(Event->any.window))
            PostMessage(Wnd, WM_CLOSE, 0, 0);
        return true;
    default: return false;
    }
}

void TEventTranslator::Scroll(GdkEvent* Event)
{
    const GdkEventScroll& S = Event->scroll;
    const TPoint At = RootPoint(S.x_root, S.y_root);
    int32_t Vertical = 0, Horizontal = 0;
    switch (S.direction) {
    case GDK_SCROLL_UP: Vertical = WHEEL_DELTA; break;
    case GDK_SCROLL_DOWN: Vertical = -WHEEL_DELTA; break;
    case GDK_SCROLL_LEFT: Horizontal = -WHEEL_DELTA; break;
    case GDK_SCROLL_RIGHT: Horizontal = WHEEL_DELTA; break;
    case GDK_SCROLL_SMOOTH: {
        // GDK's y grows downwards, the wheel's delta upwards; whole units of 120 go out.
        FWheel -= S.delta_y;
        FHorizontalWheel += S.delta_x;
        Vertical = int32_t(std::trunc(FWheel * WHEEL_DELTA));
        Horizontal = int32_t(std::trunc(FHorizontalWheel * WHEEL_DELTA));
        FWheel -= double(Vertical) / WHEEL_DELTA;
        FHorizontalWheel -= double(Horizontal) / WHEEL_DELTA;
        break;
    }
    }
    if (!Vertical && !Horizontal)
        return;
    FFedAt = At;
    FFeeder.PostRouted(TGdkBackend::WindowOf(Event->any.window), [At, Vertical, Horizontal] {
        FeedMouseMove(At);
        if (Vertical)
            FeedMouseWheel(Vertical);
        if (Horizontal)
            FeedMouseWheel(Horizontal, true);
    });
}

void TEventTranslator::Key(GdkEvent* Event)
{
    GdkEventKey& K = Event->key;
    const bool Down = Event->type == GDK_KEY_PRESS;
    const uint16_t Key = VirtualKeyOf(K.keyval);
    const uint8_t Scan = uint8_t(K.hardware_keycode > 8 ? K.hardware_keycode - 8 : 0);
    const bool Commanding = K.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK);
    const gunichar Char = gdk_keyval_to_unicode(K.keyval);
    std::u16string Plain;
    if (Down && Char >= 0x20 && Char != 0x7F && !Commanding)
        AppendUtf16(Plain, Char);
    std::u16string Committed;
    // The input method also commits plain keys as they are: only what it composed is its own.
    if (FInputMethod.Filter(K, Committed) && !(Down && Committed == Plain)) {
        FFeeder.Post([Key, Down, Scan, Committed] {
            if (Key)
                FeedKey(Down ? VK_PROCESSKEY : Key, Down, Scan);
            if (!Committed.empty())
                FeedText(Committed);
        });
        return;
    }
    const std::u16string Text = CoreTranslates(Key) ? std::u16string() : Plain;
    FFeeder.Post([Key, Down, Scan, Text] {
        if (Key)
            FeedKey(Key, Down, Scan);
        if (!Text.empty())
            FeedText(Text);
    });
}

void TEventTranslator::Focus(GdkEvent* Event)
{
    HWND Wnd = TGdkBackend::WindowOf(Event->focus_change.window);
    if (!Wnd)
        return;
    if (Event->focus_change.in) {
        FFocused.insert(Wnd);
        FFeeder.Post([Wnd] {
            if (GetActiveWindow() != Wnd)
                SetActiveWindow(Wnd);
        });
        return;
    }
    FFocused.erase(Wnd);
    // Focus moving between our own windows comes as an out and an in together: only once
    // both are handled does an empty set mean another program has it.
    if (FFocusCheck)
        return;
    FFocusCheck = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer Self) -> gboolean {
            auto* T = static_cast<TEventTranslator*>(Self);
            T->FFocusCheck = 0;
            if (T->FFocused.empty())
                T->FFeeder.Post([] { FeedOtherProgramActivated(); });
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void TEventTranslator::Touch(GdkEvent* Event)
{
    const GdkEventTouch& T = Event->touch;
    TTouchContactFeed Contact;
    Contact.ID = DWORD(reinterpret_cast<uintptr_t>(T.sequence));
    Contact.At = RootPoint(T.x_root, T.y_root);
    Contact.Event = Event->type == GDK_TOUCH_BEGIN ? TOUCHEVENTF_DOWN
                    : Event->type == GDK_TOUCH_UPDATE ? TOUCHEVENTF_MOVE
                                                      : TOUCHEVENTF_UP;
    FFeeder.Post([Contact] { FeedTouch({Contact}); });
}

} // namespace gdkdesk
