/*
 * Implements the calls that native plugins make into the engine. Each call turns the opaque Sender
 * back into a mixer slot or a voice, then forwards the work through Links to the song, the mixer,
 * the MIDI outputs or the GUI posts. Parameter and controller changes become event IDs made of the
 * slot's base ID plus an index. The audio helpers hand the plugin's buffers to the engine's mixing
 * and shaping routines, and some paths differ while a song renders offline. The output-voice and
 * mix-buffer calls log one line and answer with nothing.
 */
#include "Units/host/engine/EngineBrivoHost.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/VolPan.h"
#include "Units/audio/WaveShapes.h"
#include "Units/audio/WaveTables.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/host/engine/BrivoHostLinks.h"
#include "Units/host/engine/PlugTextBuffer.h"
#include "engine/channels/Channel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/files/StateModel.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/KV720Tables.h"
#include "engine/mixer/MIDIInPlugins.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/VoiceTrigger.h"
#include "platform/vcl/Application.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Flags of SetEventValue for a plugin's own parameter change: recorded as a tweak, the
// project modified, the take's list joined, the value first recorded at time 0.
constexpr int32_t ParamChangedFlags = EV_Tweak | EV_Modified | EV_RecordedList | EV_InitValue;
constexpr int32_t ShaperSteps = KV720ShaperSteps - 1;

// The tag is the object's address as an integer, so it must have been made from a TDSPPlugin
// pointer (for VoiceOf, a TMixVoice pointer) and the object must still exist: no check is made
// here.
TDSPPlugin& SlotOf(intptr_t Sender) { return *reinterpret_cast<TDSPPlugin*>(Sender); }
TMixVoice& VoiceOf(intptr_t Sender) { return *reinterpret_cast<TMixVoice*>(Sender); }

// Voice events answer through an int32_t, so a float travels as its raw bits, not as a rounded
// number: 1.0f is returned as 0x3F800000. The plugin has to read the bits back as a float.
int32_t FloatBits(float Value)
{
    int32_t Bits;
    std::memcpy(&Bits, &Value, sizeof(Bits));
    return Bits;
}

// Ticks from start to end for a note of known end; -1 for an open or killed note.
int32_t VoiceLength(const TMixVoice& V)
{
    if (V.MixState == MS_Killed || V.EndPos >= OpenNoteEnd || V.EndPos < V.StartPos)
        return -1;
    return V.EndPos - V.StartPos;
}

float VoiceVelocity(const TMixVoice& V)
{
    // A logarithmic curve over the initial level. With InvLn11 as 1/ln 11, level 0 gives 0 and
    // level 1 gives ln(11) / ln(11) * 0.78125 = 0.78125, which is 100/128.
    return std::log(V.Levels.InitLevels.Vol * 10 + 1) * InvLn11 * 0.78125f;
}

} // namespace

TEngineBrivoHost::TEngineBrivoHost(TBrivoHostLinks& SetLinks) : Links(&SetLinks)
{
    HostVersion = VersionStrToInt(ProgramVersionText);
    Flags = 0;
    // The member hides the global table list of the same name, hence the "::" on the right.
    for (int32_t I = 0; I < wtCount; ++I)
        WaveTables[I] = ::WaveTables[I];
    // With no Application object the handle stays 0.
    AppHandle = Application ? reinterpret_cast<uintptr_t>(Application->Handle()) : 0;
    // Built here, so that DistWave's first call on the audio thread finds them ready.
    KV720Tables();
    FNotImplementedLine = "A plugin called an output-voice or mix-buffer method, which this host does not implement";
}

TEngineBrivoHost::~TEngineBrivoHost()
{
    // The loop ends only because CloseSample takes the handle out of FSampleHandles; a change
    // there that leaves the entry in place would make this spin forever.
    while (!FSampleHandles.empty())
        CloseSample(reinterpret_cast<intptr_t>(FSampleHandles.back()));
}

TBrivoHostFactory EngineBrivoHostFactory(TBrivoHostLinks& Links)
{
    // Links is captured by reference and kept by the host as a pointer, so it must outlive both
    // the factory and the host. The caller owns the new host.
    return [&Links]() -> TBrivoPlugHost* { return new TEngineBrivoHost(Links); };
}

void TEngineBrivoHost::OnParamChanged(intptr_t Sender, int32_t Index, int32_t Value)
{
    TDSPPlugin& Slot = SlotOf(Sender);
    // A parameter's event ID is the slot's plugin base ID plus the parameter's index.
    SetEventValue(Slot.GetRECEventID_Plugin() + Index, Value, ParamChangedFlags);
    Slot.SetLastTweakedParamNum(Index);
}

