/*
 * Sets a channel's integer knobs and offsets, calls the matching update and compares the
 * floating-point levels, times and weights that result. For MIDI-out channels it also checks the
 * events sent, through a plugin that stores them instead of playing. Changing a knob field does
 * nothing by itself; the update call, or a rack call such as SetMasterPitch, carries it over.
 * Expected values are mostly written as the formula, so the scale of each knob can be read from
 * the tables.
 */
#include "ChannelRig.h"
// A plugin that records the events a channel sends it.
#define VN_PLUG_NAME "EventRecorder"
#include "Units/host/tests/plugins/TestPlug.h"
#include "engine/channels/LogKnob.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

using TSentEvent = std::tuple<int32_t, int32_t, int32_t>;

// Stores each event in the order it arrives, so a test can look at the last one or clear the list
// between cases. The numbers seen here are 1 for the voice limit, 2 for pan, 3 for volume and 4
// for pitch.
class TEventRecorderPlug : public TTestPlug {
public:
    TEventRecorderPlug() : TTestPlug(nullptr, 0, 0) {}
    int32_t ProcessEvent(int32_t ID, int32_t Value, int32_t Flags) override
    {
        Sent.emplace_back(ID, Value, Flags);
        return 0;
    }
    std::vector<TSentEvent> Sent;
};

// The channel gets a native plugin in place; closing it deletes the plugin.
TEventRecorderPlug& GiveMIDIOutPlugin(TChannel& C)
{
    auto* Plug = new TEventRecorderPlug;
    C.BrivoPlug = Plug;
    C.PluginType = PluginType_Native;
    C.IsMIDIOut = true;
    return *Plug;
}

TEST(ChannelLevels, Volume)
{
    struct TCase {
        int32_t Knob, Offset;
        float Expected;
    };
    // Knob and offset multiply as fractions of 12800 before the curve (11^x - 1) / 10. The third
    // row gives x = 10000 / 12800 = 0.78125 and a level of about 0.551; the fourth gives x = 0.5.
    const TCase Cases[] = {
        {12800, 12800, 1.0f},
        {0, 12800, 0.0f},
        {10000, 12800, (std::pow(11.0f, 0.78125f) - 1) / 10},
        {12800, 6400, (std::pow(11.0f, 0.5f) - 1) / 10},
    };
    TChannelRig R;
    TPublicChannel& C = R.Add();
    for (const TCase& Case : Cases) {
        C.IntLevels.Vol = Case.Knob;
        C.OfsLevels.Vol = Case.Offset;
        C.UpdateLevels_Vol();
        EXPECT_FLOAT_EQ(C.Levels.Vol, Case.Expected) << Case.Knob << " " << Case.Offset;
    }
    EXPECT_EQ(LevelCurve(1.0f), 1.0f);
    EXPECT_NEAR(LevelCurve(10000 / 12800.0f), 0.551f, 0.001f);
}

TEST(ChannelLevels, DisabledBassSynthIsSilent)
{
    TChannelRig R;
    TPublicChannel& C = R.Add(ChanType_KV720);
    C.ChanEnabled = false;
    C.UpdateLevels_Vol();
    EXPECT_EQ(C.Levels.Vol, 0.0f);
}

TEST(ChannelLevels, PanAndMIDIOut)
{
    struct TCase {
        int32_t Knob, Offset;
        float Pan;
        int32_t MIDIValue, MIDISecond;
    };
    // Pan is (knob - 6400 + offset) / 6400. The MIDI second value is that times 64, and the first
    // is 64 more, held at 127 on the far right. For knob 6350 the product is -0.5, which is cut to
    // 0 and so sends 64.
    const TCase Cases[] = {
        {0, 0, -1.0f, 0, -64},
        {12800, 0, 1.0f, 127, 64},
        {6400, 0, 0.0f, 64, 0},
        {6400, 6400, 1.0f, 127, 64},  // the adjustment adds
        {6350, 0, -50 / 6400.0f, 64, 0},  // towards zero
    };
    TChannelRig R;
    TPublicChannel& C = R.Add();
    TEventRecorderPlug& Plug = GiveMIDIOutPlugin(C);
    for (const TCase& Case : Cases) {
        Plug.Sent.clear();
        C.IntLevels.Pan = Case.Knob;
        C.OfsLevels.Pan = Case.Offset;
        C.UpdateLevels_Pan();
        EXPECT_FLOAT_EQ(C.Levels.Pan, Case.Pan);
        ASSERT_EQ(Plug.Sent.size(), 1u);
        EXPECT_EQ(Plug.Sent[0], TSentEvent(2, Case.MIDIValue, Case.MIDISecond)) << Case.Knob;
    }

    Plug.Sent.clear();
    C.IntLevels.Vol = 12800;
    C.OfsLevels.Vol = 12800;
    C.UpdateLevels_Vol();
    // The third value is the bit pattern of the float level, not a rounded number, so the plugin
    // can get the exact level back.
    EXPECT_EQ(Plug.Sent.back(), TSentEvent(3, 127, int32_t(std::bit_cast<uint32_t>(1.0f))));
    C.IntLevels.Vol = 10000;
    C.UpdateLevels_Vol();
    EXPECT_EQ(std::get<1>(Plug.Sent.back()), 100);  // 10000 x 12800 / 1280000

    C.IntLevels.Pitch = 150;
    R.Rack.SetMasterPitch(-50);
    // SetMasterPitch alone updates the channel and sends the event: 150 - 50 = 100 cents.
    EXPECT_EQ(Plug.Sent.back(), TSentEvent(4, 100, 0));
    // The 100 cents go out in the event only; the channel's own level keeps just the middle note,
    // 60 x 100 cents below zero.
    EXPECT_FLOAT_EQ(C.Levels.Pitch, -6000);

    C.SetMaxPoly(3);
    EXPECT_EQ(Plug.Sent.back(), TSentEvent(1, 3, 0));
    EXPECT_EQ(C.MaxPoly, 3);
}

