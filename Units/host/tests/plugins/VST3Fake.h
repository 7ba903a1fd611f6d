/*
 * Plays the plugin side of VST3 so that a host can be watched and made to meet failures. One class
 * implements the interfaces of both sides, and its role decides which of them queryInterface hands
 * out. Calls are written to the recorder as text, while TFakeConfig sets the answers and side
 * effects. A block in process is first passed through, echoed and counted, then recorded if
 * wanted. Each object starts with one reference and deletes itself when the last is released; the
 * config is held by reference and must outlive it.
 */
#pragma once
// The sides of a VST3 test class: one object that plays a component (with its processor and
// connection point), a separate controller (with unit info, MIDI mapping, program lists and a
// connection point) or both at once. Every call is told to a recorder as "Side.call args", the
// state calls with the bytes they read; the references the fake takes of host objects are
// released again on terminate, disconnect and the next handler.
#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Units/host/tests/plugins/VST3FakeView.h"
#include "platform/vst/VST3ComponentIntf.h"
#include "platform/vst/VST3HostIntf.h"
#include "platform/vst/VST3ProcessIntf.h"

// Sides read these fields at the time of each call, so a change made later affects objects that
// already exist.
struct TFakeConfig {
    // The Single role answers setState with this result too, and uses the next one only for
    // setComponentState.
    tresult ComponentStateResult = kResultOk; // IComponent::setState
    tresult ControllerStateResult = kResultOk; // IEditController::setState and setComponentState
    // Any result but kResultOk also leaves the stream unwritten. The Controller role ignores this
    // field.
    tresult GetStateResult = kResultOk; // IComponent::getState
    tresult SetupResult = kResultOk;    // IAudioProcessor::setupProcessing
    // setComponentState does not throw; it only follows ControllerStateResult.
    bool StateThrows = false;           // getState and setState throw
    // Audio, the echoed parameter and the item count still work when this is set.
    bool QuietProcess = false;          // process records nothing: recording allocates
    uint32_t Latency = 0;
    bool RoundUpward = false; // initialize leaves the rounding mode changed
    TFakeViewConfig View;     // the controller's editor view
};

// Single answers for the component and the controller interfaces at once, but is the one role that
// offers no connection point.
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
// A bus index counts only the rows of the same type and direction, in this order. Audio outputs
// are thus 0 Main Out, 1 the failing one and 2 Aux Out, and getBusCount says 3 although the info
// of 1 fails.
inline constexpr TFakeBus FakeBuses[] = {
    {kAudio, kInput, u"Main In", 2, true},
    {kAudio, kOutput, u"Main Out", 2, true},
    {kAudio, kOutput, nullptr, 2, true},
    {kAudio, kOutput, u"Aux Out", 1, false},
    {kEvent, kInput, u"Notes", 16, true},
};
// The host finds a parameter by its index in the table but addresses it by ID: index 1 is ID 200.
struct TFakeParam {
    ParamID ID;
    const char16_t* Title;
};
// The IDs must stay equal to FakeEchoedParam and FakeEchoParam, which the echo and the MIDI
// mapping use.
inline constexpr TFakeParam FakeParams[] = {{100, u"Gain"}, {200, u"Pan"}};
// The processor answers every value of Gain with the same value of Pan, as its output.
inline constexpr ParamID FakeEchoedParam = 100, FakeEchoParam = 200;
// The MIDI mapping: the modulation wheel moves Gain, pitch bend moves Pan; nothing else is mapped.
inline constexpr CtrlNumber FakeMappedController = 1;
// One program list of three programs, whose data the controller gives.
inline constexpr ProgramListID FakeProgramList = 7;
inline constexpr int32_t FakeProgramCount = 3;

