/*
 * Keeps one set of command callbacks in a function-local static, created at first use; installing
 * replaces the whole set.
 */
#include "engine/app/HostProjectCommands.h"

namespace {

THostProjectCommands& InstalledHostCommands()
{
    static THostProjectCommands Commands;
    return Commands;
}

} // namespace

void SetHostProjectCommands(THostProjectCommands Commands) { InstalledHostCommands() = std::move(Commands); }

const THostProjectCommands& HostProjectCommands() { return InstalledHostCommands(); }