TEST(ChannelLevels, PitchAndMasterPitch)
{
    TChannelRig R;
    TPublicChannel& Sampler = R.Add();
    TPublicChannel& Layer = R.Add(ChanType_Layer);
    Sampler.IntLevels.Pitch = 30;
    Sampler.WAVSample->FineTune = 5;
    Sampler.WAVSample->MiddleNote = 62;
    R.Rack.SetMasterPitch(100);
    // Note 62 counts as 6200 cents below zero, and knob, fine tune and master pitch add to it:
    // -6065 in all.
    EXPECT_FLOAT_EQ(Sampler.Levels.Pitch, 30 + 5 - 6200 + 100);
    EXPECT_FLOAT_EQ(Layer.Levels.Pitch, -6000);  // not pitchable
}

TEST(ChannelLevels, FilterByGeneratorKind)
{
    struct TCase {
        int32_t GenType;
        float Cut, Res;
    };
    // The first two kinds use knob plus offset over 256: (256 + 64) / 256 = 1.25 for the cutoff
    // and (64 + 64) / 256 = 0.5 for the resonance. The next two use the offset alone, 64 / 256 =
    // 0.25. The automation clip's levels are not written.
    const TCase Cases[] = {{GenType_None, 1.25f, 0.5f}, {GenType_HostVoices, 1.25f, 0.5f},
                           {GenType_OwnVoices, 0.25f, 0.25f}, {GenType_Layer, 0.25f, 0.25f},
                           {GenType_AutoClip, 9.0f, 9.0f}};
    TChannelRig R;
    TPublicChannel& C = R.Add();
    C.IntLevels.FCut = 256;
    C.IntLevels.FRes = 64;
    C.OfsLevels.FCut = 64;
    C.OfsLevels.FRes = 64;
    for (const TCase& Case : Cases) {
        C.GenType = Case.GenType;
        // A value no case computes, so a level the update leaves alone can be told from one it
        // sets.
        C.Levels.FCut = C.Levels.FRes = 9.0f;
        C.UpdateLevels_Filter();
        EXPECT_FLOAT_EQ(C.Levels.FCut, Case.Cut) << Case.GenType;
        EXPECT_FLOAT_EQ(C.Levels.FRes, Case.Res) << Case.GenType;
    }
}

TEST(ChannelLevels, Tracking)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    EXPECT_FALSE(C.TrackingEnabled);
    EXPECT_FLOAT_EQ(C.TrackLevels[0].MiddleOffset, -LevelCurve(100 / 128.0f));
    EXPECT_FLOAT_EQ(C.TrackLevels[1].MiddleOffset, 0);
    C.TrackLevels[1].Middle = 72;
    C.TrackLevels[1].Amounts[2] = 128;
    C.TrackLevels[0].Amounts[0] = -64;
    C.UpdateLevels_TrackMiddle();
    C.UpdateLevels_Track();
    EXPECT_TRUE(C.TrackingEnabled);
    // This middle is in cents from note 60: (72 - 60) x 100. The middle of TrackLevels[0] goes
    // through the level curve instead.
    EXPECT_FLOAT_EQ(C.TrackLevels[1].MiddleOffset, 1200);
    EXPECT_FLOAT_EQ(C.TrackLevels[1].Factors[2], 128 / 307200.0f);
    EXPECT_FLOAT_EQ(C.TrackLevels[0].Factors[0], -0.5f);
}

