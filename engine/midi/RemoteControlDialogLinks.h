#pragma once
// What the remote-control link dialog asks of the program: the parameters' names, the rack it
// selects a channel in, the internal controllers, the hint bar, the settings window's
// auto-detection and the engine's touched parameters. The program installs its own; tests
// install recorders. GUI thread.
#include <cstdint>
#include <string>
#include <vector>

// An internal controller the dialog offers; a heading (a caption starting with "-") has no id.
struct TInternalController {
    std::u16string Caption;
    int32_t ControlID = -1;
};

class TRemoteControlDialogLinks {
public:
    virtual ~TRemoteControlDialogLinks() = default;
    // False for an id no parameter has; Owner is what the parameter belongs to.
    virtual bool EventIDName(int32_t /*ID*/, std::u16string& /*Name*/, std::u16string& /*Owner*/) { return false; }
    virtual int32_t ChannelCount() { return 0; }
    virtual void SelectOnlyChannel(int32_t /*Index*/) {}
    // The native plugins' named output controllers, under a heading per plugin.
    virtual std::vector<TInternalController> PluginControllers() { return {}; }
    // The automation-clip channels.
    virtual std::vector<TInternalController> AutomationClips() { return {}; }
    virtual void ShowHint(const std::u16string& /*Text*/) {}
    // The settings window's "Авто-определение контроллера".
    virtual bool AutoDetectController() { return false; }
    // A parameter given links is no longer touched in this take.
    virtual void UntouchEvent(int32_t /*ID*/) {}
};
