// The hosted-plugin base: initial state, the owner's switches, the tempo grid, the own host,
// notes as MIDI, bus settings, editors and what reaches the owner's host.
#include "Units/host/BaseAudioPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Units/base/DllHooks.h"
#include "Units/host/BaseAudioPluginEditor.h"
#include "platform/win/Keyboard.h"

namespace {

// An owner's host that writes down what the plugin tells it.
class TLogHost : public TBaseAudioPluginHost {
public:
    // One list for all callbacks, so a test can check their order as well as their content.
    std::vector<std::string> Log;
    // The answer given to CanAutomateParam, set by the test.
    bool Automatable = true;

    void LockMixer(bool Lock) override { Log.push_back(Lock ? "lock" : "unlock"); }
    void OnParamChanged(int32_t Index, float Value) override
    {
        Log.push_back("param " + std::to_string(Index) + " " + std::to_string(Value));
    }
    void OnHint(const std::u16string& Text, bool Direct) override
    {
        Hint = Text;
        Log.push_back(Direct ? "hint direct" : "hint");
    }
    void OnStuffChanged(TStuffChangedSet Changed, bool Post) override
    {
        Log.push_back("stuff " + std::to_string(Changed) + (Post ? " post" : ""));
    }
    void OnPluginLoaded() override { Log.push_back("loaded"); }
    bool CanAutomateParam(int32_t) override { return Automatable; }

    std::u16string Hint;
};

// A plugin kind that takes only MIDI: its events go into the host's log among the locks.
class TMidiPlugin : public TBaseAudioPlugin {
public:
    // The base gets the host as its interface; the reference kept here reaches the log, which that
    // interface does not have.
    TMidiPlugin(TLogHost& SetHost) : TBaseAudioPlugin(&SetHost, nullptr, {}), FHost(SetHost) {}
    void ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset) override
    {
        char Text[64];
        // Six hex digits show the packed bytes from the top down: velocity, note, status. 643C90
        // is velocity 100, note 60, status 0x90.
        std::snprintf(Text, sizeof Text, "midi %d %06X %d", BusIndex, unsigned(MIDIMsg), SampleOffset);
        FHost.Log.push_back(Text);
    }

private:
    TLogHost& FHost;
};

class TCountedEditor : public TBaseAudioPluginEditor {
public:
    // The counters belong to the test, so they can still be read after the editor is gone.
    TCountedEditor(TBaseAudioPlugin* P, int& Freed, int& Invalidated, bool PluginEditor)
        : TBaseAudioPluginEditor(P), FFreed(Freed), FInvalidated(Invalidated)
    {
        IsPluginEditor = PluginEditor;
    }
    ~TCountedEditor() override { ++FFreed; }
    void Invalidate() override { ++FInvalidated; }

private:
    int& FFreed;
    int& FInvalidated;
};

TAudioProps Props44k()
{
    TAudioProps P;
    P.SampleRate = 44100;
    P.BlockSize = 512;
    P.Tempo = 140;
    // 16 steps a bar, 4 steps a beat, 96 ticks a beat.
    P.TimeSig = {16, 4, 96};
    return P;
}

} // namespace

