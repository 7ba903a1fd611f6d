// The VST3 plugin's activation, processing set-up, per-block processing, and the notes, MIDI
// and parameter changes queued for it.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "Units/host/VST3EventList.h"
#include "Units/host/VST3Plugin.h"

namespace {

// More points of one parameter in one block are refused.
constexpr size_t ParamPointRoom = 64;
// Queues beyond the listed parameters, for IDs a MIDI mapping or the plugin names itself.
constexpr size_t SpareParamQueues = 8;

// The 32-bit result wraps after about 49.7 days, so callers should use differences of two
// readings, taken as uint32_t, and not compare the readings themselves.
uint32_t MonotonicMilliseconds()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return uint32_t(int64_t(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000);
}

// Clamping comes before the narrowing, so a note of 130 becomes 127 and one of -3 becomes 0.
int16_t MidiPitch(double Rounded) { return int16_t(std::clamp<double>(Rounded, 0, 127)); }

// One set bit per channel of a bus.
uint64_t ChannelBits(int32_t Channels) { return Channels >= 64 ? ~uint64_t(0) : (uint64_t(1) << Channels) - 1; }

// Channels is one flat array holding the channels of all buses in turn. With buses of 2 and 1
// channels, bus 0 starts at pointer 0 and bus 1 at pointer 2. Props needs an entry for each
// buffer, while Settings may be shorter: a bus without a setting counts as active.
void FillBusBuffers(std::vector<AudioBusBuffers>& Buffers, const std::vector<TAudioChannelProperties>& Props,
                    const std::vector<TAudioChannelSetting>& Settings, PSeparatedBufferArray Channels)
{
    size_t First = 0;
    for (size_t I = 0; I < Buffers.size(); ++I) {
        AudioBusBuffers& B = Buffers[I];
        B.numChannels = int32_t(Props[I].NumChannels);
        // An inactive bus has all its channels flagged silent, so a stereo one gets the bits 3.
        // First still moves on past it, because its channels keep their place in the array.
        B.silenceFlags = I < Settings.size() && !Settings[I].IsActive ? ChannelBits(B.numChannels) : 0;
        B.channelBuffers32 = Channels ? const_cast<float**>(Channels + First) : nullptr;
        First += Props[I].NumChannels;
    }
}

} // namespace

// The clock is reached through a pointer, so it can be replaced; ProcessStartTime and the
// context's system time both have to come from the same one.
uint32_t (*TVST3Plugin::SystemMilliseconds)() = MonotonicMilliseconds;

// Either of the bits 2 and 16 is enough for offline. The set-up and each block ask here, so the
// two agree on the mode.
int32_t TVST3Plugin::ProcessMode() const { return ProcessingMode & (2 | 16) ? kOffline : kRealtime; }

void TVST3Plugin::ReserveParamChanges()
{
    for (TVST3ParamChangePair& Pair : ParamChanges)
        Pair.Reserve(Parameters.size() + SpareParamQueues, ParamPointRoom);
}

void TVST3Plugin::SetActive(bool NewValue)
{
    TBaseAudioPlugin::SetActive(NewValue);
    ActivatePlugin(NewValue);
}

// Switches the plugin itself and leaves the IsActive member alone, which lets SetupProcessing turn
// it off and on again without the owner's state changing.
void TVST3Plugin::ActivatePlugin(bool On)
{
    if (!Component || !AudioProcessor)
        return;
    if (On) {
        // Room for the changes is made before processing starts, and the start time is taken last,
        // so the system time in the process context counts from this activation.
        ReserveParamChanges();
        Component->setActive(true);
        AudioProcessor->setProcessing(true);
        ProcessStartTime = SystemMilliseconds();
    } else {
        // The reverse of the order above: processing has to stop while the component is still
        // active.
        AudioProcessor->setProcessing(false);
        Component->setActive(false);
    }
}

void TVST3Plugin::SetSampleRate(int32_t NewSampleRate)
{
    TBaseAudioPlugin::SetSampleRate(NewSampleRate);
    SetupProcessing();
}

void TVST3Plugin::SetBlockSize(int32_t NewBlockSize)
{
    TBaseAudioPlugin::SetBlockSize(NewBlockSize);
    SetupProcessing();
}

void TVST3Plugin::SetProcessingMode(int32_t NewValue)
{
    TBaseAudioPlugin::SetProcessingMode(NewValue);
    SetupProcessing();
}

