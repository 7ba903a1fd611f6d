#pragma once
// For the desktop tests that open menus: the menus' unit with its fonts and metrics, and a wait
// on the user's thread while the GUI thread runs the menu's loop.
#include <chrono>
#include <functional>
#include <thread>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "testing/TempVelvonaHome.h"

namespace desktop_menus {

// Whether Done holds within Milliseconds, asked from the user's thread.
inline bool AwaitFromUser(const std::function<bool()>& Done, int Milliseconds = 10000)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Done() && std::chrono::steady_clock::now() < Give)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Done();
}

struct TMenuUnits {
    TMenuUnits()
    {
        InitDispMetrics();
        InitQuickPopupUnit();
    }
    ~TMenuUnits()
    {
        DoneAnimClockConnection(); // the menu's windows took the font-cache library's clock
        DoneQuickPopupUnit();
    }
    vntest::TTempVelvonaHome Home{vntest::TTempVelvonaHome::Memory};
    TFontUnitScope Fonts;
    TFakeControlsScope Controls; // the menu windows' scroll bar
};

} // namespace desktop_menus
