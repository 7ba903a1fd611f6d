/*
 * Checks the mixer's shared resources: rate-dependent constants, buffers, meters, voice pools and
 * worker threads. The rig's links record the calls that the mixer makes to the rest of the engine,
 * so the tests can compare their exact order as well as the resulting sizes. Much of the state
 * depends on the sampling rate or the buffer length and has to be renewed together when either
 * changes.
 */
#include "engine/mixer/tests/MixTestRig.h"

#include "Units/audio/AudioMeter.h"
#include "engine/mixer/VoiceTrigger.h"

#include <gtest/gtest.h>

#include <array>

TEST(MixResources, RateConstantsAndPresetLengthsFollowTheMixingRate)
{
    // The lengths are fixed times in samples: the EQ tail is 0.2 s and the smart disable 4 s. In
    // the presets, 4 ms at 44100 is 176.4, cut to 176, and 20 ms is 882.
    struct {
        int32_t Rate, EQTail, SmartDisable;
        std::array<int32_t, 6> AttackLength, DecayLength;
    } Cases[] = {
        {44100, 8820, 176400, {0, 176, 176, 882, 4410, 8820}, {441, 441, 882, 882, 4410, 8820}},
        {48000, 9600, 192000, {0, 192, 192, 960, 4800, 9600}, {480, 480, 960, 960, 4800, 9600}},
    };
    for (auto C : Cases) {
        TMixTestRig Rig(C.Rate);
        TMixResources& Mix = Rig.Mix;
        EXPECT_EQ(Mix.EQTailSamples, C.EQTail);
        EXPECT_EQ(Mix.SmartDisableSamples, C.SmartDisable);
        // The ramp step shrinks as the rate grows, to 0.00091875 at 48000, so a ramp takes the
        // same time at any rate.
        const float Step = float(0.001 * 44100 / C.Rate);
        EXPECT_FLOAT_EQ(MixRampRes, Step);
        EXPECT_FLOAT_EQ(Mix.MainRenderer.Ramp_Res_Norm, Step);
        EXPECT_DOUBLE_EQ(Mix.MixFilterCeiling, C.Rate * 0.5 - 50);
        EXPECT_DOUBLE_EQ(Mix.MixOmegaMul, 2 * M_PI / C.Rate);
        for (int P = 0; P < DeclickerPresetCount; ++P) {
            EXPECT_EQ(Mix.Declickers[P]->ADParams[0].Length, C.AttackLength[P]) << C.Rate << " preset " << P;
            EXPECT_EQ(Mix.Declickers[P]->ADParams[1].Length, C.DecayLength[P]) << C.Rate << " preset " << P;
        }
        EXPECT_EQ(Mix.SliceCapacity(), 160);
        for (auto& R : Mix.Renderers)
            EXPECT_EQ(R->SmpRate(), C.Rate);
        // Rate followers built elsewhere are asked in turn.
        Rig.Links.Calls.clear();
        // The rate is unchanged here, yet both followers must still be called, and in this order.
        Mix.SetMixSampleRate(C.Rate);
        EXPECT_EQ(Rig.Links.Calls, (std::vector<std::string>{"RebuildBassSynthTables", "UpdateDelayCompensation"}));
    }
}

