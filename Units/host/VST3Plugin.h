#pragma once
// One audio class of a VST3 module hosted behind the hosted-plugin base: its module record, the
// host objects the plugin talks to, the plugin's sides (component, processor, controller and
// their companions), and what it says of its buses, parameters and abilities.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Units/host/BaseAudioPlugin.h"
#include "Units/host/VST3ParameterChanges.h"
#include "platform/vst/VST3HostIntf.h"
#include "platform/win/PICriticalSection.h"

class TMenuItemList;
class TPresonusHostCommandHandler;
class TVST3BStream;
class TVST3ComponentHandler;
class TVST3ComponentHandler3;
class TVST3Editor;
class TVST3EventList;
class TVST3HostInstance;
class TVST3InstanceInfo;
class TVST3UnitHandler;

// A parameter's value as the editor last moved it; changed is exchanged atomically
// (std::atomic_ref), by the editor's thread and the audio thread.
struct TEditorParamValue {
    int32_t changed = 0;
    double value = 0; // normalized
};

// One of the plugin's own programs.
struct TVST3PresetInfo {
    int32_t ListID;
    int32_t Index;
};

// A preset file: prefix + path below its folder without the extension, and which folder.
struct TVST3FilePreset {
    std::u16string Text;
    int32_t Tag; // 0 user, 1 user factory, 2 shared factory
};

