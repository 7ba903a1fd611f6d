// The waveform drawing: peak columns against the raw frames in each mip-map regime, the sinc line
// against the curve it interpolates, dots, lanes, gains, and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Units/controls/WAVScope.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/ScopeSamples.h"

namespace {

// Opaque white at strength 256 is the colour most tests draw with. Each picture starts as a fresh
// black bitmap, so a pixel that differs from the black background was drawn by the call under
// test.
constexpr uint32_t White = 0xFFFFFFFF;

// Channel 0 holds Left and a second channel holds Right. For a mono sample Right has no effect.
std::unique_ptr<TWAVSample> Constant(int32_t NumChans, int32_t Length, float Left, float Right)
{
    return MakeScopeSample(NumChans, WF_16I, Length, [=](int32_t, int32_t c) { return c ? Right : Left; });
}

// Chunks about 1.3 steps long of noise with their own level and offset, and a full-scale frame
// now and then, so that neighbouring columns differ and a single frame must show.
std::unique_ptr<TWAVSample> Bumpy(int32_t Length, double FramesPerStep)
{
    // The seed is fixed, so the noise repeats from run to run. Level and Offset are kept between
    // calls of the lambda, so the frames must be filled in ascending order.
    std::mt19937 Rng(7);
    std::uniform_real_distribution<float> U(-1, 1);
    // At least 1, because Chunk is a divisor below. At 50 frames a step it is 65.
    const int32_t Chunk = std::max(1, int32_t(FramesPerStep * 1.3));
    float Level = 0, Offset = 0;
    return MakeScopeSample(1, WF_16I, Length, [&](int32_t i, int32_t) {
        if (i % Chunk == 0) {
            // Level lies between 0.05 and 0.95, and Offset is at most half of what Level leaves.
            // The largest reach is 0.95 + 0.025 = 0.975, so ordinary noise stays short of the
            // full-scale frames.
            Level = 0.05f + 0.45f * (U(Rng) + 1);
            Offset = 0.5f * U(Rng) * (1 - Level);
        }
        // At 50 frames a step this picks frames 250, 1115, 1980 and so on, 865 apart. The sign
        // follows the frame's parity: 250 gives -1 and 1115 gives +1.
        if (i % int32_t(FramesPerStep * 17.3) == int32_t(FramesPerStep * 5))
            return i % 2 ? 1.0f : -1.0f;
        return std::clamp(Offset + Level * U(Rng), -1.0f, 1.0f);
    });
}

struct TScopeRig {
    // Kit must stay declared before Scope, because members are initialised in that order and Scope
    // is placed through Kit.
    TControlKit Kit;
    THQWAVScope& Scope = Kit.Place<THQWAVScope>({0, 0, 100, 50}, nullptr);
};

} // namespace

TEST(WAVScopeWave, EmptySampleDrawsNothing)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    auto Empty = Constant(1, 0, 0, 0);
    // No sample at all and a sample of zero frames must both leave the picture black, whichever
    // drawing method is called.
    for (TWAVSample* Sample : {static_cast<TWAVSample*>(nullptr), Empty.get()}) {
        S.SetWAVSample(Sample);
        auto D = BlackDIB(100, 50);
        S.DrawWaveData_HQ_Scale(*D, 0, 1, 25, 20, White, 256, -1);
        S.DrawWaveData_Sinc_Scale(*D, 0, 0.25, 25, 20, White, 256, -1);
        S.DrawWaveData_Dots_Scale(*D, 0, 0.25, 25, 20, 2, White, 256, -1);
        // A limit of 0 and a huge one send the automatic choice down both of its paths, peak
        // columns and sinc line.
        for (float Sinc : {0.0f, 1e9f}) {
            S.MaxAutoSinc = Sinc;
            S.DrawWaveData_HQ(*D, {0, 0, 100, 50}, White);
        }
        EXPECT_EQ(LitCount(*D), 0);
    }
}

