/*
 * Follows single voices after their start, through level calculation, ticks, rendering into track
 * 1 and their end. Rendering tests read the track buffer, which holds interleaved stereo, so frame
 * F has its left side at index 2 * F. Some tests call RenderSlice alone to look at one slice
 * without the tick moving; others use Tick, which also steps levels and removes ended voices.
 * Recording links and posted messages stand in for the listeners.
 */
#include "VoiceRig.h"
#include "Units/audio/VolPan.h"
#ifndef VN_PLUG_NAME
#define VN_PLUG_NAME "Fake"
#endif
#include "Units/host/tests/plugins/TestPlug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

struct VoiceTest : ::testing::Test {
    TVoiceRig Rig;

    TMixVoice* StartOn(TChannel& C, int32_t Key) { return Rig.Start(Rig.Note(C, Key)); }
};

TEST_F(VoiceTest, SampleEndingMidSliceDecaysAfterItsLastFrameThenDies)
{
    // 100 frames against a slice of 128 make the sample end inside the first slice, with 28 frames
    // left for the decay to begin in.
    TPublicChannel& C = Rig.AddSampler(100, [](int32_t) { return 0.5; }, false);
    TMixVoice* V = StartOn(C, 60);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->EndPos, SampleEnd);
    Rig.RenderSlice();
    EXPECT_EQ(V->MixState, MS_QuickRelease);
    EXPECT_EQ(V->DeclickerMem.DecPos, TVoiceRig::Slice - 100);  // counted from frame 100
    EXPECT_NE(Rig.TrackBuffer()[2 * 99], 0.0f);
    const int32_t DecayLength = V->Declicker->ADParams[TDeclicker::Decay].Length;
    int32_t Slices = 1;
    // The limit of 100 slices keeps a voice that never dies from hanging the test.
    while (V->MixState != MS_Killed && Slices < 100) {
        Rig.RenderSlice();
        ++Slices;
    }
    // One slice holds the sample's end and the first 28 decay frames; the rest is rounded up to
    // whole slices. A decay of 441 frames, for instance, would leave 413, which is 4 more slices
    // and 5 in all.
    EXPECT_EQ(Slices, 1 + (DecayLength - (TVoiceRig::Slice - 100) + TVoiceRig::Slice - 1) / TVoiceRig::Slice);
    EXPECT_EQ(V->ShortProcess, SP_NotRendered);
    // An end position of 0 is past at any tick, so the next Tick finds the killed voice ended and
    // removes it.
    EXPECT_EQ(V->EndPos, 0);
}

TEST_F(VoiceTest, SlideOfLengthZeroCompletesInOneTick)
{
    TPublicChannel& C = Rig.AddSampler();
    TMixVoice* V = StartOn(C, 60);
    const TLevelParams Goal{0.5f, 0.25f, 7200, -0.5f, 0.5f};
    V->SlideTo(Goal, 0, Goal.Pitch);
    // Steps are the length plus one, so a length of zero still has one step to divide by and lands
    // on the goal in a single tick.
    EXPECT_EQ(V->SlideStep, 1);
    V->StepTick();
    EXPECT_EQ(V->SlideStep, 0);
    const TLevelParams& L = V->Levels.InitLevels;
    EXPECT_FLOAT_EQ(L.Pan, Goal.Pan);
    EXPECT_FLOAT_EQ(L.Vol, Goal.Vol);
    EXPECT_FLOAT_EQ(L.Pitch, Goal.Pitch);
    EXPECT_FLOAT_EQ(L.FCut, Goal.FCut);
    EXPECT_FLOAT_EQ(L.FRes, Goal.FRes);
    // The group's last levels follow the slide, too.
    EXPECT_EQ(C.ColorParams[0].LastLevels.Pitch, 7200);
}

