/*
 * Puts hand-made GDK touch events on the display thread's queue and checks that a window
 * registered for touch hears of them as WM_TOUCH. The X window must exist before the events are
 * made, since each event finds its GDK window by that id.
 */
#include <gtest/gtest.h>

#include <gdk/gdkx.h>

#include "platform/win/Touch.h"
#include "platform/x11/GdkDisplayThread.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

namespace gdktouch_test {

using namespace x11test;

// Xvfb has no touch screen: the events are made on the display thread as GDK would make them.
void PutTouch(TSession* X11, unsigned long XWindow, GdkEventType Type, double X, double Y)
{
    X11->Backend->Display().Post([=] {
        GdkWindow* Window = gdk_x11_window_lookup_for_display(gdk_display_get_default(), XWindow);
        GdkEvent* Event = gdk_event_new(Type);
        Event->touch.window = GDK_WINDOW(g_object_ref(Window));
        Event->touch.x_root = X;
        Event->touch.y_root = Y;
        // Begin and end carry the same made-up sequence, so they count as one finger.
        Event->touch.sequence = reinterpret_cast<GdkEventSequence*>(7);
        gdk_event_put(Event);
        // The queue holds a copy, so ours is freed here together with the window reference taken
        // above.
        gdk_event_free(Event);
    });
}

TEST(GdkTouch, TouchEventsReachARegisteredWindowAsWmTouch)
{
    VN_REQUIRE_X11();
    TPaintedWindow Pad(RGB(10, 10, 10), {100, 100, 300, 300});
    ASSERT_TRUE(RegisterTouchWindow(Pad.Wnd, 0));
    unsigned long Id = 0;
    PumpUntil([&] { return (Id = X11->Backend->XWindowOf(Pad.Wnd)) != 0; });
    ForgetInput();
    PutTouch(X11, Id, GDK_TOUCH_BEGIN, 150, 160);
    PutTouch(X11, Id, GDK_TOUCH_END, 150, 160);
    EXPECT_TRUE(PumpUntil([&] {
        int Batches = 0;
        // Counted afresh each round: one message for the begin, one for the end.
        for (const TInputSeen& S : SeenInput())
            Batches += S.Wnd == Pad.Wnd && S.Msg == WM_TOUCH;
        return Batches == 2;
    }));
}

} // namespace gdktouch_test
