/*
 * Holds one settable action and calls it for each set-up switch the command line has, in the order
 * of a fixed table, whatever order they were given in.
 */
#include "engine/app/SetupActions.h"

namespace {

TSetupAction& Installed()
{
    static TSetupAction Action;
    return Action;
}

} // namespace

void SetSetupAction(TSetupAction Action) { Installed() = std::move(Action); }

bool RunSetupActions(const TCommandLine& Line)
{
    constexpr TCommandSwitch Order[] = {TCommandSwitch::Setup,     TCommandSwitch::FullSetup,
                                        TCommandSwitch::IconSetup, TCommandSwitch::PluginSetup,
                                        TCommandSwitch::RemoveDXi, TCommandSwitch::RemoveReWire,
                                        TCommandSwitch::Reset};
    bool Ran = false;
    for (TCommandSwitch S : Order)
        if (Line.Has(S)) {
            // Without an action the switch still counts, so the caller gets true.
            if (Installed())
                Installed()(S);
            Ran = true;
        }
    return Ran;
}
