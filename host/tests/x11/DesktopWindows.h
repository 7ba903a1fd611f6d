#pragma once
// The program's windows as the desktop's tools see them: wmctrl's list and xwininfo's places.
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <utility>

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

// The id and title of the window wmctrl lists for a process; id 0 when it has none.
inline std::pair<unsigned long, std::string> TitledWindowOf(pid_t Pid)
{
    std::istringstream Lines(x11test::RunOnDisplay("wmctrl -l -p"));
    std::string Line;
    while (std::getline(Lines, Line)) {
        std::istringstream Fields(Line);
        std::string Id, Desktop, Host, Title;
        pid_t Owner = 0;
        if (Fields >> Id >> Desktop >> Owner >> Host && Owner == Pid) {
            std::getline(Fields, Title);
            return {std::stoul(Id, nullptr, 16), Title};
        }
    }
    return {0, {}};
}
