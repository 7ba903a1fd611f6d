#pragma once
// Desktop input, translated on the display thread and fed to the window core on the feeding
// thread: pointer moves and buttons, wheel notches (smooth scrolling summed into units of
// 120), keys with their characters, focus as activation, and touch frames.
#include <optional>
#include <set>

#include "platform/win/WinTypes.h"

typedef union _GdkEvent GdkEvent;

namespace gdkdesk {

class TInputFeeder;

class TEventTranslator {
public:
    explicit TEventTranslator(TInputFeeder& Feeder) : FFeeder(Feeder) {}
    // False for events that are not input (the caller handles those).
    bool Translate(GdkEvent* Event);

private:
    void Scroll(GdkEvent* Event);
    void Key(GdkEvent* Event);
    void Focus(GdkEvent* Event);
    void Touch(GdkEvent* Event);

    TInputFeeder& FFeeder;
    std::optional<TPoint> FFedAt;           // where the last pointer input fed was
    double FWheel = 0, FHorizontalWheel = 0; // smooth-scroll remainders, in notches
    std::set<HWND> FFocused;
    bool FCheckQueued = false;
};

} // namespace gdkdesk