// The first plugin takes name, kind and flags from the information record and rate, block size,
// tempo and signature from the properties. The other values checked are the base's own defaults.
// Without a record the name is empty and the information zero.
TEST(BaseAudioPlugin, ANewPluginStartsFromItsInfoAndTheOwnersProperties)
{
    TAudioPluginInfo Info;
    Info.Kind = 8;
    SetAudioPluginText(Info.Name, "Granite Pad");
    Info.Flags = 3;
    TLogHost Host;
    TBaseAudioPlugin P(&Host, &Info, Props44k());
    EXPECT_EQ(P.Host, &Host);
    EXPECT_EQ(P.Name, "Granite Pad");
    EXPECT_EQ(P.DisplayName, "Granite Pad");
    EXPECT_EQ(P.Info.Kind, 8);
    EXPECT_EQ(P.Info.Flags, 3);
    EXPECT_EQ(P.SampleRate, 44100);
    EXPECT_EQ(P.BlockSize, 512);
    EXPECT_EQ(P.Tempo, 140);
    EXPECT_EQ(P.TimeSignature.PPQ, 96);
    EXPECT_EQ(P.ProcessingMode, 512);
    EXPECT_EQ(P.IdleTime, 48);
    EXPECT_EQ(P.SamplesPerTick, -1.0f);
    EXPECT_EQ(P.BinaryBitSize, bit64);
    EXPECT_FALSE(P.IsValid || P.IsActive || P.IsLoading || P.IsDestroying || P.IsInitialized || P.IsInterfaceless);
    EXPECT_EQ(P.GetEditorCount(), 0);
    EXPECT_EQ(P.ShellPlugins().Count(), 0);
    EXPECT_EQ(P.GetSdkVersion(), "1");

    TBaseAudioPlugin Bare(&Host, nullptr, {});
    EXPECT_EQ(Bare.Name, "");
    EXPECT_EQ(Bare.Info.Kind, 0);
    EXPECT_EQ(Bare.Info.Name[0], 0);
}

// The limit counts bytes, but a UTF-8 character is kept or dropped whole: 259 + 2 bytes is one too
// many, so 259 remain, while 258 + 2 fits exactly.
TEST(BaseAudioPlugin, TextFieldsHoldAtMost260BytesCutBetweenCharacters)
{
    TAudioPluginInfo Info;
    // 259 bytes and a two-byte character: the character does not fit.
    SetAudioPluginText(Info.Name, std::string(259, 'a') + "\xC3\xA9");
    EXPECT_EQ(std::strlen(Info.Name), 259u);
    SetAudioPluginText(Info.Filename, std::string(258, 'b') + "\xC3\xA9");
    EXPECT_EQ(AudioPluginText(Info.Filename), std::string(258, 'b') + "\xC3\xA9");
    // A field without its terminator (a record from elsewhere) is read to 260 bytes.
    std::memset(Info.Name, 'c', sizeof Info.Name);
    EXPECT_EQ(AudioPluginText(Info.Name), std::string(260, 'c'));
    TBaseAudioPlugin P(nullptr, &Info, {});
    EXPECT_EQ(P.Name, std::string(260, 'c'));
}

// Each switch is the bit of its number. The defaults 1, 2, 8 and 9 give 2 + 4 + 256 + 512 = 774.
TEST(BaseAudioPlugin, PropertiesPackIntoBitsAndOnlyValidBitsChange)
{
    TBaseAudioPlugin P(nullptr, nullptr, {});
    uint32_t Valid = 0, Value = 0;
    P.PropertiesToInt(Valid, Value);
    EXPECT_EQ(Valid, 0xFFFFFFFFu);
    EXPECT_EQ(Value, 774u); // 1, 2, 8 and 9

    // The first argument says which bits may change, the second their values. Clearing only bit 2
    // takes 4 from 774.
    P.IntToProperties(4, 0);
    P.PropertiesToInt(Valid, Value);
    EXPECT_EQ(Value, 770u);
    EXPECT_FALSE(P.GetProperties(2));
    EXPECT_TRUE(P.GetProperties(1));

    // All bits may change here, but the switches end at 10, so bit 20 is dropped.
    P.IntToProperties(0xFFFFFFFF, 1u << 10 | 1u << 20);
    P.PropertiesToInt(Valid, Value);
    EXPECT_EQ(Value, 1u << 10);

    P.SetProperties(3, true);
    EXPECT_TRUE(P.GetProperties(3));
    // Outside the eleven switches nothing is read or written.
    P.SetProperties(11, true);
    P.SetProperties(-1, true);
    EXPECT_FALSE(P.GetProperties(11));
    EXPECT_FALSE(P.GetProperties(-1));
}