// VST3 allows setupProcessing only while the component is inactive, so an active plugin is
// switched off around the call and back on even when the set-up was refused. The sample rate,
// block size and mode setters store their value first and then come here, so the plugin gets all
// the current values together.
void TVST3Plugin::SetupProcessing()
{
    if (!AudioProcessor)
        return;
    const bool WasActive = IsActive;
    if (WasActive)
        ActivatePlugin(false);
    ProcessSetup Setup{ProcessMode(), kSample32, BlockSize, double(SampleRate)};
    if (AudioProcessor->setupProcessing(Setup) != kResultOk)
        DoHint("setup processing failed!", false);
    if (WasActive)
        ActivatePlugin(true);
}

void TVST3Plugin::Flush()
{
    // An inactive plugin is left alone, since the toggle below would end with it switched on.
    if (!IsActive || !Component)
        return;
    Component->setActive(false);
    Component->setActive(true);
}

// The parameter IsActive hides the member of that name: here it is the wanted state of one bus. An
// unknown bus, or one already in that state, is passed over without a call to the plugin.
void TVST3Plugin::ActivateIO(bool IsInput, int32_t Index, bool IsActive)
{
    const std::vector<TAudioChannelSetting>& Settings = IsInput ? InputSettings : OutputSettings;
    if (Index < 0 || size_t(Index) >= Settings.size() || Settings[size_t(Index)].IsActive == IsActive)
        return;
    TBaseAudioPlugin::ActivateIO(IsInput, Index, IsActive);
    if (Component)
        Component->activateBus(kAudio, IsInput ? kInput : kOutput, Index, IsActive);
}

void TVST3Plugin::SetIOLatency(int32_t Input, int32_t Output)
{
    TBaseAudioPlugin::SetIOLatency(Input, Output);
    void* Obj = nullptr;
    // The latency interface is optional. A successful query hands over a reference, which the
    // release at the end gives back.
    if (!AudioProcessor ||
        AudioProcessor->queryInterface(GUIDToTUID(IID_IAudioPresentationLatency).data(), &Obj) != kResultOk || !Obj)
        return;
    auto* Latency = static_cast<IAudioPresentationLatency*>(Obj);
    if (Component) {
        for (int32_t I = 0; I < Component->getBusCount(kAudio, kInput); ++I)
            Latency->setAudioPresentationLatencySamples(kInput, I, uint32_t(Input));
        for (int32_t I = 0; I < Component->getBusCount(kAudio, kOutput); ++I)
            Latency->setAudioPresentationLatencySamples(kOutput, I, uint32_t(Output));
    }
    Latency->release();
}

// Zero or less falls back to 2, which also keeps SetPitchBend from dividing by zero.
void TVST3Plugin::SetPitchBendRange(int32_t Range) { PitchBendRange = Range <= 0 ? 2 : Range; }

void TVST3Plugin::FillProcessContext(ProcessContext& Context)
{
    TTimeInfoRec Time;
    Host->OnRequestTimeInfo(15, Time);
    Context = {};
    Context.sampleRate = SampleRate;
    Context.projectTimeSamples = SongPosition;
    // Milliseconds since activation, turned into nanoseconds. The difference is cut to 32 bits
    // before it is widened, so it stays right when the clock wraps between the two readings.
    Context.systemTime = int64_t(uint32_t(SystemMilliseconds() - ProcessStartTime)) * 1000000;
    Context.projectTimeMusic = Time.ppqPos;
    Context.cycleStartMusic = Time.cycleStartPPQ;
    Context.cycleEndMusic = Time.cycleEndPPQ;
    Context.tempo = Tempo;
    const int32_t StepsPerBar = TimeSignature.StepsPerBar, StepsPerBeat = TimeSignature.StepsPerBeat;
    // With 16 steps per bar and 4 per beat the numerator is (16 + 4 - 1) / 4 = 4, where adding
    // StepsPerBeat - 1 rounds a partial beat up. The test keeps a zero StepsPerBeat out of the
    // divisions.
    if (StepsPerBeat > 0) {
        Context.timeSigNumerator = (StepsPerBar + StepsPerBeat - 1) / StepsPerBeat;
        const double BarQuarters = double(StepsPerBar) / StepsPerBeat;
        // Start of the current bar: with bars of 4 quarters, position 9.5 gives floor(2.375) * 4 =
        // 8. Floor also gives the right bar for positions below zero.
        if (BarQuarters > 0)
            Context.barPositionMusic = std::floor(Time.ppqPos / BarQuarters) * BarQuarters;
    }
    Context.timeSigDenominator = StepsPerBeat;
    const int64_t Clock = Time.clockSamples;
    // With a clock every 1000 samples, position 2500 leaves 1000 - 500 = 500 samples. Adding Clock
    // before the second remainder keeps negative positions in range: -300 becomes 700 and leaves
    // 300. Exactly on a clock the result is a full 1000.
    if (SongPosition != 0 && Clock > 0)
        Context.samplesToNextClock = int32_t(Clock - ((int64_t(SongPosition) % Clock) + Clock) % Clock);
    Context.state = kSystemTimeValid | kProjectTimeMusicValid | kTempoValid | kBarPositionValid | kCycleValid |
                    kTimeSigValid | kClockValid | kContTimeValid;
    if (IsPlaying)
        Context.state |= kPlaying | kCycleActive;
}

