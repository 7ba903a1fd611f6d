#pragma once
// One audio class of a VST3 module hosted behind the hosted-plugin base: its module record, the
// host objects the plugin talks to, the plugin's sides (component, processor, controller and
// their companions), and what it says of its buses, parameters and abilities.
#include <cstdint>
#include <string>
#include <vector>

#include "Units/host/BaseAudioPlugin.h"
#include "platform/vst/VST3HostIntf.h"

class TVST3ComponentHandler;
class TVST3HostInstance;
class TVST3InstanceInfo;
class TVST3UnitHandler;

// A parameter's value as the editor last moved it; changed is exchanged atomically
// (std::atomic_ref), by the editor's thread and the audio thread.
struct TEditorParamValue {
    int32_t changed = 0;
    double value = 0; // normalized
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

    TVST3HostInstance* HostInstance = nullptr;
    TVST3ComponentHandler* ComponentHandler = nullptr;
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
    ParamID LastParamID = 0;
    int32_t LastParamIndex = -1; // -1: nothing remembered
    int32_t PitchBendRange = 2; // semitones
    std::vector<TEditorParamValue> EditorParamChanges;

private:
    bool UseModule();
    bool CreateSides();
    void ReadClassInfo();
    // The audio or event buses of one direction, as the component describes them.
    template <class TBusProps> std::vector<TBusProps> ReadBuses(MediaType Type, BusDirection Dir, bool Activate);
};
