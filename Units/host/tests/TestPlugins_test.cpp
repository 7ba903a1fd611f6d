// The test plugins that other folders' tests render: each must do exactly what it claims.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "testing/RealtimeTrap.h"
#include "Units/host/tests/RecordingHost.h"
#include "Units/host/tests/TestPlugins.h"
#include "Units/host/tests/plugins/TestPlugParams.h"

namespace {

using TFrames = std::vector<float>; // interleaved stereo

// Runs from 0 to just below 1, the same on both channels. With 64 frames each value is a multiple
// of 1/64, which a float holds exactly.
TFrames Ramp(int32_t Length)
{
    TFrames F(size_t(Length) * 2);
    for (int32_t I = 0; I < Length; ++I)
        F[size_t(I) * 2] = F[size_t(I) * 2 + 1] = float(I) / float(Length);
    return F;
}

// Out is allocated before the audio-thread scope opens, so the scope covers the plugin's rendering
// and not the test's own preparation. In holds two samples a frame, hence the halved length.
TFrames Effect(TBrivoPlug* P, const TFrames& In)
{
    TFrames Out(In.size());
    vntest::AudioThreadScope Audio;
    P->Eff_Render(const_cast<float*>(In.data()), Out.data(), int32_t(In.size() / 2));
    return Out;
}

// Taken over the samples of both channels together. F must not be empty, as the sum is divided by
// its size.
double RMS(const TFrames& F)
{
    double Sum = 0;
    for (float V : F)
        Sum += double(V) * V;
    return std::sqrt(Sum / double(F.size()));
}

} // namespace

class TestPlugins : public testing::Test {
protected:
    TRecordingHost Host;
    // Declared after Host, so the previous host object is put back before this one is destroyed.
    // Plugins made in a test body are gone before either.
    TUseHost Use{&Host};
};

TEST_F(TestPlugins, GainScalesItsInput)
{
    TLoadedPlug P(TestPluginFile("Effects/Gain/Gain.dll"));
    ASSERT_NE(P.Plug, nullptr) << P.Error;
    const TFrames In = Ramp(64);
    // The gain starts at unity, so the output must equal the input exactly.
    EXPECT_EQ(Effect(P.Plug, In), In);
    P.Plug->ProcessParam(0, 32768, REC_UpdateValue);
    const TFrames Out = Effect(P.Plug, In);
    // Halving a float of this size is exact, so no tolerance is needed.
    for (size_t I = 0; I < In.size(); ++I)
        ASSERT_EQ(Out[I], In[I] * 0.5f) << I;
}

TEST_F(TestPlugins, DelayShiftsByItsLatencyAndReportsIt)
{
    TLoadedPlug P(TestPluginFile("Effects/Delay/Delay.dll"));
    ASSERT_NE(P.Plug, nullptr) << P.Error;
    P.Plug->ProcessParam(0, 100, REC_UpdateValue);
    // One request when the plugin is created, with its starting delay of 32, and one for the
    // change to 100.
    ASSERT_EQ(Host.Log.Count, 2);
    for (int32_t I = 0; I < 2; ++I) {
        const TRecordedCall& C = Host.Log.Calls[I];
        EXPECT_EQ(C.Slot, 0);
        EXPECT_EQ(C.Args[0], double(P.Plug->HostTag));
        EXPECT_EQ(C.Args[1], 30); // the host's latency request
        EXPECT_EQ(C.Args[3], I == 0 ? 32 : 100);
    }
    TFrames In(512 * 2, 0.0f);
    // A single impulse at frame 10, with opposite signs so that swapped channels would show.
    // Delayed by 100 it must appear at frame 110 and nowhere else.
    In[10 * 2] = 1.0f;
    In[10 * 2 + 1] = -1.0f;
    const TFrames Out = Effect(P.Plug, In);
    for (size_t Frame = 0; Frame < 512; ++Frame) {
        ASSERT_EQ(Out[Frame * 2], Frame == 110 ? 1.0f : 0.0f) << Frame;
        ASSERT_EQ(Out[Frame * 2 + 1], Frame == 110 ? -1.0f : 0.0f) << Frame;
    }
}

TEST_F(TestPlugins, HeavyPassesItsInputThrough)
{
    TLoadedPlug P(TestPluginFile("Effects/Heavy/Heavy.dll"));
    ASSERT_NE(P.Plug, nullptr) << P.Error;
    P.Plug->ProcessParam(0, 1000, REC_UpdateValue);
    const TFrames In = Ramp(64);
    EXPECT_EQ(Effect(P.Plug, In), In);
}

