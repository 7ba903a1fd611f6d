// Opening and closing the driver, the channel lists, the buffer set-up and the driver's
// messages.
#include "engine/mixer/ASIOOutput.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXOutputGroups.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/audio/ASIOSampleTypes.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <exception>

namespace {

constexpr uint32_t ASIOWarningIcon = 0x30;
// Buffer durations in thousandths, 1.75 and 2 buffers. ComputeASIOTimeout multiplies by frames and
// divides by frames per second, so the thousand turns the result into milliseconds.
constexpr int32_t ASIOTimeoutDouble = 1750, ASIOTimeoutTriple = 2000;

// The list decides which channels reach the boxes at all; Int24MSB passes for outputs only, and a
// type that is not named here keeps its channel out.
bool ASIOAcceptsType(bool Input, int32_t Type)
{
    switch (Type) {
    case ASIOSTInt24MSB: return !Input;
    case ASIOSTInt16LSB: case ASIOSTInt24LSB: case ASIOSTInt32LSB: case ASIOSTFloat32LSB: case ASIOSTFloat64LSB:
    case ASIOSTInt32LSB16: case ASIOSTInt32LSB18: case ASIOSTInt32LSB20: case ASIOSTInt32LSB24: return true;
    default: return false;
    }
}

// Drivers may leave the floating-point state changed.
void ResetASIOFloatState()
{
    ResetFPU();
    ResetMXCSR();
}

// The direction is part of the key because ReadChannels numbers outputs and inputs separately,
// each from 0. The result also indexes Details.Properties, which runs parallel to Buffers; -1
// means no entry.
int32_t FindASIOEntry(const std::vector<TASIOBufferInfo>& Buffers, bool Input, int32_t Channel)
{
    for (size_t I = 0; I < Buffers.size(); ++I)
        if (Buffers[I].isInput == Input && Buffers[I].channelNum == Channel)
            return int32_t(I);
    return -1;
}

} // namespace

TASIOOutput::TASIOOutput(TAudioOutput& Output, TMixerTracks& Mixer) : Output(Output), Mixer(Mixer) {}

// The driver was handed this object as its callback target in CreateDriverBuffers, so it has to be
// stopped and released before the object goes.
TASIOOutput::~TASIOOutput()
{
    CloseASIO();
}

void TASIOOutput::EnumerateAsioDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List)
{
    TAsioDriverList Drivers;
    ListDrivers(Drivers);
    if (Drivers.empty())
        return;
    // The header gets a box item but no entry in List, so positions in the two differ by the
    // headers passed.
    Box.push_back({"-ASIO devices", ""});
    for (const TAsioDriverDesc& D : Drivers) {
        Box.push_back({D.name, ""});
        List.push_back({D.name, OutputKind_ASIO, D.id, 0, 0, 0});
    }
}

// Leaves Driver empty on every false return, so IsOpen() agrees with the result. Success means the
// driver is initialised and the channel lists are built; the streaming buffers are only created
// later, by SetupASIOBuffers.
bool TASIOOutput::OpenASIO(const TOutputInfo& Device, std::string& ErrorText)
{
    CloseASIO();
    try {
        ResetASIOFloatState();
        Driver = CreateDriver(Device.GUID);
        if (!Driver) {
            ErrorText = "Couldn't open the ASIO driver.";
            return false;
        }
        const TASIOError Init = Driver->Init(nullptr);
        ResetASIOFloatState();
        if (Init < 0) {
            CloseASIO();
            ErrorText = "Couldn't init the ASIO driver.";
            return false;
        }
        DriverName = Driver->GetDriverName();
        // Has to run before the output check and before BuildASIOChannelLists, which both work
        // from Details. The lists also need DriverName for their headers.
        ReadChannels();
        if (Details.NumOutputs < 2) {
            CloseASIO();
            ErrorText = "Not enough ASIO output channels available. At least 2 channels are needed.";
            return false;
        }
        FillASIOClockSources();
        ApplySampleRate();
        int32_t Min = 0, Max = 0, Preferred = 0, Granularity = 0;
        // Of the four values only the preferred length is kept; SetupASIOBuffers later makes it
        // the mix buffer length.
        Driver->GetBufferSize(Min, Max, Preferred, Granularity);
        ResetASIOFloatState();
        ASIOBufferLength = Preferred;
        BuildASIOChannelLists();
        return true;
    } catch (const std::exception&) {
        CloseASIO();
        ErrorText = "Error while accessing the ASIO driver.";
        return false;
    }
}