TEST(MixResources, BufferLengthChangeStopsOnlyWhatItsFlagsSay)
{
    // Plugins are always disabled around the change of their block size, whatever the flags; the
    // other calls nest around this group.
    const std::vector<std::string> Plugins = {"DisablePlugins", "UpdatePluginBlockSizes", "EnablePlugins"};
    auto With = [&](std::vector<std::string> Before, std::vector<std::string> After) {
        std::vector<std::string> All = Before;
        All.insert(All.end(), Plugins.begin(), Plugins.end());
        All.insert(All.end(), After.begin(), After.end());
        return All;
    };
    // ASIO is stopped only if it runs and both flags are set. The first three cases have it
    // running, but with at most one flag, so it is left alone.
    struct {
        bool Reapply, Suspend, ASIO;
        std::vector<std::string> Calls;
    } Cases[] = {
        {false, false, true, Plugins},
        {true, false, true, With({"ApplyDeviceBufferLength"}, {})},
        {false, true, true, With({"SuspendAudioOutput"}, {"ResumeAudioOutput"})},
        {true, true, false, With({"SuspendAudioOutput", "ApplyDeviceBufferLength"}, {"ResumeAudioOutput"})},
        {true, true, true,
         With({"StopASIO", "SuspendAudioOutput", "ApplyDeviceBufferLength"}, {"StartASIO", "ResumeAudioOutput"})},
    };
    for (auto& C : Cases) {
        TMixTestRig Rig;
        Rig.Links.ASIO = C.ASIO;
        Rig.Mix.SetMixBufferLength(2048, C.Reapply, C.Suspend);
        EXPECT_EQ(Rig.Links.Calls, C.Calls) << C.Reapply << C.Suspend << C.ASIO;
        EXPECT_EQ(Rig.Mix.MixBufferBytes, 2048 * 8);
    }
}

TEST(MixResources, ALengthChangeReturnsTheSliceCapacityTo160)
{
    TMixTestRig Rig;
    TMixResources& Mix = Rig.Mix;
    // 3000 frames plus 32 spare ones make 3032, and 3032 x 8 bytes is already a multiple of 32.
    Mix.AllocMixBuffers(3000, false);
    EXPECT_EQ(Mix.SliceCapacity(), 3032);
    EXPECT_EQ(Mix.MainRenderer.TempMixBufferBytes(), 3032 * 8);
    for (int32_t Length : {1024, 64, 8192}) {
        Mix.SetMixBufferLength(Length, false, false);
        EXPECT_EQ(Mix.SliceCapacity(), 160);
        // Track 0 has the full mix buffer and one slice buffer; the other 104 tracks have two
        // slice buffers of 1280 bytes each. A length of 1024 gives 8192 + 1280 + 266240 = 275712
        // bytes.
        EXPECT_EQ(Mix.MixBlock.BlockBytes(), size_t(RoundUpToAlignment(Length * 8)) + 1280 + 104 * 2 * 1280);
        EXPECT_EQ(Mix.MainRenderer.TempMixBufferBytes(), 1280);
        for (auto& R : Mix.Renderers)
            EXPECT_EQ(R->TempMixBufferBytes(), 1280);
        // The host keeps pointers into the temporary buffers, so it must be given the new ones
        // after each reallocation.
        EXPECT_EQ(Rig.Links.HostTempBuffers[3], Mix.MainRenderer.TempMixBuffer[3]);
    }
}

TEST(MixResources, OnlyASliceLongerThanTheCapacityGrowsTheBuffers)
{
    TMixTestRig Rig;
    TMixResources& Mix = Rig.Mix;
    // Building the rig already hands the buffers over, so the count starts afresh here.
    Rig.Links.HostTempBufferCalls = 0;
    Mix.FitSlice(160);
    EXPECT_EQ(Rig.Links.HostTempBufferCalls, 0);
    Mix.FitSlice(161);
    EXPECT_EQ(Rig.Links.HostTempBufferCalls, 1);
    // The 32 spare frames are added to the requested 161, which lets slightly longer slices fit
    // without growing again.
    EXPECT_EQ(Mix.SliceCapacity(), 193);
}

