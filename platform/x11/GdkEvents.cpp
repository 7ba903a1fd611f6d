#include "platform/x11/GdkEvents.h"

#include <cmath>
#include <string>

#include <gdk/gdk.h>

#include "platform/win/CodePage.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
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

} // namespace

bool TEventTranslator::Translate(GdkEvent* Event)
{
    switch (Event->type) {
    case GDK_MOTION_NOTIFY: {
        const TPoint At = RootPoint(Event->motion.x_root, Event->motion.y_root);
        const TPointerKind Kind = KindOf(Event);
        FFedAt = At;
        FFeeder.Post([At, Kind] { FeedMouseMove(At, Kind); });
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
        FFeeder.Post([&Feeder = FFeeder, At, Button, Down, Kind, Moved] {
            if (Moved)
                FeedMouseMove(At, Kind);
            else
                Feeder.SetPointer(At);
            FeedMouseButton(Button, Down, Kind);
        });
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
    FFeeder.Post([At, Vertical, Horizontal] {
        FeedMouseMove(At);
        if (Vertical)
            FeedMouseWheel(Vertical);
        if (Horizontal)
            FeedMouseWheel(Horizontal, true);
    });
}

void TEventTranslator::Key(GdkEvent* Event)
{
    const GdkEventKey& K = Event->key;
    const bool Down = Event->type == GDK_KEY_PRESS;
    const uint16_t Key = VirtualKeyOf(K.keyval);
    const uint8_t Scan = uint8_t(K.hardware_keycode > 8 ? K.hardware_keycode - 8 : 0);
    const bool Commanding = K.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK);
    const gunichar Char = gdk_keyval_to_unicode(K.keyval);
    std::u16string Text;
    if (Down && Char >= 0x20 && Char != 0x7F && !Commanding && !CoreTranslates(Key))
        AppendUtf16(Text, Char);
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
    if (FCheckQueued)
        return;
    FCheckQueued = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer Self) -> gboolean {
            auto* T = static_cast<TEventTranslator*>(Self);
            T->FCheckQueued = false;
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
