/*
 * Supplies the common state and default behaviour of a hosted plugin, between an owner above it
 * and a concrete plugin format derived from it. Requests from the owner arrive at the Process, Set
 * and Get methods, which here store a value, do nothing or give an empty answer. News from the
 * plugin leaves through the Do methods, which pass it to Host. Notes are turned into MIDI
 * messages, so a derived class that handles ProcessMidiEvent gets note on and off as well. Sample
 * rate, tempo and time signature feed one derived tick length, refreshed by their setters.
 */
#include "Units/host/BaseAudioPlugin.h"

#include <algorithm>

#include "Units/base/DllHooks.h"
#include "Units/base/Rounding.h"
#include "Units/host/BaseAudioPluginEditor.h"
#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"

namespace {

// The data byte a note's key gives: nearest, ties to even, within 0..127.
uint32_t NoteDataByte(float Key) { return uint32_t(std::clamp<int64_t>(Round(Key), 0, 127)); }

// A note as a packed MIDI message; a channel past 15 would turn the status into another kind.
int32_t NoteMessage(uint32_t Status, uint8_t Channel, float Key, uint8_t Velocity)
{
    // Laid out as in TAudioPluginMidiMsg with port 0: status 0x90, channel 2, key 60 and velocity
    // 100 give 0x643C92.
    return int32_t((Status | (Channel & 0x0Fu)) + (NoteDataByte(Key) << 8) + (uint32_t(Velocity) << 16));
}

} // namespace

TBaseAudioPlugin::TBaseAudioPlugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo* SetInfo,
                                   const TAudioProps& Props)
    : Host(SetHost), SampleRate(Props.SampleRate), BlockSize(Props.BlockSize), Tempo(Props.Tempo),
      TimeSignature(Props.TimeSig)
{
    // From here on Host is set, which the Do methods rely on: they call it without a check. The
    // fallback is owned by the plugin, while a host passed in stays the caller's and must outlive
    // it.
    if (!Host) {
        FOwnHost = std::make_unique<TDummyHost>();
        Host = FOwnHost.get();
    }
    if (SetInfo) {
        Info = *SetInfo;
        Name = AudioPluginText(SetInfo->Name);
    }
    DisplayName = Name;
}

TBaseAudioPlugin::~TBaseAudioPlugin()
{
    // The editors go while this class's members still exist. The derived part is already destroyed
    // by now, so an editor's destructor that calls back into the plugin reaches only the base
    // versions of virtual methods.
    FEditors.clear();
    RemoveLoadHooks();
}

// Takes ownership of the editor. Null is ignored, and so is an editor already in the list, since a
// second entry would delete it twice.
void TBaseAudioPlugin::AddEditor(TBaseAudioPluginEditor* Editor)
{
    if (!Editor || std::any_of(FEditors.begin(), FEditors.end(), [&](const auto& E) { return E.get() == Editor; }))
        return;
    FEditors.emplace_back(Editor);
}

// The editor stays owned by the plugin. An index outside the list, negative ones included, gives
// null.
TBaseAudioPluginEditor* TBaseAudioPlugin::GetEditors(int32_t Index) const
{
    return Index < 0 || Index >= GetEditorCount() ? nullptr : FEditors[size_t(Index)].get();
}

void TBaseAudioPlugin::InvalidateEditors(bool IncludePluginEditors)
{
    for (const auto& Editor : FEditors)
        if (IncludePluginEditors || !Editor->IsPluginEditor)
            Editor->Invalidate();
}

// Works out the character from the modifiers passed in, not from the keys held down now; only caps
// lock is read live. The result is 0 when the key gives no single ASCII character.
char TBaseAudioPlugin::VirtualKeyToAscii(uint16_t Key, TShiftState Shift)
{
    std::array<uint8_t, 256> KeyState{};
    // Caps lock is a toggle, held in the low bit, whereas the held-down modifiers below use the
    // high bit, 0x80.
    KeyState[VK_CAPITAL] = uint8_t(GetKeyState(VK_CAPITAL) & 1);
    if (Shift & ssShift)
        KeyState[VK_SHIFT] = 0x80;
    if (Shift & ssCtrl)
        KeyState[VK_CONTROL] = 0x80;
    if (Shift & ssAlt)
        KeyState[VK_MENU] = 0x80;
    char16_t Character = 0;
    // One 8-bit character: beyond ASCII a character takes more than one byte of UTF-8.
    if (ToAscii(Key, KeyState, Character) != 1 || Character >= 0x80)
        return 0;
    return char(Character);
}