void TASIOOutput::ReadChannels()
{
    int32_t Inputs = 0, Outputs = 0;
    Driver->GetChannels(Inputs, Outputs);
    Details.Channels.clear();
    Details.NumOutputs = Details.NumInputs = 0;
    for (const bool Input : {false, true})
        for (int32_t C = 0; C < (Input ? Inputs : Outputs); ++C) {
            TASIOChannelInfo Info;
            Info.channel = C;
            Info.isInput = Input;
            // A channel the driver can't describe is neither listed nor counted, so NumOutputs may
            // be lower than the number the driver reported.
            if (Driver->GetChannelInfo(Info) != ASE_OK)
                continue;
            Details.Channels.push_back(Info);
            ++(Input ? Details.NumInputs : Details.NumOutputs);
        }
    ResetASIOFloatState();
}

void TASIOOutput::FillASIOClockSources()
{
    // Count goes in as the room available and comes back as the number filled, so the vector must
    // have its full size before the call.
    Details.ClockSources.assign(MaxASIOClockSources, {});
    int32_t Count = MaxASIOClockSources;
    if (Driver->GetClockSources(Details.ClockSources.data(), Count) != ASE_OK)
        Count = 0;
    ResetASIOFloatState();
    // Guards the resize against a count outside the array: 20 would become 16 and -1 would become
    // 0. A failed call ends as an empty list.
    Details.ClockSources.resize(size_t(std::clamp(Count, 0, MaxASIOClockSources)));
    ClockBoxItems.clear();
    ClockBoxIndex = -1;
    for (const TASIOClockSource& S : Details.ClockSources) {
        // The size before the push is the position this source is about to take. With no current
        // source the index stays -1.
        if (S.isCurrentSource)
            ClockBoxIndex = int32_t(ClockBoxItems.size());
        ClockBoxItems.push_back({S.name, S.associatedGroup >= 0 ? "Channel group " + std::to_string(S.associatedGroup) : ""});
    }
}

// Item is a position in the clock box, which has the same order as ClockSources, while the driver
// wants the source's own index. The reopening is posted rather than done here.
void TASIOOutput::SelectClockSource(int32_t Item)
{
    if (!Driver || Item < 0 || Item >= int32_t(Details.ClockSources.size()))
        return;
    Driver->SetClockSource(Details.ClockSources[size_t(Item)].index);
    ResetASIOFloatState();
    Output.Posts.PostVisualUpdate(ASIOReopenRefreshKind);
}

// The rate is set only if the driver says it can run at it. A refusal just shows a warning and
// OpenASIO carries on, which is why ComputeASIOTimeout later asks the driver for its real rate.
void TASIOOutput::ApplySampleRate()
{
    const int32_t Rate = Output.Mix.MixSampleRate;
    TASIOError Result = Driver->CanSampleRate(Rate);
    if (Result == ASE_OK)
        Result = Driver->SetSampleRate(Rate);
    ResetASIOFloatState();
    if (Result != ASE_OK && Result != ASE_SUCCESS && Result != ASE_InvalidMode)
        HintMessageBox(Utf8ToUtf16("Warning|The needed sample rate (" + std::to_string(Rate) +
                                   "Hz) couldn't be set or is not supported by the ASIO driver.\rPlease try another sample rate."),
                       ASIOWarningIcon);
}

