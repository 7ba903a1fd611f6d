#pragma once
// The program's windows as the desktop's tools see them: wmctrl's list.
#include <sstream>
#include <string>
#include <sys/types.h>
#include <utility>

#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/XWinInfo.h"

// The id and title of the window wmctrl lists for a process, the first whose title holds Part;
// id 0 when it has none.
inline std::pair<unsigned long, std::string> TitledWindowOf(pid_t Pid, const std::string& Part = {})
{
    std::istringstream Lines(x11test::RunOnDisplay("wmctrl -l -p"));
    std::string Line;
    while (std::getline(Lines, Line)) {
        std::istringstream Fields(Line);
        std::string Id, Desktop, Host, Title;
        pid_t Owner = 0;
        if (Fields >> Id >> Desktop >> Owner >> Host && Owner == Pid) {
            std::getline(Fields, Title);
            if (Title.find(Part) != std::string::npos)
                return {std::stoul(Id, nullptr, 16), Title};
        }
    }
    return {0, {}};
}
