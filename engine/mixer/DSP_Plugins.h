#pragma once
// The host-side object behind every plugin instance of a project (a channel's generator, a
// mixer slot's effect): the native instance and its library, names and unique id, the
// plugin's preset names, the editor window's state and the idle-call registration.
#include "Units/host/BrivoPlugIntf.h"
#include "engine/mixer/PluginEditorWindow.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginID.h"
#include "platform/vcl/StringList.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int32_t PluginType_None = -1;
inline constexpr int32_t PluginType_Native = 2;
inline constexpr int32_t DefaultPluginColor = 0x565148;

inline constexpr int32_t PluginError_NotLoaded = 30;
inline constexpr int32_t PluginError_ClassNotSupported = 40;

// EditorFlags bits.
enum : int32_t {
    EditorFlag_Visible = 0x001,
    EditorFlag_Detached = 0x004,
    EditorFlag_Maximized = 0x008,
    EditorFlag_PluginEditor = 0x100,
    EditorFlag_CaptionOnly = 0x200,
};

// Dispatcher messages the slots send.
enum : intptr_t {
    PlugMsg_ShowEditor = 0,
    PlugMsg_SetQuality = 1,
    PlugMsg_Reset = 2,
    PlugMsg_SetBlockSize = 3,
    PlugMsg_SetSampleRate = 4,
    PlugMsg_Wrap = 8,
    PlugMsg_SetPreset = 9,
    PlugMsg_SetEnabled = 11,
    PlugMsg_SetPlaying = 12,
    PlugMsg_SongPosChanged = 13,
    PlugMsg_SetTimeSig = 14,
    PlugMsg_GetFileName = 15,  // the Index-th file the plugin uses (8-bit text); nil after the last
    PlugMsg_NumSendsChanged = 17,
    PlugMsg_SamplesPerTick = 20,
    PlugMsg_SetIdleTime = 21,
    PlugMsg_MIDIIn = 24,  // a short message for the plugin; not 0: it took it
    PlugMsg_GetParamFlags = 26,  // the flags of parameter Index
    PlugMsg_SetLatency = 30,
    PlugMsg_SetWorkArea = 31,
};

// Plugin info flags the slots read beyond the contract's own list.
enum : int32_t {
    PlugFlag_WheelToEditor = 0x400000,
    PlugFlag_NoSmartDisable = 0x800000,
};

struct TEditorRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TDSPPlugin {
public:
    explicit TDSPPlugin(TPluginHosting& Hosting);
    virtual ~TDSPPlugin();
    TDSPPlugin(const TDSPPlugin&) = delete;
    TDSPPlugin& operator=(const TDSPPlugin&) = delete;

    // Opening and closing. Results and LastPluginError: 0, or the PluginError_ codes.
    virtual int32_t OpenPlugin(const TPluginID& PluginID);
    virtual void ClosePlugin();
    int32_t OpenBrivoPlugin(const std::u16string& DLLName);
    // Keeps the loaded instance for PluginID only while a project or state loads.
    bool CheckIfSame(const TPluginID& PluginID) const;

    virtual void UpdateEnabled() = 0;
    virtual void SetEnabled(bool Value);
    virtual void UpdateNumSends() = 0;
    virtual void UpdateTimeSig() = 0;
    virtual void UpdateTempo() = 0;
    virtual void UpdateBlockSize() = 0;
    virtual void UpdatePlaying() = 0;
    virtual void UpdateRelocated() = 0;

    bool IsValid() const { return PluginType >= 0; }
    bool IsNative() const { return PluginType == PluginType_Native; }
    virtual bool IsEffect() const { return IsFX; }
    int32_t GetRECEventID_Plugin() const { return RECEventID + 0x8000; }
    void Reset();
    bool CanProcess() const;
    void SetQuality(int32_t Quality);
    virtual void SetWantSD(bool Value);
    void AbortSD() { SDCounter.store(0, std::memory_order_relaxed); }
    int32_t PluginInfoFlags() const;