// Both have to agree; either one alone refuses automation. The parameter index plays no part in
// these cases.
TEST(BaseAudioPlugin, AutomationNeedsTheHostAndTheAutomationSwitch)
{
    struct TCase {
        bool HostAllows, Switch, Automatable;
    } Cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const TCase& C : Cases) {
        TLogHost Host;
        Host.Automatable = C.HostAllows;
        TBaseAudioPlugin P(&Host, nullptr, {});
        P.SetProperties(AudioPluginProperty_Automation, C.Switch);
        EXPECT_EQ(P.DoCanAutomateParam(5), C.Automatable) << C.HostAllows << C.Switch;
    }
}

// RecPPS is ticks a beat divided by steps a beat, and RecSPP the samples in one tick: rate * 15 /
// (tempo * RecPPS). With 44100 Hz, tempo 140 and 96 / 4 = 24 ticks a step, that is 661500 / 3360 =
// 196.875.
TEST(BaseAudioPlugin, TheTempoGridFollowsTheSettersOnly)
{
    TBaseAudioPlugin P(nullptr, nullptr, Props44k());
    // Construction stores tempo and signature but leaves both factors at 1 until a setter runs.
    EXPECT_EQ(P.RecPPS, 1.0);
    EXPECT_EQ(P.RecSPP, 1.0);
    P.SetTimeSignature({16, 4, 96});
    EXPECT_EQ(P.RecPPS, 24.0);
    EXPECT_EQ(P.RecSPP, 196.875);
    P.SetTempo(70);
    EXPECT_EQ(P.RecSPP, 393.75);
    P.SetSampleRate(48000);
    EXPECT_DOUBLE_EQ(P.RecSPP, 48000.0 * 15 / (70 * 24));
    // The factor stays 15 whatever the steps per beat; the division is an integer one.
    P.SetTimeSignature({12, 3, 96});
    EXPECT_EQ(P.RecPPS, 32.0);
    P.SetTimeSignature({12, 5, 96});
    // 96 / 5 is cut to 19, and the samples per tick are worked out from that cut value.
    EXPECT_EQ(P.RecPPS, 19.0);
    EXPECT_DOUBLE_EQ(P.RecSPP, 48000.0 * 15 / (70 * 19));

    // No steps per beat, no tempo or no ticks a step leave the grid as it was.
    const double Before = P.RecSPP;
    P.SetTimeSignature({0, 0, 96});
    EXPECT_EQ(P.RecPPS, 19.0);
    // The signature itself is stored even when the grid cannot follow it.
    EXPECT_EQ(P.TimeSignature.StepsPerBeat, 0);
    P.SetTempo(0);
    EXPECT_EQ(P.RecSPP, Before);
    P.SetTimeSignature({16, 4, 2});
    // 2 / 4 is cut to 0. From here on there is no valid divisor, so the new tempo below must leave
    // RecSPP untouched.
    EXPECT_EQ(P.RecPPS, 0.0);
    P.SetTempo(120);
    EXPECT_EQ(P.RecSPP, Before);
    EXPECT_TRUE(std::isfinite(P.RecSPP));
}

// The second argument marks a jump. Once set, the mark survives later calls without one, although
// the position itself is updated each time, so a jump is not lost between two updates.
TEST(BaseAudioPlugin, ARelocationStaysPendingUntilADescendantClearsIt)
{
    TBaseAudioPlugin P(nullptr, nullptr, {});
    P.SetSongPosition(100, false, false);
    EXPECT_FALSE(P.SongPositionChanged);
    P.SetSongPosition(4410, true, false);
    EXPECT_TRUE(P.SongPositionChanged);
    P.SetSongPosition(8820, false, true);
    EXPECT_TRUE(P.SongPositionChanged);
    EXPECT_EQ(P.SongPosition, 8820);
}