// A track's channel number is a position in ValidAsioOutputs or ValidAsioInputs, not a driver
// channel. Each selectable item is therefore pushed to the box and to the valid list together,
// while headers go to the box alone.
void TASIOOutput::BuildASIOChannelLists()
{
    ValidAsioOutputs.clear();
    ValidAsioInputs.clear();
    const std::vector<TASIOChannelInfo>& C = Details.Channels;
    auto Hint = [](const TASIOChannelInfo& Info) {
        return "^^" + std::string(ASIOSampleTypeName(Info.vType)) + " format^ASIO - Channel group " +
               std::to_string(Info.channelGroup);
    };
    for (const bool Input : {false, true}) {
        std::vector<TOutputBoxItem>& Box = Input ? Output.MixInItems : Output.MixOutItems;
        TValidAsioChannelsT& Valid = Input ? ValidAsioInputs : ValidAsioOutputs;
        bool Header = false;
        // Steps over neighbours, so four outputs give the pairs 0-1 and 2-3. Writing the test as K
        // + 1 < size keeps it right for an empty list, where size - 1 would wrap around.
        for (size_t K = 0; K + 1 < C.size(); K += 2) {
            const TASIOChannelInfo &First = C[K], &Second = C[K + 1];
            if (First.isInput != Input || !ASIOAcceptsType(Input, First.vType))
                continue;
            // ASIOOutputHook converts both sides with the left channel's properties, so an output
            // pair must share one sample type. Inputs are converted with each channel's own
            // properties.
            if (!Input && Second.vType != First.vType)
                continue;
            if (!Header) {
                Box.push_back({"-" + DriverName + " - stereo", "Stereo channel pairs"});
                Header = true;
            }
            Box.push_back({First.name == Second.name ? First.name : First.name + " - " + Second.name, Hint(First)});
            Valid.push_back({First.channel, 2});
        }
        if (!Input)
            continue;
        // Mono inputs follow all stereo pairs in the same list. With four usable inputs, positions
        // 0 and 1 are the pairs and 2 to 5 the single channels.
        Header = false;
        for (const TASIOChannelInfo& Info : C) {
            if (!Info.isInput || !ASIOAcceptsType(true, Info.vType))
                continue;
            if (!Header) {
                Box.push_back({"-" + DriverName + " - mono", "Mono channels"});
                Header = true;
            }
            Box.push_back({Info.name, Hint(Info)});
            Valid.push_back({Info.channel, 1});
        }
    }
}

// With KeepBuffers the tracks are only mapped again onto the entries the driver already has.
// Without it the driver's buffers are disposed, the entries are collected anew from the tracks'
// routing, and the driver is asked to create them. Does nothing while no driver is open.
void TASIOOutput::SetupASIOBuffers(bool KeepBuffers)
{
    if (!Driver)
        return;
    if (!KeepBuffers) {
        bool AnyOutput = false;
        for (int32_t T = 0; T < FXTrackCount; ++T)
            AnyOutput = AnyOutput || Mixer.Track(T).OutputChanNum >= 0;
        // With no track routed anywhere the master takes the first pair; otherwise there might be
        // no entries at all, and CreateDriverBuffers refuses an empty list.
        if (!AnyOutput)
            Mixer.Track(MasterFXTrack).OutputChanNum = Mixer.Track(MasterFXTrack).OldOutputChanNum = 0;
        // Must come before the mapping, which appends to Details.Buffers and would otherwise find
        // and reuse the old entries.
        DisposeASIOBuffers();
    }
    MapOutputTracks(KeepBuffers);
    MapInputTracks(KeepBuffers);
    ClearASIOTrackLists();
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        if (Mixer.Track(T).AsioOutBufferNum >= 0)
            ASIOOutputTracks.push_back(T);
        if (!Mixer.Track(T).AsioInBufferNum.empty())
            ASIOInputTracks.push_back(T);
    }
    if (KeepBuffers)
        return;
    Output.Mix.MixBufferLength = ASIOBufferLength;
    // The setting is copied once per set-up, so changing it while the driver runs can't contradict
    // the temporary buffers and the timeout derived below.
    ASIOTripleBuffered = ASIOTripleBufferSetting;
    Details.Properties.clear();
    for (const TASIOBufferInfo& B : Details.Buffers) {
        // Built in the order of Buffers, so one entry number serves both lists. A temporary buffer
        // holds a whole driver buffer in the driver's format: 512 frames of 4 bytes take 2048
        // bytes.
        TAsioProp& P = Details.Properties.emplace_back();
        for (const TASIOChannelInfo& C : Details.Channels)
            if (C.isInput == B.isInput && C.channel == B.channelNum)
                P.DataType = C.vType;
        P.DataSize = ASIOSampleTypeSize(P.DataType);
        P.ToClip = ASIOSampleTypeClips(P.DataType);
        if (ASIOTripleBuffered)
            P.TempBuffer.assign(size_t(ASIOBufferLength) * size_t(P.DataSize), 0);
    }
    ComputeASIOTimeout();
    if (!CreateDriverBuffers()) {
        Output.Posts.ShowHintMsg(u"Couldn't create the streaming ASIO buffer.");
        // Disposing empties the lists that the tracks' buffer numbers index, so the routing is
        // rebuilt and the track lists are cleared with it.
        DisposeASIOBuffers();
        Mixer.RebuildMixerRouting();
        ClearASIOTrackLists();
    }
    LogOpenedDriver();
    ResetASIOFloatState();
}

