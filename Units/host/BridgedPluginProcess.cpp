// The bridged plugin's audio thread: blocks through share 5 with a deadline, the events that go
// with them and the plugin's events that come back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Units/base/Rounding.h"
#include "Units/host/BridgedPlugin.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/ThreadPriority.h"

namespace {
// Processing-mode bits of offline rendering: a block then waits for the program as long as it
// takes.
constexpr int32_t OfflineModes = 2 | 16;
constexpr uint32_t AllTimeInfo = 0xFFFFFFFF;

// Bus 37, for example, sets bit 5 of word 1. The eight words hold buses 0 to 255, so callers must
// bound the index.
void SetBusBit(uint32_t (&Bits)[8], int32_t Bus) { Bits[Bus / 32] |= 1u << (Bus % 32); }
} // namespace

void TBridgedPlugin::ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples)
{
    ProcessBlock(Src, Dest, NumSamples, false);
}

void TBridgedPlugin::ProcessInterlaced(PInterlacedBufferArray Src, PInterlacedBufferArray Dest, int32_t NumSamples)
{
    ProcessBlock(Src, Dest, NumSamples, true);
}

// Splits the block into pieces that fit share 5 and stops at the first one that fails. With
// processing off or no samples it returns at once and leaves Dest untouched.
void TBridgedPlugin::ProcessBlock(const float* const* Src, float* const* Dest, int32_t NumSamples, bool Interlaced)
{
    if (CanProcessNow.load() == 0 || NumSamples <= 0)
        return;
    Events.Switch();
    // A block longer than share 5 was sized for goes in pieces; the events go with the first.
    const int32_t Most = MaxPieceFrames();
    int32_t Done = 0;
    // With 1000 samples and room for 400, the pieces start at 0, 400 and 800. If the second fails,
    // samples 400 to 999 are silenced and the first piece's output stands.
    while (Done < NumSamples) {
        const int32_t Length = std::min(NumSamples - Done, Most);
        if (Length <= 0 || !ProcessPiece(Src, Dest, Done, Length, Interlaced, Done == 0)) {
            Silence(Dest, Done, NumSamples - Done, Interlaced);
            break;
        }
        Done += Length;
    }
    // Events that could not be sent are not kept for a later block.
    Events.Read(nullptr, 0);
    // The exchange consumes the request, so one request is passed on once. The audio thread just
    // sets a flag here and makes no editor call itself.
    if (InvalidateEditorsAfterProcess.exchange(false))
        InvalidateEditorsNow = true;
}

// Takes the header and a full event buffer off share 5, then divides the rest by 4 bytes per
// sample and channel: 64000 bytes left and 4 channels give 4000 frames. Without channels there is
// no audio to fit, so the block is not split. A result of 0 makes ProcessBlock silence the whole
// block.
int32_t TBridgedPlugin::MaxPieceFrames() const
{
    const int64_t Room = FBridge->GetShareBlockSize(BridgeShareProcess) - BridgeProcessData::HeaderSize -
                         int64_t(TBridgeEventBuffer::Capacity) * BridgeProcessEventSize;
    const int64_t Channels = NumInputChannels + NumOutputChannels;
    if (Room <= 0)
        return 0;
    return int32_t(std::min<int64_t>(Channels ? Room / (4 * Channels) : INT32_MAX, INT32_MAX));
}

// Applies to each piece, not to the whole block. Offline rendering takes precedence over a
// configured deadline.
uint32_t TBridgedPlugin::Deadline(int32_t Length) const
{
    if (ProcessingMode & OfflineModes)
        return INFINITE;
    if (BridgedProcessDeadline)
        return BridgedProcessDeadline;
    // Rounds up, so 512 samples at 48000 Hz give 11 ms rather than 10. The lower bounds prevent a
    // division by zero and a wait of 0 ms for very short pieces.
    const int64_t Rate = std::max(SampleRate, 1);
    return uint32_t(std::max<int64_t>(1, (int64_t(Length) * 1000 + Rate - 1) / Rate));
}