TEST(WAVScopeWave, StereoInTwoLanesOnlyWhenAskedAndStereo)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    const TRect R{0, 0, 200, 101};
    auto Stereo = Constant(2, 4000, 0.5f, -0.5f);
    S.SetWAVSample(Stereo.get());
    auto One = BlackDIB(200, 101);
    S.DrawWaveData_HQ(*One, R, White);
    // The switch stays on for the mono sample below, until it is turned off for MonoOne.
    S.SetMultiChannel(true);
    auto Two = BlackDIB(200, 101);
    S.DrawWaveData_HQ(*Two, R, White);
    for (int32_t x : {3, 100, 196}) {
        // One lane: the extremes of both channels about the middle.
        EXPECT_EQ(DrawnRows(*One, x, ScopeBlack).First, 25) << x;
        EXPECT_EQ(DrawnRows(*One, x, ScopeBlack).Last, 75) << x;
        // Two: the left a quarter of its lane above its centre (24.5), the right below its own (75.5).
        EXPECT_TRUE(Lit(*Two, x, 12) && Lit(*Two, x, 88) && !Lit(*Two, x, 50) && !Lit(*Two, x, 24)) << x;
    }
    // A mono sample stays one lane.
    auto Mono = MakeScopeSample(1, WF_16I, 4000, [](int32_t i, int32_t) { return float(std::sin(i * 0.01)); });
    S.SetWAVSample(Mono.get());
    auto MonoTwo = BlackDIB(200, 101);
    S.DrawWaveData_HQ(*MonoTwo, R, White);
    S.SetMultiChannel(false);
    auto MonoOne = BlackDIB(200, 101);
    S.DrawWaveData_HQ(*MonoOne, R, White);
    // Compares the whole pixel buffers byte for byte. Both bitmaps have the same size and start
    // black, so any difference comes from the drawing.
    EXPECT_EQ(std::memcmp(MonoOne->PBits(), MonoTwo->PBits(), size_t(MonoOne->Size())), 0);
}

TEST(WAVScopeWave, WholeSampleTakesTheSincLineBelowItsLimit)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    auto Mono = MakeScopeSample(1, WF_16I, 100, [](int32_t i, int32_t) { return float(std::sin(i * 0.2)); });
    S.SetWAVSample(Mono.get());
    const TRect R{10, 5, 210, 106}; // 0.5 frames a pixel, half height 50 about row 55
    auto Line = BlackDIB(220, 110);
    // The reference is drawn with the values the rectangle implies: left edge 10, 100 frames / 200
    // columns = 0.5, and centre 5 + 50 = 55.
    S.DrawWaveData_Sinc_Scale(*Line, 10, 0.5, 55, 50, White, 256, -1);
    S.MaxAutoSinc = 0.6f;
    auto Whole = BlackDIB(220, 110);
    S.DrawWaveData_HQ(*Whole, R, White);
    EXPECT_EQ(std::memcmp(Line->PBits(), Whole->PBits(), size_t(Line->Size())), 0);
    // The limit is exclusive: a scale of 0.5 takes the sinc line under a limit of 0.6 but peak
    // columns under a limit of exactly 0.5.
    S.MaxAutoSinc = 0.5f;
    auto Peaks = BlackDIB(220, 110);
    S.DrawWaveData_HQ(*Peaks, R, White);
    EXPECT_NE(std::memcmp(Line->PBits(), Peaks->PBits(), size_t(Line->Size())), 0);
    // Spectral modes draw the spectrogram across the rectangle instead.
    S.SetVisMode(1);
    auto Spectral = BlackDIB(220, 110);
    S.DrawWaveData_HQ(*Spectral, R, White);
    // Without this, two blank pictures would pass the comparison below.
    EXPECT_GT(LitCount(*Spectral), 0);
    auto Direct = BlackDIB(220, 110);
    S.DrawWaveData_Spec_Scale(*Direct, 10, 0.5, 5, 101);
    EXPECT_EQ(std::memcmp(Spectral->PBits(), Direct->PBits(), size_t(Direct->Size())), 0);
}

TEST(WAVScopeWave, FullScaleSquareFillsTheHalfHeight)
{
    TScopeRig Rig;
    // The square repeats every 8 frames, so at 40 frames a pixel each column holds five whole
    // periods and meets both extremes.
    auto Square = MakeScopeSample(1, WF_16I, 8000, [](int32_t i, int32_t) { return i % 8 < 4 ? 1.0f : -1.0f; });
    Rig.Scope.SetWAVSample(Square.get());
    for (bool Double : {true, false}) {
        Rig.Scope.DoubleAccuracy = Double;
        auto D = BlackDIB(200, 101);
        Rig.Scope.DrawWaveData_HQ_Scale(*D, 0, 40, 50, 40, White, 256, -1);
        // Columns 0 and 199 are left out: the 8000 frames end exactly at column 200, so each of
        // them lacks a neighbour with data on one side.
        for (int32_t x = 1; x < 199; ++x) {
            // Full scale spans rows 10 to 90 (50 - 40 to 50 + 40). Rows 11 to 89 must be solid,
            // and the soft edges may reach one row past the span.
            for (int32_t y = 11; y <= 89; ++y)
                ASSERT_EQ(D->ReadPixel(x, y), White) << Double << " " << x << "," << y;
            EXPECT_GE(DrawnRows(*D, x, ScopeBlack).First, 9) << x;
            EXPECT_LE(DrawnRows(*D, x, ScopeBlack).Last, 91) << x;
        }
    }
}

