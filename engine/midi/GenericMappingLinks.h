#pragma once
// What the generic mappings ask of the program: the window the user works in, the plugins
// behind event ids, and the mixer lock a new mapping is swapped in under. The default has no
// focus, no plugin and no lock; the program installs its own. GUI thread.
#include <cstdint>
#include <string>

// The target a controller message resolves against.
struct TMappingFocus {
    std::u16string WindowName; // empty: no window has the focus
    bool HasChannel = false;
    int32_t ChannelEventBase = 0;
    bool BassSynthChannel = false;
    bool HasPlugin = false;
    int32_t PluginParamBase = 0;
};

struct TEventPlugin {
    std::u16string UID;
    bool HasNativePlugin = false;
};

class TGenericMappingLinks {
public:
    virtual ~TGenericMappingLinks() = default;
    virtual TMappingFocus GetFocusedMappingTarget() { return {}; }
    // The channel or mixer slot plugin of an event id; false: none.
    virtual bool GetPluginFromEventID(int32_t /*ID*/, TEventPlugin& /*Plugin*/) { return false; }
    virtual void EnterMixLock() {}
    virtual void LeaveMixLock() {}
};
