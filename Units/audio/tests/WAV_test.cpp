/*
 * Checks the sample class on small buffers whose expected results can be worked out by hand:
 * defaults and limits, 16-bit and float conversion, tempo, range reads, ownership of the frame
 * block, loop and level analysis, and format descriptions. Tests build their own samples, directly
 * or through MakeSample, and read results back from fields, accessors or raw frames. The
 * accepted-format globals outlive a test, so the one that changes them puts them back. The
 * big-endian copy routine is tested on plain buffers.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFrameOps.h"

namespace {

// Values are interleaved: with two channels, value 3 goes to frame 1, channel 1. Their count must
// be a multiple of Chans, or the last ones land past the allocated frames. The caller owns the
// result.
TWAVSample* MakeSample(TWAVNumChans Chans, TWAVFormat Format, std::initializer_list<float> Values) {
    auto* S = new TWAVSample(Chans, Format, int32_t(Values.size() / Chans), true);
    int i = 0;
    for (float v : Values) {
        S->SetSampleAt(i / Chans, i % Chans, v);
        ++i;
    }
    return S;
}

} // namespace

TEST(WAVSample, NewSampleIsEmptyStereo16BitWithoutLoop) {
    TWAVSample S;
    EXPECT_EQ(S.FNumChans, 2);
    EXPECT_EQ(S.FFormat, WF_16I);
    EXPECT_EQ(S.FFrameShift, 2);
    EXPECT_EQ(S.FSmpRate, 44100);
    EXPECT_EQ(S.MiddleNote, 60);
    // Looped is on although there is no loop; the start of -1 marks it as absent.
    EXPECT_TRUE(S.Looped);
    EXPECT_EQ(S.LoopRegion.SampleStart, -1);
    EXPECT_EQ(S.LoopRegion.Purpose, RP_Loop);
    EXPECT_TRUE(S.LockRegions);
    EXPECT_EQ(S.ScaleMul, 1.0f);
    EXPECT_TRUE(S.IsEmpty());
    EXPECT_TRUE(S.IsInRAM());
}

// Each cap is 2147418111 divided by the frame size, rounded down: 2 bytes give 1073709055 frames,
// 8 bytes give 268427263. Byte offsets thus fit a signed 32-bit integer.
TEST(WAVSample, LengthCapPerLayout) {
    struct Case { TWAVNumChans Chans; TWAVFormat Format; int32_t Cap; };
    for (Case c : {Case{1, WF_16I, 1073709055}, Case{2, WF_16I, 536854527},
                   Case{1, WF_32F, 536854527}, Case{2, WF_32F, 268427263}}) {
        TWAVSample S;
        S.SetFormat(c.Chans, c.Format);
        EXPECT_EQ(S.MaxLength(), c.Cap);
    }
    TWAVSample S;
    // A negative length counts as zero and still succeeds.
    EXPECT_TRUE(S.AllocWAVP(-5, true));
    EXPECT_EQ(S.Length, 0);
}

// Single writes scale by 32768, then round halves to even: 0.5 becomes 0 and 1.5 becomes 2. A
// value of 1.0 would give 32768 and is clamped to 32767.
TEST(WAVSample, ElementWritesRoundAndClamp) {
    struct Case { float Value; int16_t Stored; };
    TWAVSample S(1, WF_16I, 1, true);
    for (Case c : {Case{1.0f, 32767}, Case{-1.0f, -32768}, Case{2.0f, 32767}, Case{-3.0f, -32768},
                   Case{0.5f / 32768, 0}, Case{1.5f / 32768, 2}, Case{-0.25f, -8192}}) {
        S.SetSampleAt(0, 0, c.Value);
        EXPECT_EQ(*static_cast<int16_t*>(S.GetFrameAt(0)), c.Stored) << c.Value;
    }
    S.SetSampleAt(0, 0, -0.25f);
    EXPECT_EQ(S.GetSampleAt(0, 0), -0.25f);
}

TEST(WAVSample, FormatConversions) {
    // 16-bit reads at 1/32768 and writes at 32767: full scale does not come back exactly.
    std::unique_ptr<TWAVSample> S(new TWAVSample(1, WF_16I, 2, true));
    S->Frames16I()[0] = 32767;
    S->Frames16I()[1] = -32768;
    S->ConvertToFormat(1, WF_32F, false, false);
    EXPECT_EQ(S->FFormat, WF_32F);
    EXPECT_EQ(S->GetSampleAt(1, 0), -1.0f);
    S->ConvertToFormat(1, WF_16I, false, false);
    EXPECT_EQ(static_cast<int16_t*>(S->GetFrameAt(0))[0], 32766);
    EXPECT_EQ(static_cast<int16_t*>(S->GetFrameAt(1))[0], -32767);

    S.reset(MakeSample(2, WF_32F, {0.5f, -0.25f}));
    S->ConvertToFormat(1, WF_16I, true, false); // Highest keeps stereo float
    EXPECT_EQ(S->FNumChans, 2);
    EXPECT_EQ(S->FFormat, WF_32F);
    // Mixing down averages the channels: (0.5 - 0.25) / 2 = 0.125.
    S->ConvertToFormat(1, WF_32F, false, false);
    EXPECT_EQ(S->Length, 1);
    EXPECT_EQ(S->GetSampleAt(0, 0), 0.125f);

    S.reset(MakeSample(1, WF_16I, {0.5f, -0.25f}));
    S->ConvertToFormat(2, WF_32F, false, false);
    EXPECT_EQ(S->GetSampleAt(1, 0), -0.25f);
    EXPECT_EQ(S->GetSampleAt(1, 1), -0.25f);
    S->ConvertToFormat(1, WF_16I, false, false); // through float, both ways
    EXPECT_EQ(static_cast<int16_t*>(S->GetFrameAt(0))[0], 16384);   // round(0.5 * 32767) ties to even
}

// With AvoidClipping the sample is first divided by its peak of 2.0, so 1.0 becomes 0.5 * 32767 =
// 16383.5, rounded to 16384, and the proportions survive. Without it the two loudest values both
// end at 32767.
TEST(WAVSample, ConversionTo16BitClipsOrScales) {
    for (bool AvoidClipping : {false, true}) {
        std::unique_ptr<TWAVSample> S(MakeSample(1, WF_32F, {2.0f, 1.0f, -0.5f}));
        S->ConvertToFormat(1, WF_16I, false, AvoidClipping);
        const int16_t* v = S->Frames16I();
        if (AvoidClipping) {
            EXPECT_EQ(v[0], 32767);
            EXPECT_EQ(v[1], 16384);
            EXPECT_EQ(v[2], -8192);
        } else {
            EXPECT_EQ(v[0], 32767);
            EXPECT_EQ(v[1], 32767);
            EXPECT_EQ(v[2], -16384);
        }
    }
}

TEST(WAVSample, AcceptedFormatsDecideTheTarget) {
    const uint32_t Chans = AcceptedNumChans, Formats = AcceptedFormats;
    std::unique_ptr<TWAVSample> S(MakeSample(2, WF_32F, {0.5f, 0.25f}));
    // Bit masks, not counts: 2 admits mono only.
    AcceptedNumChans = 2;
    AcceptedFormats = 1;
    S->ConvertToAcceptedFormat(false);
    AcceptedNumChans = Chans;
    AcceptedFormats = Formats;
    EXPECT_EQ(S->FNumChans, 1);
    EXPECT_EQ(S->FFormat, WF_16I);
}

TEST(WAVSample, TempoFromPendingBeatCount) {
    TWAVSample S;
    S.SetNumBeats(4);
    // An empty sample has no duration yet, so the beat count waits in Tempo as a negative number.
    // FinalizeTempo resolves it: 88200 frames at 44100 Hz last 2 s, and 4 beats in 2 s make 120.
    EXPECT_EQ(S.Tempo, -4);
    S.AllocWAVP(88200, true);
    S.FinalizeTempo();
    EXPECT_DOUBLE_EQ(S.Tempo, 120);
    EXPECT_DOUBLE_EQ(S.GetNumBeats(), 4);
    // The sample's own tempo wins over the passed 100, which would give 26460. Once Tempo is 0,
    // the passed 60 counts.
    EXPECT_DOUBLE_EQ(S.BeatsToSamples(1, 100), 22050);
    S.Tempo = 0;
    S.IsTempoSynced = true;
    S.FinalizeTempo();
    EXPECT_FALSE(S.IsTempoSynced);
    EXPECT_DOUBLE_EQ(S.SamplesToBeats(44100, 60), 1);
}

TEST(WAVSample, DataOutsideTheSampleReadsAsSilence) {
    std::unique_ptr<TWAVSample> S(MakeSample(1, WF_16I, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
    bool Allocated = false;
    // Frame 0 lands at index 10 of the 20 requested. A range reaching outside the sample comes
    // back as a separate block the caller must free; one inside it points into the sample itself
    // and must not be freed.
    auto* Data = static_cast<int16_t*>(S->GetDataFromTo(-10, 9, Allocated));
    ASSERT_TRUE(Allocated);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Data[i], (i >= 10 && i < 15) ? 16384 : 0) << i;
    std::free(Data);
    EXPECT_EQ(S->GetDataFromTo(1, 3, Allocated), S->GetFrameAt(1));
    EXPECT_FALSE(Allocated);
}

TEST(WAVSample, SwapAudioMovesTheBlock) {
    std::unique_ptr<TWAVSample> Source(MakeSample(1, WF_32F, {0.1f, 0.2f, 0.3f}));
    uint8_t* Block = Source->WAVP;
    TWAVSample Target;
    // The pointer changes hands without a copy, and the source is emptied so that the block keeps
    // a single owner.
    Target.CopyFrom(*Source, CF_SwapAudio);
    EXPECT_EQ(Target.WAVP, Block);
    EXPECT_EQ(Target.Length, 3);
    EXPECT_EQ(Target.FFormat, WF_32F);
    EXPECT_EQ(Source->WAVP, nullptr);
    EXPECT_EQ(Source->Length, 0);

    TWAVSample Copy(Target, true);
    EXPECT_NE(Copy.WAVP, Target.WAVP);
    EXPECT_EQ(Copy.GetSampleAt(2, 0), 0.3f);
}

TEST(WAVSample, SolidLengthStopsAtTheLoopEnd) {
    TWAVSample S(1, WF_16I, 3000, true);
    S.SetSampleAt(1999, 0, 0.5f);
    S.ComputeSolidLength();
    // One past the last frame that isn't silent, here 1999.
    EXPECT_EQ(S.SolidLength, 2000);
    S.SetLoopPoints(0, 2999);
    S.ComputeSolidLength();
    EXPECT_EQ(S.SolidLength, 2999); // the floor is the loop end itself
    TWAVSample Silent(1, WF_16I, 10, true);
    Silent.ComputeSolidLength();
    // Complete silence still counts as one frame, not zero.
    EXPECT_EQ(Silent.SolidLength, 1);
}

// Both bounds are inclusive, so 9 is the highest for 10 frames. An end before its start is raised
// to it: 4, 2 becomes 4, 4.
TEST(WAVSample, ClipX1X2) {
    struct Case { int32_t x1, x2, Out1, Out2; };
    TWAVSample S(1, WF_16I, 10, true);
    for (Case c : {Case{-5, 3, 0, 3}, Case{4, 2, 4, 4}, Case{8, 20, 8, 9}, Case{12, 15, 9, 9}}) {
        int32_t x1 = c.x1, x2 = c.x2;
        S.ClipX1X2(x1, x2);
        EXPECT_EQ(x1, c.Out1);
        EXPECT_EQ(x2, c.Out2);
    }
}

TEST(WAVSample, InterlaceAndLevels) {
    TWAVSample S(2, WF_32F, 4, true);
    float L[4] = {0.1f, -0.5f, 0.25f, 0}, R[4] = {0.1f, 0.75f, 0.25f, 0};
    void* In[2] = {L, R};
    S.InterlaceFromTo(In, 0, 3);
    EXPECT_EQ(S.GetSampleAt(1, 1), 0.75f);
    EXPECT_FLOAT_EQ(S.GetPeakFromTo(0, 3), 0.75f);
    EXPECT_FLOAT_EQ(S.GetPeakFromTo(2, 3), 0.25f);
    EXPECT_FLOAT_EQ(S.GetPeakAt(1), 0.75f);
    // The mean square is taken over both channels of the frame.
    EXPECT_NEAR(S.GetRMSFromTo(1, 1), std::sqrt((0.25 + 0.5625) / 2), 1e-6);
    EXPECT_FALSE(S.CheckIfMono());
    float OutL[4], OutR[4];
    void* Out[2] = {OutL, OutR};
    S.DeInterlaceFromTo(Out, 0, 3);
    EXPECT_EQ(0, std::memcmp(OutL, L, sizeof L));
    EXPECT_EQ(0, std::memcmp(OutR, R, sizeof R));
    R[1] = -0.5f;
    S.InterlaceFromTo(In, 0, 3);
    EXPECT_TRUE(S.CheckIfMono());
}

TEST(WAVSample, ZeroCrossingPrefersAllChannels) {
    // Left crosses between 3 and 4, both cross between 6 and 7.
    std::unique_ptr<TWAVSample> S(MakeSample(2, WF_32F, {
        0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f,
        -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f}));
    // The left channel alone flips sooner, but the search goes on to frame 6, the last before both
    // flip.
    EXPECT_EQ(S->FindZeroCrossing(1), 6);
    EXPECT_EQ(S->FindZeroCrossing(5, 3, 5), 4); // no full crossing in the window: one channel
    TWAVSample Empty;
    // With nothing to search, the starting position comes back unchanged.
    EXPECT_EQ(Empty.FindZeroCrossing(17), 17);
}

TEST(WAVFrameOps, BigEndianValuesReadAtAnySizeAndPlace) {
    // Small blocks go through the cache, large ones past it from the first aligned value on.
    struct TCase { int64_t Count; int SourceOffset, DestOffset; };
    for (const TCase C : {TCase{7, 0, 0}, TCase{(int64_t(2) << 20) + 5, 0, 0}, TCase{(int64_t(2) << 20) + 5, 1, 1}}) {
        std::vector<uint8_t> Source(size_t(C.Count) * 2 + 1);
        for (size_t i = 0; i < Source.size(); ++i)
            Source[i] = uint8_t(i * 7 + i / 251);
        // The filler value shows writes outside the range: one element stays spare after the end,
        // and with DestOffset 1 another before the start.
        std::vector<int16_t> Dest(size_t(C.Count) + 2, 0x5555);
        BigEndianToInt16(Source.data() + C.SourceOffset, Dest.data() + C.DestOffset, C.Count);
        for (int64_t i = 0; i < C.Count; ++i) {
            const uint8_t* V = Source.data() + C.SourceOffset + 2 * i;
            ASSERT_EQ(Dest[size_t(i + C.DestOffset)], int16_t(V[0] << 8 | V[1])) << C.Count << " at " << i;
        }
        EXPECT_EQ(Dest[size_t(C.Count + C.DestOffset)], 0x5555);
        if (C.DestOffset) {
            EXPECT_EQ(Dest[0], 0x5555);
        }
    }
}

TEST(WAVSample, WaveFormatDescribesTheData) {
    TWAVSample S(2, WF_32F, 1, true);
    S.SetSmpRate(48000, IP_None);
    const TWaveFormatEx& F = S.GetWaveFormatEx()->WaveFormatEx;
    EXPECT_EQ(F.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(F.nChannels, 2);
    EXPECT_EQ(F.nSamplesPerSec, 48000u);
    EXPECT_EQ(F.nBlockAlign, 8);
    EXPECT_EQ(F.wBitsPerSample, 32);
    EXPECT_EQ(F.nAvgBytesPerSec, 384000u);
    S.Title.clear();
    // The dot in the directory name must not be taken for the start of the extension.
    S.SampleFileName = u"/x/y.dir/Kick 01.wav";
    EXPECT_EQ(S.GetTitle(), u"Kick 01");
    S.AllocWAVP(72000, true); // 1.5 s
    EXPECT_EQ(S.GetDescription(0), u"Kick 01 48000Hz, 32Bit float stereo, 1:500");
    EXPECT_EQ(S.GetDescription(1), u"48000Hz, 32Bit float stereo, 1:500");
    S.MiddleNote = 57;
    // Note 57 stands for 440 Hz here, so one period is about 109.09 frames.
    EXPECT_DOUBLE_EQ(S.GetPitchPeriod(), 48000 / 440.0);
}