// One step per pixel from column 0: column c joins the frames of pixel c with those of c - 1 and
// c + 1, so it must cover pixel c's frames and stay within the three pixels' (with whole mip-map
// blocks, within the blocks holding them).
TEST(WAVScopeWave, PeakColumnsMatchTheRawFrames)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    S.DoubleAccuracy = false;
    constexpr int32_t W = 160, y = 60, h = 50;
    // MipMap says whether drawing should have built the sample's mip-maps. WholeBlocks says
    // whether the columns may take in frames from whole 96-frame blocks, which widens the upper
    // bound on what they cover.
    const struct {
        double Scale;
        int32_t MaxQuality;
        bool MipMap, WholeBlocks;
    } Cases[] = {{50, -96, false, false}, {119.4, -96, false, false}, {200, -96, true, false},
                 {287.4, -96, true, false}, {400, -96, true, true}, {400, 96, true, false}, {400, 0, false, false}};
    for (const auto& C : Cases) {
        // Seven frames short of a full width, so the last column is only partly filled. At scale
        // 50 there are 7993 frames, ending at column 159.86.
        const int32_t Length = int32_t(W * C.Scale) - 7;
        auto Sample = Bumpy(Length, C.Scale);
        const int16_t* F = Sample->Frames16I();
        S.SetWAVSample(Sample.get());
        S.MaxQuality = C.MaxQuality;
        auto D = BlackDIB(W, 121);
        S.DrawWaveData_HQ_Scale(*D, 0, C.Scale, y, h, White, 256, -1);
        EXPECT_EQ(!Sample->MipMaps.empty(), C.MipMap) << C.Scale;
        // The rows of frames whose pixel position lies in [p1, p2), widened to whole blocks.
        const auto Rows = [&](double p1, double p2, bool Whole) {
            // The range is rounded outwards and kept inside the sample. At scale 50, column 10's
            // outer range of 8.99 to 12.01 becomes frames 449 up to, but not including, 601.
            int64_t f1 = std::max<int64_t>(0, int64_t(std::floor(p1 * C.Scale))),
                    f2 = std::min<int64_t>(Length, int64_t(std::ceil(p2 * C.Scale)));
            if (Whole) {
                // Start goes down and end goes up to a multiple of 96. At scale 400, column 10's
                // range from about 3596 to 4804 becomes 3552 to 4896.
                f1 = f1 / 96 * 96;
                f2 = std::min<int64_t>(Length, (f2 + 95) / 96 * 96);
            }
            int32_t Min = 32767, Max = -32768;
            for (int64_t f = f1; f < f2; ++f) {
                Min = std::min<int32_t>(Min, F[f]);
                Max = std::max<int32_t>(Max, F[f]);
            }
            // Rows grow downwards, so the largest frame gives the first row: 32767 maps to 60 - 50
            // = 10. The pair is therefore top, then bottom.
            return std::pair<double, double>{y - Max * double(h) / 32767, y - Min * double(h) / 32767};
        };
        for (int32_t x = 0; x < W; ++x) {
            const TColumnRows Drawn = DrawnRows(*D, x, ScopeBlack);
            // Upper bound: nothing may be drawn beyond the frames of this pixel and its two
            // neighbours. The extra 0.01 pixel and the 1.25 rows below allow for rounding and soft
            // edges.
            const auto Outer = Rows(x - 1 - 0.01, x + 2 + 0.01, C.WholeBlocks);
            ASSERT_GE(Drawn.First, Outer.first - 1.25) << C.Scale << " " << C.MaxQuality << " column " << x;
            ASSERT_LE(Drawn.Last, Outer.second + 1.25) << C.Scale << " " << C.MaxQuality << " column " << x;
            // The solid-fill check skips columns whose right neighbour reaches the end of the
            // sample. At scale 50 these are columns 158 and 159, which still had to pass the outer
            // bound.
            if ((x + 2) * C.Scale >= Length)
                continue;
            // Lower bound: the pixel is narrowed by 0.05 on each side, so a frame on the border
            // between two pixels may fall to either. The row range is also drawn in by one at each
            // end.
            const auto Core = Rows(x + 0.05, x + 1 - 0.05, false);
            for (int32_t Row = int32_t(std::ceil(Core.first + 1)); Row <= int32_t(Core.second - 1); ++Row)
                ASSERT_TRUE(Lit(*D, x, Row)) << C.Scale << " " << C.MaxQuality << " column " << x << " row " << Row;
        }
        Sample->FreeMipMap();
    }
}

