// TVSTPlugin's activation, settings and processing, with the MIDI queue both ways.
#include <algorithm>
#include <cstring>
#include <exception>

#include "Units/base/Rounding.h"
#include "Units/host/VSTPlug.h"
#include "platform/win/CodePage.h"
#include "platform/win/TimerQueues.h"

// The old state is read before the base call, which may change IsActive. effMainsChanged goes out
// only on a real change, so a second SetActive(true) does not switch the plugin on twice, yet it
// still restarts ProcessStartTime and reads the latency again.
void TVSTPlugin::SetActive(bool NewValue)
{
    const bool WasActive = IsActive;
    TBaseAudioPlugin::SetActive(NewValue);
    if (NewValue)
        ProcessStartTime = timeGetTime();
    if (!Effect || !IsValid)
        return;
    // What the plugin throws ends here as a log line. The base class call has already been made
    // and is not undone.
    try {
        if (WasActive != NewValue)
            Dispatch(effMainsChanged, 0, NewValue ? 1 : 0);
        if (NewValue)
            TakeLatency();
    } catch (const std::exception& E) {
        AddToLog(u"EXCEPTION in TVSTPlugin.SetActive: " + AnsiToUnicode(E.what()), false, 0, true);
    } catch (...) {
        AddToLog(u"EXCEPTION in TVSTPlugin.SetActive: unknown", false, 0, true);
    }
}

void TVSTPlugin::SetSampleRate(int32_t NewSampleRate)
{
    TBaseAudioPlugin::SetSampleRate(NewSampleRate);
    if (!Effect)
        return;
    // VST 2 expects the rate to change while the plugin is switched off, so a running one is
    // stopped and restarted around the call. An inactive one just takes the rate.
    if (IsActive)
        Dispatch(effMainsChanged, 0, 0);
    // The rate travels in the float argument; the integer ones stay 0.
    Dispatch(effSetSampleRate, 0, 0, nullptr, float(NewSampleRate));
    if (IsActive)
        Dispatch(effMainsChanged, 0, 1);
}

void TVSTPlugin::SetBlockSize(int32_t NewBlockSize)
{
    AddToLog(u"SetBlockSize: " + AnsiToUnicode(std::to_string(NewBlockSize)), false, 1, true);
    TBaseAudioPlugin::SetBlockSize(NewBlockSize);
    if (Effect) {
        // The same stop and restart as for the sample rate, but the size goes in the integer value
        // argument.
        if (IsActive)
            Dispatch(effMainsChanged, 0, 0);
        Dispatch(effSetBlockSize, 0, NewBlockSize);
        if (IsActive)
            Dispatch(effMainsChanged, 0, 1);
    }
    AddToLog(u"Finished (SetBlockSize)", false, -1, true);
}

void TVSTPlugin::SetTempo(double NewTempo)
{
    TBaseAudioPlugin::SetTempo(NewTempo);
    Dispatch(effHostTempo, 0, intptr_t(Round(RecSPP * RecPPS)), nullptr, float(NewTempo));
    // Raised on each call, even when the tempo is the same as before.
    TempoChanged = true;
}

void TVSTPlugin::SetIsPlaying(bool Value)
{
    // Compared before the base call, which may store the new value. The flag is not lowered here,
    // so a quick stop and start still leaves it set.
    if (Value != IsPlaying)
        PlayingChanged = true;
    TBaseAudioPlugin::SetIsPlaying(Value);
}

void TVSTPlugin::Flush()
{
    // Off and on are two real changes, so the plugin sees effMainsChanged 0, then 1. An inactive
    // plugin is not woken by a flush.
    if (IsActive) {
        SetActive(false);
        SetActive(true);
    }
    TBaseAudioPlugin::Flush();
}

void TVSTPlugin::PrepareEventsToSend()
{
    // The lock spans the copy and the reset of QueuedEvents; otherwise an event queued in between
    // would be lost. The plugin gets pointers into SentEvents, so QueueMidi can refill EventsBuf
    // while it is still reading.
    TPICriticalSectionLock Held(MidiBufferCS);
    EventsToSend->numEvents = 0;
    EventsToSend->reserved = 0;
    if (WantEvents) {
        for (int32_t I = 0; I < QueuedEvents; ++I) {
            SentEvents[size_t(I)] = EventsBuf[size_t(I)];
            EventsToSend->events[I] = reinterpret_cast<VstEvent*>(&SentEvents[size_t(I)]);
        }
        EventsToSend->numEvents = QueuedEvents;
    }
    // Emptied even when WantEvents is off, so stale events do not turn up in a later block.
    QueuedEvents = 0;
}

// Only the count is cleared: the events live in SentEvents, and nothing is allocated per block.
void TVSTPlugin::FreeSentEvents() { EventsToSend->numEvents = 0; }

void TVSTPlugin::ProcessInterlaced(PInterlacedBufferArray Src, PInterlacedBufferArray Dest, int32_t NumSamples)
{
    if (!Effect)
        return;
    // Events must reach the plugin before the audio call, as their deltaFrames count from the
    // start of the block about to be processed.
    PrepareEventsToSend();
    if (WantEvents && EventsToSend->numEvents > 0)
        Dispatch(effProcessEvents, 0, 0, EventsToSend);
    // Only a plugin of this host's extension takes interleaved buffers, through the slot of the
    // double-precision call.
    if ((Effect->flags & effFlagsInterleaved) && Effect->processDoubleReplacing)
        reinterpret_cast<AEffectProcessProc>(Effect->processDoubleReplacing)(Effect, const_cast<float**>(&Src[0]),
                                                                             const_cast<float**>(&Dest[0]), NumSamples);
    FreeSentEvents();
}

