#pragma once
// The unit handler a VST3 controller tells of unit selections and changed program lists.
#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3HostIntf.h"

class TVST3Plugin;

class TVST3UnitHandler : public TVST3HostObject<IUnitHandler> {
public:
    explicit TVST3UnitHandler(TVST3Plugin* SetPlugin) : TVST3HostObject(1), Plugin(SetPlugin) {}

    tresult queryInterface(const TUID iid, void** obj) override;
    tresult notifyUnitSelection(UnitID) override { return kResultOk; }
    // The preset list is read again.
    tresult notifyProgramListChange(ProgramListID, int32_t) override;

private:
    TVST3Plugin* Plugin;
};
