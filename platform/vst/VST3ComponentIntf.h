/*
 * Declares the interfaces a host calls on a plugin, the stream it hands over for saved state, and
 * the plain records that pass between them. A component is initialized, its buses are queried,
 * arranged and activated, then the processor is set up and runs block by block; the edit
 * controller works on normalized parameter values and gets the component's state through a stream
 * to stay in step. Further interfaces add units with program lists, controller mapping and direct
 * messages. The IID constants at the end are the keys under which an object is asked for these
 * interfaces.
 */
#pragma once
// The plugin side of a VST3 class as this host calls it: byte streams, the component with its
// buses, the audio processor, the edit controller with its parameters, units and program lists,
// MIDI mapping and connection points. Methods are virtual in the order below (the vtable slots
// plugins are built against); records carry static_asserts of their x86-64 layout.
#include <cstddef>
#include <cstdint>

#include "platform/vst/VST3Intf.h"

using TBool = uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using ParamID = uint32_t;
using ParamValue = double;
using UnitID = int32_t;
using ProgramListID = int32_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using SpeakerArrangement = uint64_t;
using CtrlNumber = int16_t;

enum MediaTypes : int32_t { kAudio = 0, kEvent = 1 };
enum BusDirections : int32_t { kInput = 0, kOutput = 1 };
enum BusFlags : uint32_t { kDefaultActive = 1 };
// Selects which member of the AudioBusBuffers union is in use.
enum SymbolicSampleSizes : int32_t { kSample32 = 0, kSample64 = 1 };
enum IStreamSeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

class IBStream : public FUnknown {
public:
    // The count read may be short of numBytes, and in VST3 the count pointer may be null.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;

protected:
    // Protected and not virtual: outside code cannot delete through the interface, as objects end
    // by reference count, and a virtual destructor would add vtable slots and shift those of
    // derived interfaces.
    ~IBStream() = default;
};

class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags; // BusFlags
};

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};

// Handed over while the component is inactive, so that the plugin can size its buffers from
// maxSamplesPerBlock.
struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers {
    int32_t numChannels = 0;
    // One bit per channel, channel 0 lowest: 3 marks the first two channels as silent.
    uint64_t silenceFlags = 0;
    // Both members share one pointer; the sample size given in ProcessSetup decides which is
    // valid.
    union {
        float** channelBuffers32 = nullptr;
        double** channelBuffers64;
    };
};

struct ProcessData;

// The order of calls is setupProcessing, IComponent::setActive, setProcessing, then process for
// each block; shutting down goes backwards.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                       int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

struct ParameterInfo {
    // Identifies the parameter whatever its index: getParameterInfo takes the index, while the
    // methods that work on values take this id.
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 means continuous; otherwise there are stepCount + 1 values, so with 3 the normalized
    // values are 0, 1/3, 2/3 and 1.
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

// Only named here: IComponentHandler is defined in VST3HostIntf.h, which includes this header, so
// including it back would make a circle.
class IComponentHandler;
class IPlugView;

class IEditController : public IPluginBase {
public:
    // Receives what IComponent::getState wrote, so that the controller shows the processor's
    // values; setState is for the controller's own data.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // The string parameter is a pointer despite its type, so sizeof gives 8; the caller must
    // supply room for 128 characters.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;

protected:
    ~IEditController() = default;
};

struct UnitInfo {
    UnitID id;
    // Units form a tree through this field; the root unit has ID 0 and names -1 as its parent.
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    // Takes an index below getProgramListCount; the methods with a listId take the id returned
    // here.
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, const char* attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;

protected:
    ~IUnitInfo() = default;
};

class IMidiMapping : public FUnknown {
public:
    // VST3 has no controller events for a plugin's input, so the host asks which parameter a
    // controller drives and sends a parameter change instead. Numbers 128 and 129 stand for
    // aftertouch and pitch bend.
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber midiControllerNumber,
                                                ParamID& id) = 0;

protected:
    ~IMidiMapping() = default;
};

class IProgramListData : public FUnknown {
public:
    virtual tresult programDataSupported(ProgramListID listId) = 0;
    virtual tresult getProgramData(ProgramListID listId, int32_t programIndex, IBStream* data) = 0;
    virtual tresult setProgramData(ProgramListID listId, int32_t programIndex, IBStream* data) = 0;

protected:
    ~IProgramListData() = default;
};

class IMessage;

class IConnectionPoint : public FUnknown {
public:
    // The host joins component and controller by calling connect on each with the other.
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

protected:
    ~IConnectionPoint() = default;
};

// Written as GUID groups; GUIDToTUID makes the bytes, here starting A2 6E BF C3 because the first
// group is little-endian.
inline constexpr TGUID IID_IBStream = {0xC3BF6EA2, 0x3099, 0x4752, {0x9B, 0x6B, 0xF9, 0x90, 0x1E, 0xE3, 0x3E, 0x9B}};
inline constexpr TGUID IID_IPluginBase = {0x22888DDB, 0x156E, 0x45AE, {0x83, 0x58, 0xB3, 0x48, 0x08, 0x19, 0x06, 0x25}};
inline constexpr TGUID IID_IComponent = {0xE831FF31, 0xF2D5, 0x4301, {0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02}};
inline constexpr TGUID IID_IAudioProcessor = {0x42043F99, 0xB7DA, 0x453C, {0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D}};
inline constexpr TGUID IID_IEditController = {0xDCD7BBE3, 0x7742, 0x448D, {0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E}};
inline constexpr TGUID IID_IUnitInfo = {0x3D4BD6B5, 0x913A, 0x4FD2, {0xA8, 0x86, 0xE7, 0x68, 0xA5, 0xEB, 0x92, 0xC1}};
inline constexpr TGUID IID_IMidiMapping = {0xDF0FF9F7, 0x49B7, 0x4669, {0xB6, 0x3A, 0xB7, 0x32, 0x7A, 0xDB, 0xF5, 0xE5}};
inline constexpr TGUID IID_IProgramListData = {0x8683B01F, 0x7B35, 0x4F70, {0xA2, 0x65, 0x1D, 0xEC, 0x35, 0x3A, 0xF4, 0xFF}};
inline constexpr TGUID IID_IConnectionPoint = {0x70A4156F, 0x6E6E, 0x4026, {0x98, 0x91, 0x48, 0xBF, 0xAA, 0x60, 0xD8, 0xD1}};

static_assert(sizeof(BusInfo) == 276);
// Three 32-bit fields end at 12, and 4 bytes of padding align sampleRate to 16.
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
// The id and three strings take 4 + 3 * 256 = 772 bytes and stepCount ends at 776, where the
// double is already aligned.
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776 && sizeof(ParameterInfo) == 792);
static_assert(sizeof(UnitInfo) == 268);
static_assert(sizeof(ProgramListInfo) == 264);