void TASIOOutput::MapOutputTracks(bool KeepBuffers)
{
    const int32_t Pairs = int32_t(ValidAsioOutputs.size());
    // Gives the pair a track writes to, or -1. A channel number beyond this driver's pairs counts
    // as not routed.
    auto PairOf = [&](int32_t T) {
        const int32_t O = Mixer.Track(T).OutputChanNum;
        if (O < 0 || O >= Pairs)
            return -1;
        // Keeping the buffers, a pair without entries cannot be written.
        if (KeepBuffers && FindASIOEntry(Details.Buffers, false, ValidAsioOutputs[size_t(O)].Index) < 0)
            return -1;
        return O;
    };
    InstallOutputGroupHooks(Mixer, Output.Routine.SliceLength, PairOf, [&](int32_t T, int32_t First, int32_t O) {
        TFXTrack& Tr = Mixer.Track(T);
        Tr.MixProc = [this](int32_t N) { ASIOOutputHook(N); };
        const int32_t C = ValidAsioOutputs[size_t(O)].Index;
        // A negative First adds the pair's two entries, left then right; otherwise the existing
        // ones are looked up. Only the left entry's number is stored in the track. With
        // KeepBuffers nothing may be added, as the driver has no memory for new entries.
        if (First < 0 && !KeepBuffers) {
            Details.Buffers.push_back({false, C, {nullptr, nullptr}});
            Details.Buffers.push_back({false, C + 1, {nullptr, nullptr}});
        }
        Tr.AsioOutBufferNum = FindASIOEntry(Details.Buffers, false, C);
    });
}

void TASIOOutput::MapInputTracks(bool KeepBuffers)
{
    const int32_t Inputs = int32_t(ValidAsioInputs.size());
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TFXTrack& Tr = Mixer.Track(T);
        Tr.AsioInBufferNum.clear();
        const int32_t I = Tr.InputChanNum;
        if (I < 0 || I >= Inputs)
            continue;
        const TValidAsioChannel& V = ValidAsioInputs[size_t(I)];
        std::vector<int32_t> Slots;
        for (int32_t K = 0; K < V.NumChans; ++K) {
            // Tracks share entries: a stereo input on channels 0-1 and a mono input on channel 1
            // need two entries, not three.
            int32_t Entry = FindASIOEntry(Details.Buffers, true, V.Index + K);
            if (Entry < 0 && !KeepBuffers) {
                Details.Buffers.push_back({true, V.Index + K, {nullptr, nullptr}});
                Entry = int32_t(Details.Buffers.size()) - 1;
            }
            if (Entry < 0)
                break;
            Slots.push_back(Entry);
        }
        // All or nothing: a stereo input with only one side available leaves the track without
        // input instead of playing half of it.
        if (int32_t(Slots.size()) == V.NumChans)
            Tr.AsioInBufferNum = std::move(Slots);
    }
}

bool TASIOOutput::CreateDriverBuffers()
{
    // Also guarantees that Properties[0] exists further down, since there is one property per
    // entry.
    if (Details.Buffers.empty())
        return false;
    const TASIOError Result =
        Driver->CreateBuffers(Details.Buffers.data(), int32_t(Details.Buffers.size()), ASIOBufferLength, this);
    ResetASIOFloatState();
    if (Result != ASE_OK)
        return false;
    if (Driver->GetLatencies(ASIOInLatency, ASIOOutLatency) != ASE_OK)
        ASIOInLatency = ASIOOutLatency = 0;
    // Triple buffering renders one buffer ahead, so a driver latency of 600 frames with a
    // 512-frame buffer becomes 1112.
    if (ASIOTripleBuffered)
        ASIOOutLatency += ASIOBufferLength;
    Output.Links.RecomputeOutputLatency();
    // Possible only now that the driver has filled in the buffer addresses; it keeps leftover
    // memory from being played before the first render.
    SilenceASIOOutputs();
    ASIOClipEnabled = Details.Properties[0].ToClip;
    return true;
}