// Fits the bus settings to the current bus counts, keeping what the owner chose for buses that
// were there before. Going from 2 outputs to 4 leaves buses 0 and 1 alone and sets up 2 and 3;
// going back to 2 drops the last two. The counts and the bus properties must be up to date before
// the call.
void TBaseAudioPlugin::InitIOSettings(int32_t OldNumInputs, int32_t OldNumOutputs)
{
    const auto Init = [](std::vector<TAudioChannelSetting>& Settings, const std::vector<TAudioChannelProperties>& Props,
                         int32_t OldCount, int32_t Count) {
        Settings.resize(size_t(std::max(Count, 0)));
        // The old count passed in decides which buses are new, so passing 0 resets them all. A bus
        // without properties starts inactive.
        for (int32_t Bus = std::max(OldCount, 0); Bus < Count; ++Bus)
            Settings[size_t(Bus)] = {0, size_t(Bus) < Props.size() && Props[size_t(Bus)].ActiveByDefault};
    };
    Init(InputSettings, InputProps, OldNumInputs, NumInputs);
    Init(OutputSettings, OutputProps, OldNumOutputs, NumOutputs);
}

void TBaseAudioPlugin::DoEditorChange(bool RetrieveProperties) { Host->OnEditorChange(RetrieveProperties); }
void TBaseAudioPlugin::DoParamChanged(int32_t Index, float Value) { Host->OnParamChanged(Index, Value); }
void TBaseAudioPlugin::DoIdle() { Host->OnIdle(); }
void TBaseAudioPlugin::DoHint(const std::string& Text, bool Direct) { Host->OnHint(AnsiToUnicode(Text), Direct); }
void TBaseAudioPlugin::DoStuffChanged(TStuffChangedSet Changed, bool Post) { Host->OnStuffChanged(Changed, Post); }
void TBaseAudioPlugin::DoSendMidi(TAudioPluginMidiMsg Event, bool Delayed) { Host->OnSendMidi(Event, Delayed); }
void TBaseAudioPlugin::DoSendSysEx(int32_t Port, int32_t Count, const void* Data) { Host->SendSysEx(Port, Count, Data); }

bool TBaseAudioPlugin::DoSendNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity,
                                    uint8_t Channel, int32_t Length, TNoteFlags Flags, int32_t SampleOffset,
                                    TVoiceCallbackIf* SetCallback)
{
    return Host->SendNoteOn(BusIndex, NoteID, Note, Pitch, Velocity, Channel, Length, Flags, SampleOffset, SetCallback);
}

void TBaseAudioPlugin::DoSendNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                                     TNoteFlags Flags, int32_t SampleOffset)
{
    Host->SendNoteOff(BusIndex, NoteID, Note, Velocity, Channel, Flags, SampleOffset);
}

void TBaseAudioPlugin::DoSendNoteKilled(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Channel)
{
    Host->SendNoteKilled(BusIndex, NoteID, Note, Channel);
}

void TBaseAudioPlugin::DoPluginLoaded()
{
    // Cleared before the owner is told, so that an owner looking at the plugin from within the
    // callback finds it loaded.
    IsLoading = false;
    Host->OnPluginLoaded();
}

int32_t TBaseAudioPlugin::DoConvertTime(bool TicksToSamples, int32_t Source) { return Host->ConvertTime(TicksToSamples, Source); }
void TBaseAudioPlugin::DoIOChanged() { Host->OnIOChanged(); }
void TBaseAudioPlugin::DoLockMixer(bool Lock) { Host->LockMixer(Lock); }
void TBaseAudioPlugin::DoLatencyChanged(bool CanSetActive) { Host->OnLatencyChanged(CanSetActive); }

