#pragma once
// The host application object a VST3 plugin is initialised with: the host's name, and the
// messages the plugin's sides send each other.
#include <string>

#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3HostIntf.h"

class TVST3Plugin;

// The name plugins are told; the embedding program sets it, empty until then.
inline std::string VST3HostName;

class TVST3HostInstance : public TVST3HostObject<IHostApplication> {
public:
    explicit TVST3HostInstance(TVST3Plugin* SetPlugin) : TVST3HostObject(1), Plugin(SetPlugin) {}

    tresult queryInterface(const TUID iid, void** obj) override;
    tresult getName(String128 name) override;
    // Only messages: the caller gets the one reference.
    tresult createInstance(TUID cid, TUID iid, void** obj) override;

private:
    TVST3Plugin* Plugin;
};