    // Names and unique id. Flags bit 0: the short name.
    virtual std::u16string GetDefaultName(int32_t Flags) const;
    std::u16string GetValidName(int32_t Flags) const;
    void ResetNameIfDefault();
    virtual void SetName(const std::u16string& NewName);
    virtual void SetColor(int32_t Value) { Color = Value; }
    virtual void SetUID(const std::u16string& Value) { PluginUID = Value; }
    std::u16string GetUID() const;

    // The plugin's help page (with Trigger also shown); empty when there is none.
    std::u16string GetHelpFileName(bool Trigger) const;

    // Presets and parameters.
    virtual void CheckNumPresets() {}
    void ListBrivoPresets(int32_t Num);
    void CleanPresets();
    virtual void SetPreset(int32_t PresetNum);
    void ListParams(TStringList& List, int32_t MaxCount) const;
    std::u16string GetParamName(int32_t Index) const;
    // The native plugin's output controllers; a name is empty when the plugin gives none.
    int32_t NumOutCtrls() const;
    std::u16string GetOutCtrlName(int32_t Index) const;
    void SetLastTweakedParamNum(int32_t Index);
    virtual void UpdateLastTweakedParamNum() {}

    // Editor window.
    void CreateEditorForm();
    void CheckEditorFlags(int32_t ShowValue);
    void UpdateEditorFlags();
    virtual void DestroyEditorForm(bool NotFully);
    void DetachEditor(bool Detach);
    void ShowBrivoEditor(intptr_t SetParent);
    // 0 hide, 1 show, negative toggle.
    virtual void ShowEditor(int32_t Value);
    void FocusEditor();
    bool IsEditorVisible() const { return EditorForm && EditorForm->Visible(); }
    void ShowSettings(bool Value);
    virtual std::u16string GetEditorCaption(int32_t Flags) const { return GetValidName(Flags); }
    void UpdateEditorCaption();
    void UpdateEditorCaptionHint(const std::u16string& ExtraInfo);
    virtual bool NoEditorForm() const { return false; }
    void UpdateEditorSize();
    void UpdateEditorControls_Visible();
    // A wheel message of the editor window: true with the answer when it went to the plugin's
    // own editor under the cursor.
    bool ForwardPluginWheelMessage(WPARAM WParam, LPARAM LParam, LRESULT& Answer);

    // Idle calls.
    void AddToIdle(bool SetIdle);

    TPluginHosting& Hosting;
    TBrivoPlug* BrivoPlug = nullptr;
    int32_t PluginType = PluginType_None;
    int32_t NumParams = 0;
    int32_t LastTweakedParamNum = -1;
    std::u16string PluginName;
    std::u16string OrigPluginName;
    std::u16string PluginUID;
    int32_t Color = DefaultPluginColor;
    int32_t IconIndex = 0;
    intptr_t DLLHandle = 0;
    std::u16string DLLFileName;
    TStringList PresetNameT;
    int32_t RECEventID = 0;
    // Written by the GUI, read and written by the audio thread.
    std::atomic<int32_t> SDCounter{0};
    bool WantSD = false;
    uint8_t WantIdle = 1;  // 0 never, 1 while the own editor is shown in a parent, else always
    std::atomic<bool> Enabled{false};
    bool IsFX = false;
    std::unique_ptr<TPluginEditorWindow> EditorForm;
    TEditorRect EditorRect;
    int32_t EditorFlags = 0;
    int32_t EditorSheetIndex = 0;
    intptr_t EditorParent = 0;
    int32_t LastPluginError = 0;

protected:
    bool IsEnabled() const { return Enabled.load(std::memory_order_relaxed); }
    // Takes the object out of the processing lists under the mixer lock, so that the audio
    // thread is done with it before the instance goes.
    void RemoveFromPlugLists();
};

// Without the hint codes a parameter name may start with: "^" followed by a code character.
std::u16string RemoveHintPrefixCodes(std::u16string S);

// Idle calls of every registered plugin, last first (an entry may remove itself).
void IdleAllPlugins(TPluginHosting& Hosting);
// Resets the x87 and SSE control words of the calling thread.
void ResetFloatControlWords();