TEST(WAVScopeWave, LastColumnReadsTheLastFrames)
{
    TScopeRig Rig;
    for (double Scale : {7.3, 301.0}) {
        // Rounded down, this gives 1003 frames at 7.3 and 41387 at 301, so both samples end about
        // 137.5 columns after the start column 5.
        const int32_t Length = int32_t(137.5 * Scale);
        // Quiet but for the last three frames.
        auto Sample = MakeScopeSample(1, WF_16I, Length,
                                      [&](int32_t i, int32_t) { return i >= Length - 3 ? 1.0f : 0.0f; });
        Rig.Scope.SetWAVSample(Sample.get());
        auto D = BlackDIB(200, 101);
        Rig.Scope.DrawWaveData_HQ_Scale(*D, 5, Scale, 50, 40, White, 256, -1);
        // The sample ends at column 142.5: the spike shows there, and nothing is drawn far beyond.
        EXPECT_LE(DrawnRows(*D, 142, ScopeBlack).First, 12) << Scale;
        // Column 100 must stay near the centre line, which shows that the spike is not spread back
        // over the quiet part.
        EXPECT_GT(DrawnRows(*D, 100, ScopeBlack).First, 40) << Scale;
        for (int32_t x = 146; x < 200; ++x)
            EXPECT_EQ(DrawnRows(*D, x, ScopeBlack).Last, -1) << Scale << " " << x;
        // No step reads nothing: the signal never goes below the centre line.
        for (int32_t x = 0; x < 146; ++x)
            EXPECT_LE(DrawnRows(*D, x, ScopeBlack).Last, 51) << Scale << " " << x;
    }
}

TEST(WAVScopeWave, ShortGainTableRepeatsItsLastEntry)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    auto Half = Constant(1, 2000, 0.5f, 0);
    S.SetWAVSample(Half.get());
    S.InitScopeColumnMul(5, 1.0f);
    ASSERT_EQ(S.ScopeColumnMul.size(), 5u);
    // A level of 0.5 lies 20 rows above the centre, at row 30. Under this gain of 0.25 it lies 5
    // rows above, at row 45.
    S.ScopeColumnMul[4] = 0.25f;
    // From column 0 the entries start two columns to its left: column 2 and on take entry 4.
    for (int32_t Mode = 0; Mode < 2; ++Mode) {
        auto D = BlackDIB(200, 101);
        if (Mode == 0)
            S.DrawWaveData_HQ_Scale(*D, 0, 10, 50, 40, White, 256, -1);
        else
            S.DrawWaveData_Sinc_Scale(*D, 0, 10, 50, 40, White, 256, -1);
        // Column 0 takes entry 2, which is still 1, so it shows row 30 and not row 45.
        EXPECT_TRUE(Lit(*D, 0, 30) && !Lit(*D, 0, 45)) << Mode;
        for (int32_t x : {4, 50, 199})
            EXPECT_TRUE(Lit(*D, x, 45) && !Lit(*D, x, 30)) << Mode << " " << x;
    }
    // A count of 0 empties the table.
    S.InitScopeColumnMul(0, 1.0f);
    EXPECT_TRUE(S.ScopeColumnMul.empty());
}