TEST_F(VoiceTest, LevelsFromNoteChannelAndLayer)
{
    TPublicChannel& C = Rig.AddSampler();
    TPublicChannel& Layer = Rig.Rack.Add(ChanType_Layer);
    Layer.LayerList = {&C};
    Layer.LayerLevels = {0.5};
    Layer.Levels = {0.25f, 0.8f, 100, 0, 0};
    C.Levels = {-0.5f, 0.5f, -6000, 0.1f, 0.2f};
    TVoiceTrigger T = Rig.Note(Layer, 64);
    T.FinePitch = 30;
    T.Levels.Vol = 1.5f;
    // The result is not used, since a start on a layer returns null; the child's voice is taken
    // from the engine below.
    Rig.Start(T);
    ASSERT_EQ(Rig.Engine.ActiveVoiceCount(), 1);
    const TLevelParams& F = Rig.Engine.Voice(0)->Levels.FinalLevels;
    // Pitches add up, here to 6530, and so do pans: 0.25 - 0.5 = -0.25. Volumes multiply: 1.5 *
    // 0.5 * 0.8 * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(F.Pitch, 6400 - 6000 + 30 + 100 + 6000);
    EXPECT_FLOAT_EQ(F.Vol, 1.5f * 0.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(F.Pan, -0.25f);
    EXPECT_FLOAT_EQ(F.FCut, 0.1f);
}

// A constant sample makes the first slice's gains visible frame by frame.
TEST_F(VoiceTest, FirstSliceRampsInOnlyWhenAsked)
{
    TPublicChannel& C = Rig.AddSampler();
    for (const int32_t FirstTime : {1, 2}) {
        TMixVoice* V = StartOn(C, 60);
        // Set after the start and before the first slice: 1 fades in from silence, 2 has the full
        // gain from frame 0.
        V->FirstTime = FirstTime;
        Rig.RenderSlice();
        const float* Out = Rig.TrackBuffer();
        if (FirstTime == 2) {
            EXPECT_NEAR(Out[0], Out[2 * 64], 1e-6f);
            EXPECT_GT(Out[0], 0.1f);
        } else {
            EXPECT_LT(Out[0], 0.01f);
            EXPECT_GT(Out[2 * 64], Out[2 * 8]);
        }
        KillAndRemove(Rig.Engine, 0);
    }
}

// Magnitude of a real signal's frequency Bin over N frames of one side of stereo frames.
double SineBinMagnitude(const std::vector<float>& Frames, int32_t N, int32_t Bin)
{
    std::complex<double> Sum = 0;
    for (int32_t I = 0; I < N; ++I)
        Sum += double(Frames[size_t(2 * I)]) * std::polar(1.0, -2 * M_PI * Bin * I / N);
    // The factor 2 / N turns the sum into an amplitude: a sine of amplitude A that fits N frames
    // in whole cycles gives A at its own bin.
    return 2 * std::abs(Sum) / N;
}

TEST_F(VoiceTest, OctaveUpRendersTwiceTheFrequencyAtTheChannelVolume)
{
    // 1 kHz at 44.1 kHz: ten cycles in 441 frames, looped.
    TPublicChannel& C = Rig.AddSampler(441, [](int32_t I) { return 0.5 * std::sin(2 * M_PI * I / 44.1); });
    TMixVoice* V = StartOn(C, 72);
    ASSERT_NE(V, nullptr);
    constexpr int32_t N = 4410;  // 10 Hz per bin
    std::vector<float> Out;
    // The first four slices are left out so that the fade-in does not colour the spectrum.
    for (int32_t Skip = 0; Skip < 4; ++Skip)
        Rig.Tick();
    // 35 slices of 128 give 4480 frames; the 70 beyond N are ignored.
    while (int32_t(Out.size()) < 2 * N) {
        Rig.Tick();
        Out.insert(Out.end(), Rig.TrackBuffer(), Rig.TrackBuffer() + 2 * TVoiceRig::Slice);
    }
    int32_t Peak = 1;
    for (int32_t Bin = 1; Bin <= 400; ++Bin)
        if (SineBinMagnitude(Out, N, Bin) > SineBinMagnitude(Out, N, Peak))
            Peak = Bin;
    // Key 72 is an octave above 60, so 1 kHz becomes 2 kHz, and at 10 Hz per bin that is bin 200.
    EXPECT_EQ(Peak, 200);
    float L, R;
    PanVolToLR(L, R, C.Levels.Pan, C.Levels.Vol);
    EXPECT_NEAR(SineBinMagnitude(Out, N, 200), 0.5 * L, 0.01 * L);
}

TEST_F(VoiceTest, KeyboardMessagesOnlyForChannelsShowingAKeyboard)
{
    TPublicChannel& C = Rig.AddSampler();
    TRecordingGUIPosts& Posts = Rig.Rack.SongRig.Posts;
    TMixVoice* V = StartOn(C, 60);
    EXPECT_EQ(V->VisualKeyNum, VisualWithoutKey);
    // Activity is counted with or without a keyboard; only the messages depend on HasVisualKb.
    EXPECT_EQ(C.Activity.Ref.load(), 1);
    V->Release();
    EXPECT_EQ(C.Activity.Ref.load(), 0);
    EXPECT_EQ(Posts.PostedCount(), 0);

    C.HasVisualKb = 1;
    V = StartOn(C, 64);
    V->Release();
    ASSERT_EQ(Posts.PostedCount(), 2);
    EXPECT_EQ(Posts.Posted(0).Id, 1);
    EXPECT_EQ(Posts.Posted(0).Index, C.ChanIndex);
    // The key sits in the low 16 bits. The high 16 bits hold 100 at the start and 0xFFFF at the
    // release.
    EXPECT_EQ(uint32_t(Posts.Posted(0).Value), 64u | 100u << 16);
    EXPECT_EQ(uint32_t(Posts.Posted(1).Value), 64u | 0xFFFFu << 16);
}

TEST_F(VoiceTest, AutomationClipSendsChangedValuesOnlyClamped)
{
    TPublicChannel& Clip = Rig.Rack.Add(ChanType_AutoClip);
    Clip.ACArticulator->InitWith(0.25f);
    Clip.ACArticulator->BaseLevel = 0;
    Clip.ACArticulator->EnvLevel = 1;
    TMixVoice* V = StartOn(Clip, 60);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->ShortProcess, SP_AutomationClip);
    V->ACMaxPos = 1e9;  // a long clip
    std::vector<int32_t> Sent;
    const auto Step = [&](int32_t Ticks) {
        for (int32_t I = 0; I < Ticks; ++I)
            StepAutomationClipVoices(Rig.Engine);
        for (int32_t I = 0; I < Rig.Links.CallCount(); ++I) {
            const auto& Call = Rig.Links.Call(I);
            if (Call.Kind != TRecordingVoiceLinks::LinkValue)
                continue;
            EXPECT_EQ(Call.ID, Clip.RECEventID);
            Sent.push_back(Call.Value);
        }
        Rig.Links.Clear();
    };
    // Drops the calls recorded while the voice started, so that only the steps below are counted.
    Rig.Links.Clear();
    Step(3);
    Clip.ACArticulator->BaseLevel = 2;
    Step(2);
    Clip.ACArticulator->BaseLevel = -3;
    Step(2);
    // Seven steps send three values. A level of 0.25 becomes 0.25 * 65536 = 16384; then 2.25 is
    // held to 65536 and -2.75 to 0.
    EXPECT_EQ(Sent, (std::vector<int32_t>{16384, 65536, 0}));
}

