/*
 * Hands a controller's interface queries to the plugin and has it reread its presets on list
 * changes.
 */
#include "Units/host/VST3UnitHandler.h"

#include "Units/host/VST3Plugin.h"

tresult TVST3UnitHandler::queryInterface(const TUID iid, void** obj) { return Plugin->QueryInterface(iid, obj); }

tresult TVST3UnitHandler::notifyProgramListChange(ProgramListID, int32_t)
{
    Plugin->ReadPresets();
    return kResultOk;
}