TEST(BaseAudioPlugin, WithoutAHostThePluginMakesItsOwnThatAnswersTheDefaults)
{
    auto P = std::make_unique<TBaseAudioPlugin>(nullptr, nullptr, TAudioProps{});
    ASSERT_NE(P->Host, nullptr);
    EXPECT_NE(dynamic_cast<TDummyHost*>(P->Host), nullptr);
    TTimeInfoRec Time;
    // Filled with other values than 0, so the checks show that the request cleared them.
    Time.samplePos = 5;
    Time.ppqPos = 2;
    Time.clockSamples = 7;
    Time.cycleEnd = 9;
    Time.cycleEndPPQ = 3;
    P->Host->OnRequestTimeInfo(15, Time);
    EXPECT_EQ(Time.samplePos, 0);
    EXPECT_EQ(Time.ppqPos, 0);
    EXPECT_EQ(Time.clockSamples, 0u);
    EXPECT_EQ(Time.cycleEnd, 0u);
    EXPECT_EQ(Time.cycleEndPPQ, 0);
    // With no real host there is no tempo to convert by, and both directions answer 0.
    EXPECT_EQ(P->DoConvertTime(true, 960), 0);
    EXPECT_EQ(P->DoConvertTime(false, 44100), 0);
    EXPECT_TRUE(P->DoCanAutomateParam(0));
    EXPECT_FALSE(P->DoIsPinConnected(0, true));
    EXPECT_TRUE(P->Host->CanDo(hcdResizeWindow));
    // Any non-null pointer and non-zero flags will do: the refused call has to reset both.
    TParamMenuEntry Entry{reinterpret_cast<char*>(&Entry), 5};
    EXPECT_FALSE(P->Host->GetParamMenuEntry(0, 0, Entry));
    EXPECT_EQ(Entry.Name, nullptr);
    EXPECT_EQ(Entry.Flags, 0);
    P.reset(); // LeakSanitizer would report the own host if it stayed

    // A given host outlives the plugin: still there, and used after it (AddressSanitizer).
    auto Given = std::make_unique<TLogHost>();
    { TBaseAudioPlugin Q(Given.get(), nullptr, {}); }
    Given->OnPluginLoaded();
    EXPECT_EQ(Given->Log.back(), "loaded");
}

TEST(BaseAudioPlugin, TheCallbackInterfaceAndTheOwnersBaseDifferOnlyInPinsAndCanDo)
{
    TAudioPluginHostIf Plain;
    TBaseAudioPluginHost Owners;
    EXPECT_TRUE(Plain.IsPinConnected(0, false));
    EXPECT_FALSE(Owners.IsPinConnected(0, false));
    EXPECT_FALSE(Plain.CanDo(hcdResizeWindow));
    EXPECT_TRUE(Owners.CanDo(hcdResizeWindow));
    // The cast gives both list entries the same pointer type, which the list needs to compile.
    for (TAudioPluginHostIf* H : {&Plain, static_cast<TAudioPluginHostIf*>(&Owners)}) {
        EXPECT_TRUE(H->CanAutomateParam(3));
        EXPECT_FALSE(H->SendNoteOn(0, 1, 60, 60, 100, 0, 10, 0, 0, nullptr));
        EXPECT_EQ(H->ShowMsgBox(u"Title|Text", 48), 0);
        EXPECT_FALSE(H->IsGUIThread());
    }
}

// The base turns a note into one packed MIDI message: status in the low byte, then the note, then
// the velocity. The status is 0x90 for on or 0x80 for off, plus the low four bits of the channel,
// so channel 0x12 counts as 2. Note-on uses the pitch and note-off the note, rounded and held to
// 0..127: 60.5 becomes 60 (3C), 61.5 becomes 62 (3E), 130 becomes 127 (7F).
TEST(BaseAudioPlugin, NotesBecomeMidiOnBusZeroInsideTheMixerLock)
{
    struct TCase {
        bool On;
        int32_t Bus;
        float Note, Pitch;
        uint8_t Velocity, Channel;
        const char* Midi;
    } Cases[] = {
        {true, 0, 60, 60, 100, 0, "midi 0 643C90 7"},
        {true, 0, 60, 60.5f, 100, 2, "midi 0 643C92 7"},  // half to even
        {true, 0, 61, 61.5f, 1, 0, "midi 0 013E90 7"},
        {true, 0, 0, 130, 127, 15, "midi 0 7F7F9F 7"},    // clamped
        {true, 0, 0, -3, 64, 0, "midi 0 400090 7"},
        {true, 3, 64, 64, 90, 1, "midi 0 5A4091 7"},      // bus 0 whatever the bus
        {true, 0, 60, 60, 100, 0x12, "midi 0 643C92 7"},  // the channel never changes the status
        {false, 0, 60.4f, 72, 30, 1, "midi 0 1E3C81 7"},  // the note, not the pitch
        {false, 2, 200, 0, 0, 9, "midi 0 007F89 7"},
    };
    for (const TCase& C : Cases) {
        // A fresh host for each case, so the log holds just the three expected entries.
        TLogHost Host;
        TMidiPlugin P(Host);
        if (C.On)
            P.ProcessNoteOn(C.Bus, 1, C.Note, C.Pitch, C.Velocity, C.Channel, 100, nfIsRealtime, 7, nullptr);
        else
            P.ProcessNoteOff(C.Bus, 1, C.Note, C.Velocity, C.Channel, 0, 7);
        EXPECT_EQ(Host.Log, (std::vector<std::string>{"lock", C.Midi, "unlock"})) << C.Pitch;
    }
}

