#pragma once
// The two kinds of plugin slot: TChanPlugin, the generator of a channel (TChannel derives from
// it), and TPluginRack, an effect slot of a mixer track. TExPlugin holds what both share:
// opening from an identity (other formats through the wrapper plugin), the song and transport
// messages, smart disable and threaded processing.
#include "engine/files/frame/PluginStateFile.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/LocalRenderer.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int32_t WrapperRecordSize = 28;

class TDIB;

class TExPlugin : public TDSPPlugin {
public:
    explicit TExPlugin(TPluginHosting& Hosting);
    ~TExPlugin() override;

    int32_t OpenPlugin(const TPluginID& PluginID) override;
    void ClosePlugin() override;
    void UpdateEnabled() override;
    void UpdateNumSends() override;
    void UpdateTimeSig() override;
    void UpdateTempo() override;
    void UpdateBlockSize() override;
    void UpdatePlaying() override;
    void UpdateRelocated() override;
    void UpdateLatency();
    void UpdateIdleTime();
    void SetName(const std::u16string& NewName) override;
    void SetUID(const std::u16string& Value) override;
    void SetWantSD(bool Value) override;
    void ShowEditor(int32_t Value) override;
    void UpdateLastTweakedParamNum() override;

    virtual void SetWantTP(bool Value);
    virtual bool CanTPNow() const { return CanTP; }
    virtual void PromptName(int32_t X, int32_t Y, int32_t Options);
    void SetCanTP(bool Value);
    bool CanSDNow() const;
    // Puts the slot into the processing lists it belongs to now, under the mixer lock.
    void AddToPlugLists();
    // Wraps a plugin of another format: opens the wrapper (when OpenWrapper) and tells it
    // which plugin to load.
    void WrapPlugin(const TPluginID& PluginID, bool OpenWrapper);

    // Presets: the plugin's programs, then the preset files of its folder.
    void CheckNumPresets() override;
    int32_t NumPresets() const;
    std::u16string GetPresetsPath() const;
    void ListFilePresets(TStringList& List) const;
    void IncCurrentPresetNum(int32_t N);
    void SetPreset_Name(int32_t PresetNum, const std::u16string& PresetName, const std::u16string& Hint);
    void BrowsePresets();
    bool WirrowizingAllowed() const;
    void CallDownloader();
    // Around a program change or state load: with DoHybridize the old values come back at random.
    void StartHybridize();
    void EndHybridize();

    // The spare state, swapped with the current one.
    void Spare_To();
    void Spare_Flip();
    void Spare_Destroy();
    bool Spare_Has() const { return !SpareFileName.empty(); }

    // Thumbnails of the editor and plugin database entries.
    // The plugin's own editor as it shows on the plugin page; nullptr without one.
    std::unique_ptr<TDIB> MakeSnapShot();
    std::shared_ptr<TDIB> MakeThumbnail(std::unique_ptr<TDIB> Snapshot) const;
    // Caches and saves the editor's thumbnail, and its full snapshot where screenshots are kept.
    void SaveThumbnail();
    std::shared_ptr<TDIB> GetThumbnail();
    void FreeThumbnail() { FThumbnail.reset(); }
    // False when the state could not be saved; the picture and description follow the state.
    bool SavePresetWithThumbnail(const std::u16string& FileName, const TDIB* Picture);
    void AddToPDB(std::unique_ptr<TDIB> Snapshot);

    bool IsSDNow() const { return IsSD.load(std::memory_order_relaxed); }
    bool IsTPNow() const { return IsTP.load(std::memory_order_relaxed); }

    int32_t CurrentPresetNum = -1;
    std::u16string CurrentPresetFileName;
    int32_t Latency = 0;
    bool SamePlugin = false;
    bool WantGenRender = false;
    bool WantNewTick = false;
    bool WantMIDIIn = false;
    bool WantMIDITick = false;
    std::atomic<bool> IsSD{false};
    bool CanTP = false;
    bool WantTP = true;
    std::atomic<bool> IsTP{false};
    TLocalRenderer* Renderer;  // the main context, or the worker's while a worker renders
    int32_t HasVisualKb = 0;
    bool DoHybridize = false;
    bool DidHybridize = false;
    std::u16string SpareFileName;
    std::shared_ptr<TDIB> FThumbnail;

protected:
    void ValidatePluginPath(TPluginID& PluginID) const;
    void BasePluginInit();
    // Sets IsTP under the mixer lock and files the slot again when it changed.
    void ApplyTP(bool NewState);

private:
    int32_t FWrapDepth = 0;  // inside the wrapper's own open
};