TEST_F(TestPlugins, GeneratorsAddIntoTheBuffer)
{
    TLoadedPlug Tone(TestPluginFile("Generators/Tone/Tone.dll"));
    TLoadedPlug Silent(TestPluginFile("Generators/Silent/Silent.dll"));
    ASSERT_TRUE(Tone.Plug && Silent.Plug);
    // The mask looks at a few flags only: of these, GenRender must be set and the others clear.
    EXPECT_EQ(Tone.Plug->Info->Flags & 0x47, PlugFlag_GenRender);
    Tone.Plug->Dispatcher(4, 0, 44100);

    const int32_t Length = 44100; // 440 whole cycles
    TFrames Buffer(size_t(Length) * 2, 0.0f);
    // Passed by reference: each generator writes back the length it rendered, and zero or less
    // means there was nothing to hear.
    int32_t ToneLength = Length, SilentLength = Length;
    {
        vntest::AudioThreadScope Audio;
        Tone.Plug->Gen_Render(Buffer.data(), ToneLength);
        Silent.Plug->Gen_Render(Buffer.data(), SilentLength);
    }
    EXPECT_EQ(ToneLength, Length);
    EXPECT_LE(SilentLength, 0);
    // A sine of peak 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. Silent has to leave that level
    // as it is.
    EXPECT_NEAR(RMS(Buffer), 0.5 / std::sqrt(2.0), 1e-4);

    // Added, not written: a second block over the first doubles the level.
    TFrames Twice = Buffer;
    // Set again because the render call may change it. The first block held whole cycles, so the
    // second starts at the same phase and adds up instead of cancelling.
    ToneLength = Length;
    Tone.Plug->Gen_Render(Twice.data(), ToneLength);
    EXPECT_NEAR(RMS(Twice), 2 * RMS(Buffer), 1e-3);
}

TEST_F(TestPlugins, VoicesPlayUntilReleasedAndCanRefuse)
{
    TLoadedPlug P(TestPluginFile("Generators/Voices/Voices.dll"));
    ASSERT_NE(P.Plug, nullptr) << P.Error;
    EXPECT_TRUE(P.Plug->Info->Flags & PlugFlag_Generator);
    TVoiceParams Params{{0, 0.8f, 0, 0, 0}, {0, 0.8f, 0, 0, 0}};
    TFrames Buffer(256 * 2, 0.0f);

    vntest::AudioThreadScope Audio;
    const intptr_t Voice = P.Plug->TriggerVoice(&Params, 0x1234);
    ASSERT_GE(Voice, 0);
    int32_t Length = 256;
    // 0 while the voice sounds, 1 once it has ended.
    EXPECT_EQ(P.Plug->Voice_Render(Voice, Buffer.data(), Length), 0);
    EXPECT_GT(RMS(Buffer), 0.3);
    P.Plug->Voice_Release(Voice);
    EXPECT_EQ(P.Plug->Voice_Render(Voice, Buffer.data(), Length), 1);
    EXPECT_EQ(P.Plug->Voice_Render(Voice, Buffer.data(), Length), 1); // ended for good

    // Setting parameter 0 to 1 makes the plugin refuse new voices with -1, and 0 lets them in
    // again.
    P.Plug->ProcessParam(0, 1, REC_UpdateValue);
    EXPECT_EQ(P.Plug->TriggerVoice(&Params, 0x1235), -1);
    P.Plug->ProcessParam(0, 0, REC_UpdateValue);
    EXPECT_GE(P.Plug->TriggerVoice(&Params, 0x1236), 0);
}

TEST_F(TestPlugins, ParametersAndPresetNames)
{
    const struct { const char* File; int32_t NumParams; std::vector<std::string> Presets; } Cases[] = {
        {"Effects/ManyParams/ManyParams.dll", 40000, {"Default"}},
        {"Effects/Programs/Programs.dll", 1, {"A", "B", "X", "X", "X"}},
    };
    for (const auto& C : Cases) {
        // Both cases share one host, so the calls of the previous plugin have to be cleared before
        // the count is checked.
        Host.Log.Count = 0;
        TLoadedPlug P(TestPluginFile(C.File));
        ASSERT_NE(P.Plug, nullptr) << P.Error;
        EXPECT_EQ(P.Plug->Info->NumParams, C.NumParams);
        ASSERT_EQ(Host.Log.Count, 1); // the preset count, announced at creation
        EXPECT_EQ(Host.Log.Calls[0].Args[1], 9);
        EXPECT_EQ(Host.Log.Calls[0].Args[3], double(C.Presets.size()));
        char Name[261];
        for (size_t I = 0; I < C.Presets.size(); ++I) {
            P.Plug->GetName(6, int32_t(I), 0, Name);
            EXPECT_EQ(Name, C.Presets[I]);
        }
        // Names count from 1 and indexes from 0, so index 39999 is "Param 40000".
        P.Plug->GetName(0, C.NumParams - 1, 0, Name);
        EXPECT_EQ(Name, "Param " + std::to_string(C.NumParams));
        EXPECT_EQ(P.Plug->ProcessParam(C.NumParams - 1, 777, REC_UpdateValue), 777);
        // Without REC_UpdateValue the 0 is not stored, and the call returns the current value.
        EXPECT_EQ(P.Plug->ProcessParam(C.NumParams - 1, 0, 0), 777);
    }
}

TEST_F(TestPlugins, FlagVariants)
{
    const struct { const char* File; int32_t Flags; } Cases[] = {
        {"Effects/InsertOnly/InsertOnly.dll", 0x10000},     {"Generators/NoMixerOutput/NoMixerOutput.dll", 0x40},
        {"Generators/MIDIOut/MIDIOut.dll", 0x4000},         {"Generators/WantNewTick/WantNewTick.dll", 0x20},
        {"Generators/Generator/Generator.dll", 0x4},        {"Generators/NoSmartDisable/NoSmartDisable.dll", 0x800000},
    };
    for (const auto& C : Cases) {
        TLoadedPlug P(TestPluginFile(C.File));
        ASSERT_NE(P.Plug, nullptr) << C.File << ": " << P.Error;
        // The whole word is compared, so a flag too many fails as well as a missing one.
        EXPECT_EQ(P.Plug->Info->Flags, C.Flags) << C.File;
    }
}
