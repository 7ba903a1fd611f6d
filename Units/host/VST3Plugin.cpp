/*
 * Brings up one VST3 plugin class, reads what it offers, and takes it down again. The constructor
 * enters or shares the module, makes the host objects, creates and connects the component and
 * controller, then reads class info, buses and parameters; a failure in the first steps leaves the
 * object built but with IsValid unset. Instances with the same file name share one counted module
 * record, so module start-up runs only for the first. Teardown runs the other way: the plugin's
 * interfaces go first, then the module record, and the host objects they were given last.
 */
#include "Units/host/VST3Plugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Units/host/BaseAudioPluginEditor.h"
#include "Units/host/PresonusCommands.h"
#include "Units/host/VST3BStream.h"
#include "Units/host/VST3ContextMenu.h"
#include "Units/host/VST3Editor.h"
#include "Units/host/VST3EventList.h"
#include "Units/host/VST3ComponentHandler.h"
#include "Units/host/VST3HostInstance.h"
#include "Units/host/VST3InstanceInfo.h"
#include "Units/host/VST3ModuleEntry.h"
#include "Units/host/VST3Text.h"
#include "Units/host/VST3UnitHandler.h"
#include "platform/win/CodePage.h"
#include "platform/win/FloatState.h"

namespace {

// Notes of one block past this many are dropped.
constexpr size_t EventRoom = 1024;

// Another interface of one of the plugin's sides, with its own reference, or nil.
template <class T> T* AskVST3Side(FUnknown* Side, const TGUID& IID)
{
    void* Obj = nullptr;
    // The temporary made by GUIDToTUID lives until the end of the full expression, so its data
    // stays valid for the whole query. A null Side yields null, which lets callers ask a
    // controller that was not created without testing it first.
    if (!Side || Side->queryInterface(GUIDToTUID(IID).data(), &Obj) != kResultOk)
        return nullptr;
    return static_cast<T*>(Obj);
}

// Creates an object of the given class from the factory, already as the interface asked for. The
// caller owns the one reference that comes with it and gives it back through ReleaseVST3Side; a
// failed creation yields null.
template <class T> T* CreateVST3Class(IPluginFactory* Factory, const char* ClassID, const TGUID& IID)
{
    void* Obj = nullptr;
    if (Factory->createInstance(ClassID, GUIDToTUID(IID).data(), &Obj) != kResultOk)
        return nullptr;
    return static_cast<T*>(Obj);
}

// Drops one reference and clears the caller's pointer. Because null is accepted and left behind, a
// second release of the same member does nothing, which is what lets UnloadPlugin run again from
// the destructor after an earlier unload.
template <class T> void ReleaseVST3Side(T*& Side)
{
    if (Side)
        Side->release();
    Side = nullptr;
}

// A fixed-size text of the plugin's, which need not end in a zero.
template <size_t N> std::string VST3FieldText(const char (&Field)[N]) { return std::string(Field, strnlen(Field, N)); }

} // namespace

TVST3Plugin::TVST3Plugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo* SetInfo, const TAudioProps& Props)
    : TBaseAudioPlugin(SetHost, SetInfo, Props), InputEvents(new TVST3EventList(EventRoom)),
      OutputEvents(new TVST3EventList(EventRoom))
{
    TKeepFloatState KeepFloat;
    const bool Loaded = UseModule();
    // The host objects are made even when the module did not load, so the destructor has the same
    // set to release either way. They must exist before CreateSides, which hands HostInstance to
    // initialize and ComponentHandler to the controller.
    HostInstance = new TVST3HostInstance(this);
    ComponentHandler = new TVST3ComponentHandler(this);
    ComponentHandler3 = new TVST3ComponentHandler3(this);
    UnitHandler = new TVST3UnitHandler(this);
    HostCommandHandler = new TPresonusHostCommandHandler(this);
    if (!Loaded || !CreateSides())
        return;
    // Without a controller no editor is added, and RetrieveProperties then finds HasEditor from
    // the editor count, so this has to come before it.
    if (EditController)
        AddEditor(new TVST3Editor(this));
    ReadClassInfo();
    ComponentHandler->Initialized = true;
    // RetrieveProperties returns early while IsValid is false, so the flag is set first.
    // ReserveParamChanges comes last because the number of parameters is known only after that
    // call.
    IsValid = true;
    RetrieveProperties();
    ReserveParamChanges();
}