void TASIOOutput::LogOpenedDriver()
{
    // Converts the timeout back to frames at the mix rate: 21 ms at 44100 Hz is 926.
    const int32_t TimeoutFrames = int32_t(Round(double(ASIOTimeout.load()) * Output.Mix.MixSampleRate / 1000.0));
    Output.Posts.AppendDebugLogLine("Opening ASIO driver: " + DriverName + " version " +
                                    std::to_string(Driver->GetDriverVersion()) + "\rBuffer length: " +
                                    std::to_string(ASIOBufferLength) + " frames\rIn/out latency: " +
                                    std::to_string(ASIOInLatency) + "/" + std::to_string(ASIOOutLatency) +
                                    " frames\rTime out: " + std::to_string(ASIOTimeout.load()) + "ms (" +
                                    std::to_string(TimeoutFrames) + " frames)\r---");
}

// Uses the driver's actual rate, or the mix rate if that can't be read. 512 frames at 44100 Hz
// give 512 * 1750 / 44100 = 20.3, rounded to 20, plus 1: 21 ms. The added 1 keeps the wait above
// zero for tiny buffers.
void TASIOOutput::ComputeASIOTimeout()
{
    double Rate = 0;
    if (!Driver || Driver->GetSampleRate(Rate) != ASE_OK || Rate <= 0)
        Rate = Output.Mix.MixSampleRate;
    const int32_t F = ASIOTripleBuffered ? ASIOTimeoutTriple : ASIOTimeoutDouble;
    ASIOTimeout = uint32_t(Round(double(ASIOBufferLength) * F / Rate) + 1);
}

// Starts from the driver's fresh values each time, so the triple-buffer addition doesn't pile up
// over repeated calls.
void TASIOOutput::ReadASIOLatencies()
{
    if (!Driver || Driver->GetLatencies(ASIOInLatency, ASIOOutLatency) != ASE_OK)
        ASIOInLatency = ASIOOutLatency = 0;
    if (ASIOTripleBuffered)
        ASIOOutLatency += ASIOBufferLength;
    Output.Links.RecomputeOutputLatency();
}

void TASIOOutput::SilenceASIOOutputs()
{
    // Bounded by both lists because the size per sample comes from Properties. Zero bytes are
    // silence in every type ASIOAcceptsType lets through, as these are signed integers and floats.
    for (size_t I = 0; I < Details.Buffers.size() && I < Details.Properties.size(); ++I) {
        const TASIOBufferInfo& B = Details.Buffers[I];
        if (B.isInput)
            continue;
        for (void* Half : B.buffers)
            if (Half)
                std::fill_n(static_cast<uint8_t*>(Half), size_t(Details.Properties[I].DataSize) * size_t(ASIOBufferLength), 0);
    }
}

void TASIOOutput::DisposeASIOBuffers()
{
    if (Driver) {
        // Stopping comes first so that the driver no longer calls back into buffers being freed;
        // our entries go last.
        Driver->Stop();
        Driver->DisposeBuffers();
        ResetASIOFloatState();
    }
    Details.Buffers.clear();
    Details.Properties.clear();
}

// Also called by OpenASIO when nothing is open. The driver is released at the end because
// disposing the buffers still needs it.
void TASIOOutput::CloseASIO()
{
    StopASIO();
    DisposeASIOBuffers();
    Details.Channels.clear();
    Details.NumOutputs = Details.NumInputs = 0;
    ClearASIOTrackLists();
    Driver.reset();
}

void TASIOOutput::ClearASIOTrackLists()
{
    ASIOOutputTracks.clear();
    ASIOInputTracks.clear();
}

// The rate passed in is ignored; ComputeASIOTimeout reads it from the driver again.
void TASIOOutput::sampleRateDidChange(double)
{
    ComputeASIOTimeout();
}

int32_t TASIOOutput::asioMessage(int32_t Selector, int32_t Value)
{
    switch (Selector) {
    // Time code is reported as a known selector, yet asking for it falls through to the default
    // and answers 0, meaning not supported.
    case kAsioSelectorSupported: return Value >= kAsioEngineVersion && Value <= kAsioSupportsTimeCode ? 1 : 0;
    case kAsioEngineVersion: return 2;
    case kAsioResetRequest:
    case kAsioBufferSizeChange:
    // These arrive from inside the driver, which couldn't be closed in the middle of its own call,
    // so the reopening is only posted.
    case kAsioResyncRequest: Output.Posts.PostVisualUpdate(ASIOReopenRefreshKind); return 1;
    case kAsioLatenciesChanged: Output.Posts.PostVisualUpdate(ASIOLatencyRefreshKind); return 1;
    case kAsioSupportsTimeInfo: return 1;
    default: return 0;
    }
}