void TVSTPlugin::ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples)
{
    if (!Effect)
        return;
    PrepareEventsToSend();
    if (WantEvents && EventsToSend->numEvents > 0)
        Dispatch(effProcessEvents, 0, 0, EventsToSend);
    float** In = const_cast<float**>(Src);
    float** Out = const_cast<float**>(Dest);
    // processReplacing overwrites Out, while the older process call adds to what Out already
    // holds. With neither, Out stays as it was.
    if ((CanDo & cdProcessReplacing) && Effect->processReplacing)
        Effect->processReplacing(Effect, In, Out, NumSamples);
    else if (Effect->process)
        Effect->process(Effect, In, Out, NumSamples);
    FreeSentEvents();
}

void TVSTPlugin::QueueMidi(const uint8_t (&Bytes)[3], int8_t Detune, uint8_t OffVelocity, int32_t SampleOffset,
                           bool Realtime)
{
    if (!WantEvents)
        return;
    TPICriticalSectionLock Held(MidiBufferCS);
    // A full queue drops the new event and keeps the earlier ones. The counter orders no other
    // data, so relaxed is enough.
    if (QueuedEvents >= EventQueueSize) {
        FDroppedEvents.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    VstMidiEvent& E = EventsBuf[size_t(QueuedEvents++)];
    // The slot may still hold an event of an earlier block, so fields not set below must go out as
    // zero.
    E = {};
    E.type = kVstMidiType;
    E.byteSize = sizeof(VstMidiEvent);
    E.deltaFrames = SampleOffset;
    E.flags = Realtime ? 1 : 0;
    E.midiData[0] = char(Bytes[0]);
    E.midiData[1] = char(Bytes[1]);
    E.midiData[2] = char(Bytes[2]);
    E.detune = char(Detune);
    E.noteOffVelocity = char(OffVelocity);
}

void TVSTPlugin::ProcessMidiEvent(int32_t, int32_t MIDIMsg, int32_t SampleOffset)
{
    const uint32_t M = uint32_t(MIDIMsg);
    // The message is packed with the status in the low byte: 0x643C90 becomes 0x90, 0x3C, 0x64, a
    // note on for key 60 at velocity 100. The top byte is dropped.
    QueueMidi({uint8_t(M), uint8_t(M >> 8), uint8_t(M >> 16)}, 0, 0, SampleOffset, false);
}

namespace {
// The MIDI note of a pitch, with the cents the rounding left over.
void VSTNoteOfPitch(float Pitch, uint8_t& Note, int8_t& Detune)
{
    // Pitch 60.3 gives note 60 and detune 30; 59.75 gives note 60 and detune -25. The cents are
    // measured from the rounded pitch before it is clamped to 0..127.
    const int64_t Rounded = Round(Pitch);
    Note = uint8_t(std::clamp<int64_t>(Rounded, 0, 127));
    Detune = int8_t(std::clamp<int64_t>(Round((double(Pitch) - double(Rounded)) * 100), -128, 127));
}
} // namespace

void TVSTPlugin::ProcessNoteOn(int32_t, int64_t, float, float Pitch, uint8_t Velocity, uint8_t Channel, int32_t,
                               TNoteFlags Flags, int32_t SampleOffset, TVoiceCallbackIf*)
{
    uint8_t Note;
    int8_t Detune;
    VSTNoteOfPitch(Pitch, Note, Detune);
    // Channel must be 0..15, or it would spill into the status bits; channel 2 gives 0x92.
    QueueMidi({uint8_t(Channel | 0x90), Note, Velocity}, Detune, 0, SampleOffset, Flags & nfIsRealtime);
}

void TVSTPlugin::ProcessNoteOff(int32_t, int64_t, float NoteValue, uint8_t Velocity, uint8_t Channel, TNoteFlags Flags,
                                int32_t SampleOffset)
{
    uint8_t Note;
    int8_t Detune;
    VSTNoteOfPitch(NoteValue, Note, Detune);
    // The pitch is rounded as in ProcessNoteOn, so equal pitches release the same key. The release
    // velocity goes out twice, as the third MIDI byte and as noteOffVelocity.
    QueueMidi({uint8_t(Channel | 0x80), Note, Velocity}, Detune, Velocity, SampleOffset, Flags & nfIsRealtime);
}

void TVSTPlugin::ForwardPluginEvents(const VstEvents* Events)
{
    if (!Events)
        return;
    for (int32_t I = 0; I < Events->numEvents; ++I) {
        const VstEvent* E = Events->events[I];
        if (!E)
            continue;
        // The type decides which layout the event has, so it must be tested before the cast. Other
        // types are skipped.
        if (E->type == kVstMidiType) {
            const auto* M = reinterpret_cast<const VstMidiEvent*>(E);
            // Only the three MIDI bytes go on, padded with a zero; the event's deltaFrames is not
            // forwarded.
            DoSendMidi({uint8_t(M->midiData[0]), uint8_t(M->midiData[1]), uint8_t(M->midiData[2]), 0}, true);
        } else if (E->type == kVstSysExType) {
            const auto* S = reinterpret_cast<const VstMidiSysexEvent*>(E);
            DoSendSysEx(0, S->dumpBytes, S->sysexDump);
        }
    }
}
