#pragma once
// The command line's set-up actions, run instead of starting the program. Each runs when its
// switch is given, in a fixed order; the actions themselves come with the set-up's own code,
// which installs them here.
#include <functional>

#include "Units/base/CommandLine.h"

using TSetupAction = std::function<void(TCommandSwitch Switch)>;
void SetSetupAction(TSetupAction Action);

// Whether any set-up switch was given (each one's action then ran).
bool RunSetupActions(const TCommandLine& Line);