// Both sides must agree: the owner decides for each parameter, the property for the plugin as a
// whole.
bool TBaseAudioPlugin::DoCanAutomateParam(int32_t Index)
{
    return Host->CanAutomateParam(Index) && FProperties[AudioPluginProperty_Automation];
}

bool TBaseAudioPlugin::DoIsPinConnected(int32_t Index, bool IsInput) { return Host->IsPinConnected(Index, IsInput); }

// An index out of range reads as false here and is ignored by SetProperties, so callers need not
// check it first.
bool TBaseAudioPlugin::GetProperties(int32_t Index)
{
    return Index >= 0 && Index < AudioPluginPropertyCount && FProperties[size_t(Index)];
}

void TBaseAudioPlugin::SetProperties(int32_t Index, bool NewValue)
{
    if (Index >= 0 && Index < AudioPluginPropertyCount)
        FProperties[size_t(Index)] = NewValue;
}

void TBaseAudioPlugin::UpdateProperties(bool Now)
{
    if (Now)
        RetrieveProperties();
}

void TBaseAudioPlugin::InstallModuleHooks(void* Module)
{
    // Only a plugin whose info carries the flag gets the hooks, so Info must be filled in before
    // the module is loaded.
    if (!(Info.Flags & AudioPluginFlag_ModuleHooks))
        return;
    SuppressErrorDialogs(true);
    InstallLoadHooks(Module, true);
}

void TBaseAudioPlugin::RemoveModuleHooks() { RemoveLoadHooks(); }

bool TBaseAudioPlugin::PrepareForProcess() { return true; }
void TBaseAudioPlugin::ProcessInterlaced(PInterlacedBufferArray, PInterlacedBufferArray, int32_t) {}
void TBaseAudioPlugin::ProcessSeparated(PSeparatedBufferArray, PSeparatedBufferArray, int32_t) {}
void TBaseAudioPlugin::ProcessVisualOnly() {}
void TBaseAudioPlugin::FinishAfterProcess() {}
void TBaseAudioPlugin::Flush() {}
void TBaseAudioPlugin::NewTick() {}
void TBaseAudioPlugin::ProcessMidiEvent(int32_t, int32_t, int32_t) {}

// Sends the note on as a MIDI message, holding the owner's audio lock around the call. An override
// of ProcessMidiEvent therefore runs with the lock already taken when it is reached from here.
void TBaseAudioPlugin::ProcessNoteOn(int32_t, int64_t, float, float Pitch, uint8_t Velocity, uint8_t Channel, int32_t,
                                     TNoteFlags, int32_t SampleOffset, TVoiceCallbackIf*)
{
    DoLockMixer(true);
    ProcessMidiEvent(0, NoteMessage(0x90, Channel, Pitch, Velocity), SampleOffset);
    DoLockMixer(false);
}

void TBaseAudioPlugin::ProcessNoteOff(int32_t, int64_t, float Note, uint8_t Velocity, uint8_t Channel, TNoteFlags,
                                      int32_t SampleOffset)
{
    DoLockMixer(true);
    ProcessMidiEvent(0, NoteMessage(0x80, Channel, Note, Velocity), SampleOffset);
    DoLockMixer(false);
}

void TBaseAudioPlugin::ProcessNoteKilled(int32_t, int64_t, float, uint8_t, int32_t) {}
void TBaseAudioPlugin::ReleaseAllNotes() {}

// Derives RecSPP, the samples in one tick. 15 / Tempo seconds is a quarter of a beat, and RecPPS
// is the number of ticks that share it. At 48000 Hz, tempo 120 and RecPPS 24 this is 720000 / 2880
// = 250 samples. Each setter of an input must call this after storing its value.
void TBaseAudioPlugin::UpdateSamplesPerTick()
{
    // Without a tempo or a tick grid there is no tick to measure: the last value stays.
    if (Tempo > 0 && RecPPS > 0)
        RecSPP = (double(SampleRate) * 15) / (Tempo * RecPPS);
}