// The arguments of InitIOSettings are the input and output bus counts from before the change.
// Settings below those counts are kept; the ones from there on take the default of their bus.
TEST(BaseAudioPlugin, NewBusesStartFromTheirDefaultAndOldOnesKeepTheirSettings)
{
    TBaseAudioPlugin P(nullptr, nullptr, {});
    P.NumInputs = 1;
    P.InputProps.resize(1);
    P.InputProps[0].ActiveByDefault = true;
    P.InitIOSettings(0, 0);
    ASSERT_EQ(P.InputSettings.size(), 1u);
    EXPECT_TRUE(P.InputSettings[0].IsActive);
    // The opposite of the bus's default, so an overwritten setting would show.
    P.InputSettings[0] = {7, false};

    P.NumInputs = 3;
    P.InputProps.resize(3);
    P.InputProps[1].ActiveByDefault = true;
    P.NumOutputs = 2;
    P.OutputProps.resize(2);
    P.OutputProps[0].ActiveByDefault = true;
    // One input had settings already, so bus 0 stays at {7, false} while buses 1 and 2 and both
    // outputs start from their defaults.
    P.InitIOSettings(1, 0);
    ASSERT_EQ(P.InputSettings.size(), 3u);
    EXPECT_EQ(P.InputSettings[0].Assignment, 7u);
    EXPECT_FALSE(P.InputSettings[0].IsActive);
    EXPECT_TRUE(P.InputSettings[1].IsActive);
    EXPECT_FALSE(P.InputSettings[2].IsActive);
    ASSERT_EQ(P.OutputSettings.size(), 2u);
    EXPECT_TRUE(P.OutputSettings[0].IsActive);
    EXPECT_FALSE(P.OutputSettings[1].IsActive);

    P.ActivateIO(false, 1, true);
    EXPECT_TRUE(P.OutputSettings[1].IsActive);
    P.ActivateIO(true, 0, true);
    EXPECT_TRUE(P.InputSettings[0].IsActive);
    // 3 is one past the last input and -1 lies before the first output; both are ignored, and the
    // list does not grow.
    P.ActivateIO(true, 3, true); // no such bus
    P.ActivateIO(false, -1, true);
    EXPECT_EQ(P.InputSettings.size(), 3u);
}

// The plugin frees the editors added to it. An editor added twice is held once, since a second
// entry would free it twice, and null is not added.
TEST(BaseAudioPlugin, OwnsItsEditorsOnceEachAndInvalidatesThePluginsOwnOnlyWhenAsked)
{
    int Freed = 0, Invalidated = 0;
    {
        TBaseAudioPlugin P(nullptr, nullptr, {});
        auto* Own = new TCountedEditor(&P, Freed, Invalidated, true);
        auto* Wrapper = new TCountedEditor(&P, Freed, Invalidated, false);
        P.AddEditor(Own);
        P.AddEditor(Own);
        P.AddEditor(Wrapper);
        P.AddEditor(nullptr);
        EXPECT_EQ(P.GetEditorCount(), 2);
        EXPECT_EQ(P.GetEditors(0), Own);
        EXPECT_EQ(P.GetEditors(1), Wrapper);
        EXPECT_EQ(P.GetEditors(2), nullptr);
        // False reaches only the plugin's own editor, so the count is 1. True then reaches both,
        // which makes 3.
        P.InvalidateEditors(false);
        EXPECT_EQ(Invalidated, 1);
        P.InvalidateEditors(true);
        EXPECT_EQ(Invalidated, 3);
    }
    // Checked after the block, once the plugin's destructor has run.
    EXPECT_EQ(Freed, 2);
}

