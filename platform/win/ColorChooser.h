#pragma once
// The system's colour chooser: run modally in a nested loop of the caller, the colour and the
// sixteen custom colours in, the chosen colour out. The desktop backend installs GTK's chooser;
// without one every pick is cancelled.
#include <array>
#include <functional>

#include "platform/win/DeviceContext.h"

struct TColorChooserSession {
    COLORREF Color = 0;
    std::array<COLORREF, 16> CustomColors{};
    bool FullOpen = false; // the part for a colour of one's own open from the start
};

// Runs the chooser until the user accepts (true, Color the choice) or cancels.
using TColorChooserRun = std::function<bool(TColorChooserSession& Session)>;
void SetDesktopColorChooser(TColorChooserRun Run);
bool RunDesktopColorChooser(TColorChooserSession& Session);
