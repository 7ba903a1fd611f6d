#pragma once
// The plugin window's sample sheet: the waveform view, the file line, the loading and loop options that reload
// the channel's sample, the declick mode and the time stretching. GUI thread.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <string>

class TControl;
class TCustomSelector;
class TCustomVectorPanel;
class TPluginForm;
class TPluginRenderPanels;
class TPluginSampleScope;
class TPublicChannel;
class TQuickCheckBox;

class TPluginSampleSheet {
public:
    explicit TPluginSampleSheet(TPluginForm& Form);
    ~TPluginSampleSheet();

    void Bind(TPublicChannel* Channel) { FChannel = Channel; }
    // The options, the file line and the stretch settings read back from the channel.
    void Refresh();
    TControl* ControlByName(const std::u16string& Name) const;

private:
    // Control on the sheet's panel under Name, found again by it.
    template <class T> T& AddNamed(T* Control, const std::u16string& Name);
    TQuickCheckBox& AddBox(const std::u16string& Name, const std::u16string& Caption, void (TPluginSampleSheet::*Handler)());
    TCustomSelector& AddWheel(const std::u16string& Name, int32_t Min, int32_t Max, bool Digits);
    void Layout();
    bool Checked(const std::u16string& Name) const;
    // The recently used sample Step places from the channel's, when the list holds it.
    void StepRecentSample(int32_t Step);
    void OptionsChanged();
    void LoopChanged();
    void PingPongChanged();
    void DeclickChanged();
    void StretchTimeChanged();
    // A stretch wheel let go or a mode chosen: Released names that control.
    void StretchReleased(const std::u16string& Released);
    // The precomputed effects: all six flags or all four values written, then recomputed.
    void EffectFlagsChanged(const TControl& Sender);
    void EffectValuesChanged(const TCustomSelector& Sender);
    void PogoChanged(const TCustomSelector& Sender);
    void SaveUndo(const TControl& Control);
    void MarkChanged();

    TPluginForm& FForm;
    TPublicChannel* FChannel = nullptr;
    bool FRefreshing = false;
    std::map<std::u16string, TControl*> FByName;
    TCustomVectorPanel* FPanel = nullptr;
    TPluginSampleScope* FScope = nullptr;
    std::unique_ptr<TPluginRenderPanels> FRenderPanels;
};