class VoiceRenderPlug : public TTestPlug {
public:
    VoiceRenderPlug() : TTestPlug(nullptr, 0, 0x200000) {}
    intptr_t TriggerVoice(PVoiceParams, intptr_t SetTag) override
    {
        Tag = SetTag;
        return 3;
    }
    int32_t Voice_Render(intptr_t, PWAV32FS Dest, int32_t& Length) override
    {
        // Reports only 50 frames of the slice. The last of them, frame 49, is 0.25 where the
        // others are 0.1, so its repetition can be told apart.
        Length = 50;
        for (int32_t I = 0; I < 2 * Length; ++I)
            Dest[I] = I < 2 * Length - 2 ? 0.1f : 0.25f;
        return 0;
    }
    void Voice_Kill(intptr_t Handle) override { Killed = Handle; }
    intptr_t Tag = 0, Killed = -1;
};

TEST_F(VoiceTest, PluginVoiceRepeatsItsLastFrameAndEndsThroughTheHost)
{
    TPublicChannel& C = Rig.AddSampler();
    VoiceRenderPlug Plug;
    C.BrivoPlug = &Plug;
    C.PluginType = PluginType_Native;
    C.GenType = GenType_HostVoices;
    TMixVoice* V = StartOn(C, 60);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->State, -1);
    // The plugin is given the voice's own address as its tag.
    EXPECT_EQ(Plug.Tag, reinterpret_cast<intptr_t>(V));
    Rig.RenderSlice();
    const float* Out = Rig.TrackBuffer();
    // Comparing two frames cancels the channel's gain: 0.25 / 0.1 = 2.5.
    EXPECT_NEAR(Out[2 * 49] / Out[2 * 10], 2.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Out[2 * 127], Out[2 * 49]);
    EXPECT_FLOAT_EQ(V->LastOut[0], 0.25f);

    V->HostKillVoice(true);  // the plugin ends it and still wants the kill call
    EXPECT_EQ(V->MixState, MS_Killed);
    Rig.Tick();
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 0);
    // The kill call carries the handle that TriggerVoice returned, and comes when the tick removes
    // the voice.
    EXPECT_EQ(Plug.Killed, 3);
    EXPECT_EQ(C.VoiceCount(), 0);
    // Plug is local and the channel outlives it, so the channel must let go of it here.
    C.PluginType = PluginType_None;
    C.BrivoPlug = nullptr;
}

} // namespace
