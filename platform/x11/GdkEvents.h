#pragma once
// Desktop input, translated on the display thread and fed to the window core on the feeding
// thread: pointer moves and buttons, wheel notches (smooth scrolling summed into units of
// 120), keys with their characters (through the input method), focus as activation, and touch
// frames.
#include <optional>
#include <set>

#include <gdk/gdk.h>

#include "platform/win/WinTypes.h"
#include "platform/x11/GdkInputMethod.h"

namespace gdkdesk {

// A filter of the server's events (all windows): our windows' mouse buttons go into GDK's queue,
// in their place among the other events, as button events GDK leaves alone, and so do the moves
// of a held button past the window pressed. GDK's own handling of a real button (its implicit
// grab and the crossing events after it) waits for the server twice each time, on the way from
// a click to its paint.
GdkFilterReturn QueueOurButtons(GdkXEvent* Native, GdkEvent* Event, gpointer Data);

class TInputFeeder;

class TEventTranslator {
public:
    explicit TEventTranslator(TInputFeeder& Feeder) : FFeeder(Feeder) {}
    // On the display thread.
    ~TEventTranslator();
    // False for events that are not input (the caller handles those).
    bool Translate(GdkEvent* Event);
    // Whether a window manager runs: it hears when the user last acted.
    void SetManaged(bool Managed) { FManaged = Managed; }
    TGdkInputMethod& InputMethod() { return FInputMethod; }

private:
    void Scroll(GdkEvent* Event);
    void Key(GdkEvent* Event);
    void Focus(GdkEvent* Event);
    void Touch(GdkEvent* Event);

    TInputFeeder& FFeeder;
    std::optional<TPoint> FFedAt;           // where the last pointer input fed was
    double FWheel = 0, FHorizontalWheel = 0; // smooth-scroll remainders, in notches
    std::set<HWND> FFocused;
    bool FManaged = false;
    TGdkInputMethod FInputMethod;
    unsigned FFocusCheck = 0; // the idle source that checks where the focus went, 0 for none
};

} // namespace gdkdesk