TEST(WAVScopeWave, EdgeWeightAndCentreFade)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    auto Tone = MakeScopeSample(1, WF_16I, 4000, [](int32_t i, int32_t) { return float(0.7 * std::sin(i * 0.013)); });
    S.SetWAVSample(Tone.get());
    const auto Drawn = [&](TSegWeight Weight) {
        S.LineWeight = Weight;
        auto D = BlackDIB(200, 101);
        S.DrawWaveData_HQ_Scale(*D, 0, 20, 50, 40, White, 256, -1);
        return D;
    };
    // Half-pixel steps draw unweighted unless fancy; whole-pixel steps by the line weight.
    for (bool Double : {true, false}) {
        S.DoubleAccuracy = Double;
        auto Light = Drawn(0), Heavy = Drawn(3);
        // The equality result is compared with Double: the two weights must give identical
        // pictures at half-pixel steps and different ones at whole-pixel steps.
        EXPECT_EQ(std::memcmp(Light->PBits(), Heavy->PBits(), size_t(Light->Size())) == 0, Double);
    }
    // Fancy: each column rises from the centre line.
    S.DoubleAccuracy = true;
    auto Level = Constant(1, 2000, 0.5f, 0);
    S.SetWAVSample(Level.get());
    for (bool Fancy : {false, true}) {
        S.FancyMode = Fancy;
        auto D = BlackDIB(200, 101);
        S.DrawWaveData_HQ_Scale(*D, 0, 10, 50, 40, White, 256, -1);
        EXPECT_TRUE(Lit(*D, 100, 30)) << Fancy;
        // The level sits at row 30 and the centre at row 50, so rows 40 and 48 are lit only if the
        // column is filled down to the centre. Row 53, below it, must stay dark either way.
        EXPECT_EQ(Lit(*D, 100, 40), Fancy);
        EXPECT_EQ(Lit(*D, 100, 48), Fancy);
        EXPECT_FALSE(Lit(*D, 100, 53)) << Fancy;
    }
}

TEST(WAVScopeWave, SincLineFollowsTheCurve)
{
    TScopeRig Rig;
    constexpr double Scale = 0.25, Period = 64;
    // The sample starts 400 columns left of the bitmap, so column 0 shows frame 100 and column 299
    // frame 174.75. Both ends of the sample are then far from the picture.
    constexpr int64_t x = -400;
    auto Sine = MakeScopeSample(1, WF_32F, 4000,
                                [](int32_t i, int32_t) { return float(0.8 * std::sin(2 * M_PI * i / Period)); });
    Rig.Scope.SetWAVSample(Sine.get());
    auto D = BlackDIB(300, 101);
    Rig.Scope.DrawWaveData_Sinc_Scale(*D, x, Scale, 50, 40, White, 256, -1);
    // The expected row of the curve in column c. Column 176 shows frame 576 * 0.25 = 144, which is
    // 2.25 periods, so the sine is 1 and the row is 50 - 32 = 18.
    const auto At = [&](int32_t c) { return 50 - 40 * 0.8 * std::sin(2 * M_PI * double(c - x) * Scale / Period); };
    for (int32_t c = 1; c < 299; ++c) {
        // A column also holds parts of the line leading to its neighbours, so its bounds come from
        // three points, with 1.5 rows to spare for the line's thickness.
        const double Lo = std::min({At(c - 1), At(c), At(c + 1)}), Hi = std::max({At(c - 1), At(c), At(c + 1)});
        const TColumnRows Drawn = DrawnRows(*D, c, ScopeBlack);
        ASSERT_GE(Drawn.First, Lo - 1.5) << c;
        ASSERT_LE(Drawn.Last, Hi + 1.5) << c;
        ASSERT_TRUE(Lit(*D, c, int32_t(std::lround(At(c))))) << c;
    }
}

TEST(WAVScopeWave, DotsFallOnTheirFrames)
{
    TScopeRig Rig;
    // The channels are shifted by 0.25 in opposite directions, so their mean is the plain zigzag
    // of 0.5 and -0.5, while channel 1 alone reads 0.75 and -0.25.
    auto Zigzag = MakeScopeSample(2, WF_16I, 40, [](int32_t i, int32_t c) {
        return float((i % 2 ? 0.5 : -0.5) + (c ? 0.25 : -0.25));
    });
    Rig.Scope.SetWAVSample(Zigzag.get());
    for (int32_t ChanSel : {-1, 1}) {
        auto D = BlackDIB(300, 101);
        Rig.Scope.DrawWaveData_Dots_Scale(*D, 3, 0.1, 50, 40, 1.5, White, 256, ChanSel);
        // Dots are 10 columns apart from column 3, so the 30th falls on column 293. Later frames
        // lie beyond the right edge.
        for (int32_t i = 0; i < 30; ++i) {
            // A selection of -1 expects the mean of the channels. Frame 0 is then -0.5 at row 70,
            // against -0.25 at row 60 for channel 1.
            const double v = (i % 2 ? 0.5 : -0.5) + (ChanSel < 0 ? 0 : 0.25);
            EXPECT_TRUE(Lit(*D, 3 + 10 * i, int32_t(std::lround(50 - 40 * v)))) << ChanSel << " " << i;
            // Halfway between two dots the centre row must be dark, since a line joining them
            // would cross it there.
            EXPECT_FALSE(Lit(*D, 8 + 10 * i, 50)) << i;
        }
    }
}

