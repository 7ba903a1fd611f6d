#pragma once
// Presets and spare states read and written as plugin-state streams of the project's state files.
#include "engine/mixer/PluginPresetLinks.h"

struct TStateModel;

class TStatePresetLinks : public TPluginPresetLinks {
public:
    explicit TStatePresetLinks(TStateModel& Model) : Model(Model) {}
    int32_t LoadPluginState(TExPlugin& Plugin, const std::u16string& FileName) override;
    int32_t SavePluginState(TExPlugin& Plugin, const std::u16string& FileName) override;
    // Straight to the plugin-state loader, aimed at the plugin's slot or channel.
    void HandOnStateFile(TExPlugin& Plugin, const std::u16string& FileName, int32_t Format) override;
    bool WirrowizingSwitch() override { return PickerWirrowizing; }

    TStateModel& Model;
};