TVST3Plugin::~TVST3Plugin()
{
    AddToLog(u"TVST3Plugin.Destroy", true, 1, false);
    {
        TKeepFloatState KeepFloat;
        // The plugin's sides are let go while the host objects still exist, since the component
        // and controller were given pointers to them and may call back during terminate.
        UnloadPlugin(true);
    }
    // From here on the references this object took for itself are dropped; an object on which
    // someone else still holds a reference outlives this call.
    ReleaseVST3Side(HostInstance);
    ReleaseVST3Side(ComponentHandler);
    ReleaseVST3Side(ComponentHandler3);
    ReleaseVST3Side(UnitHandler);
    ReleaseVST3Side(HostCommandHandler);
    ReleaseVST3Side(InputEvents);
    ReleaseVST3Side(OutputEvents);
    ReleaseVST3Side(CopiedPreset_Comp);
    ReleaseVST3Side(CopiedPreset_Ctrl);
    AddToLog(u"Finished (TVST3Plugin.Destroy)", false, -1, false);
}

bool TVST3Plugin::UseModule()
{
    const std::string Filename = AudioPluginText(Info.Filename);
    // The file name is the key of the shared record. A second instance of the same file only
    // raises the count, say from 1 to 2, and uses the factory already there; UnloadPlugin balances
    // this through RemoveInstance with the same name.
    if (TVST3InstanceInfo* Shared = VST3InstanceList().Find(Filename)) {
        ++Shared->RefCount;
        InstanceInfo = Shared;
        return true;
    }
    void* Handle = nullptr;
    std::string Why;
    switch (EnterVST3Module(Utf8ToUtf16(Filename), Handle, Why)) {
    case TVST3ModuleEntry::NotLoaded:
        FLastErrorMessage = "The VST3 module " + Filename + " could not be loaded: " + Why;
        return false;
    case TVST3ModuleEntry::Refused:
        FLastErrorMessage = "The VST3 module " + Filename + " refused to start.";
        return false;
    case TVST3ModuleEntry::Entered: break;
    }
    // From here the record ends and unloads the module, however far the set-up gets.
    auto Record = std::make_unique<TVST3InstanceInfo>();
    Record->Filename = Filename;
    Record->DllHandle = Handle;
    Record->Plugin = this;
    // The hooks go in before the factory function is looked up and called, so they are in place
    // for the first factory code that runs.
    InstallModuleHooks(Handle);
    const auto GetFactory = reinterpret_cast<GetFactoryProc>(dlsym(Handle, kGetPluginFactoryName));
    Record->Factory = GetFactory ? GetFactory() : nullptr;
    // Returning here destroys Record, and InstanceInfo stays null, so UnloadPlugin later finds no
    // module record to give back.
    if (!Record->Factory) {
        FLastErrorMessage = "The VST3 module " + Filename + " has no plugin factory.";
        return false;
    }
    Record->Factory2 = AskVST3Side<IPluginFactory2>(Record->Factory, IID_IPluginFactory2);
    Record->RefCount = 1;
    // Ownership of the record moves to the list; InstanceInfo is a plain pointer into it, valid as
    // long as this instance's share of the count is held.
    InstanceInfo = &VST3InstanceList().Add(std::move(Record));
    return true;
}