// Follows calls on the plugin through to the log of its host, and checks that those not meant to
// be announced stay silent.
TEST(BaseAudioPlugin, WhatThePluginTellsReachesTheOwnersHost)
{
    TLogHost Host;
    TBaseAudioPlugin P(&Host, nullptr, {});
    P.IsLoading = true;
    P.DoPluginLoaded();
    EXPECT_FALSE(P.IsLoading);
    // The hint goes in as UTF-8 and reaches the host as UTF-16.
    P.DoHint("Gr\xC3\xBC\xC3\x9F", true);
    EXPECT_EQ(Host.Hint, u"Grüß");
    // The last argument decides whether the host is told: 0.5 leaves no entry, 0.25 does. The
    // preset name calls below work the same way.
    P.SetParamValue(4, 0.5f, true, false);
    P.SetParamValue(4, 0.25f, true, true);
    std::u16string Preset = u"Warm";
    P.SetPresetName(0, Preset, false);
    P.SetPresetName(0, Preset, true);
    EXPECT_EQ(Host.Log, (std::vector<std::string>{"loaded", "hint direct", "param 4 0.250000", "stuff 1 post"}));
    P.SetActive(true);
    EXPECT_TRUE(P.IsActive);
    P.SetIOLatency(64, 128);
    EXPECT_EQ(P.InputLatency, 64);
    EXPECT_EQ(P.OutputLatency, 128);
}

// Hooks are shared by the whole process, so any left over are removed before the test starts.
TEST(BaseAudioPlugin, ModuleHooksOnlyWhenTheInfoAsksAndGoneWithThePlugin)
{
    RemoveLoadHooks();
    TAudioPluginInfo Info;
    {
        TBaseAudioPlugin Quiet(nullptr, &Info, {});
        // The flag is not set yet, so the call installs nothing.
        Quiet.InstallModuleHooks(nullptr);
        EXPECT_EQ(LoadHook(0), nullptr);
        Info.Flags = AudioPluginFlag_ModuleHooks;
        TBaseAudioPlugin Hooked(nullptr, &Info, {});
        Hooked.InstallModuleHooks(nullptr);
        EXPECT_NE(LoadHook(0), nullptr);
        EXPECT_NE(LoadHook(4), nullptr); // the message boxes too
        Hooked.RemoveModuleHooks();
        EXPECT_EQ(LoadHook(0), nullptr);
        // Installed once more and left in place, so that the check after the block shows the
        // destructor removing them.
        Hooked.InstallModuleHooks(nullptr);
    }
    EXPECT_EQ(LoadHook(0), nullptr);
}

// A key gives a character only when it stands for exactly one. Shift changes A to upper case and 1
// to an exclamation mark, and Ctrl with A gives control code 1. Function keys, and Ctrl with 1,
// give 0.
TEST(BaseAudioPlugin, AKeyGivesItsOneCharacterWithTheModifiersGiven)
{
    TBaseAudioPlugin P(nullptr, nullptr, {});
    struct TCase {
        uint16_t Key;
        TShiftState Shift;
        char Character;
    } Cases[] = {{'A', ssShift, 'A'}, {'A', 0, 'a'}, {'1', ssShift, '!'}, {'7', 0, '7'},
                 {'A', ssCtrl, 1},    {VK_F1, 0, 0}, {VK_F1, ssShift, 0}, {'1', ssCtrl, 0}};
    for (const TCase& C : Cases)
        EXPECT_EQ(P.VirtualKeyToAscii(C.Key, C.Shift), C.Character) << C.Key << " " << C.Shift;
}
