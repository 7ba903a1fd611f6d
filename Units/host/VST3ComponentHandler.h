#pragma once
// The component handler a VST3 controller reports to: edits of parameters and requests to
// restart the component. Until the plugin is set up every call is ignored.
#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3HostIntf.h"

class TVST3Plugin;

class TVST3ComponentHandler : public TVST3HostObject<IComponentHandler> {
public:
    explicit TVST3ComponentHandler(TVST3Plugin* SetPlugin) : TVST3HostObject(1), Plugin(SetPlugin) {}

    tresult queryInterface(const TUID iid, void** obj) override;
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32_t flags) override;

    bool Initialized = false;

private:
    TVST3Plugin* Plugin;
};