bool TVST3Plugin::CreateSides()
{
    IPluginFactory* Factory = InstanceInfo->Factory;
    const TUIDValue ClassID = GUIDToTUID(Info.GUID);
    Component = CreateVST3Class<IComponent>(Factory, ClassID.data(), IID_IComponent);
    // A component is required: without one that initializes, the instance is not valid. A
    // controller is optional, and its absence does not make this method fail.
    if (!Component || Component->initialize(HostInstance) != kResultOk) {
        FLastErrorMessage = "The VST3 module " + AudioPluginText(Info.Filename) + " could not create the plugin " +
                            TUIDToText(ClassID.data()) + ".";
        return false;
    }
    AudioProcessor = AskVST3Side<IAudioProcessor>(Component, IID_IAudioProcessor);
    EditController = AskVST3Side<IEditController>(Component, IID_IEditController);
    // When the component itself answers for the edit controller, both are one object that was
    // already initialized above. The flag keeps UnloadPlugin from terminating that object twice.
    SingleComponentEffect = EditController != nullptr;
    TUID ControllerID;
    if (!EditController && Component->getControllerClassId(ControllerID) == kResultOk) {
        // A separate controller is its own class and needs its own initialize. If that fails it is
        // released and set to null, and the plugin carries on without one; the queries below then
        // yield null as well.
        EditController = CreateVST3Class<IEditController>(Factory, ControllerID, IID_IEditController);
        if (EditController && EditController->initialize(HostInstance) != kResultOk)
            ReleaseVST3Side(EditController);
    }
    UnitInfo = AskVST3Side<IUnitInfo>(EditController, IID_IUnitInfo);
    MidiMapping = AskVST3Side<IMidiMapping>(EditController, IID_IMidiMapping);
    ProgramListData = AskVST3Side<IProgramListData>(EditController, IID_IProgramListData);
    ComponentConnection = AskVST3Side<IConnectionPoint>(Component, IID_IConnectionPoint);
    ControllerConnection = AskVST3Side<IConnectionPoint>(EditController, IID_IConnectionPoint);
    // The two sides are connected only when both offer a connection point, and each is told of the
    // other. UnloadPlugin uses the same condition to disconnect them.
    if (ComponentConnection && ControllerConnection) {
        ComponentConnection->connect(ControllerConnection);
        ControllerConnection->connect(ComponentConnection);
    }
    if (EditController)
        EditController->setComponentHandler(ComponentHandler);
    return true;
}

// Finds this plugin's class among the factory's classes by its raw ID and copies the version,
// category and vendor texts. Without the second factory interface, or with no match, those members
// are left as they were.
void TVST3Plugin::ReadClassInfo()
{
    IPluginFactory2* Factory2 = InstanceInfo->Factory2;
    if (!Factory2)
        return;
    const TUIDValue ClassID = GUIDToTUID(Info.GUID);
    for (int32_t I = 0; I < Factory2->countClasses(); ++I) {
        PClassInfo2 Class{};
        if (Factory2->getClassInfo2(I, &Class) == kResultOk && std::memcmp(Class.cid, ClassID.data(), sizeof(TUID)) == 0) {
            PluginSdkVersion = VST3FieldText(Class.sdkVersion);
            PluginCategory = VST3FieldText(Class.subCategories);
            FVendorName = VST3FieldText(Class.vendor);
            return;
        }
    }
}

// Answers for the host objects as a group, so that asking any one of them can lead to the others.
// The object handed out carries a new reference that the caller must release; an interface not
// listed gives a null pointer and kResultFalse.
tresult TVST3Plugin::QueryInterface(const TUID iid, void** obj)
{
    *obj = nullptr;
    AddToLog(u"TVST3Plugin.QueryInterface", true, 1, false);
    const TGUID Asked = TUIDToGUID(iid);
    FUnknown* Found = nullptr;
    if (Asked == IID_IHostApplication) {
        AddToLog(u"IHostApplication", false, 0, false);
        Found = HostInstance;
    } else if (Asked == IID_IComponentHandler) {
        AddToLog(u"IComponentHandler", false, 0, false);
        Found = ComponentHandler;
    } else if (Asked == IID_IComponentHandler3) {
        Found = ComponentHandler3;
    } else if (Asked == IID_IUnitHandler) {
        AddToLog(u"IUnitHandler", false, 0, false);
        Found = UnitHandler;
    } else if (Asked == IID_IHostCommandHandler) {
        AddToLog(u"IHostCommandHandler", false, 0, false);
        Found = HostCommandHandler;
    }
    tresult Result = kResultFalse;
    if (Found) {
        Found->addRef();
        *obj = Found;
        Result = kResultOk;
    }
    AddToLog(u"Finished (TVST3Plugin.QueryInterface)", false, -1, false);
    return Result;
}

uint32_t TVST3Plugin::LatencySamples() { return AudioProcessor ? AudioProcessor->getLatencySamples() : 0; }

