#pragma once
// The sample sheet's panels for samples rendered from presets: the drum-synth patch's five
// sound parameters, and the synth preset's riff tempo and riff switch. Each stores its value
// and has the channel's file rendered again. GUI thread.
#include <cstdint>
#include <map>
#include <string>

class TControl;
class TCustomSelector;
class TCustomVectorPanel;
class TPluginForm;
class TPublicChannel;
class TWinControl;

class TPluginRenderPanels {
public:
    // Both panels on Parent, side by side at Top.
    TPluginRenderPanels(TPluginForm& Form, TWinControl& Parent, int32_t Top);

    // The panel of the channel's file kind shows, with the channel's values.
    void Refresh(TPublicChannel* Channel);
    TControl* ControlByName(const std::u16string& Name) const;

private:
    TCustomSelector& AddWheel(TCustomVectorPanel& Panel, const std::u16string& Name, const std::u16string& Hint,
                              int32_t Min, int32_t Max, int32_t Left);
    void DrumSynthReleased(const TCustomSelector& Wheel);
    void TempoReleased(const TCustomSelector& Wheel);
    void RiffClicked(const TControl& Box);
    void Rendered();

    TPluginForm& FForm;
    TPublicChannel* FChannel = nullptr;
    bool FRefreshing = false;
    TCustomVectorPanel* FDrumSynthPanel = nullptr;
    TCustomVectorPanel* FSynthPresetPanel = nullptr;
    std::map<std::u16string, TControl*> FByName;
};
