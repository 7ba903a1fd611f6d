// REX loops through a stand-in library installed into the binding: slices end to end, their
// regions and beats; and the missing library as every user here meets it.
#include <gtest/gtest.h>

#include <cstring>

#include "SDKs/rex/Rex.h"
#include "Units/audio/ReadSampleTempo.h"
#include "Units/audio/SmpLoader_REX.h"
#include "Units/audio/WAV.h"
#include "WAVBuilder.h"

namespace {

struct FakeLoop {
    TREXInfo Info;
    std::vector<TREXSliceInfo> Slices;
    int32_t FailSliceInfo = -1; // this slice's information cannot be read
    // Counts released handles; the tests expect one for each loop opened, after failures too.
    int Deleted = 0;
};
// Must point to a live FakeLoop before the loader runs; SetUp sets it to the fixture's member.
FakeLoop* Loop = nullptr;

// Slice i renders (i + 1) / 8 on the left and its negative on the right.
TREXLibrary FakeLibrary() {
    TREXLibrary L;
    L.Initialized = true;
    // The data passed in is ignored, so the three bytes SetUp writes are enough of a file.
    L.REXCreate = [](TREXHandle* H, const char*, int32_t, void*, void*) -> int32_t { *H = 1; return REX_OK; };
    L.REXDelete = [](TREXHandle* H) { *H = 0; ++Loop->Deleted; };
    L.REXGetInfo = [](TREXHandle, int32_t Size, TREXInfo* I) -> int32_t {
        EXPECT_EQ(Size, 36);
        *I = Loop->Info;
        return REX_OK;
    };
    L.REXGetCreatorInfo = [](TREXHandle, int32_t, TREXCreatorInfo* C) -> int32_t {
        // The other fields stay as the caller passed them, and the comment text expected below
        // needs them to be empty.
        std::strcpy(C->Name, "Ann");
        std::strcpy(C->FreeText, "loop");
        return REX_OK;
    };
    L.REXGetSliceInfo = [](TREXHandle, int32_t i, int32_t, TREXSliceInfo* S) -> int32_t {
        // A failure leaves S unwritten, so the loader has to go by the result code.
        if (i == Loop->FailSliceInfo)
            return 3;
        *S = Loop->Slices[size_t(i)];
        return REX_OK;
    };
    // The right buffer may be null. Eighths are exact as floats, so each slice can be told by its
    // level.
    L.REXRenderSlice = [](TREXHandle, int32_t i, int32_t Frames, float* B[2]) -> int32_t {
        for (int32_t f = 0; f < Frames; ++f) {
            B[0][f] = float(i + 1) / 8;
            if (B[1])
                B[1][f] = -float(i + 1) / 8;
        }
        return REX_OK;
    };
    return L;
}

struct REXLoad : ::testing::Test {
    FakeLoop L;
    TempFile File{"loop.rx2"};
    void SetUp() override {
        Loop = &L;
        REXLibrary = FakeLibrary();
        File.Write({'R', 'E', 'X'});
        L.Info.Channels = 2;
        L.Info.SampleRate = 44100;
        L.Info.PPQLength = 61440;
        // Four slices of 11025 frames make 44100. The length of 61440 reads as 4 beats, so a beat
        // is 15360 units.
        for (int32_t i = 0; i < 4; ++i)
            L.Slices.push_back({i * 3840, 11025});
        L.Info.SliceCount = 4;
    }
    // Leaves the library missing again for the tests that follow.
    void TearDown() override { REXLibrary = TREXLibrary(); }
};

} // namespace

TEST_F(REXLoad, SlicesEndToEndWithRegionsAndBeats) {
    // 7680 of 15360 units per beat gives the time of 0.5 checked below; the default 3840 would
    // give 0.25.
    L.Slices[1].PPQPos = 7680;
    TWAVSample S;
    ASSERT_EQ(LoadREXFile(File.Path16(), S), 0);
    EXPECT_EQ(S.Length, 44100);
    EXPECT_EQ(S.FNumChans, 2);
    EXPECT_EQ(S.FSmpRate, 44100);
    EXPECT_DOUBLE_EQ(S.GetNumBeats(), 4);
    EXPECT_EQ(S.IsTempoSynced, ReadSampleTempo.load());
    ASSERT_EQ(S.RegionCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(S.Regions[size_t(i)].SampleStart, 11025 * i);
        EXPECT_EQ(S.Regions[size_t(i)].Info(), "REX slice #" + std::to_string(i + 1));
        // The region ID carries the slice's length in frames.
        EXPECT_EQ(S.Regions[size_t(i)].ID, 11025);
        // Checking the last frame on the left and the first on the right shows that slices neither
        // overlap nor leave a gap.
        EXPECT_FLOAT_EQ(S.GetSampleAt(11025 * i + 11024, 0), float(i + 1) / 8);
        EXPECT_FLOAT_EQ(S.GetSampleAt(11025 * i, 1), -float(i + 1) / 8);
    }
    EXPECT_DOUBLE_EQ(S.Regions[1].Time(), 0.5);
    EXPECT_EQ(S.Comments, u"Created by: Ann\r\nCopyright: \r\nURL: \r\nEmail: \r\n\r\nloop");
    EXPECT_EQ(S.SampleFileName, File.Path16());
    EXPECT_TRUE(S.Capabilities & WC_Regions);
    EXPECT_EQ(L.Deleted, 1);
}

TEST_F(REXLoad, ChannelsAndMissingSlices) {
    struct Case { int32_t Channels; int32_t WantChannels; };
    // A channel count of 0 loads as mono.
    for (const Case& C : {Case{1, 1}, Case{0, 1}, Case{2, 2}}) {
        L.Info.Channels = C.Channels;
        // Three slices remain, 33075 frames. The failed one keeps its region with ID 0, so the
        // numbering holds, and slice 3 starts at 22050, where slice 2 would have.
        L.FailSliceInfo = 2; // takes no room and stays silent
        TWAVSample S;
        ASSERT_EQ(LoadREXFile(File.Path16(), S), 0);
        EXPECT_EQ(S.FNumChans, C.WantChannels);
        EXPECT_EQ(S.Length, 3 * 11025);
        ASSERT_EQ(S.RegionCount(), 4);
        EXPECT_EQ(S.Regions[2].ID, 0);
        EXPECT_EQ(S.Regions[3].SampleStart, 2 * 11025);
    }
}

TEST_F(REXLoad, WithoutRegionsKeepsTheAudio) {
    TWAVSample S;
    S.LoadRegions = false;
    ASSERT_EQ(LoadREXFile(File.Path16(), S), 0);
    EXPECT_EQ(S.Length, 44100);
    EXPECT_EQ(S.RegionCount(), 0);
}

TEST_F(REXLoad, FailuresGiveFive) {
    // The rate is known only after the handle was created, so this failure must still release it
    // once.
    L.Info.SampleRate = 0;
    TWAVSample S;
    EXPECT_EQ(LoadREXFile(File.Path16(), S), REX_LoadError);
    EXPECT_EQ(L.Deleted, 1);
    L.Info.SampleRate = 44100;
    EXPECT_EQ(LoadREXFile(u"/nonexistent/loop.rx2", S), REX_LoadError);
    REXLibrary = TREXLibrary(); // the library as it is here: missing
    EXPECT_EQ(LoadREXFile(File.Path16(), S), REX_LoadError);
    EXPECT_TRUE(S.IsEmpty());
}