int32_t TVST3Plugin::IndexOfParamID(ParamID ID)
{
    // One load fetches ID and index together, so another thread's store can't pair a new ID with
    // an old index. For ID 7 at index 3 the word is 0x0000000700000003. The empty value has -1 in
    // its low half and so never counts as a hit, not even for ID 0.
    const uint64_t Last = LastParamIDAndIndex.load(std::memory_order_relaxed);
    const int32_t LastIndex = int32_t(uint32_t(Last));
    if (LastIndex >= 0 && ParamID(Last >> 32) == ID)
        return LastIndex;
    // A miss costs a scan of the whole list, and if two parameters share an ID the first one wins.
    // An ID that isn't found is not remembered, so asking again scans again.
    for (size_t I = 0; I < Parameters.size(); ++I)
        if (Parameters[I].id == ID) {
            LastParamIDAndIndex.store(uint64_t(ID) << 32 | uint32_t(I), std::memory_order_relaxed);
            return int32_t(I);
        }
    return -1;
}

namespace {

struct TVST3Bus {
    BusInfo Info;
    bool DefaultActive;
};

// The buses of one kind and direction whose info the component gives; default-active audio
// buses are switched on as they are read.
std::vector<TVST3Bus> ReadVST3Buses(IComponent* Component, MediaType Type, BusDirection Dir)
{
    std::vector<TVST3Bus> Buses;
    const int32_t Count = Component->getBusCount(Type, Dir);
    for (int32_t I = 0; I < Count; ++I) {
        TVST3Bus Bus{};
        if (Component->getBusInfo(Type, Dir, I, Bus.Info) != kResultOk)
            continue;
        Bus.DefaultActive = (Bus.Info.flags & kDefaultActive) != 0;
        // Only audio buses are switched on here; event buses merely have their default recorded.
        if (Type == kAudio && Bus.DefaultActive)
            Component->activateBus(Type, Dir, I, true);
        Buses.push_back(Bus);
    }
    return Buses;
}

void PutVST3BusName(char (&Name)[AudioBusNameSize], const BusInfo& Info)
{
    // Cutting to one less than the field size, then zeroing the field, leaves at least one zero at
    // the end however long the plugin's name is.
    const std::string Text = UnicodeToAnsi(VST3TextView(Info.name)).substr(0, AudioBusNameSize - 1);
    std::memset(Name, 0, sizeof Name);
    std::memcpy(Name, Text.data(), Text.size());
}

std::vector<TAudioChannelProperties> AudioBusProps(const std::vector<TVST3Bus>& Buses)
{
    std::vector<TAudioChannelProperties> Props(Buses.size());
    for (size_t I = 0; I < Buses.size(); ++I) {
        PutVST3BusName(Props[I].Name, Buses[I].Info);
        // A negative count becomes 0 before the conversion; -1 would otherwise turn into
        // 4294967295 channels.
        Props[I].NumChannels = uint32_t(std::max(Buses[I].Info.channelCount, 0));
        Props[I].ActiveByDefault = Buses[I].DefaultActive;
    }
    return Props;
}

std::vector<TEventBusProperties> EventBusProps(const std::vector<TVST3Bus>& Buses)
{
    std::vector<TEventBusProperties> Props(Buses.size());
    for (size_t I = 0; I < Buses.size(); ++I) {
        PutVST3BusName(Props[I].Name, Buses[I].Info);
        Props[I].NumChannels = uint32_t(std::max(Buses[I].Info.channelCount, 0));
        Props[I].Active = Buses[I].DefaultActive;
    }
    return Props;
}

} // namespace