// The generator slot of a channel. The channel steps are virtuals the channel overrides.
class TChanPlugin : public TExPlugin {
public:
    explicit TChanPlugin(TPluginHosting& Hosting);
    ~TChanPlugin() override;

    int32_t OpenPlugin(const TPluginID& PluginID) override;
    bool CanTPNow() const override;
    bool IsEffect() const override { return false; }

    // Renders a generator that renders by itself into its mixer track: on the mixing thread
    // with DoLock, on a worker without. Length: the slice in frames.
    void GenRender(bool DoLock, int32_t Length);

    // The channel's side.
    virtual void SetType(int32_t) {}
    virtual void SetGenType(int32_t) {}
    virtual void SetIsMIDIOut(bool) {}
    virtual void SetCutByItself() {}
    virtual void SetMaxPoly(int32_t) {}
    virtual void ApplyStretchTime() {}
    virtual void RefreshProcessedSample() {}
    virtual int32_t VoiceCount() const { return 0; }
    virtual int32_t TargetFXTrack() const { return 0; }
};

// An effect slot of a mixer track.
class TPluginRack : public TExPlugin {
public:
    TPluginRack(TPluginHosting& Hosting, int32_t Track, int32_t Index);
    ~TPluginRack() override;

    void SetTrackIndex(int32_t SetTrack, int32_t SetIndex);
    int32_t OpenPlugin(const TPluginID& PluginID) override;
    void ClosePlugin() override;
    void UpdateEnabled() override;
    void SetEnabled(bool Value) override;
    std::u16string GetDefaultName(int32_t Flags) const override;
    void SetName(const std::u16string& NewName) override;
    void SetColor(int32_t Value) override;
    void SetUID(const std::u16string& Value) override;
    void DestroyEditorForm(bool NotFully) override;
    void ShowEditor(int32_t Value) override;
    std::u16string GetEditorCaption(int32_t Flags) const override;
    void SetWantTP(bool Value) override;
    bool CanTPNow() const override;
    void UpdateValid();
    // The slot button: Shift or the middle button renames, else the editor is toggled.
    void MenuBtnMouseDown(bool ShiftOrMiddle, int32_t ScreenX, int32_t ScreenY);
    TFXTrack& FXTrack() const { return Hosting.FXTracks[Track]; }

    int32_t Track = 0;
    int32_t Index = 0;
    int32_t MixVol = 128;
    float LastMixVol = 0;
    float GoalMixVol = 0;
    uint32_t MiniColor = 0;
    bool Enabled_Auto = true;
};

// Mixer slot ids without the mixer base 0x20000000.
inline int32_t EncodeFXSlotID(int32_t Track, int32_t Slot) { return (Track * 64 + Slot) << 16; }
inline void DecodeFXSlotID(int32_t ID, int32_t& Track, int32_t& Slot)
{
    Track = ID >> 22;
    Slot = (ID >> 16) & 63;
}
// Rebuilds the track's list of slots that process (under the mixer lock), HasPlugins and the
// used marks.
void UpdateFXTrackEnabledPlugins(TPluginHosting& Hosting, int32_t Track);

// The channel or mixer slot an event ID belongs to; nullptr for none.
TExPlugin* GetPluginFromEventID(TPluginHosting& Hosting, int32_t ID);

// The plugin of the focused editor window, and a dispatcher message to it when it is native
// (0 otherwise).
TDSPPlugin* GetFocusedPlugin(TPluginHosting& Hosting);
intptr_t DispatchToFocusedPlugin(TPluginHosting& Hosting, intptr_t ID, intptr_t Index, intptr_t Value);

// Broadcasts over the opened slots.
void ResetAllPlugins(TPluginHosting& Hosting);
void UpdateTimeSigAllPlugins(TPluginHosting& Hosting);
void UpdateTempoAllPlugins(TPluginHosting& Hosting);
void UpdateBlockSizeAllPlugins(TPluginHosting& Hosting);
void UpdateLatencyAllPlugins(TPluginHosting& Hosting);
void UpdatePlayingAllPlugins(TPluginHosting& Hosting);
void RelocateAllPlugins(TPluginHosting& Hosting);
void DispatchToNativePlugins(TPluginHosting& Hosting, intptr_t ID, intptr_t Index, intptr_t Value);
// The files the native plugins say they use, plugin by plugin, empty names left out.
std::vector<std::u16string> NativePluginFileNames(TPluginHosting& Hosting);
void SetEnabledStateAllPlugins(TPluginHosting& Hosting, intptr_t Value);

// The missing-plugin warning, once per name and load, and the list of missing files.
void ShowMissingPluginWarning(TPluginHosting& Hosting, const std::u16string& Name);
void AddMissingPluginName(TPluginHosting& Hosting, const std::u16string& FileName);