void TBridgedPlugin::Silence(float* const* Dest, int32_t Start, int32_t Length, bool Interlaced)
{
    if (!Dest || Length <= 0)
        return;
    // Interlaced buffers are indexed by bus, so offsets are scaled by the bus's channel count:
    // Start 100 in a stereo bus is float 200. Separated buffers are indexed by channel and need no
    // scaling.
    if (Interlaced) {
        for (size_t Bus = 0; Bus < OutputProps.size(); ++Bus)
            if (Dest[Bus])
                std::fill_n(Dest[Bus] + int64_t(Start) * OutputProps[Bus].NumChannels,
                            int64_t(Length) * OutputProps[Bus].NumChannels, 0.0f);
    } else {
        for (int32_t C = 0; C < NumOutputChannels; ++C)
            if (Dest[C])
                std::fill_n(Dest[C] + Start, Length, 0.0f);
    }
}

void TBridgedPlugin::FillProps(TBridgeProcessProps& P)
{
    P.SampleRate = uint32_t(SampleRate);
    P.BlockSize = uint32_t(BlockSize);
    P.Tempo = Tempo;
    P.StepsPerBar = uint32_t(TimeSignature.StepsPerBar);
    P.StepsPerBeat = uint32_t(TimeSignature.StepsPerBeat);
    P.PPQ = uint32_t(TimeSignature.PPQ);
    P.InputLatency = uint32_t(InputLatency);
    P.OutputLatency = uint32_t(OutputLatency);
    // SetBusBit only adds bits, so P must arrive with its masks cleared.
    for (int32_t Bus = 0; Bus < int32_t(InputProps.size()) && Bus < BridgeMaxBuses; ++Bus)
        SetBusBit(P.InputsActive, Bus);
    for (int32_t Bus = 0; Bus < int32_t(OutputProps.size()) && Bus < BridgeMaxBuses; ++Bus)
        SetBusBit(P.OutputsActive, Bus);
    P.ProcessingMode = ProcessingMode;
    P.SongPosition = SongPosition;
    P.Flags = IsPlaying ? BridgeProcessFlagPlaying : 0;
    // Clearing the flag here reports a jump once, with the first piece filled after it. A piece
    // given up before FillProps leaves the flag set for a later block.
    if (SongPositionChanged) {
        P.Flags |= BridgeProcessFlagPositionJumped;
        SongPositionChanged = false;
    }
    // This is the calling thread's own priority, so it has to be read on the audio thread.
    P.ThreadPriority = GetThreadPriority();
}

