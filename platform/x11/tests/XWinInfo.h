#pragma once
// A window's place on the screen as xwininfo prints it.
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/win/WinTypes.h"
#include "platform/x11/tests/X11Session.h"

// The place in what xwininfo printed.
inline TRect XWinInfoArea(const std::string& Said)
{
    std::istringstream Info(Said);
    std::string Line;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    while (std::getline(Info, Line)) {
        std::sscanf(Line.c_str(), "  Absolute upper-left X: %d", &X);
        std::sscanf(Line.c_str(), "  Absolute upper-left Y: %d", &Y);
        std::sscanf(Line.c_str(), "  Width: %d", &W);
        std::sscanf(Line.c_str(), "  Height: %d", &H);
    }
    return {X, Y, X + W, Y + H};
}

inline TRect XWindowRect(unsigned long Window) { return XWinInfoArea(x11test::RunOnWindow("xwininfo -id", Window)); }