void TEngineBrivoHost::OnHint(intptr_t, const char* Text)
{
    Links->Hosting().Posts.ShowHintMsg(AnsiToUnicode(Text ? Text : ""));
}

void TEngineBrivoHost::ComputeLRVol_Old(float& LVol, float& RVol, int32_t Pan, float Volume)
{
    // The old call gives the pan as an integer in 64ths: -64 becomes -1, 32 becomes 0.5 and 64
    // becomes 1.
    ComputeLRVol(LVol, RVol, float(Pan) * (1.0f / 64), Volume);
}

void TEngineBrivoHost::ComputeLRVol(float& LVol, float& RVol, float Pan, float Volume)
{
    PanVolToLR(LVol, RVol, Pan, Volume);
}

void TEngineBrivoHost::Voice_Release(intptr_t Sender) { VoiceOf(Sender).Release(); }

void TEngineBrivoHost::Voice_Kill(intptr_t Sender, LongBool KillHandle) { VoiceOf(Sender).HostKillVoice(KillHandle != 0); }

// Events 1 and 2 answer with plain integers, 3 to 5 with the bits of a float, and 6 and 7 act on
// EventValue and answer 0, as does an unknown event.
int32_t TEngineBrivoHost::Voice_ProcessEvent(intptr_t Sender, intptr_t EventID, intptr_t EventValue, intptr_t)
{
    TMixVoice& V = VoiceOf(Sender);
    switch (int32_t(EventID)) {
    case 1: return VoiceLength(V);
    case 2: return V.Color;
    case 3: return FloatBits(VoiceVelocity(V));
    case 4: return FloatBits(V.RelVelocity);
    // Mirrors the relative velocity onto a falling scale: 1 gives 0, 0.5 gives 1 and 0 gives 2.
    case 5: return FloatBits(2 - 2 * V.RelVelocity);
    case 6:
        V.LinkVelocity = EventValue > 0;
        // The levels are computed again at once, so that the new link setting doesn't wait for
        // another change of the voice.
        V.ComputeLevels();
        return 0;
    case 7: {
        // Here EventValue is the address of a TVoiceInfo that the plugin owns; it must be valid,
        // as it is written without a check.
        auto* Info = reinterpret_cast<TVoiceInfo*>(EventValue);
        Info->Length = VoiceLength(V);
        Info->Color = V.Color;
        Info->Velocity = VoiceVelocity(V);
        Info->Flags = (V.Flags & TF_Song) ? 1 : 0;
        return 0;
    }
    default: return 0;
    }
}

void TEngineBrivoHost::LockMix() { Links->Mix().MixLock.Enter(); }
void TEngineBrivoHost::UnlockMix() { Links->Mix().MixLock.Leave(); }
// There is no lock per plugin: Sender is ignored and the whole mixer is locked, so each call needs
// its matching UnlockPlugin.
void TEngineBrivoHost::LockPlugin(intptr_t) { LockMix(); }
void TEngineBrivoHost::UnlockPlugin(intptr_t) { UnlockMix(); }
void TEngineBrivoHost::SuspendOutput() { Links->Output().SuspendAudioOutput(); }
void TEngineBrivoHost::ResumeOutput() { Links->Output().ResumeAudioOutput(); }

void TEngineBrivoHost::LockMix_Shared_Old()
{
    HintMessageBox(u"Debug|LockMixThread_Shared is now obsolete!", MB_ICONINFORMATION);
}

void TEngineBrivoHost::MIDIOut_Delayed(intptr_t Sender, intptr_t Msg)
{
    TPluginHosting& Hosting = Links->Hosting();
    // A MIDI-input plugin may take the message for itself.
    int32_t Offered = int32_t(Msg);
    if (!OfferToMIDIInPlugins(Hosting, Offered, reinterpret_cast<const TDSPPlugin*>(Sender)))
        return;
    // Byte 0 is the status, bytes 1 and 2 are the data and byte 3 is the port: 0x017F3C90 is the
    // message 90 3C 7F for port 1.
    const uint32_t Packed = uint32_t(Msg);
    // An offline render collects the messages of channels; those of other slots are dropped.
    // Either way it returns here, so nothing reaches a live output during the render.
    if (Hosting.Song.OfflineRendering) {
        if (auto* Channel = dynamic_cast<TChannel*>(&SlotOf(Sender)))
            Links->Render().AddMIDIOutEvent(*Channel, uint8_t(Packed), uint8_t(Packed >> 8), uint8_t(Packed >> 16));
        return;
    }
    // The port byte is compared as 0 to 255, so a negative host port matches no message. The
    // offset is kept from going below 0.
    if (int32_t(Packed >> 24) == Links->HostMIDIPort()) {
        Links->HostMIDIOut(int32_t(Packed), std::max(Links->Routine().SliceStart, 0));
        return;
    }
    // The message is queued at the current song position; if the queue doesn't take it, it goes
    // out at once.
    if (!Links->QueueMIDIOut(Links->Song().GetSongPosTicksInt(), Packed))
        MIDIOut(Sender, Msg);
}