void TBaseAudioPlugin::SetSampleRate(int32_t NewSampleRate)
{
    SampleRate = NewSampleRate;
    UpdateSamplesPerTick();
}

void TBaseAudioPlugin::SetBlockSize(int32_t NewBlockSize) { BlockSize = NewBlockSize; }

void TBaseAudioPlugin::SetTempo(double NewTempo)
{
    Tempo = NewTempo;
    UpdateSamplesPerTick();
}

void TBaseAudioPlugin::SetTimeSignature(const TTimeSigInfo& NewTimeSig)
{
    TimeSignature = NewTimeSig;
    // A PPQ of 96 with 4 steps per beat gives 24 ticks per step. With no steps per beat the
    // earlier value stays, which also avoids dividing by zero.
    if (TimeSignature.StepsPerBeat > 0)
        RecPPS = double(TimeSignature.PPQ / TimeSignature.StepsPerBeat);
    UpdateSamplesPerTick();
}

void TBaseAudioPlugin::SetIsPlaying(bool Value) { IsPlaying = Value; }

void TBaseAudioPlugin::SetSongPosition(int32_t Samples, bool Relocated, bool)
{
    SongPosition = Samples;
    // Set but not cleared here, so a jump is still noticed after ordinary position updates have
    // followed it. Whoever acts on it has to reset it.
    if (Relocated)
        SongPositionChanged = true;
}

std::string TBaseAudioPlugin::GetKeyName(int32_t) { return {}; }
void TBaseAudioPlugin::SetProcessingMode(int32_t NewValue) { ProcessingMode = NewValue; }

void TBaseAudioPlugin::SetIOLatency(int32_t Input, int32_t Output)
{
    InputLatency = Input;
    OutputLatency = Output;
}

// Stored as given and apart from RecSPP, which UpdateSamplesPerTick works out by itself.
void TBaseAudioPlugin::SetSamplesPerTick(float NewValue) { SamplesPerTick = NewValue; }
void TBaseAudioPlugin::SetHoldStatus(uint8_t, bool) {}
void TBaseAudioPlugin::SetSustainStatus(uint8_t, bool) {}
void TBaseAudioPlugin::SaveRestore(TStream&, bool) {}
void TBaseAudioPlugin::Idle() {}
void TBaseAudioPlugin::SharedIdle() {}
void TBaseAudioPlugin::SetIdleTime(int32_t NewValue) { IdleTime = NewValue; }

std::string TBaseAudioPlugin::GetParamName(int32_t) { return {}; }
std::u16string TBaseAudioPlugin::GetParamValueStr(int32_t, bool) { return {}; }
std::string TBaseAudioPlugin::GetParamLabel(int32_t) { return {}; }
float TBaseAudioPlugin::GetParamValue(int32_t, bool) { return 0; }

// Keeps no value: a derived class has to store it. With Automate set, the change goes through
// AutomateParam and DoParamChanged to the owner's OnParamChanged.
void TBaseAudioPlugin::SetParamValue(int32_t Index, float NewValue, bool, bool Automate)
{
    if (Automate)
        AutomateParam(Index, NewValue);
}

void TBaseAudioPlugin::AutomateParam(int32_t Index, float NewValue) { DoParamChanged(Index, NewValue); }
void TBaseAudioPlugin::RetrieveParamInfo(bool) {}
void TBaseAudioPlugin::SetPitchBend(int32_t, int32_t, int32_t, int32_t) {}
void TBaseAudioPlugin::SetPitchBendRange(int32_t) {}
int32_t TBaseAudioPlugin::GetPitchBendRange() { return 0; }
void TBaseAudioPlugin::ExecuteParamMenuItem(TMenuItemList&, int32_t) {}
std::string TBaseAudioPlugin::GetControllerName(int32_t) { return {}; }

int32_t TBaseAudioPlugin::GetPreset() { return 0; }
std::u16string TBaseAudioPlugin::GetPresetName(int32_t, bool) { return {}; }
void TBaseAudioPlugin::SetPreset(int32_t, bool) {}

