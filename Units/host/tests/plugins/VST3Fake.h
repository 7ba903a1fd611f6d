#pragma once
// The sides of a VST3 test class: one object that plays a component (with its processor and
// connection point), a separate controller (with unit info, MIDI mapping, program lists and a
// connection point) or both at once. Every call is told to a recorder as "Side.call args", the
// state calls with the bytes they read; the references the fake takes of host objects are
// released again on terminate, disconnect and the next handler.
#include <atomic>
#include <cfenv>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/vst/VST3ComponentIntf.h"
#include "platform/vst/VST3HostIntf.h"

using TFakeRecorder = void (*)(const char* Call);

struct TFakeConfig {
    tresult ComponentStateResult = kResultOk; // IComponent::setState
    tresult ControllerStateResult = kResultOk; // IEditController::setState and setComponentState
    uint32_t Latency = 0;
    bool RoundUpward = false; // initialize leaves the rounding mode changed
};

enum class TFakeRole { Component, Controller, Single };

// The class IDs the factory of the test module creates.
inline constexpr TGUID FakeComponentClass = {0x5A1E0011, 0x0011, 0x4E00, {0x80, 1, 2, 3, 4, 5, 6, 0x11}};
inline constexpr TGUID FakeControllerClass = {0x5A1E0012, 0x0012, 0x4E00, {0x80, 1, 2, 3, 4, 5, 6, 0x12}};
inline constexpr TGUID FakeSingleClass = {0x5A1E0013, 0x0013, 0x4E00, {0x80, 1, 2, 3, 4, 5, 6, 0x13}};

// The buses every fake component has: output 1 fails its info.
struct TFakeBus {
    MediaType Type;
    BusDirection Dir;
    const char16_t* Name; // nil: getBusInfo fails
    int32_t Channels;
    bool DefaultActive;
};
inline constexpr TFakeBus FakeBuses[] = {
    {kAudio, kInput, u"Main In", 2, true},
    {kAudio, kOutput, u"Main Out", 2, true},
    {kAudio, kOutput, nullptr, 2, true},
    {kAudio, kOutput, u"Aux Out", 1, false},
    {kEvent, kInput, u"Notes", 16, true},
};
struct TFakeParam {
    ParamID ID;
    const char16_t* Title;
};
inline constexpr TFakeParam FakeParams[] = {{100, u"Gain"}, {200, u"Pan"}};