void TEngineBrivoHost::AddWave_32FM_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol,
                                              float RVol, float& LastLVol, float& LastRVol)
{
    // Every render context runs at the mixing rate, so all share the mixing rate's ramp step.
    MixWave_32FM_32FS_Ramp(static_cast<const float*>(SourceBuffer), static_cast<float*>(DestBuffer), Length, LVol,
                           RVol, LastLVol, LastRVol, MixRampRes);
}

void TEngineBrivoHost::AddWave_32FS_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol,
                                              float RVol, float& LastLVol, float& LastRVol)
{
    MixWave_32FS_32FS_Ramp(static_cast<const float*>(SourceBuffer), static_cast<float*>(DestBuffer), Length, LVol,
                           RVol, LastLVol, LastRVol, MixRampRes);
}

void TEngineBrivoHost::DistWave_32FM(int32_t DistType, int32_t DistThres, void* SourceBuffer, int32_t Length,
                                     float DryVol, float WetVol, float Mul)
{
    // Out-of-range numbers would read outside the tables: the nearest table is used.
    const int16_t* Table = KV720Tables().Shapers[std::clamp(DistType, 0, KV720ShaperTypeCount - 1)]
                                                [std::clamp(DistThres, 1, KV720ShaperThresholdCount) - 1];
    // The buffer is both source and destination: the plugin's samples are overwritten. DistThres
    // counts from 1, so 1 picks the first table, and 0 is clamped to the same one.
    auto* Buffer = static_cast<float*>(SourceBuffer);
    if (Links->Hosting().Song.OfflineRendering)
        ShapeWaveByTableInterp(Buffer, Buffer, Length, Table, ShaperSteps, DryVol, WetVol, Mul);
    else
        ShapeWaveByTable(Buffer, Buffer, Length, Table, ShaperSteps, DryVol, WetVol, Mul);
}

int32_t TEngineBrivoHost::GetSongMixingTime() { return Links->Song().GetSongPosTicksInt(); }
double TEngineBrivoHost::GetSongMixingTime_A() { return Links->Song().GetSongPosTicks(); }
double TEngineBrivoHost::GetSongPlayingTime() { return Links->Song().GetSongPlayTime(); }

void TEngineBrivoHost::OnControllerChanged(intptr_t Sender, intptr_t Index, intptr_t Value)
{
    // Uses the same event ID as OnParamChanged, but goes through the controller path instead of
    // setting the value directly.
    Links->ControllerChanged(SlotOf(Sender).GetRECEventID_Plugin() + int32_t(Index), int32_t(Value));
}

// s is both the starting text and the result, so it must point to a buffer of PromptTextCapacity.
// A c of -1 means that no colour is asked for, and it then stays -1. On cancel neither s nor c is
// changed.
bool TEngineBrivoHost::PromptEdit(int32_t x, int32_t y, const char* SetCaption, char* s, int32_t& c)
{
    std::u16string Text = AnsiToUnicode(s);
    // MaxInt hides the dialog's colour or icon button.
    int32_t Color = c == -1 ? INT_MAX : c, Icon = INT_MAX;
    if (!Links->Hosting().Links.RenameDialog(x, y, AnsiToUnicode(SetCaption ? SetCaption : ""), Text, Color, Icon, {}, 0))
        return false;
    CopyToPlugText(UnicodeToAnsi(Text), s, PromptTextCapacity);
    if (c != -1)
        c = Color;
    return true;
}

// The line is made beforehand: the audio thread may be the caller.
void TEngineBrivoHost::NotImplemented()
{
    // The exchange lets just one caller see false, so the line is logged once even when several
    // threads get here together.
    if (!FNotImplementedLogged.exchange(true))
        Links->Hosting().Posts.AppendDebugLogLine(FNotImplementedLine);
}

void* TEngineBrivoHost::GetMixBuffer(int32_t)
{
    NotImplemented();
    return nullptr;
}

intptr_t TEngineBrivoHost::TriggerOutputVoice(PVoiceParams, intptr_t, intptr_t)
{
    NotImplemented();
    return 0;
}

void TEngineBrivoHost::OutputVoice_Release(intptr_t) { NotImplemented(); }
void TEngineBrivoHost::OutputVoice_Kill(intptr_t) { NotImplemented(); }

int32_t TEngineBrivoHost::OutputVoice_ProcessEvent(intptr_t, intptr_t, intptr_t, intptr_t)
{
    NotImplemented();
    return 0;
}