// Stores no name, but can still tell the owner that the preset list changed.
void TBaseAudioPlugin::SetPresetName(int32_t, std::u16string&, bool CallPresetsChanged)
{
    if (CallPresetsChanged)
        DoStuffChanged(scPresets, true);
}

void TBaseAudioPlugin::LoadCubasePreset(TStream&) {}
void TBaseAudioPlugin::SaveCubasePreset(TStream&, bool) {}
void TBaseAudioPlugin::LoadVstPreset(TStream&) {}
void TBaseAudioPlugin::CopyPreset() {}
void TBaseAudioPlugin::PastePreset() {}
bool TBaseAudioPlugin::LoadFile(const std::string&) { return false; }

void TBaseAudioPlugin::SetActive(bool NewValue) { IsActive = NewValue; }
// False even for the plugin's own Info; matching instances is left to derived classes.
bool TBaseAudioPlugin::IsEqual(const TAudioPluginInfo&) { return false; }
std::string TBaseAudioPlugin::GetSdkVersion() { return "1"; }
std::string TBaseAudioPlugin::GetCategoryAsString() { return {}; }
int32_t TBaseAudioPlugin::GetEffectMagic() { return 0; }

// Packs property n into bit n, so properties 0 and 3 alone give 9. Valid has all bits set, those
// above the last property too, which IntToProperties passes over. One 32-bit value has room for at
// most 32 properties.
void TBaseAudioPlugin::PropertiesToInt(uint32_t& Valid, uint32_t& Value)
{
    Valid = UINT32_MAX;
    Value = 0;
    for (int32_t I = 0; I < AudioPluginPropertyCount; ++I)
        if (FProperties[size_t(I)])
            Value |= 1u << I;
}

// Changes only the properties marked in Valid: Valid 3 with Value 1 sets property 0, clears
// property 1 and leaves the others as they were.
void TBaseAudioPlugin::IntToProperties(uint32_t Valid, uint32_t Value)
{
    for (int32_t I = 0; I < AudioPluginPropertyCount; ++I)
        if (Valid & (1u << I))
            FProperties[size_t(I)] = Value & (1u << I);
}

bool TBaseAudioPlugin::KeyDown(uint16_t, TShiftState) { return false; }
bool TBaseAudioPlugin::KeyUp(uint16_t, TShiftState) { return false; }
void TBaseAudioPlugin::SetMaxPoly(int32_t NewValue) { MaxPoly = NewValue; }
void TBaseAudioPlugin::SetHostBitSize(int32_t) {}
bool TBaseAudioPlugin::IsSameToolchainPlugin() { return false; }
void TBaseAudioPlugin::RetrieveProperties() {}
void TBaseAudioPlugin::ListShellPlugins() {}

// Only records the state, and RoutingChanged is not called from here. InitIOSettings must have
// sized the list first, as an index beyond it is ignored.
void TBaseAudioPlugin::ActivateIO(bool IsInput, int32_t Index, bool NewIsActive)
{
    std::vector<TAudioChannelSetting>& Settings = IsInput ? InputSettings : OutputSettings;
    if (Index >= 0 && size_t(Index) < Settings.size())
        Settings[size_t(Index)].IsActive = NewIsActive;
}

void TBaseAudioPlugin::RoutingChanged() {}

void TBaseAudioPlugin::AddToLog(const std::u16string& s, bool SaveNow, int32_t IncLevel, bool AddToDebugLog)
{
    // Unlike the Do methods, logging puts up with a null Host and then drops the text.
    if (Host)
        Host->AddToLog(s, SaveNow, IncLevel, AddToDebugLog);
}

bool TBaseAudioPlugin::SendMousewheel(int32_t) { return false; }
void TBaseAudioPlugin::ShowSettings(bool) {}
void TBaseAudioPlugin::FocusChanged(bool) {}
void TBaseAudioPlugin::ForwardMessage(TMessage&) {}
bool TBaseAudioPlugin::ForwardMouseWheel(TPoint, int32_t, TShiftState) { return false; }
