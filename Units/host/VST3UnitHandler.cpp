#include "Units/host/VST3UnitHandler.h"

#include "Units/host/VST3Plugin.h"

tresult TVST3UnitHandler::queryInterface(const TUID iid, void** obj) { return Plugin->QueryInterface(iid, obj); }
