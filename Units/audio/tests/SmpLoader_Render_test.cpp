// Rendered samples through stand-in renderers installed into the bindings, and the missing
// libraries as every user here meets them.
#include <gtest/gtest.h>

#include "Units/audio/ReadSampleTempo.h"
#include "Units/audio/SmpLoader_Render.h"
#include "Units/audio/WAV.h"

namespace {

// Eight interleaved values, which make four stereo frames.
int16_t Rendered[8] = {1, -1, 2, -2, 3, -3, 4, -4};
// The request as the renderer received it, for checking what the loader filled in.
TPresetRenderInfo Seen;
uint32_t RenderFlags = 0;
int Deleted = 0;
bool LoadOK = true, GenOK = true;

TPresetRendererLibrary FakePresetRenderer() {
    TPresetRendererLibrary L;
    L.Handle = &L; // anything but null: loaded
    L.CreatePreset = [] { return 7u; };
    L.DeletePreset = [](uint32_t) { ++Deleted; };
    L.LoadPreset = [](uint32_t, const char*) { return uint8_t(LoadOK); };
    L.GenPreset = [](uint32_t, TPresetRenderInfo* I) {
        // Copied before the answers below overwrite the same record; otherwise Seen.Note would
        // show 48 instead of the note that was asked for.
        Seen = *I;
        I->Buffer = Rendered;
        // Counts values, not frames: 8 here becomes a length of 4.
        I->ValueCount = 8;
        I->Flags = RenderFlags;
        I->Note = 48;
        I->Tempo = 100;
        I->Riff = 2;
        // The answers are filled in even when this reports failure, so the loader must go by the
        // result and not by the buffer.
        return uint8_t(GenOK);
    };
    return L;
}

struct Renderers : ::testing::Test {
    void SetUp() override {
        Deleted = 0;
        LoadOK = GenOK = true;
        RenderFlags = 0;
    }
    // Empties both bindings, so a test that installs no renderer meets the libraries as missing.
    void TearDown() override {
        PM2WAV = TPresetRendererLibrary();
        DS2WAV = TDrumSynthLibrary();
    }
};

} // namespace

TEST_F(Renderers, MissingLibrariesAnswerMinusOne) {
    TWAVSample S;
    TPresetRenderInfo Info;
    EXPECT_EQ(LoadSynthPresetSample("a.syn", S, Info), -1);
    EXPECT_EQ(LoadVaziZozurSample("a.ds", S, TDSParams()), -1);
    EXPECT_EQ(PM2WAV.Handle, nullptr); // tried again next time
}

TEST_F(Renderers, SynthPresetRender) {
    PM2WAV = FakePresetRenderer();
    TWAVSample S;
    // Starts at 0, so the 100 checked below can only come from the renderer.
    S.Tempo = 0;
    TPresetRenderInfo Info;
    // A note of 0 reaches the renderer as -1, and the note it answers with, 48, is written back to
    // Info.
    Info.Note = 0;
    ASSERT_EQ(LoadSynthPresetSample("lead.syn", S, Info), 0);
    EXPECT_EQ(Seen.Size, 48);
    EXPECT_EQ(Seen.Note, -1);
    const void* User = Seen.User; // packed: read by value
    EXPECT_EQ(User, &Info);
    EXPECT_EQ(Seen.LastStep, -1);
    EXPECT_EQ(S.Length, 4);
    EXPECT_EQ(S.FNumChans, 2);
    EXPECT_EQ(S.Frames16I()[7], -4);
    EXPECT_EQ(S.Tempo, 100);
    EXPECT_EQ(Info.Note, 48);
    EXPECT_FALSE(S.IsTempoSynced); // no riff flag: beats and sync untouched
    EXPECT_EQ(S.SampleFileName, u"lead.syn");
    EXPECT_EQ(Deleted, 1);

    // With this flag the renderer's Riff of 2 is taken as bars of four beats, hence 8.
    RenderFlags = PRF_RiffBars;
    ASSERT_EQ(LoadSynthPresetSample("lead.syn", S, Info), 0);
    EXPECT_DOUBLE_EQ(S.GetNumBeats(), 8);
    EXPECT_EQ(S.IsTempoSynced, ReadSampleTempo.load());
}

TEST_F(Renderers, SynthPresetFailures) {
    PM2WAV = FakePresetRenderer();
    TWAVSample S;
    TPresetRenderInfo Info;
    LoadOK = false;
    EXPECT_EQ(LoadSynthPresetSample("a.syn", S, Info), SYN_PresetNotLoaded);
    LoadOK = true;
    GenOK = false;
    EXPECT_EQ(LoadSynthPresetSample("a.syn", S, Info), SYN_RenderFailed);
    // Each of the two failures must still delete the preset it had created.
    EXPECT_EQ(Deleted, 2);
}

TEST_F(Renderers, VaziZozurRenderIsStereo) {
    // Static because the lambdas capture nothing, which also lets the test change Count between
    // the loads.
    static int32_t Count = 1000;
    static float Tune = 0;
    DS2WAV.Handle = &DS2WAV;
    DS2WAV.DS2Mem = [](const char*, void**, float, float, float, float, float T, float) { Tune = T; return Count; };
    // Gives one value per frame, from -1500 to 1497; the loader has to copy it to both channels.
    DS2WAV.DS2Buf = [](int32_t n, int16_t* Dest) {
        for (int32_t i = 0; i < n; ++i)
            Dest[i] = int16_t(i * 3 - 1500);
    };
    TDSParams P;
    P.Tune = 48;
    TWAVSample S;
    ASSERT_EQ(LoadVaziZozurSample("kick.ds", S, P), 0);
    // The 48 set in the parameters arrives at the renderer as 12.
    EXPECT_EQ(Tune, 12);
    ASSERT_EQ(S.Length, 1000);
    const auto* Data = S.Frames16I();
    for (int32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(Data[2 * i], int16_t(i * 3 - 1500)) << i;
        ASSERT_EQ(Data[2 * i + 1], Data[2 * i]) << i;
    }
    // S still holds 1000 frames from the load above, so an empty result shows that the old sound
    // is dropped.
    Count = 0;
    EXPECT_EQ(LoadVaziZozurSample("kick.ds", S, P), DS_NothingRendered);
    EXPECT_TRUE(S.IsEmpty());
}