class TFakeSide final : public IComponent,
                        public IAudioProcessor,
                        public IEditController,
                        public IUnitInfo,
                        public IMidiMapping,
                        public IProgramListData,
                        public IConnectionPoint {
public:
    TFakeSide(TFakeRole SetRole, const TFakeConfig& SetConfig, TFakeRecorder SetRecorder)
        : Role(SetRole), Config(SetConfig), Recorder(SetRecorder)
    {
        ++Alive();
    }

    // Objects of the fake not yet destroyed, in this process or module.
    static std::atomic<int32_t>& Alive()
    {
        static std::atomic<int32_t> Count{0};
        return Count;
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        const TGUID Asked = TUIDToGUID(iid);
        const bool IsComponent = Role != TFakeRole::Controller, IsController = Role != TFakeRole::Component;
        *obj = nullptr;
        if (Asked == IID_FUnknown || Asked == IID_IPluginBase)
            *obj = IsComponent ? static_cast<FUnknown*>(static_cast<IComponent*>(this))
                               : static_cast<FUnknown*>(static_cast<IEditController*>(this));
        else if (IsComponent && Asked == IID_IComponent)
            *obj = static_cast<IComponent*>(this);
        else if (IsComponent && Asked == IID_IAudioProcessor)
            *obj = static_cast<IAudioProcessor*>(this);
        else if (IsController && Asked == IID_IEditController)
            *obj = static_cast<IEditController*>(this);
        else if (IsController && Asked == IID_IUnitInfo)
            *obj = static_cast<IUnitInfo*>(this);
        else if (IsController && Asked == IID_IMidiMapping)
            *obj = static_cast<IMidiMapping*>(this);
        else if (IsController && Asked == IID_IProgramListData)
            *obj = static_cast<IProgramListData*>(this);
        else if (Role != TFakeRole::Single && Asked == IID_IConnectionPoint)
            *obj = static_cast<IConnectionPoint*>(this);
        if (!*obj)
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32_t addRef() override { return ++References; }
    uint32_t release() override
    {
        const uint32_t Left = --References;
        if (Left == 0) {
            Record("destroyed");
            --Alive();
            delete this;
        }
        return Left;
    }

    tresult initialize(FUnknown* context) override
    {
        Record("initialize");
        Hold(Context, context);
        if (Config.RoundUpward)
            std::fesetround(FE_UPWARD);
        return kResultOk;
    }
    tresult terminate() override
    {
        Record("terminate");
        Hold(Context, nullptr);
        Hold(Handler, nullptr);
        return kResultOk;
    }

    tresult getControllerClassId(TUID classId) override
    {
        std::memcpy(classId, GUIDToTUID(FakeControllerClass).data(), sizeof(TUID));
        return Role == TFakeRole::Component ? kResultOk : kResultFalse;
    }
    tresult setIoMode(int32_t) override { return kNotImplemented; }
    int32_t getBusCount(MediaType type, BusDirection dir) override
    {
        int32_t Count = 0;
        for (const TFakeBus& B : FakeBuses)
            Count += B.Type == type && B.Dir == dir;
        return Count;
    }
    tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) override
    {
        const TFakeBus* B = FindBus(type, dir, index);
        if (!B || !B->Name)
            return kInvalidArgument;
        bus = {};
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = B->Channels;
        std::char_traits<char16_t>::copy(bus.name, B->Name, std::char_traits<char16_t>::length(B->Name));
        bus.flags = B->DefaultActive ? uint32_t(kDefaultActive) : 0u;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) override
    {
        Record("activateBus " + std::to_string(type) + " " + std::to_string(dir) + " " + std::to_string(index) + " " +
               std::to_string(state));
        return kResultOk;
    }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream* state) override
    {
        return RecordState("setState", state,
                           Role == TFakeRole::Controller ? Config.ControllerStateResult : Config.ComponentStateResult);
    }
    tresult getState(IBStream*) override { return kNotImplemented; }

    tresult setBusArrangements(SpeakerArrangement*, int32_t, SpeakerArrangement*, int32_t) override { return kResultFalse; }
    tresult getBusArrangement(BusDirection, int32_t, SpeakerArrangement&) override { return kResultFalse; }
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override
    {
        return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
    }
    uint32_t getLatencySamples() override
    {
        Record("getLatencySamples");
        return Config.Latency;
    }
    tresult setupProcessing(ProcessSetup&) override { return kResultOk; }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData&) override { return kResultOk; }
    uint32_t getTailSamples() override { return 0; }

    tresult setComponentState(IBStream* state) override
    {
        return RecordState("setComponentState", state, Config.ControllerStateResult);
    }
    int32_t getParameterCount() override { return int32_t(std::size(FakeParams)); }
    tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) override
    {
        if (paramIndex < 0 || paramIndex >= getParameterCount())
            return kInvalidArgument;
        const TFakeParam& P = FakeParams[paramIndex];
        info.id = P.ID;
        std::char_traits<char16_t>::copy(info.title, P.Title, std::char_traits<char16_t>::length(P.Title));
        info.stepCount = 0;
        info.defaultNormalizedValue = 0.5;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kNotImplemented; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kNotImplemented; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue valueNormalized) override { return valueNormalized; }
    ParamValue plainParamToNormalized(ParamID, ParamValue plainValue) override { return plainValue; }
    ParamValue getParamNormalized(ParamID) override { return 0.5; }
    tresult setParamNormalized(ParamID, ParamValue) override { return kResultOk; }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        Record(handler ? "setComponentHandler" : "setComponentHandler nil");
        Hold(Handler, handler);
        return kResultOk;
    }
    IPlugView* createView(FIDString) override { return nullptr; }

    int32_t getUnitCount() override { return 0; }
    tresult getUnitInfo(int32_t, UnitInfo&) override { return kInvalidArgument; }
    int32_t getProgramListCount() override { return 0; }
    tresult getProgramListInfo(int32_t, ProgramListInfo&) override { return kInvalidArgument; }
    tresult getProgramName(ProgramListID, int32_t, String128) override { return kInvalidArgument; }
    tresult getProgramInfo(ProgramListID, int32_t, const char*, String128) override { return kInvalidArgument; }
    tresult hasProgramPitchNames(ProgramListID, int32_t) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32_t, int16_t, String128) override { return kResultFalse; }
    UnitID getSelectedUnit() override { return 0; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    tresult getUnitByBus(MediaType, BusDirection, int32_t, int32_t, UnitID&) override { return kResultFalse; }
    tresult setUnitProgramData(int32_t, int32_t, IBStream*) override { return kNotImplemented; }

    tresult getMidiControllerAssignment(int32_t, int16_t, CtrlNumber, ParamID&) override { return kResultFalse; }

    tresult programDataSupported(ProgramListID) override { return kResultFalse; }
    tresult getProgramData(ProgramListID, int32_t, IBStream*) override { return kNotImplemented; }
    tresult setProgramData(ProgramListID, int32_t, IBStream*) override { return kNotImplemented; }

    tresult connect(IConnectionPoint* other) override
    {
        Record("connect");
        Hold(Peer, other);
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        Record("disconnect");
        Hold(Peer, nullptr);
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    ~TFakeSide() = default;

    static const TFakeBus* FindBus(MediaType type, BusDirection dir, int32_t index)
    {
        for (const TFakeBus& B : FakeBuses)
            if (B.Type == type && B.Dir == dir && index-- == 0)
                return &B;
        return nullptr;
    }
    const char* SideName() const
    {
        return Role == TFakeRole::Component ? "Component" : Role == TFakeRole::Controller ? "Controller" : "Single";
    }
    void Record(const std::string& Call) const
    {
        if (Recorder)
            Recorder((std::string(SideName()) + "." + Call).c_str());
    }
    tresult RecordState(const char* Call, IBStream* State, tresult Answer)
    {
        std::string Bytes;
        char Chunk[64];
        int32_t Got = 0;
        while (State->read(Chunk, sizeof Chunk, &Got) == kResultOk && Got > 0)
            Bytes.append(Chunk, size_t(Got));
        Bytes.append(Chunk, size_t(Got));
        Record(std::string(Call) + " " + Bytes);
        return Answer;
    }
    template <class T> static void Hold(T*& Slot, std::type_identity_t<T>* Object)
    {
        if (Object)
            Object->addRef();
        if (Slot)
            Slot->release();
        Slot = Object;
    }

    std::atomic<uint32_t> References{1};
    TFakeRole Role;
    const TFakeConfig& Config;
    TFakeRecorder Recorder;
    FUnknown* Context = nullptr;
    IComponentHandler* Handler = nullptr;
    IConnectionPoint* Peer = nullptr;
};
