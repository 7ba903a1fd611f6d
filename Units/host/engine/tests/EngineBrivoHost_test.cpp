// The engine's host object in the program's graph, called by the recorder plugin through the
// raw vtable slots as a plugin built against the contract would.
#include "Units/host/engine/EngineBrivoHost.h"
#include "Units/audio/WaveTables.h"
#include "Units/base/AllTools_Text.h"
#include "Units/host/engine/PlugTextBuffer.h"
#include "Units/host/engine/tests/BrivoHostRig.h"
#include "engine/app/VisualUpdates.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanWAVSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/StateModel.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"
#include "engine/mixer/KV720Tables.h"
#include "Units/audio/WaveShapes.h"
#include "Units/audio/VolPan.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/controls/NameEditForm.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <thread>

namespace {

// Checks the host's services by loading a recorder plugin into a channel or mixer slot, having it
// call the host by slot number with raw arguments, and comparing the answers with the engine's own
// state. The fixture's Links object plays the surrounding program: its MIDI port, queue, file
// dialog and controller links. The recorder's log shows what the engine sent back to the plugin.
// That log and the MIDI lists keep growing during a test, so tests reset them or compare sizes
// before and after. Two tests queue their calls first and let the plugin make them from inside its
// own render.
TEST(BrivoHostObject, TheGraphMakesTheEnginesHostWithItsFields)
{
    // Each part of the version gets three decimal digits: 12 * 1000000 + 1 * 1000 + 3 = 12001003.
    EXPECT_EQ(VersionStrToInt(u"12.1.3"), 12001003);
    TEngineRig Rig;
    TEngineBrivoHost* Host = Rig.E.BrivoHost();
    ASSERT_NE(Host, nullptr);
    EXPECT_EQ(BrivoPlugHost, Host);
    EXPECT_EQ(Host->HostVersion, VersionStrToInt(ProgramVersionText));
    EXPECT_EQ(Host->Flags, 0);
    // The host has ten table entries whatever wtCount is, and those past the last real table must
    // be null rather than left unset.
    for (int32_t I = 0; I < 10; ++I)
        EXPECT_EQ(Host->WaveTables[I], I < wtCount ? static_cast<void*>(WaveTables[I]) : nullptr) << I;
    EXPECT_EQ(Host->TempBuffers[0], Rig.E.Mix().MainRenderer.TempMixBuffer[0]);
}

TEST_F(BrivoHostServices, SendAndInsertBuffersAreTracksOfTheTableAndMarkThem)
{
    // The channel plays into track 102, close to the end of the table, so a small insert offset
    // already runs past the last track, 103.
    TPublicChannel& C = RecorderChannel(102);
    struct TCase {
        int32_t Slot;
        intptr_t Arg;
        int32_t Track;  // -1: nil
    };
    // A negative send number counts back from the end of the 104 tracks: -1 gives 103, -104 gives
    // 0, and -105 is out of range and gives nil. Insert numbers are offsets from the channel's own
    // track and are clamped instead of refused: 102 + 5 becomes 103, and 102 - 200 becomes 0.
    const TCase Cases[] = {
        {Slot_SendBuffer, -1, 103}, {Slot_SendBuffer, -104, 0},   {Slot_SendBuffer, 0, -1},
        {Slot_SendBuffer, 5, -1},   {Slot_SendBuffer, -105, -1},  {Slot_SendBuffer, INT32_MIN, -1},
        {Slot_InsBuffer, 5, 103},   {Slot_InsBuffer, 0, 102},     {Slot_InsBuffer, -200, 0},
        {Slot_InsBuffer, 1000, 103},
    };
    for (const TCase& K : Cases) {
        // The marks are wiped before each case so that the 2 found in Used can only come from the
        // call just made.
        ClearUsed();
        void* Got = Buffer(C, K.Slot, K.Arg);
        if (K.Track < 0) {
            EXPECT_EQ(Got, nullptr) << K.Slot << " " << K.Arg;
            continue;
        }
        EXPECT_EQ(Got, Track(K.Track).Buffer()) << K.Slot << " " << K.Arg;
        EXPECT_EQ(int32_t(Track(K.Track).Used), 2) << K.Slot << " " << K.Arg;
    }
}

TEST_F(BrivoHostServices, AMixerSlotsInputsAreTheTracksSendingToItsTrack)
{
    // The plugin sits on track 5 and track 3 is routed into it, which makes track 3 its input
    // number 0.
    TPluginRack& Slot = RecorderSlot(5);
    Route(3, 5, true);
    // The host passes the source track's Used value on in the Flags of the returned record, so it
    // is given a known value here.
    Track(3).Used = 2;
    // Only one track was routed in by the test, so index 1 is already past the end. The negative
    // indices, down to the smallest possible one, must give nil without being used as positions.
    const std::pair<intptr_t, int32_t> Cases[] = {{0, 3}, {1, -1}, {-1, -1}, {INTPTR_MIN, -1}};
    for (auto [Index, Expected] : Cases) {
        // The record starts with a non-null pointer, so a null afterwards proves that the host
        // wrote it and did not just leave the record alone.
        TIOBuffer B{reinterpret_cast<void*>(1), 77};
        Call(Slot, {Slot_InBuffer, {Index, Ptr(&B)}});
        EXPECT_EQ(B.Buffer, Expected < 0 ? nullptr : Track(Expected).Buffer()) << Index;
        if (Expected >= 0) {
            EXPECT_EQ(B.Flags, 2u) << Index;
        }
    }
    // A channel has no inputs.
    TPublicChannel& C = RecorderChannel(1);
    TIOBuffer B{reinterpret_cast<void*>(1), 0};
    Call(C, {Slot_InBuffer, {0, Ptr(&B)}});
    EXPECT_EQ(B.Buffer, nullptr);
}

TEST_F(BrivoHostServices, AnOutputBufferHoldsItsTracksLockUntilItIsGivenBack)
{
    TPluginRack& Slot = RecorderSlot(5);
    TIOBuffer B{nullptr, 0};
    // Clearing the marks makes the Used value checked below the work of the output call itself.
    ClearUsed();
    Call(Slot, {Slot_OutBuffer, {7, Ptr(&B)}});  // past the end: the last destination, the master
    ASSERT_EQ(B.Buffer, Track(0).Buffer());
    EXPECT_EQ(int32_t(Track(0).Used), 2);
    EXPECT_FALSE(FreeForOthers(Track(0))) << "another thread must wait while the plugin writes";
    std::atomic<bool> Waited{false};
    // This thread wants the same track lock. Whether it gets there before or after the release
    // below, it can finish only once the plugin's hold has ended.
    std::thread Writer([&] {
        Track(0).LockBuffer();
        Waited = true;
        Track(0).UnlockBuffer();
    });
    // Flags 1 turns the same slot into the release call. The index must be the one used to take
    // the buffer, since it is what leads the host back to the locked track.
    B.Flags = 1;
    Call(Slot, {Slot_OutBuffer, {7, Ptr(&B)}});
    // If the release failed to unlock the track, the writer would stay blocked and the test would
    // hang here.
    Writer.join();
    EXPECT_TRUE(Waited);

    // Routed nowhere: nothing, and no lock taken.
    Route(5, 0, false);
    // A non-null start value again, so that the null below is the host's answer.
    TIOBuffer None{reinterpret_cast<void*>(1), 0};
    Call(Slot, {Slot_OutBuffer, {0, Ptr(&None)}});
    EXPECT_EQ(None.Buffer, nullptr);

    // A channel writes to its target track and the ones after it.
    TPublicChannel& C = RecorderChannel(100);
    TIOBuffer Ch{nullptr, 0};
    // Index 2 from a channel on track 100 gives 100 + 2 = 102.
    Call(C, {Slot_OutBuffer, {2, Ptr(&Ch)}});
    EXPECT_EQ(Ch.Buffer, Track(102).Buffer());
    Ch.Flags = 1;
    // The buffer is given back so that track 102 does not stay locked, which the next check
    // confirms from outside.
    Call(C, {Slot_OutBuffer, {2, Ptr(&Ch)}});
    EXPECT_TRUE(FreeForOthers(Track(102)));
}

TEST_F(BrivoHostServices, SampleHandlesLoadTellAndFreeTheirSample)
{
    vntest::TTempFolder Files;
    // The file's rate of 22050 matters further down: it is half the mixing rate, which tells a
    // resampled load from one that keeps the file's own rate.
    WriteTestWAV(Files.Path("Tone.wav"), 22050, 441, TestTone);
    TPublicChannel& C = RecorderChannel(1);
    // This buffer is both input and output: the host reads the file name from it and also writes
    // names back into it.
    char Name[261] = {};
    std::strcpy(Name, Files.Path("Tone.wav").c_str());
    intptr_t Handle = 0;
    ASSERT_TRUE(Call(C, {Slot_LoadSample, {Ptr(&Handle), Ptr(Name), 0, 0}}).Result);
    ASSERT_NE(Handle, 0);
    // The handle is the address of a channel in disguise. W refers to that channel's sample object
    // and is still used after later loads into the same handle, so those loads must reuse the
    // object.
    TWAVSample& W = *reinterpret_cast<TChannel*>(Handle)->WAVSample;
    EXPECT_GT(W.Length, 0);
    // The loading mark is up only during the load and has to be down again when the call returns,
    // also after a cancelled dialog.
    EXPECT_FALSE(Host->LoadingSampleForPlugin());

    // Size 100 is no size the host knows: the defaults. 96 is the old record: stereo 16-bit.
    TSampleInfo Info;
    // The record is filled with junk so that a default the host forgets to write shows up as a
    // wrong value.
    std::memset(&Info, 0x5A, sizeof(Info));
    Info.Size = 100;
    Call(C, {Slot_SampleInfo, {Handle, Ptr(&Info)}});
    // The record is packed: its pointer and double are read through copies.
    EXPECT_EQ(DataOf(Info), nullptr);
    EXPECT_EQ(Info.Length, 0);
    EXPECT_EQ(Info.LoopStart, -1);
    EXPECT_EQ(Info.LoopEnd, 2147483647);
    EXPECT_EQ(RateConvOf(Info), 1.0);
    EXPECT_EQ(Info.NumChans, 2);
    EXPECT_EQ(Info.Format, 0);
    // With 108 as the size the host describes the sample as it is. Size must be set before each
    // call because the host chooses the record's layout by it.
    Info.Size = 108;
    Info.NumChans = Info.Format = -1;
    // These are copied before the size 96 request further down, after which the sample is expected
    // to be stereo 16-bit whatever it was before.
    const TWAVNumChans OwnChans = W.FNumChans;
    const TWAVFormat OwnFormat = W.FFormat;
    Call(C, {Slot_SampleInfo, {Handle, Ptr(&Info)}});
    EXPECT_EQ(Info.NumChans, OwnChans);
    EXPECT_EQ(Info.Format, OwnFormat);
    EXPECT_EQ(DataOf(Info), W.GetFrameAt(0));
    EXPECT_EQ(Info.Length, W.Length);
    // The ratio is the sample's rate over the mixing rate, so 1.0 means that it plays without
    // conversion.
    EXPECT_DOUBLE_EQ(RateConvOf(Info), W.FSmpRate / Rig.E.Mix().MixSampleRate);
    Info.Size = 96;
    Call(C, {Slot_SampleInfo, {Handle, Ptr(&Info)}});
    EXPECT_EQ(Info.NumChans, 2);
    EXPECT_EQ(Info.Format, 0);
    // The sample object is checked as well as the record, because the plugin will read the data in
    // the format it was told.
    EXPECT_EQ(W.FNumChans, 2);
    EXPECT_EQ(W.FFormat, WF_16I);

    // Regions out of range come back zeroed.
    for (int32_t Region : {0, -1, 1 << 30}) {
        TSampleRegion R;
        // Non-zero junk in the record makes sure that the zeros compared below were written by the
        // host.
        std::memset(&R, 0xAB, sizeof(R));
        Call(C, {Slot_SampleRegion, {Handle, Region, Ptr(&R)}});
        const TSampleRegion Zero{};
        EXPECT_EQ(std::memcmp(&R, &Zero, sizeof(R)), 0) << Region;
    }

    // Flags 4 asks for the file name only.
    std::memset(Name, 0, sizeof(Name));
    // The result is false because nothing is loaded, even though the name is delivered.
    EXPECT_FALSE(Call(C, {Slot_LoadSample, {Ptr(&Handle), Ptr(Name), 0, 4}}).Result);
    EXPECT_EQ(Utf8ToUtf16(Name), W.SampleFileName);
    EXPECT_FALSE(W.SampleFileName.empty());
    // Flags 2 keeps no file reference.
    std::strcpy(Name, Files.Path("Tone.wav").c_str());
    // The handle is not zero, so the file goes into the existing channel and W still refers to the
    // right sample.
    EXPECT_TRUE(Call(C, {Slot_LoadSample, {Ptr(&Handle), Ptr(Name), 0, 2}}).Result);
    EXPECT_EQ(W.SampleFileName, u"-");

    // The dialog: cancelled, nothing changes; chosen, its file is loaded and written back.
    intptr_t Fresh = 0;
    std::strcpy(Name, "Voice.speech");
    // Flags 1 opens the dialog. Links->Chosen has not been set yet, which the dialog treats as
    // cancelled.
    EXPECT_FALSE(Call(C, {Slot_LoadSample, {Ptr(&Fresh), Ptr(Name), 0, 1}}).Result);
    EXPECT_EQ(Fresh, 0);
    EXPECT_FALSE(Host->LoadingSampleForPlugin());
    Links->Chosen = Files.Path16("Tone.wav");
    EXPECT_TRUE(Call(C, {Slot_LoadSample, {Ptr(&Fresh), Ptr(Name), 0, 1}}).Result);
    EXPECT_NE(Fresh, 0);
    EXPECT_EQ(std::string(Name), Files.Path("Tone.wav"));
    // The second dialog starts from the same name as the first, which also shows that the
    // cancelled one left the plugin's buffer untouched.
    EXPECT_EQ(Links->DialogStarts, (std::vector<std::u16string>{u"Voice.speech", u"Voice.speech"}));
    int32_t Length = 0;
    // Slot 14 returns the sample's data pointer and writes its length through the second argument.
    void* Data = reinterpret_cast<void*>(Call(C, {14, {Fresh, Ptr(&Length)}}).Result);
    EXPECT_NE(Data, nullptr);
    EXPECT_GT(Length, 0);

    // Loading resamples to the mixing rate unless flags bit 3 keeps the file's own.
    const std::pair<int32_t, double> Rates[] = {{0, 1.0}, {8, 0.5}};
    for (auto [Flags, Conv] : Rates) {
        intptr_t H = 0;
        std::strcpy(Name, Files.Path("Tone.wav").c_str());
        ASSERT_TRUE(Call(C, {Slot_LoadSample, {Ptr(&H), Ptr(Name), 0, Flags}}).Result);
        TSampleInfo I{};
        I.Size = sizeof(TSampleInfo);
        Call(C, {Slot_SampleInfo, {H, Ptr(&I)}});
        EXPECT_DOUBLE_EQ(RateConvOf(I), Conv) << Flags;
        Call(C, {Slot_CloseSample, {H}});
    }

    // Closed handles are freed (AddressSanitizer sees any use after); a second close is nothing.
    Call(C, {Slot_CloseSample, {Handle}});
    Call(C, {Slot_CloseSample, {Handle}});
    Call(C, {Slot_CloseSample, {Fresh}});
}

TEST_F(BrivoHostServices, PluginMIDIGoesToOneDestinationOnly)
{
    TRecordingMIDIOut Devices;
    SetBrivoMIDIOut(&Devices);
    TPublicChannel& Sender = RecorderChannel(1);
    TPublicChannel& Listener = RecorderChannel(2);
    // Both plugins ask for MIDI input and both are put on the lists, so the sender would be
    // offered its own message if the host did not leave it out.
    Listener.WantMIDIIn = Sender.WantMIDIIn = true;
    Listener.AddToPlugLists();
    Sender.AddToPlugLists();
    // Messages for the host program are stamped with the start of the current slice, and 37 is
    // easy to recognise in the log.
    Rig.E.Routine().SliceStart = 37;
    // The bytes from the lowest up are 0x90 note on, 0x3C = note 60, 0x40 = velocity 64 and 0x0A =
    // port 10.
    const uint32_t Msg = 0x0A403C90;  // a note on port 10
    enum TWhere { None, ToHost, ToQueue, ToDevices };
    struct TCase {
        const char* Name;
        bool Consumed;
        int32_t HostPort;
        bool Queue;
        TWhere Where;
    };
    // The order is the order of precedence. The first case also matches the port and has a queue,
    // yet goes nowhere because a plugin took it; each later case drops the condition that won
    // before it.
    const TCase Cases[] = {
        {"consumed by a MIDI-input plugin", true, 10, true, None},
        {"the host program's port", false, 10, true, ToHost},
        {"another port, with the queue", false, 3, true, ToQueue},
        {"another port, no queue", false, 3, false, ToDevices},
    };
    for (const TCase& K : Cases) {
        Listener.BrivoPlug->Dispatcher(RecorderConsumeMIDI, K.Consumed, 0);
        Links->Port = K.HostPort;
        Links->HasQueue = K.Queue;
        // The three lists are not cleared between cases, so each case is judged by how much they
        // grew.
        const size_t Host = Links->ToHost.Items().size(), Queue = Links->Queued.Items().size(),
                     Sent = Devices.Sent.Items().size();
        Call(Sender, {Slot_MIDIOutDelayed, {intptr_t(Msg)}});
        EXPECT_EQ(Links->ToHost.Items().size() - Host, K.Where == ToHost ? 1u : 0u) << K.Name;
        EXPECT_EQ(Links->Queued.Items().size() - Queue, K.Where == ToQueue ? 1u : 0u) << K.Name;
        EXPECT_EQ(Devices.Sent.Items().size() - Sent, K.Where == ToDevices ? 1u : 0u) << K.Name;
    }
    Listener.BrivoPlug->Dispatcher(RecorderConsumeMIDI, 0, 0);
    // Each destination has its own time stamp: the slice start for the host program, the song
    // position in ticks for the queue, and 0 for the devices.
    EXPECT_EQ(Links->ToHost.Items().back(), (TRecordedMIDI{37, Msg}));
    EXPECT_EQ(Links->Queued.Items().back(), (TRecordedMIDI{Rig.E.Song().GetSongPosTicksInt(), Msg}));
    EXPECT_EQ(Devices.Sent.Items().back(), (TRecordedMIDI{0, Msg}));
    // The sender is never offered its own message.
    const TCallLog& SenderLog = *RecorderLog(Sender);
    int32_t Offered = 0;
    for (int32_t I = 0; I < SenderLog.Count; ++I)
        Offered += SenderLog.Calls[I].Slot == 16;
    // Four cases with one offer each to the listener make 4; offers to the sender as well would
    // make 8.
    EXPECT_EQ(Offered, 4) << "the listener's offers share the library's log; the sender's would make more";
    // Devices is a local object, so the global pointer to it must be cleared before the test
    // returns.
    SetBrivoMIDIOut(nullptr);
}

TEST_F(BrivoHostServices, VoiceCallsAnswerForTheHostVoiceAndEndIt)
{
    TPublicChannel& C = RecorderChannel(1);
    auto Start = [&](int32_t From, int32_t To) { return StartNote(C, From, To); };
    // The answer is cut to 32 bits, since float answers travel as their bit pattern in an integer
    // and are turned back by AsFloat.
    auto Event = [&](TMixVoice* V, intptr_t ID, intptr_t Value = 0) {
        return int32_t(Call(C, {Slot_VoiceProcessEvent, {Ptr(V), ID, Value, 0}}).Result);
    };
    auto AsFloat = [](int32_t Bits) {
        float F;
        std::memcpy(&F, &Bits, sizeof(F));
        return F;
    };
    TMixVoice* V = Start(10, 58);
    ASSERT_NE(V, nullptr);
    // The recorder gives its voices the handle 9, which is what the kill log is compared with at
    // the end.
    ASSERT_EQ(V->VoiceHandle, 9);
    // Volume is turned back into velocity by a logarithm to base 11: volume 0 gives 0, and volume
    // 1 gives log(11) / log(11) * 0.78125 = 0.78125, which is 100 / 128.
    const float Velocity = std::log(V->Levels.InitLevels.Vol * 10.0f + 1.0f) / std::log(11.0f) * 0.78125f;
    // Event 1 asks for the note's length: 58 - 10 = 48.
    EXPECT_EQ(Event(V, 1), 48);
    EXPECT_EQ(Event(V, 2), V->Color);
    EXPECT_FLOAT_EQ(AsFloat(Event(V, 3)), Velocity);
    EXPECT_FLOAT_EQ(AsFloat(Event(V, 4)), V->RelVelocity);
    EXPECT_FLOAT_EQ(AsFloat(Event(V, 5)), 2 - 2 * V->RelVelocity);
    // An event number the host does not know is answered with 0.
    EXPECT_EQ(Event(V, 99), 0);
    TVoiceInfo Info{};
    EXPECT_EQ(Event(V, 7, Ptr(&Info)), 0);
    EXPECT_EQ(Info.Length, V->EndPos - V->StartPos);
    EXPECT_EQ(Info.Color, V->Color);
    EXPECT_FLOAT_EQ(Info.Velocity, Velocity);
    EXPECT_EQ(Info.Flags, 1);
    // Event 6 with the value 0 unlinks the voice from its velocity, so its final volume becomes
    // the channel's own level.
    EXPECT_EQ(Event(V, 6, 0), 0);
    EXPECT_FALSE(V->LinkVelocity);
    EXPECT_FLOAT_EQ(V->Levels.FinalLevels.Vol, C.Levels.Vol);

    TMixVoice* Open = Start(0, OpenNoteEnd);
    ASSERT_NE(Open, nullptr);
    // A note without an end has no length to report, so the answer is -1.
    EXPECT_EQ(Event(Open, 1), -1);

    // Killed by the plugin without its handle: the plugin hears nothing more of it; with its
    // handle, the engine kills the plugin's voice too when it ends the host's.
    TCallLog& Log = *RecorderLog(C);
    Call(C, {Slot_VoiceKill, {Ptr(V), 0}});
    EXPECT_EQ(V->MixState, MS_Killed);
    EXPECT_EQ(V->EndPos, NoPosition);
    // With the handle cleared, the engine can no longer reach the plugin's voice through this one,
    // and questions about it are answered with -1.
    EXPECT_EQ(V->VoiceHandle, -1);
    EXPECT_EQ(Event(V, 1), -1);
    Call(C, {Slot_VoiceKill, {Ptr(Open), 1}});
    // The log is emptied so that only the kills caused by ending all voices are counted.
    Log.Count = 0;
    KillAllVoices(Rig.E.Voices());
    int32_t Kills = 0;
    for (int32_t I = 0; I < Log.Count; ++I)
        if (Log.Calls[I].Slot == 11) {
            ++Kills;
            EXPECT_EQ(Log.Calls[I].Args[0], 9);
        }
    // Only the voice that was killed with its handle leads to a kill in the plugin. The other had
    // its handle cleared, and passing it on would make the count 2.
    EXPECT_EQ(Kills, 1);
}

TEST_F(BrivoHostServices, AParameterChangeIsAnEventValueAndTheLastTweak)
{
    TPublicChannel& C = RecorderChannel(1);
    // The count is set by hand so that parameter 3 is within the channel's range.
    C.NumParams = 8;
    TCallLog& Log = *RecorderLog(C);
    Log.Count = 0;
    Call(C, {Slot_OnParamChanged, {3, 40000}});
    EXPECT_EQ(C.LastTweakedParamNum, 3);
    bool Set = false;
    for (int32_t I = 0; I < Log.Count; ++I) {
        const TRecordedCall& K = Log.Calls[I];
        // 960 is 512 + 256 + 128 + 64. All four bits must be set, while further flags in the same
        // argument are allowed.
        if (K.Slot == 6 && K.Args[0] == 3 && (int32_t(K.Args[2]) & 960) == 960) {
            Set = true;
            EXPECT_EQ(K.Args[1], 40000);
        }
    }
    EXPECT_TRUE(Set) << "the plugin's parameter 3 is set with the flags 960";
}

TEST_F(BrivoHostServices, NestedSuspendsStopTheOutputOnceAndHoldTheMixerLock)
{
    vntest::TTempFolder Files;
    TTrappedOutput Output(Files.Path("Out.wav"));
    Rig.E.OpenAudioOutput();
    ASSERT_EQ(Rig.E.Output().OutputDeviceKind, OutputKind_DirectSound);
    TPublicChannel& C = RecorderChannel(1);
    // The ring belongs to the DirectSound output, which is why the device kind is asserted first.
    const TStreamRing& Ring = Rig.E.Output().DS.Ring;
    ASSERT_TRUE(Ring.Playing());
    Call(C, {Slot_SuspendOutput});
    Call(C, {Slot_SuspendOutput});
    EXPECT_EQ(Rig.E.Output().OutputSuspendCount, 2);
    EXPECT_FALSE(Ring.Playing());
    bool Free = true;
    // The lock is held by the calling thread, so the attempt has to come from another one. Joining
    // at once makes it safe to read Free without further protection.
    std::thread([&] {
        Free = Rig.E.Mix().MixLock.TryEnter();
        if (Free)
            Rig.E.Mix().MixLock.Leave();
    }).join();
    EXPECT_FALSE(Free);
    // The count goes from 2 to 1 here, so the output must stay stopped until the second resume.
    Call(C, {Slot_ResumeOutput});
    EXPECT_FALSE(Ring.Playing());
    Call(C, {Slot_ResumeOutput});
    EXPECT_TRUE(Ring.Playing());
    EXPECT_EQ(Rig.E.Output().OutputSuspendCount, 0);
    Rig.E.CloseAudioOutput();
}

TEST_F(BrivoHostServices, MethodsNoEngineImplementsAnswerNothingAndAreLoggedOnce)
{
    TPublicChannel& C = RecorderChannel(1);
    TRecordingGUIPosts& Posts = Rig.E.VisualUpdates().Texts;
    const size_t Before = Posts.DebugLog.size();
    EXPECT_EQ(Buffer(C, Slot_MixBuffer, 0), nullptr);
    EXPECT_EQ(Call(C, {38}).Result, 0);
    // Two unsupported calls were made, but the log may grow by one line in total.
    EXPECT_EQ(Posts.DebugLog.size(), Before + 1);
}

// The methods a plugin calls while it renders, made from inside the recorder's voice render
// while the mix routine runs under the real-time trap.
TEST_F(BrivoHostServices, TheAudioThreadMethodsNeitherAllocateNorLock)
{
    TPublicChannel& C = RecorderChannel(4, RenderGenFile);
    // Without its own rendering the plugin would have no render call from which to make the queued
    // calls.
    ASSERT_TRUE(C.WantGenRender);
    TMixVoice* V = StartNote(C, 0, OpenNoteEnd);
    ASSERT_NE(V, nullptr);

    // Shaped and Expected start with the same ramp, from -0.4 to 0.35, so that the plugin's
    // shaping can be compared with a direct call of the shaper.
    float Mono[16], Stereo[32], Dest[32] = {}, Shaped[16], Expected[16];
    for (int32_t I = 0; I < 16; ++I)
        Mono[I] = Shaped[I] = Expected[I] = 0.05f * float(I - 8);
    std::fill(std::begin(Stereo), std::end(Stereo), 0.25f);
    // The previous gains already equal the requested gains of 1, so no ramp blends in and Dest
    // must be a plain sum.
    float LastL = 1, LastR = 1, LastSL = 1, LastSR = 1;
    TIOBuffer Out{nullptr, 0}, Release{nullptr, 1};
    TVoiceInfo Info{};
    Links->HasQueue = false;  // straight to the engine's MIDI sender
    // The plugin works on this array in place and writes the results back, so it must outlive the
    // render. The order counts too: entries 7 and 8 are read by position below, and the output
    // buffer is taken before it is released.
    TRecorderHostCall Calls[] = {
        {Slot_MIDIOutDelayed, {intptr_t(0x03403C90)}},
        {10, {intptr_t(0x03003C80)}},
        {11, {Ptr(Mono), Ptr(Dest), 16, Ptr(&LastL), Ptr(&LastR)}, {1, 1}},
        {12, {Ptr(Stereo), Ptr(Dest), 16, Ptr(&LastSL), Ptr(&LastSR)}, {1, 1}},
        {24, {1, 5, Ptr(Shaped), 16}, {0.5f, 0.5f, 2.0f}},
        {Slot_VoiceProcessEvent, {Ptr(V), 3, 0, 0}},
        {Slot_VoiceProcessEvent, {Ptr(V), 7, Ptr(&Info), 0}},
        {Slot_SendBuffer, {-1}},
        {Slot_InsBuffer, {1}},
        {Slot_OutBuffer, {0, Ptr(&Out)}},
        {Slot_OutBuffer, {0, Ptr(&Release)}},
        {16},
        {17},
        {18},
    };
    C.BrivoPlug->Dispatcher(RecorderCallHostOnRender, std::size(Calls), Ptr(Calls));
    TMixRoutine& R = Rig.E.Routine();
    {
        // The lock is taken before the trap is set and, as locals are destroyed in reverse order,
        // released after the trap has gone, so the test's own locking is not caught.
        TPICriticalSectionLock Lock(Rig.E.Mix().MixLock);
        vntest::AudioThreadScope Trap;
        R.RenderMixToPos(R.MixPos + Rig.E.Mix().MixBufferLength);
    }
    auto Done = reinterpret_cast<TRenderCallsDone>(dlsym(reinterpret_cast<void*>(C.DLLHandle), RenderCallsDoneName));
    // The plugin's library reports that the queued calls were made; without this the checks below
    // could be reading untouched values.
    ASSERT_TRUE(Done && Done());
    for (int32_t I = 0; I < 16; ++I) {
        // The mono call adds its input to both sides and the stereo call adds 0.25, so the first
        // frame is -0.4 + 0.25 = -0.15 on each side.
        EXPECT_FLOAT_EQ(Dest[2 * I], Mono[I] + 0.25f) << I;
        EXPECT_FLOAT_EQ(Dest[2 * I + 1], Mono[I] + 0.25f) << I;
    }
    // The call's second argument, 5, is expected to pick the table at index 4.
    ShapeWaveByTable(Expected, Expected, 16, KV720Tables().Shapers[1][4], KV720ShaperSteps - 1, 0.5f, 0.5f, 2.0f);
    for (int32_t I = 0; I < 16; ++I)
        EXPECT_FLOAT_EQ(Shaped[I], Expected[I]) << I;
    EXPECT_EQ(Calls[7].Result, Ptr(Track(103).Buffer()));
    // Insert offset 1 from the channel's track 4 gives track 5, while the output buffer at index 0
    // is track 4 itself.
    EXPECT_EQ(Calls[8].Result, Ptr(Track(5).Buffer()));
    EXPECT_EQ(Out.Buffer, Track(4).Buffer());
    EXPECT_TRUE(FreeForOthers(Track(4)));
    EXPECT_EQ(Info.Length, -1);
}

// While a render writes MIDI, a MIDI-out channel's plugin MIDI goes into the channel's track
// of the MIDI file and nowhere else.
TEST_F(BrivoHostServices, PluginMIDIWhileRenderingGoesIntoTheChannelsMIDITrack)
{
    VN_REQUIRE_TOOLS("midicsv");
    vntest::TTempFolder Files;
    TRecordingMIDIOut Devices;
    SetBrivoMIDIOut(&Devices);
    // The queue is present and the host port is 0, the port byte of the message, so both other
    // routes would accept it if rendering did not come first.
    Links->HasQueue = true;
    Links->Port = 0;
    TPublicChannel& C = RecorderChannel(1, RenderGenFile);
    C.SetIsMIDIOut(true);
    // 0x90 is a note on for channel 0, 0x3C is note 60 and 0x64 is velocity 100.
    TRecorderHostCall Calls[] = {{Slot_MIDIOutDelayed, {intptr_t(0x00643C90)}}};
    C.BrivoPlug->Dispatcher(RecorderCallHostOnRender, 1, Ptr(Calls));
    Rig.RenderToEnd(Files.Path16("Song"), TRenderOptions{.MID = true});
    auto Done = reinterpret_cast<TRenderCallsDone>(dlsym(reinterpret_cast<void*>(C.DLLHandle), RenderCallsDoneName));
    ASSERT_TRUE(Done && Done());
    const std::string Csv = vntest::ToolOutput("midicsv '" + Files.Path("Song.mid") + "'", true);
    // The fields are track, time, event, channel, note and velocity, so the note is at time 0 in
    // the file's second track.
    EXPECT_NE(Csv.find("2, 0, Note_on_c, 0, 60, 100"), std::string::npos) << Csv;
    EXPECT_TRUE(Links->Queued.Items().empty());
    EXPECT_TRUE(Links->ToHost.Items().empty());
    EXPECT_TRUE(Devices.Sent.Items().empty());
    SetBrivoMIDIOut(nullptr);
}

TEST_F(BrivoHostServices, NotificationsGainsAndTimesReachTheEngine)
{
    TPublicChannel& C = RecorderChannel(1);
    TRecordingGUIPosts& Posts = Rig.E.VisualUpdates().Texts;
    Call(C, {2, {Ptr("Cutoff: 1.2 kHz")}});
    ASSERT_FALSE(Posts.Hints.empty());
    EXPECT_EQ(Posts.Hints.back(), u"Cutoff: 1.2 kHz");

    // Gains by the pan law; the old form takes its pan as -64..64.
    const std::pair<float, int32_t> Pans[] = {{-1, -64}, {-0.5f, -32}, {0, 0}, {1, 64}, {3, 192}};
    for (auto [Pan, OldPan] : Pans) {
        float L = 9, R = 9, EL = 0, ER = 0, OL = 9, OR = 9;
        Call(C, {31, {Ptr(&L), Ptr(&R)}, {Pan, 0.8f}});
        PanVolToLR(EL, ER, Pan, 0.8f);
        EXPECT_FLOAT_EQ(L, EL) << Pan;
        EXPECT_FLOAT_EQ(R, ER) << Pan;
        Call(C, {3, {Ptr(&OL), Ptr(&OR), OldPan}, {0.8f}});
        EXPECT_FLOAT_EQ(OL, EL) << OldPan;
        EXPECT_FLOAT_EQ(OR, ER) << OldPan;
    }

    // The plugin's output controller 2 is its parameter event 2 for the controller links.
    Call(C, {19, {2, 30000}});
    // The value 30000 lands in the first field, and the event number is the channel's base plus
    // 0x8000 for its parameters plus the controller's number 2.
    EXPECT_EQ(Links->Controllers.Items(), (std::vector<TRecordedMIDI>{{30000, uint32_t(C.RECEventID + 0x8000 + 2)}}));

    // Boxes shown earlier are thrown away so that the count below covers only the two calls that
    // follow.
    TakeShownMessageBoxes();
    Call(C, {34});
    Call(C, {35});
    const std::vector<TShownMessageBox> Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Debug");
    EXPECT_EQ(Boxes[0].Message, u"LockMixThread_Shared is now obsolete!");

    // Stopped, the mixing time is the current position, rounded.
    Rig.E.Song().StoppedPos = 12.625;
    EXPECT_EQ(Call(C, {16}).Result, 13);
    EXPECT_DOUBLE_EQ(Call(C, {17}).DResult, 12.625);

    // The rename dialog cancelled: the text and colour stay.
    TControlKit Kit; // starts the controls the dialog is made of
    bool Shown = false;
    // The rename call does not return while its dialog is open, so the step that closes the dialog
    // must be queued beforehand.
    QueueCall([&] {
        auto* F = dynamic_cast<TNameEditForm*>(Screen->ActiveForm());
        ASSERT_NE(F, nullptr);
        Shown = true;
        F->ModalResult = mrCancel;
    });
    char Text[256] = "Old";
    int32_t Color = 0x123456;
    EXPECT_FALSE(Call(C, {27, {10, 20, Ptr("Name"), Ptr(Text), Ptr(&Color)}}).Result);
    EXPECT_TRUE(Shown);
    EXPECT_STREQ(Text, "Old");
    EXPECT_EQ(Color, 0x123456);
}

TEST(PlugTextBuffer, TextsAreCutAtACharacterBoundary)
{
    const std::string E2 = "\xC3\xA9";          // two bytes
    const std::string E3 = "\xE2\x82\xAC";      // three bytes
    struct TCase {
        std::string Text;
        size_t Max;
        std::string Expected;
    };
    // Max counts bytes without the terminator. Two three-byte characters with a limit of 5 leave
    // only the first, since the second would end at byte 6.
    const TCase Cases[] = {
        {"abc", 260, "abc"}, {"abcd", 3, "abc"}, {"a" + E2, 2, "a"}, {"a" + E2, 3, "a" + E2},
        {"ab" + E3, 4, "ab"}, {"ab" + E3, 5, "ab" + E3}, {E3 + E3, 5, E3}, {"", 0, ""},
    };
    for (const TCase& K : Cases) {
        // One extra byte is for the terminator, and the filling of x makes sure that a terminator
        // found there was written by the copy.
        std::vector<char> Buffer(K.Max + 1, 'x');
        CopyToPlugText(K.Text, Buffer.data(), K.Max);
        EXPECT_EQ(std::string(Buffer.data()), K.Expected) << K.Text << " " << K.Max;
    }
}

} // namespace