// Any drawing under a clip rectangle is the unclipped drawing masked to it.
TEST(WAVScopeWave, ClippedDrawingIsTheMaskedWhole)
{
    TScopeRig Rig;
    auto& S = Rig.Scope;
    auto Tone = MakeScopeSample(2, WF_16I, 64000, StereoTone);
    S.SetWAVSample(Tone.get());
    std::mt19937 Rng(11);
    constexpr int32_t W = 160, H = 80;
    const auto Draw = [&](TDIB& D, int32_t Mode) {
        // Modes 0 and 1 make the same call and differ only in this setting, so both step widths
        // are tried under clipping.
        S.DoubleAccuracy = Mode != 1;
        switch (Mode) {
        case 0:
        case 1: S.DrawWaveData_HQ_Scale(D, -37, 17.3, 40, 30, 0xFF80C0FF, 200, -1); break;
        case 2: S.DrawWaveData_HQ_Scale(D, 12, 380, 40, 30, 0xFF80C0FF, 256, 1); break;
        case 3: S.DrawWaveData_Sinc_Scale(D, -1000, 0.3, 40, 30, 0xFF80C0FF, 256, 0); break;
        case 4: S.DrawWaveData_Dots_Scale(D, -1000, 0.3, 40, 30, 2, 0xFF80C0FF, 256, -1); break;
        }
    };
    for (int32_t Mode = 0; Mode < 5; ++Mode) {
        auto Whole = BlackDIB(W, H);
        Draw(*Whole, Mode);
        // Makes sure that there is enough drawing to compare, as a blank picture would match under
        // any clip.
        ASSERT_GT(LitCount(*Whole), 100) << Mode;
        for (int32_t Round = 0; Round < 6; ++Round) {
            const int32_t L = int32_t(Rng() % (W - 10)), T = int32_t(Rng() % (H - 10));
            // The clip is at least one pixel each way and stays inside the bitmap: with L = 149
            // the right edge lies between 150 and 160.
            const TRect Clip{L, T, L + 1 + int32_t(Rng() % (W - L)), T + 1 + int32_t(Rng() % (H - T))};
            auto Part = BlackDIB(W, H);
            Part->SetClipR(Clip, 0);
            Draw(*Part, Mode);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    const uint32_t A = Part->ReadPixel(x, y), B = Whole->ReadPixel(x, y);
                    if (x < Clip.Left || x >= Clip.Right || y < Clip.Top || y >= Clip.Bottom) {
                        ASSERT_EQ(A, ScopeBlack) << Mode << " " << x << "," << y;
                        continue;
                    }
                    // Compares the four bytes of the pixel one by one, each allowed to differ by
                    // one step.
                    for (int32_t k = 0; k < 32; k += 8)
                        ASSERT_LE(std::abs(int32_t((A >> k) & 0xFF) - int32_t((B >> k) & 0xFF)), 1)
                            << Mode << " " << x << "," << y;
                }
        }
    }
}

TEST(WAVScopeWave, StereoLanesWithMarkersLookAsReviewed)
{
    TControlKit Kit;
    auto& Scope = Kit.Place<THQWAVScope>({0, 0, 320, 120}, nullptr);
    auto Tone = MakeScopeSample(2, WF_16I, 88200, StereoTone);
    TWAVRegion Region;
    Region.Purpose = RP_Region;
    Region.SampleStart = 4000;
    Region.SampleEnd = 20000;
    Tone->Regions.push_back(Region);
    for (int32_t b = 0; b < 8; ++b) {
        TWAVRegion Beat;
        // Beats fall every 11025 frames, and those numbered 0 and 4 are downbeats, at frames 0 and
        // 44100.
        Beat.Purpose = b % 4 ? RP_Beat : RP_Downbeat;
        Beat.SampleStart = 11025 * b;
        Tone->Regions.push_back(Beat);
    }
    Tone->LoopRegion.SampleStart = 44100;
    // The end is the last frame inside the loop. It runs from the downbeat at 44100 to just before
    // the beat at 6 * 11025 = 66150.
    Tone->LoopRegion.SampleEnd = 66149;
    Scope.SetWAVSample(Tone.get());
    Scope.SetMultiChannel(true);
    Scope.SetLineColor(0x00FFD090);
    auto Picture = TControlKit::Render(Scope, 0xFF182028);
    ExpectDIBGolden(*Picture, VN_TEST_DATA "/WAVScopeLanes.png", 2);
}