// Writes one piece into share 5, waits for the answer and copies the output to Dest. False means
// no output was taken over, and the caller must silence the range.
bool TBridgedPlugin::ProcessPiece(const float* const* Src, float* const* Dest, int32_t Start, int32_t Length,
                                  bool Interlaced, bool WithEvents)
{
    using namespace BridgeProcessData;
    if (FProgramGone)
        return false;
    // Share 5 stays the program's until it has answered the block that was late.
    if (FAwaitingAck) {
        // Polls without waiting, so a program that is still late costs this piece as well. Once
        // the answer is in, only the acknowledgement is used: the late audio is dropped and share
        // 5 is written afresh.
        if (!FBridge->PollProcessAck())
            return false;
        FAwaitingAck = false;
        FWatch->NoteAnswered();
    }
    uint8_t* D = FBridge->GetData(BridgeShareProcess);
    if (!FBridge->IsConnected() || !D)
        return false;
    const int64_t InFloats = int64_t(Length) * NumInputChannels;
    const int64_t OutFloats = int64_t(Length) * NumOutputChannels;
    // The offset depends on this piece's length and on all channels, so it differs between pieces
    // of unequal length.
    const int64_t EventOffset = BridgeEventOffset(uint32_t(Length), uint32_t(NumInputChannels + NumOutputChannels));
    const uint32_t EventCount = WithEvents ? Events.ReadCount() : 0;

    // Clearing the header is enough, because the audio area is written in full below: inputs
    // copied or zeroed, outputs zeroed.
    std::memset(D, 0, size_t(HeaderSize));
    TBridgeProcessProps P;
    FillProps(P);
    WriteBridgeProcessProps(D + PropsAt, P);
    TTimeInfoRec Time;
    Host->OnRequestTimeInfo(AllTimeInfo, Time);
    WriteBridgeTimeInfo(D + TimeInfoAt, Time);
    PutLE32(D + FlagsAt, Interlaced ? 1 : 0);
    PutLE32(D + EventOffsetAt, uint32_t(EventOffset));
    // Stores the count Read returns, which is the number of events handed over, not the number
    // asked for.
    PutLE32(D + EventCountAt, Events.Read(D + EventOffset, EventCount));
    PutLE32(D + LengthAt, uint32_t(Length));

    // Inputs come first, outputs directly after. With 256 frames, two inputs and two outputs,
    // separated channels start at floats 0, 256, 512 and 768.
    auto* Audio = reinterpret_cast<float*>(D + BuffersAt);
    if (Interlaced) {
        float* At = Audio;
        for (size_t Bus = 0; Bus < InputProps.size(); ++Bus) {
            const int64_t N = int64_t(Length) * InputProps[Bus].NumChannels;
            if (Src && Src[Bus])
                std::memcpy(At, Src[Bus] + int64_t(Start) * InputProps[Bus].NumChannels, size_t(N) * 4);
            else
                std::fill_n(At, N, 0.0f);
            // Advances for a missing source too, so the buses after it keep their places.
            At += N;
        }
    } else {
        for (int32_t C = 0; C < NumInputChannels; ++C)
            if (Src && Src[C])
                std::memcpy(Audio + int64_t(C) * Length, Src[C] + Start, size_t(Length) * 4);
            else
                std::fill_n(Audio + int64_t(C) * Length, Length, 0.0f);
    }
    // Whatever the program leaves unwritten then comes back as silence instead of an earlier
    // block's sound.
    std::fill_n(Audio + InFloats, OutFloats, 0.0f);

    // Taken before the wait, so the watch gets the time of sending rather than the time the
    // deadline ran out.
    const uint32_t Sent = FBridge->Now();
    if (!FBridge->Send_Process(Deadline(Length))) {
        // While the connection stands, a failed send counts as a late answer and locks share 5
        // until the acknowledgement arrives. With the program gone there is nothing to wait for.
        if (!FProgramGone && FBridge->IsConnected()) {
            FAwaitingAck = true;
            FWatch->NoteLate(Sent);
        }
        return false;
    }

    // The program may have grown share 5 for its answer.
    D = FBridge->GetData(BridgeShareProcess);
    const float* Out = reinterpret_cast<const float*>(D + BuffersAt) + InFloats;
    // Without Dest the audio is dropped, but the plugin's events are still delivered.
    if (Dest) {
        if (Interlaced) {
            for (size_t Bus = 0; Bus < OutputProps.size(); ++Bus) {
                const int64_t N = int64_t(Length) * OutputProps[Bus].NumChannels;
                if (Dest[Bus])
                    std::memcpy(Dest[Bus] + int64_t(Start) * OutputProps[Bus].NumChannels, Out, size_t(N) * 4);
                Out += N;
            }
        } else {
            for (int32_t C = 0; C < NumOutputChannels; ++C)
                if (Dest[C])
                    std::memcpy(Dest[C] + Start, Out + int64_t(C) * Length, size_t(Length) * 4);
        }
    }
    DeliverOutputEvents();
    return true;
}

void DeliverBridgeOutputEvent(TBaseAudioPlugin& Plugin, const TBridgeProcessEvent& E)
{
    // The peer's values: held to what a MIDI message can carry.
    const double Pitch = std::isfinite(E.NoteFreq) ? std::clamp(double(E.NoteFreq), 0.0, 127.0) : 0.0;
    // NoteFreq is used as a MIDI note number here: 60.4 becomes note 60. It is limited before the
    // conversion because a NaN or an out-of-range value has no defined result as a uint8_t.
    const uint8_t Note = uint8_t(Round(Pitch));
    // Masking wraps instead of clamping: a velocity of 200 becomes 72, and channel 18 becomes 2.
    const uint8_t Velocity = E.NoteVelocity & 0x7F;
    const uint8_t Channel = E.NoteChannel & 0x0F;
    switch (E.Kind) {
    case bekMIDI: Plugin.DoSendMidi(TAudioPluginMidiMsg::FromDw(E.MIDIMsg), E.MIDIFlags & 1); break;
    // The channel fills the low half of the status byte, so a note-on for channel 2 starts with
    // 0x92.
    case bekNoteOn: Plugin.Host->OnSendMidi({uint8_t(0x90 + Channel), Note, Velocity, 0}, false); break;
    case bekNoteOff: Plugin.Host->OnSendMidi({uint8_t(0x80 + Channel), Note, Velocity, 0}, false); break;
    case bekParamChange: Plugin.Host->OnParamChanged(int32_t(E.ParamIndex), E.ParamValue); break;
    // Other kinds, pitch bend among them, are ignored when they come from the program.
    default: break;
    }
}