// Runs one block: the bus buffers and the context are filled, the queued changes swapped in, the
// plugin called, and what it consumed emptied. The input changes and events are cleared after the
// call so that the next block doesn't deliver them again, while the output lists are cleared
// before it and keep their contents for reading afterwards.
void TVST3Plugin::ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples)
{
    if (IsShellPlugin || !AudioProcessor)
        return;
    FillBusBuffers(InputBuffers, InputProps, InputSettings, Src);
    FillBusBuffers(OutputBuffers, OutputProps, OutputSettings, Dest);
    ProcessContext Context;
    FillProcessContext(Context);

    TVST3ParamChangePair& In = ParamChanges[0];
    TVST3ParamChangePair& Out = ParamChanges[1];
    In.Swap();
    Out.Swap();
    Out.ProcessList().Clear();
    OutputEvents->Clear();

    // ProcessNoteOn and ProcessNoteOff add to InputEvents under the same lock. It is held until
    // the list is emptied, so a note from another thread lands wholly in this block's list or
    // waits for the next; none is added during the plugin's read and then wiped.
    TPICriticalSectionLock HoldEvents(MidiBufferCS);
    ProcessData Data{};
    Data.processMode = ProcessMode();
    Data.symbolicSampleSize = kSample32;
    Data.numSamples = NumSamples;
    Data.numInputs = int32_t(InputBuffers.size());
    Data.numOutputs = int32_t(OutputBuffers.size());
    Data.inputs = InputBuffers.data();
    Data.outputs = OutputBuffers.data();
    Data.inputParameterChanges = &In.ProcessList();
    Data.outputParameterChanges = &Out.ProcessList();
    Data.inputEvents = InputEvents;
    Data.outputEvents = OutputEvents;
    Data.processContext = &Context;
    // The lists are lent with a reference each for the length of the call; the matching loop below
    // takes back exactly these.
    for (FUnknown* Handed : {static_cast<FUnknown*>(Data.inputParameterChanges),
                             static_cast<FUnknown*>(Data.outputParameterChanges), static_cast<FUnknown*>(InputEvents),
                             static_cast<FUnknown*>(OutputEvents)})
        Handed->addRef();
    AudioProcessor->process(Data);
    In.ProcessList().Clear();
    InputEvents->Clear();
    for (FUnknown* Handed : {static_cast<FUnknown*>(Data.inputParameterChanges),
                             static_cast<FUnknown*>(Data.outputParameterChanges), static_cast<FUnknown*>(InputEvents),
                             static_cast<FUnknown*>(OutputEvents)})
        Handed->release();
}

void TVST3Plugin::ProcessNoteOn(int32_t BusIndex, int64_t NoteID, float, float Pitch, uint8_t Velocity, uint8_t Channel,
                                int32_t Length, TNoteFlags Flags, int32_t SampleOffset, TVoiceCallbackIf*)
{
    if (!WantEvents)
        return;
    Event E{};
    E.busIndex = BusIndex;
    E.sampleOffset = SampleOffset;
    E.ppqPosition = DoConvertTime(false, SongPosition + SampleOffset) / 960.0;
    E.flags = Flags & nfIsRealtime ? kIsLive : 0;
    E.type = kNoteOnEvent;
    E.noteOn.channel = Channel;
    // The pitch is split into a whole note and a remainder in cents: 60.25 becomes pitch 60 with
    // tuning 25, and 59.75 becomes 60 with -25.
    const double Rounded = double(Round(Pitch));
    E.noteOn.pitch = MidiPitch(Rounded);
    E.noteOn.tuning = float((Pitch - Rounded) * 100);
    // The factor is 1/128, so velocity 127 becomes about 0.992 and 1.0 is not reached.
    // ProcessNoteOff scales in the same way.
    E.noteOn.velocity = Velocity * 0.0078125f;
    E.noteOn.length = std::max(Length, 0);
    E.noteOn.noteId = int32_t(NoteID);
    TPICriticalSectionLock Hold(MidiBufferCS);
    InputEvents->addEvent(E);
}

