#pragma once
// The remote-control link dialog as the program opens it: on the project's link lists, with
// the event values' names, the rack's channels, the native plugins' output controllers and the
// automation clips, the main window's hint and the settings window's stored auto-detection.
#include <cstdint>
#include <vector>

#include "engine/midi/RemoteControlDialogLinks.h"

class TEngineObjects;

class TEngineLinkDialog final : public TRemoteControlDialogLinks {
public:
    explicit TEngineLinkDialog(TEngineObjects& E) : E(E) {}

    // Modal; nothing for no parameter.
    void ShowRemoteControlForm(const std::vector<int32_t>& EventIDs);
    void ShowLinkForm(int32_t EventID) { ShowRemoteControlForm({EventID}); }

    bool EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner) override;
    int32_t ChannelCount() override;
    void SelectOnlyChannel(int32_t Index) override;
    std::vector<TInternalController> PluginControllers() override;
    std::vector<TInternalController> AutomationClips() override;
    void ShowHint(const std::u16string& Text) override;
    bool AutoDetectController() override;
    void UntouchEvent(int32_t ID) override;

private:
    TEngineObjects& E;
};