TEST(ChannelLevels, LayerCrossfade)
{
    struct TCase {
        int32_t Children, Fade;
        std::vector<double> Weights;
    };
    // The fade level runs from 0 to 256 across the children, at position fade / 256 x (children -
    // 1). Three children at 64 give position 0.5, so the first two share the weight equally. A
    // single child has no neighbour and gets fade / 256 itself, 64 / 256 = 0.25.
    const TCase Cases[] = {
        {3, 128, {0, 1, 0}},
        {3, 64, {0.5, 0.5, 0}},
        {3, 256, {0, 0, 1}},
        {1, 64, {0.25}},
        {2, 0, {1, 0}},
    };
    for (const TCase& Case : Cases) {
        TChannelRig R;
        TPublicChannel& Layer = R.Add(ChanType_Layer);
        for (int32_t I = 0; I < Case.Children; ++I)
            Layer.LayerList.push_back(&R.Add());
        Layer.LayerFlags = LayerCrossfadeFlag;
        Layer.LayerFadeLevel = Case.Fade;
        // Setting up the channels may have recorded calls of its own; only those of the update
        // should count.
        R.PluginLinks.Calls.clear();
        Layer.UpdateLevels_Crossfade();
        EXPECT_EQ(Layer.LayerLevels, Case.Weights) << Case.Children << " at " << Case.Fade;
        EXPECT_EQ(R.PluginLinks.Calls, std::vector<std::string>{"KillPluginVoices"});
        Layer.UpdateLevels_Crossfade();  // same size: no voices killed
        EXPECT_EQ(R.PluginLinks.Calls.size(), 1u);
    }
    TChannelRig R;
    TPublicChannel& Layer = R.Add(ChanType_Layer);
    Layer.LayerList.push_back(&R.Add());
    Layer.UpdateLevels_Crossfade();  // crossfade off
    EXPECT_TRUE(Layer.LayerLevels.empty());
}

TEST(ChannelLevels, TimeKnobsInTicks)
{
    struct TCase {
        int32_t Knob, TicksPerStep, Ticks;
    };
    // The knob first becomes 48ths of a step and then ticks. 1446 stands for 192 of them, four
    // steps: 192 x 24 / 48 = 96 ticks at 24 per step, but 4 ticks at 1 per step.
    const TCase Cases[] = {
        {0, 24, 0}, {512, 24, 4}, {1024, 24, 24}, {1446, 24, 96}, {1447, 24, 96}, {2048, 24, 672},
        {1024, 48, 48}, {1446, 1, 4},
        // Words from files: below the range counts as 0; times longer than any song stop at 2^30
        // 48ths of a step, and their ticks at 2^30.
        {-1, 24, 0}, {INT32_MIN, 24, 0}, {6000, 24, 224975424}, {12400, 24, 1 << 29}, {65535, 24, 1 << 29},
        {INT32_MAX, 24, 1 << 29}, {65535, -24, -(1 << 29)}, {65535, INT32_MAX, 1 << 30},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(LogKnobToTicks(Case.Knob, Case.TicksPerStep), Case.Ticks) << Case.Knob << " at " << Case.TicksPerStep;

    TChannelRig R;
    TPublicChannel& C = R.Add();
    C.ArpTime = 2000;
    C.PortaTime = 1024;
    C.GateTime = 0;
    C.ShiftTime = 512;
    C.UpdateTimes();
    // Knob 2000 gives no more than 1446 does: the arpeggio time stops at four steps, 96 ticks.
    EXPECT_EQ(C.FinalArpTime, LogKnobToTicks(1446, 24));
    EXPECT_EQ(C.FinalPortaTime, 24);
    EXPECT_EQ(C.FinalGateTime, 1);  // at least a tick
    EXPECT_EQ(C.FinalShiftTime, 4);
}

TEST(ChannelLevels, AutomationClip)
{
    TChannelRig R;
    TPublicChannel& Clip = R.Add(ChanType_AutoClip);
    Clip.IntLevels.Pan = 3200;
    Clip.IntLevels.Vol = 9600;
    Clip.ACArticulator->LFOIntLevel = 32;
    Clip.UpdateLevels();
    // On an automation clip the pan knob sets the base level, 3200 / 12800 = 0.25, instead of a
    // stereo position.
    EXPECT_FLOAT_EQ(Clip.ACArticulator->BaseLevel, 0.25f);
    EXPECT_FLOAT_EQ(Clip.ACArticulator->EnvLevel, 0.5f);
    EXPECT_FLOAT_EQ(Clip.ACArticulator->LFOLevel, 0.125f);

    // As a playlist clip, +1200 cents plays it twice as fast.
    Clip.IsPLClip = true;
    Clip.UpdateLevels_Pitch();
    const double Base = Clip.ACArticulator->Envelope->TimeScale();
    EXPECT_DOUBLE_EQ(Base, 1.0 / 96);
    Clip.IntLevels.Pitch = 1200;
    Clip.UpdateLevels_Pitch();
    EXPECT_DOUBLE_EQ(Clip.ACArticulator->Envelope->TimeScale(), 2 * Base);
    const TRecordingGUIPosts& Posts = R.SongRig.Posts;
    // Stops the test here if nothing was posted, since the index below would then be -1.
    ASSERT_GT(Posts.PostedCount(), 0);
    // The posted value is in semitones: 1200 / 100 = 12.
    EXPECT_EQ(Posts.Posted(Posts.PostedCount() - 1).Value, 12);
}

}