void TBridgedPlugin::DeliverOutputEvents()
{
    const uint8_t* First;
    uint32_t Count;
    if (!FBridge->GetOutputEvents(First, Count))
        return;
    for (uint32_t I = 0; I < Count; ++I)
        DeliverBridgeOutputEvent(*this, ReadBridgeProcessEvent(First + I * BridgeProcessEventSize));
}

// Sends nothing itself: like the other event calls below, it queues an event that ProcessBlock
// passes on with a block's first piece.
void TBridgedPlugin::ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset)
{
    TBridgeProcessEvent E;
    E.Kind = bekMIDI;
    E.BusIndex = uint32_t(BusIndex);
    E.SampleOffset = uint32_t(SampleOffset);
    E.MIDIMsg = uint32_t(MIDIMsg);
    Events.Add(E);
}

// Pitch is what travels in NoteFreq; the unnamed note and voice callback are not passed on.
void TBridgedPlugin::ProcessNoteOn(int32_t BusIndex, int64_t NoteID, float, float Pitch, uint8_t Velocity,
                                   uint8_t Channel, int32_t Length, TNoteFlags Flags, int32_t SampleOffset,
                                   TVoiceCallbackIf*)
{
    TBridgeProcessEvent E;
    E.Kind = bekNoteOn;
    E.BusIndex = uint32_t(BusIndex);
    E.SampleOffset = uint32_t(SampleOffset);
    // Keeps the low 32 bits of the ID. ProcessNoteOff cuts it the same way, so both events of a
    // note carry the same value.
    E.NoteID = uint32_t(NoteID);
    E.NoteFreq = Pitch;
    E.NoteVelocity = Velocity;
    E.NoteChannel = Channel;
    E.NoteLength = uint32_t(Length);
    E.NoteFlags = (Flags & nfIsRealtime) ? 1 : 0;
    Events.Add(E);
}

void TBridgedPlugin::ProcessNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                                    TNoteFlags Flags, int32_t SampleOffset)
{
    TBridgeProcessEvent E;
    E.Kind = bekNoteOff;
    E.BusIndex = uint32_t(BusIndex);
    E.SampleOffset = uint32_t(SampleOffset);
    E.NoteID = uint32_t(NoteID);
    E.NoteFreq = Note;
    E.NoteVelocity = Velocity;
    E.NoteChannel = Channel;
    E.NoteFlags = (Flags & nfIsRealtime) ? 1 : 0;
    Events.Add(E);
}

void TBridgedPlugin::SetPitchBend(int32_t BusIndex, int32_t Channel, int32_t NewValue, int32_t SampleOffset)
{
    TBridgeProcessEvent E;
    E.Kind = bekPitchBend;
    E.BusIndex = uint32_t(BusIndex);
    E.SampleOffset = uint32_t(SampleOffset);
    // The value goes out unscaled; interpreting it is left to the receiving side.
    E.PitchBend = NewValue;
    E.PitchBendChannel = uint8_t(Channel);
    Events.Add(E);
}

void TBridgedPlugin::SetPitchBendRange(int32_t Range)
{
    // The range is sent without bus, channel or sample offset, which keep the event's defaults.
    TBridgeProcessEvent E;
    E.Kind = bekPitchBendRange;
    E.PitchBendRange = Range;
    Events.Add(E);
}