// Each interface brings its own FUnknown base, while one addRef and one release serve them all, so
// a reference taken through any interface keeps the whole object alive.
class TFakeSide final : public IComponent,
                        public IAudioProcessor,
                        public IEditController,
                        public IUnitInfo,
                        public IMidiMapping,
                        public IProgramListData,
                        public IConnectionPoint {
public:
    // The creator owns the first reference and gives it up with release.
    TFakeSide(TFakeRole SetRole, const TFakeConfig& SetConfig, TFakeRecorder SetRecorder)
        : Role(SetRole), Config(SetConfig), Recorder(SetRecorder)
    {
        ++Alive();
    }

    // Notes and parameter points the processor was handed, in this process or module.
    static std::atomic<int64_t>& ProcessedItems()
    {
        static std::atomic<int64_t> Count{0};
        return Count;
    }

    // Objects of the fake not yet destroyed, in this process or module.
    static std::atomic<int32_t>& Alive()
    {
        static std::atomic<int32_t> Count{0};
        return Count;
    }

    // A hit takes a reference that the caller must release. An interface outside the role leaves
    // *obj null and takes none.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        const TGUID Asked = TUIDToGUID(iid);
        const bool IsComponent = Role != TFakeRole::Controller, IsController = Role != TFakeRole::Component;
        *obj = nullptr;
        // The cast goes through one named interface because a direct one to FUnknown would be
        // ambiguous. A Single object picks IComponent, so repeated questions for FUnknown give the
        // same pointer, by which hosts compare identity.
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
        // The result is kept in a local since the object may be gone by the return.
        const uint32_t Left = --References;
        if (Left == 0) {
            // Must come before the delete, as Record reads the role and the recorder from the
            // object.
            Record("destroyed");
            --Alive();
            delete this;
        }
        return Left;
    }

    tresult initialize(FUnknown* context) override
    {
        Record("initialize");
        // A null context is accepted and simply leaves the slot empty.
        Hold(Context, context);
        // The rounding mode belongs to the calling thread and stays changed after the return until
        // something sets it back.
        if (Config.RoundUpward)
            std::fesetround(FE_UPWARD);
        return kResultOk;
    }
    tresult terminate() override
    {
        Record("terminate");
        // Peer is not touched here: disconnect is what releases it.
        Hold(Context, nullptr);
        Hold(Handler, nullptr);
        return kResultOk;
    }

    tresult getControllerClassId(TUID classId) override
    {
        // The ID is written in every role, so the caller must go by the result: only a separate
        // component says kResultOk.
        std::memcpy(classId, GUIDToTUID(FakeControllerClass).data(), sizeof(TUID));
        return Role == TFakeRole::Component ? kResultOk : kResultFalse;
    }
    tresult setIoMode(int32_t) override { return kNotImplemented; }
    int32_t getBusCount(MediaType type, BusDirection dir) override
    {
        int32_t Count = 0;
        // Each matching row adds 1, as the comparison converts to 0 or 1.
        for (const TFakeBus& B : FakeBuses)
            Count += B.Type == type && B.Dir == dir;
        return Count;
    }
    tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) override
    {
        const TFakeBus* B = FindBus(type, dir, index);
        // Covers both an index out of range and the bus whose name is nil.
        if (!B || !B->Name)
            return kInvalidArgument;
        // Clearing the whole record also zeroes the name, which is why the copy below needs no
        // terminator of its own.
        bus = {};
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = B->Channels;
        std::char_traits<char16_t>::copy(bus.name, B->Name, std::char_traits<char16_t>::length(B->Name));
        bus.flags = B->DefaultActive ? uint32_t(kDefaultActive) : 0u;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    // Any bus is accepted, even one that does not exist, and no state is kept.
    tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) override
    {
        Record("activateBus " + std::to_string(type) + " " + std::to_string(dir) + " " + std::to_string(index) + " " +
               std::to_string(state));
        return kResultOk;
    }
    tresult setActive(TBool state) override
    {
        Record("setActive " + std::to_string(state));
        return kResultOk;
    }
    tresult setState(IBStream* state) override
    {
        // Throws before the stream is read, so a refused call leaves no record and no change of
        // State.
        ThrowIfAsked();
        return RecordState("setState", state,
                           Role == TFakeRole::Controller ? Config.ControllerStateResult : Config.ComponentStateResult);
    }
    tresult getState(IBStream* state) override
    {
        ThrowIfAsked();
        const bool IsComponentSide = Role != TFakeRole::Controller;
        const tresult Answer = IsComponentSide ? Config.GetStateResult : kResultOk;
        // Writes the side's starting text, or the bytes it last kept through RecordState. The call
        // itself is not recorded.
        if (Answer == kResultOk)
            state->write(State.data(), int32_t(State.size()), nullptr);
        return Answer;
    }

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
    tresult setupProcessing(ProcessSetup& setup) override
    {
        // The rate is cut to a whole number, so mode 0 with blocks of 512 at 48000.0 Hz reads
        // "setupProcessing 0 512 48000".
        Record("setupProcessing " + std::to_string(setup.processMode) + " " + std::to_string(setup.maxSamplesPerBlock) +
               " " + std::to_string(int32_t(setup.sampleRate)));
        return Config.SetupResult;
    }
    tresult setProcessing(TBool state) override
    {
        Record("setProcessing " + std::to_string(state));
        return kResultOk;
    }
    tresult process(ProcessData& data) override
    {
        PassThrough(data);
        EchoParam(data);
        CountItems(data);
        // Checked before RecordBlock and not just in Record, because the lines are built as
        // strings, which allocate, before Record could drop them.
        if (Recorder && !Config.QuietProcess)
            RecordBlock(data);
        return kResultOk;
    }
    uint32_t getTailSamples() override { return 0; }

    tresult setComponentState(IBStream* state) override
    {
        // The last argument keeps the component's bytes out of State: they are recorded, but
        // getState goes on giving the side's own state.
        return RecordState("setComponentState", state, Config.ControllerStateResult, false);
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
    // Plain and normalized values are the same here, in both directions.
    ParamValue normalizedParamToPlain(ParamID, ParamValue valueNormalized) override { return valueNormalized; }
    ParamValue plainParamToNormalized(ParamID, ParamValue plainValue) override { return plainValue; }
    // Matches the default in getParameterInfo. setParamNormalized only records its value, so this
    // never moves.
    ParamValue getParamNormalized(ParamID) override { return 0.5; }
    tresult setParamNormalized(ParamID id, ParamValue value) override
    {
        Record("setParamNormalized " + std::to_string(id) + " " + Number(value));
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override
    {
        Record(handler ? "setComponentHandler" : "setComponentHandler nil");
        // Null drops the handler held so far.
        Hold(Handler, handler);
        return kResultOk;
    }
    IPlugView* createView(FIDString name) override
    {
        // The name is joined to a string, so it must not be null.
        Record(std::string("createView ") + name);
        return Config.View.Made ? new TFakeView(Config.View, Recorder) : nullptr;
    }

    int32_t getUnitCount() override { return 0; }
    tresult getUnitInfo(int32_t, UnitInfo&) override { return kInvalidArgument; }
    int32_t getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override
    {
        if (listIndex != 0)
            return kInvalidArgument;
        info = {};
        info.id = FakeProgramList;
        info.programCount = FakeProgramCount;
        return kResultOk;
    }
    tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) override
    {
        if (listId != FakeProgramList || programIndex < 0 || programIndex >= FakeProgramCount)
            return kInvalidArgument;
        // Index 0 gives "Program A" and index 2 "Program C".
        const std::u16string Text = u"Program " + std::u16string(1, char16_t(u'A' + programIndex));
        // The one extra character is the terminator, needed because the caller's buffer is not
        // cleared first.
        std::char_traits<char16_t>::copy(name, Text.c_str(), Text.size() + 1);
        return kResultOk;
    }
    tresult getProgramInfo(ProgramListID, int32_t, const char*, String128) override { return kInvalidArgument; }
    tresult hasProgramPitchNames(ProgramListID, int32_t) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32_t, int16_t, String128) override { return kResultFalse; }
    UnitID getSelectedUnit() override { return 0; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    tresult getUnitByBus(MediaType, BusDirection, int32_t, int32_t, UnitID&) override { return kResultFalse; }
    tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) override
    {
        // The joined text is a temporary that lives until RecordState returns. Keep stays at its
        // default, so the bytes also become State and a later getState can give them back.
        return RecordState(("setUnitProgramData " + std::to_string(listOrUnitId) + " " + std::to_string(programIndex)).c_str(),
                           data, kResultOk);
    }

    // Bus and channel are ignored, so the mapping holds for every channel. An unmapped controller
    // leaves id as it was.
    tresult getMidiControllerAssignment(int32_t, int16_t, CtrlNumber midiControllerNumber, ParamID& id) override
    {
        if (midiControllerNumber == FakeMappedController)
            id = FakeEchoedParam;
        else if (midiControllerNumber == kPitchBend)
            id = FakeEchoParam;
        else
            return kResultFalse;
        return kResultOk;
    }

    tresult programDataSupported(ProgramListID listId) override
    {
        return listId == FakeProgramList ? kResultOk : kResultFalse;
    }
    // Neither the list nor the index is checked. Program 1 gives the 9 bytes "program 1", without
    // a terminator.
    tresult getProgramData(ProgramListID, int32_t programIndex, IBStream* data) override
    {
        const std::string Bytes = "program " + std::to_string(programIndex);
        data->write(const_cast<char*>(Bytes.data()), int32_t(Bytes.size()), nullptr);
        return kResultOk;
    }
    tresult setProgramData(ProgramListID, int32_t, IBStream*) override { return kNotImplemented; }

    tresult connect(IConnectionPoint* other) override
    {
        Record("connect");
        // The peer stays referenced until disconnect. Two connected sides hold each other, so
        // neither can be destroyed before that.
        Hold(Peer, other);
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        Record("disconnect");
        // Drops the held peer whichever object the caller names.
        Hold(Peer, nullptr);
        return kResultOk;
    }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    // Private so that an object can end only through release, which also rules out fakes on the
    // stack.
    ~TFakeSide() = default;

    static const TFakeBus* FindBus(MediaType type, BusDirection dir, int32_t index)
    {
        // The index goes down only on rows that match, since && stops earlier on the others. For
        // audio output 2, Main Out takes it to 1, the nameless bus to 0, and Aux Out is returned.
        // A negative index never meets 0 and gives null.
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
        // The text is a temporary: a recorder must copy what it wants to keep beyond the call.
        if (Recorder)
            Recorder((std::string(SideName()) + "." + Call).c_str());
    }
    void ThrowIfAsked() const
    {
        if (Config.StateThrows)
            throw std::runtime_error("the fake refuses its state");
    }
    static std::string Number(double Value)
    {
        char Text[32];
        // %g gives up to six significant digits without trailing zeros: 1.0 is "1", 0.5 is "0.5"
        // and a third is "0.333333".
        std::snprintf(Text, sizeof Text, "%g", Value);
        return Text;
    }
    static void EchoParam(ProcessData& data)
    {
        // Either list may be null, and then there is nothing to echo.
        if (!data.inputParameterChanges || !data.outputParameterChanges)
            return;
        for (int32_t I = 0; I < data.inputParameterChanges->getParameterCount(); ++I) {
            IParamValueQueue* In = data.inputParameterChanges->getParameterData(I);
            int32_t Offset, Index;
            ParamValue Value;
            // Only the last point of a Gain queue is echoed, at its own offset: points 0=0.2 and
            // 64=0.7 give a single Pan point 64=0.7.
            if (In->getParameterId() != FakeEchoedParam || In->getPoint(In->getPointCount() - 1, Offset, Value) != kResultOk)
                continue;
            if (IParamValueQueue* Out = data.outputParameterChanges->addParameterData(FakeEchoParam, Index))
                Out->addPoint(Offset, Value, Index);
        }
    }
    // The first input bus to the first output bus, as far as both have channels.
    static void PassThrough(ProcessData& data)
    {
        // Without a bus or 32-bit buffers on either side the outputs are left as they are.
        if (data.numInputs < 1 || data.numOutputs < 1 || !data.inputs[0].channelBuffers32 || !data.outputs[0].channelBuffers32)
            return;
        // The smaller count bounds both arrays. A mono input fills only channel 0 of a stereo
        // output and leaves channel 1 untouched.
        const int32_t Channels = std::min(data.inputs[0].numChannels, data.outputs[0].numChannels);
        for (int32_t C = 0; C < Channels; ++C)
            std::memcpy(data.outputs[0].channelBuffers32[C], data.inputs[0].channelBuffers32[C],
                        size_t(data.numSamples) * sizeof(float));
    }
    static void CountItems(ProcessData& data)
    {
        // Events of any type and points of any parameter count, so two notes and one queue of
        // three points add 5.
        int64_t Items = data.inputEvents ? data.inputEvents->getEventCount() : 0;
        for (int32_t I = 0; data.inputParameterChanges && I < data.inputParameterChanges->getParameterCount(); ++I)
            Items += data.inputParameterChanges->getParameterData(I)->getPointCount();
        ProcessedItems() += Items;
    }
    // "process N", then a line per note, parameter queue and the context.
    void RecordBlock(ProcessData& data) const
    {
        Record("process " + std::to_string(data.numSamples));
        for (int32_t I = 0; data.inputEvents && I < data.inputEvents->getEventCount(); ++I) {
            Event E;
            data.inputEvents->getEvent(I, E);
            // The numbers are offset, channel, pitch, tuning, velocity and flags: "note on 16 0 60
            // 0 0.8 0" is note 60 on channel 0 at sample 16.
            if (E.type == kNoteOnEvent)
                Record("note on " + std::to_string(E.sampleOffset) + " " + std::to_string(E.noteOn.channel) + " " +
                       std::to_string(E.noteOn.pitch) + " " + Number(E.noteOn.tuning) + " " +
                       Number(E.noteOn.velocity) + " " + std::to_string(E.flags));
            else
                Record("note off " + std::to_string(E.sampleOffset) + " " + std::to_string(E.noteOff.channel) + " " +
                       std::to_string(E.noteOff.pitch) + " " + Number(E.noteOff.velocity));
        }
        for (int32_t I = 0; data.inputParameterChanges && I < data.inputParameterChanges->getParameterCount(); ++I) {
            IParamValueQueue* Q = data.inputParameterChanges->getParameterData(I);
            // All points of a queue share one line as offset=value, such as "param 100 0=0.25
            // 64=0.5".
            std::string Line = "param " + std::to_string(Q->getParameterId());
            for (int32_t P = 0; P < Q->getPointCount(); ++P) {
                int32_t Offset;
                ParamValue Value;
                Q->getPoint(P, Offset, Value);
                Line += " " + std::to_string(Offset) + "=" + Number(Value);
            }
            Record(Line);
        }
        // The context is optional, and a block without one gets no such line. The state flags
        // appear in hexadecimal.
        if (const ProcessContext* C = data.processContext) {
            char Text[160];
            std::snprintf(Text, sizeof Text, "context %X clock %d sig %d/%d bar %g time %lld", C->state,
                          C->samplesToNextClock, C->timeSigNumerator, C->timeSigDenominator, C->barPositionMusic,
                          static_cast<long long>(C->systemTime));
            Record(Text);
        }
    }
    // Keep: the bytes become the side's own state when it takes them.
    tresult RecordState(const char* Call, IBStream* State, tresult Answer, bool Keep = true)
    {
        std::string Bytes;
        char Chunk[64];
        int32_t Got = 0;
        // A stream may give fewer bytes than asked for, so Got and not the chunk size says how
        // many to append.
        while (State->read(Chunk, sizeof Chunk, &Got) == kResultOk && Got > 0)
            Bytes.append(Chunk, size_t(Got));
        Bytes.append(Chunk, size_t(Got));
        // Recorded whatever the answer, so a state that is refused still shows its bytes.
        Record(std::string(Call) + " " + Bytes);
        // The stream parameter hides the member of the same name, hence this->. A refused state
        // leaves the old one in place.
        if (Keep && Answer == kResultOk)
            this->State = Bytes;
        return Answer;
    }
    // The identity type makes the compiler take T from Slot alone, so a plain nullptr can be
    // passed as Object.
    template <class T> static void Hold(T*& Slot, std::type_identity_t<T>* Object)
    {
        // The new reference is taken before the old one is released: if both are the same object
        // and the slot held its last reference, the other order would destroy it.
        if (Object)
            Object->addRef();
        if (Slot)
            Slot->release();
        Slot = Object;
    }

    // Atomic, so references can be taken and released from different threads.
    std::atomic<uint32_t> References{1};
    TFakeRole Role;
    // A reference, not a copy: its owner must keep the config alive as long as the object.
    const TFakeConfig& Config;
    TFakeRecorder Recorder;
    // These three slots own a reference whenever they are not null, so they should be changed only
    // through Hold.
    FUnknown* Context = nullptr;
    IComponentHandler* Handler = nullptr;
    IConnectionPoint* Peer = nullptr;
    // Members are initialized in the order they are declared, so State must stay below Role, which
    // its starting text depends on.
    std::string State = Role == TFakeRole::Controller ? "controller state" : "component state";
};