TEST(MixResources, MetersAreSetUpForTheMainContextOnARateChange)
{
    // Replaces the recording fake's meters with real ones, so that the values set by the mixer can
    // be read back.
    struct TMeterLinks : TRecordingMixEngineLinks {
        TAudioMeter Meters[FXTrackCount];
        TAudioMeter* TrackMeter(int32_t Track) override { return &Meters[Track]; }
    } Links;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix(Links, Posts, Scope);
    Mix.SetMixSampleRate(48000);
    TAudioMeter Expected;
    // The same set-up applied directly to one meter; each track's meter has to match it.
    Expected.Init(9.090909, 500, 2500, Mix.MainRenderer);
    for (const TAudioMeter& M : Links.Meters) {
        EXPECT_EQ(M.BlockLength, Expected.BlockLength);
        EXPECT_EQ(M.PeakSpeed, Expected.PeakSpeed);
        EXPECT_EQ(M.HoldInc, Expected.HoldInc);
    }
    EXPECT_EQ(Links.Meters[104].BlockLength, 436);  // 9.09 ms at 48 kHz
}

TEST(MixResources, PoolsAreMadeAheadAndFreedInFull)
{
    TMixTestRig Rig;
    TMixResources& Mix = Rig.Mix;
    EXPECT_EQ(Mix.Voices->Capacity(), 64);
    EXPECT_EQ(Mix.PLVoices->Capacity(), 64);
    EXPECT_EQ(Mix.Voices->Count(), 0);
    EXPECT_EQ(Mix.TriggerQueue->Count(), 0);
    EXPECT_EQ(Mix.TriggerQueue->BufSize(), int32_t(sizeof(TVoiceTrigger)));
    ASSERT_NE(Mix.ThreadBank, nullptr);
    // One renderer per thread of the bank, so that no two threads share temporary buffers.
    EXPECT_EQ(int32_t(Mix.Renderers.size()), Mix.ThreadBank->GetThreadCount());
    EXPECT_EQ(Mix.TaskGroup->Flags, 0);
    EXPECT_GE(Mix.MixJobs->Capacity(), 64);
    Mix.FreeVoicePools();
    // Track renderers must be released as part of freeing the pools.
    EXPECT_EQ(Rig.Links.Calls, std::vector<std::string>{"ReleaseTrackRenderers"});
    EXPECT_EQ(Mix.Voices, nullptr);
    EXPECT_EQ(Mix.TriggerQueue, nullptr);
    EXPECT_EQ(Mix.Declickers[5], nullptr);
    EXPECT_TRUE(Mix.Renderers.empty());
    EXPECT_EQ(Mix.ThreadBank, nullptr);
    EXPECT_EQ(Mix.TaskGroup, nullptr);
}

TEST(MixResources, AStartWithNoSpareVoiceIsDroppedAndLoggedThenVoicesAreMadeAhead)
{
    TMixTestRig Rig;
    TMixResources& Mix = Rig.Mix;
    std::vector<TMixVoice*> Started;
    // Six more attempts than there are voices: the last six return null and are only counted.
    for (int I = 0; I < 70; ++I)
        if (TMixVoice* V = Mix.Voices->Activate())
            Started.push_back(V);
    EXPECT_EQ(Started.size(), 64u);
    EXPECT_TRUE(Mix.Voices->NeedsTopUp());
    // Logging and allocation wait for this call, so starting a voice does neither.
    Mix.TopUpVoicePools();
    EXPECT_EQ(Rig.Posts.DebugLog, std::vector<std::string>{"Voice pool full: 6 note voices not started"});
    EXPECT_EQ(Mix.Voices->Capacity(), 128);
    EXPECT_GE(Mix.MixJobs->Capacity(), 128);
    EXPECT_NE(Mix.Voices->Activate(), nullptr);
    // Stopping a voice moves the last playing one into its place; the idle one is reused.
    TMixVoice* Last = Mix.Voices->Get(Mix.Voices->Count() - 1);
    // Both pointers are fetched before Deactivate, which changes the voice found at index 3.
    TMixVoice* Stopped = Mix.Voices->Get(3);
    Mix.Voices->Deactivate(3);
    EXPECT_EQ(Mix.Voices->Get(3), Last);
    EXPECT_EQ(Mix.Voices->Activate(), Stopped);
    Mix.TopUpVoicePools();
    // No start has failed since the last top-up, so no second message may appear.
    EXPECT_EQ(Rig.Posts.DebugLog.size(), 1u);
}
