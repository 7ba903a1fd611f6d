#pragma once
// The display metrics and shared GUI settings as on a fresh start, for one test: an empty
// registry in memory, one 1920 x 1080 display, no boxes recorded yet; everything is put back
// when the test ends.
#include <gtest/gtest.h>

#include "Units/base/MessageBoxHook.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SharedGUISettings.h"
#include "Units/gui/TouchTools.h"
#include "platform/win/WindowBackend.h"
#include "testing/TempVelvonaHome.h"

class TGuiServicesScope {
public:
    TGuiServicesScope()
    {
        SetDisplay(1080, 96);
        TakeShownMessageBoxes();
        // Any metrics context sets it, also one a test made on its own.
        MoveThreshold = 2;
    }
    ~TGuiServicesScope()
    {
        FreeDispMetrics();
        SetDisplay(1080, 96);
        PPIFlags = 1;
        MonitorRawPPI = 0;
        PPISettings = {};
        InputDeviceType = 0;
        ResetDefaultMenuPropHook = nullptr;
        CreateGlyphCursorsHook = nullptr;
        FancyAnimationsLevel = 2;
        AnimSmoothingFactor = 128;
        TakeShownMessageBoxes();
    }
    TGuiServicesScope(const TGuiServicesScope&) = delete;
    TGuiServicesScope& operator=(const TGuiServicesScope&) = delete;

    // One display of that height (1920 wide) and logical PPI.
    static void SetDisplay(int32_t Height, uint32_t Ppi)
    {
        HeadlessBackend()->SetMonitors({{{0, 0, 1920, Height}, {0, 0, 1920, Height - 40}, Ppi, 96}});
    }

private:
    vntest::TTempVelvonaHome FHome{vntest::TTempVelvonaHome::Memory};
};