void TVST3Plugin::ProcessNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                                 TNoteFlags Flags, int32_t SampleOffset)
{
    if (!WantEvents)
        return;
    Event E{};
    E.busIndex = BusIndex;
    E.sampleOffset = SampleOffset;
    E.ppqPosition = DoConvertTime(false, SongPosition + SampleOffset) / 960.0;
    E.flags = Flags & nfIsRealtime ? kIsLive : 0;
    E.type = kNoteOffEvent;
    E.noteOff.channel = Channel;
    E.noteOff.pitch = MidiPitch(double(Round(Note)));
    E.noteOff.velocity = Velocity * 0.0078125f;
    E.noteOff.noteId = int32_t(NoteID);
    TPICriticalSectionLock Hold(MidiBufferCS);
    InputEvents->addEvent(E);
}

// The message is packed with the status in the lowest byte and the two data bytes above it:
// 0x403CB1 is status 0xB1, controller 0x3C, value 0x40. Controllers and pitch bend go through the
// plugin's MIDI mapping; kinds not listed are dropped.
void TVST3Plugin::ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset)
{
    const uint8_t Status = uint8_t(MIDIMsg), Data1 = uint8_t(MIDIMsg >> 8), Data2 = uint8_t(MIDIMsg >> 16);
    const uint8_t Channel = Status & 0x0F;
    switch (Status & 0xF0) {
    case 0x90: ProcessNoteOn(BusIndex, 0, Data1, Data1, Data2, Channel, 0, 0, 0, nullptr); break;
    case 0x80: ProcessNoteOff(BusIndex, 0, Data1, Data2, Channel, 0, 0); break;
    case 0xB0: QueueMappedController(BusIndex, Channel, Data1, Data2 / 127.0, SampleOffset); break;
    // Two 7-bit halves, low one first. The centre, 64 and 0, gives 8192 / 16384 = 0.5, and the
    // highest value stays just below 1.
    case 0xE0: QueueMappedController(BusIndex, Channel, kPitchBend, (Data2 * 128 + Data1) / 16384.0, SampleOffset); break;
    default: break;
    }
}

// Maps a bend in hundredths of the range's unit to 0..1. With a range of 2, -200 gives 0, 0 gives
// 0.5 and 200 gives 1; larger bends leave that interval.
void TVST3Plugin::SetPitchBend(int32_t BusIndex, int32_t Channel, int32_t NewValue, int32_t SampleOffset)
{
    QueueMappedController(BusIndex, Channel, kPitchBend,
                          (PitchBendRange * 100.0 + NewValue) / (PitchBendRange * 200.0), SampleOffset);
}

void TVST3Plugin::QueueMappedController(int32_t BusIndex, int32_t Channel, CtrlNumber Controller, double Value,
                                        int32_t SampleOffset)
{
    ParamID ID;
    // A controller the plugin maps to no parameter is dropped. The index goes in as -1 because
    // only the ID is known here.
    if (MidiMapping && MidiMapping->getMidiControllerAssignment(BusIndex, int16_t(Channel), Controller, ID) == kResultOk)
        QueueParamChange(ID, -1, SampleOffset, Value, true);
}

// The caller names a parameter by ID or by index, with a negative value for the unknown one. The
// change is queued for the processor if wanted and stored for the controller, each side resolving
// its own copy of the pair.
void TVST3Plugin::QueueParamChange(int64_t ParamID, int32_t ParamIndex, int32_t SampleOffset, double Value,
                                   bool ToProcessor)
{
    ResetFPU();
    ResetMXCSR();
    const auto Resolve = [this](int64_t& ID, int32_t& Index) {
        if (Index < 0 && ID >= 0)
            Index = IndexOfParamID(::ParamID(ID));
        // As size_t a negative index becomes huge, so this one test catches both a failed lookup
        // and an index past the end.
        if (size_t(Index) >= Parameters.size())
            Index = -1;
        if (ID < 0 && Index >= 0)
            ID = Parameters[size_t(Index)].id;
    };
    if (ToProcessor && AudioProcessor) {
        int64_t ID = ParamID;
        int32_t Index = ParamIndex;
        Resolve(ID, Index);
        // The processor needs just an ID, so a parameter missing from the list can still be
        // changed. The controller's side below needs an index into EditorParamChanges.
        if (ID < 0)
            return;
        ParamChanges[0].Add(::ParamID(ID), SampleOffset, Value);
    }
    if (EditController) {
        int64_t ID = ParamID;
        int32_t Index = ParamIndex;
        Resolve(ID, Index);
        if (Index >= 0) {
            TEditorParamValue& Entry = EditorParamChanges[size_t(Index)];
            // The value is stored before the flag is raised, so that the flag announces a value
            // already in place. A second change before the flag is taken overwrites the first: the
            // last value wins.
            std::atomic_ref<double>(Entry.value).store(Value, std::memory_order_relaxed);
            std::atomic_ref<int32_t>(Entry.changed).exchange(1);
        }
    }
    ResetFPU();
    ResetMXCSR();
}