// Rebuilds all that the owner may ask about abilities, parameters, buses and presets. CanDo is
// cleared before the validity test, so an instance that failed to load reports no abilities.
void TVST3Plugin::RetrieveProperties()
{
    CanDo = 0;
    if (!IsValid)
        return;
    HasEditor = GetEditorCount() > 0;
    IsSynth = Info.Kind == 8;
    IsEffect = !IsSynth;
    CanDo |= cdProcessSeparated | cdProcessReplacing;

    NumParams = EditController ? std::max(EditController->getParameterCount(), 0) : 0;
    // Parameters and EditorParamChanges get the same length, because Idle uses one index for both.
    Parameters.assign(size_t(NumParams), ParameterInfo{});
    for (int32_t I = 0; I < NumParams; ++I)
        EditController->getParameterInfo(I, Parameters[size_t(I)]);
    EditorParamChanges.assign(size_t(NumParams), TEditorParamValue{});
    // The remembered index belongs to the old parameter list, so it is forgotten whenever the list
    // is rebuilt.
    LastParamIDAndIndex.store(uint32_t(-1), std::memory_order_relaxed);

    // The old counts are saved before they are reset, because InitIOSettings is given them to
    // compare with the new ones.
    const int32_t OldInputs = NumInputs, OldOutputs = NumOutputs;
    InputProps.clear();
    OutputProps.clear();
    NumInputs = NumOutputs = 0;
    if (!Component)
        return;
    InputProps = AudioBusProps(ReadVST3Buses(Component, kAudio, kInput));
    OutputProps = AudioBusProps(ReadVST3Buses(Component, kAudio, kOutput));
    NumInputs = int32_t(InputProps.size());
    NumOutputs = int32_t(OutputProps.size());
    InputBuffers.assign(InputProps.size(), AudioBusBuffers{});
    OutputBuffers.assign(OutputProps.size(), AudioBusBuffers{});
    if (NumInputs > 1)
        CanDo |= cdMultiIn;
    if (NumOutputs > 1)
        CanDo |= cdMultiOut;
    InitIOSettings(OldInputs, OldOutputs);

    InputEventBusses = EventBusProps(ReadVST3Buses(Component, kEvent, kInput));
    OutputEventBusses = EventBusProps(ReadVST3Buses(Component, kEvent, kOutput));
    NumInputEventBusses = int32_t(InputEventBusses.size());
    NumOutputEventBusses = int32_t(OutputEventBusses.size());

    PluginLatency = int32_t(LatencySamples());
    ReadPresets();
    WantEvents = true;
    if (AudioProcessor) {
        if (AudioProcessor->canProcessSampleSize(kSample32) == kResultOk)
            CanDo |= cdProcess32Bit;
        if (AudioProcessor->canProcessSampleSize(kSample64) == kResultOk)
            CanDo |= cdProcess64Bit;
    }
    CanDo |= cdVstPresets | cdPresetCopyPaste | cdPresetEditing | cdPresetNaming | cdSendLoopPos | cdRenderingMode |
             cdRenderingModeNotificationOn | cdDeactivateIO | cdPitchBendAsParam | cdShowHideEditor | cdSendMIDI;
}

// Works in dependency order: editors, companion interfaces, controller, processor, component,
// module record. Releasing sets each pointer to null, so calling it again finds nothing left to
// release.
void TVST3Plugin::UnloadPlugin(bool Terminate)
{
    for (int32_t I = 0; I < GetEditorCount(); ++I) {
        GetEditors(I)->Close();
        if (auto* Editor = dynamic_cast<TVST3Editor*>(GetEditors(I)))
            Editor->PluginWillBeUnloaded();
    }
    ReleaseVST3Side(ProgramListData);
    if (ComponentConnection && ControllerConnection) {
        // Disconnecting needs both connection points, so it comes before either is released.
        ComponentConnection->disconnect(ControllerConnection);
        ControllerConnection->disconnect(ComponentConnection);
    }
    ReleaseVST3Side(UnitInfo);
    ReleaseVST3Side(MidiMapping);
    ReleaseVST3Side(ComponentConnection);
    ReleaseVST3Side(ControllerConnection);
    if (Terminate && EditController) {
        // The controller is told to drop the component handler before it is terminated. A
        // single-component plugin skips terminate here and gets it once, through Component below.
        EditController->setComponentHandler(nullptr);
        if (!SingleComponentEffect)
            EditController->terminate();
    }
    ReleaseVST3Side(EditController);
    ReleaseVST3Side(AudioProcessor);
    if (Terminate && Component)
        Component->terminate();
    ReleaseVST3Side(Component);
    if (!InstanceInfo)
        return;
    // The record may outlive the instance that loaded it: the one letting go removes the hooks.
    InstanceInfo->Plugin = this;
    // The name is copied because RemoveInstance may destroy the record that holds it.
    const std::string Filename = InstanceInfo->Filename;
    InstanceInfo = nullptr;
    VST3InstanceList().RemoveInstance(Filename);
}