class TVST3Plugin : public TBaseAudioPlugin {
public:
    // Loads Info->Filename's module (or shares it with other instances) and creates the class
    // Info->GUID with its controller. IsValid says whether that worked; LastErrorMessage why not.
    TVST3Plugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo* SetInfo, const TAudioProps& Props);
    ~TVST3Plugin() override;

    // What every host object answers to queryInterface: the host objects themselves.
    tresult QueryInterface(const TUID iid, void** obj);
    // Closes the editors, lets go of the plugin's sides (terminating them with Terminate) and
    // of the module record.
    void UnloadPlugin(bool Terminate);
    // The index in Parameters, or -1.
    int32_t IndexOfParamID(ParamID ID);
    // The processor's latency; 0 without a processor.
    uint32_t LatencySamples();

    void RetrieveProperties() override;
    std::string GetSdkVersion() override { return PluginSdkVersion; }
    std::string GetCategoryAsString() override { return PluginCategory; }
    bool IsEqual(const TAudioPluginInfo& anInfo) override { return anInfo.GUID == Info.GUID; }
    void ListShellPlugins() override {}
    std::string GetKeyName(int32_t) override { return {}; }

    // Activation and processing.
    void SetActive(bool NewValue) override;
    void ActivatePlugin(bool On);
    void SetSampleRate(int32_t NewSampleRate) override;
    void SetBlockSize(int32_t NewBlockSize) override;
    void SetProcessingMode(int32_t NewValue) override;
    void SetupProcessing();
    void Flush() override;
    void ActivateIO(bool IsInput, int32_t Index, bool IsActive) override;
    void SetIOLatency(int32_t Input, int32_t Output) override;
    void SetPitchBendRange(int32_t Range) override;
    int32_t GetPitchBendRange() override { return PitchBendRange; }
    void ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples) override;

    // Notes, MIDI and parameter values on their way to the plugin.
    void ProcessNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity, uint8_t Channel,
                       int32_t Length, TNoteFlags Flags, int32_t SampleOffset, TVoiceCallbackIf* SetCallback) override;
    void ProcessNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                        TNoteFlags Flags, int32_t SampleOffset) override;
    void ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset) override;
    void SetPitchBend(int32_t BusIndex, int32_t Channel, int32_t NewValue, int32_t SampleOffset) override;
    // The one way values reach the processor (for the next block) and the controller (at the
    // next Idle). A negative ParamID or ParamIndex is found from the other.
    void QueueParamChange(int64_t ParamID, int32_t ParamIndex, int32_t SampleOffset, double Value, bool ToProcessor);

    // Parameters.
    std::string GetParamName(int32_t Index) override;
    std::string GetParamLabel(int32_t Index) override;
    float GetParamValue(int32_t Index, bool CanBeCached) override;
    std::u16string GetParamValueStr(int32_t Index, bool CanAdapt) override;
    void SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate) override;
    // The plugin's editor moved a parameter.
    void PerformEdit(ParamID ID, ParamValue Value);
    void Idle() override;

    // Presets.
    void ReadPresets();
    void ReadFilePresets();
    int32_t GetPreset() override { return CurrentPreset; }
    std::u16string GetPresetName(int32_t Index, bool IncludeCategory) override;
    void SetPreset(int32_t Index, bool Automate) override;
    void SetPresetName(int32_t Index, std::u16string& s, bool CallPresetsChanged) override;
    void LoadVstPreset(TStream& Stream) override;

    // Copy and paste, and the state kept in the owner's projects.
    void CopyPreset() override;
    void PastePreset() override;
    void SaveRestore(TStream& S, bool Save) override;

    // The editor, its keys and the parameter context menus.
    bool KeyDown(uint16_t Key, TShiftState Shift) override;
    bool KeyUp(uint16_t Key, TShiftState Shift) override;
    // Delta in the wheel's steps of 120; true when a view took it.
    bool SendMousewheel(int32_t Delta) override;
    // The owner's entries for the parameter, ahead of the plugin's own.
    void AddHostParamEntries(TMenuItemList& List, int32_t ParamIndex);
    void ExecuteParamMenuItem(TMenuItemList& List, int32_t Index) override;
    // Where the first editor sits in the owner's window: menus of the view are placed from it.
    TPoint EditorOrigin() const;
    TVST3Editor* FirstVST3Editor() const;

    // Milliseconds of a steady clock; tests put their own in.
    static uint32_t (*SystemMilliseconds)();

    TVST3HostInstance* HostInstance = nullptr;
    TVST3ComponentHandler* ComponentHandler = nullptr;
    TVST3ComponentHandler3* ComponentHandler3 = nullptr;
    TPresonusHostCommandHandler* HostCommandHandler = nullptr;
    TVST3UnitHandler* UnitHandler = nullptr;
    TVST3InstanceInfo* InstanceInfo = nullptr;
    bool SingleComponentEffect = false;
    IComponent* Component = nullptr;
    IAudioProcessor* AudioProcessor = nullptr;
    IEditController* EditController = nullptr;
    IUnitInfo* UnitInfo = nullptr;
    IMidiMapping* MidiMapping = nullptr;
    IConnectionPoint* ComponentConnection = nullptr;
    IConnectionPoint* ControllerConnection = nullptr;
    IProgramListData* ProgramListData = nullptr;
    std::string PluginSdkVersion;
    std::string PluginCategory;
    std::vector<ParameterInfo> Parameters;
    std::vector<AudioBusBuffers> InputBuffers;
    std::vector<AudioBusBuffers> OutputBuffers;
    // The one-entry cache of IndexOfParamID: the ID in the high half, the index in the low one
    // (-1: nothing remembered), in one word, because MIDI on the audio thread looks IDs up too.
    std::atomic<uint64_t> LastParamIDAndIndex{uint32_t(-1)};
    int32_t PitchBendRange = 2; // semitones
    std::vector<TEditorParamValue> EditorParamChanges;
    std::vector<TVST3PresetInfo> Presets;
    std::vector<TVST3FilePreset> FilePresets;
    int32_t InternalPresetCount = 0;
    int32_t CurrentPreset = 0;
    TVST3EventList* InputEvents;
    TVST3EventList* OutputEvents;
    TVST3ParamChangePair ParamChanges[2]; // input (to the plugin), output (from it)
    uint32_t ProcessStartTime = 0;
    TPICriticalSection MidiBufferCS; // guards InputEvents
    TVST3BStream* CopiedPreset_Ctrl = nullptr;
    TVST3BStream* CopiedPreset_Comp = nullptr;
    bool BeenIdled = false;
    std::u16string FilePreset_UserPath;
    std::u16string FilePreset_UserFactoryPath;
    std::u16string FilePreset_SharedFactoryPath;

private:
    bool UseModule();
    bool CreateSides();
    void ReadClassInfo();
    int32_t ProcessMode() const;
    // Room in the parameter lists for every parameter, made ahead of processing.
    void ReserveParamChanges();
    void FillProcessContext(ProcessContext& Context);
    // The MIDI mapping's parameter of a controller, queued for the processor.
    void QueueMappedController(int32_t BusIndex, int32_t Channel, CtrlNumber Controller, double Value,
                               int32_t SampleOffset);
    void ShowStateError(const std::u16string& Text);
    const std::u16string& FilePresetFolder(int32_t Tag) const;
    void RestoreSavedState(TStream& S);
};
