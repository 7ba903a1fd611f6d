// The strips' meters: the curve and its inverse, all tracks mapped in one pass, which marks
// moved, and the bars, hold marks, dimming, scale and history drawn from the artwork.
#include "Units/controls/tests/ControlKit.h"
#include "engine/mixer/FXMeters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t TestMeterWidth = 8, TestMeterHeight = 100;

// Uses one small size for both kinds of meter. With 85 of the 100 rows given to the scale, a level
// of 1 falls on row 15, a number many of the checks rely on.
class FXMeters : public ::testing::Test {
protected:
    FXMeters()
    {
        for (int32_t Kind : {NormalMeter, CurrentMeter}) {
            M.MeterWidth[size_t(Kind)] = TestMeterWidth;
            M.MeterHeight[size_t(Kind)] = TestMeterHeight;
            M.MeterScaleHeight[size_t(Kind)] = 85;
        }
        // Must come after the sizes above, since the artwork is built to fit them.
        M.BuildMeterImages(false, false);
    }

    // The meter of Kind drawn with peaks P and holds H (levels) into a fresh bitmap.
    std::unique_ptr<TDIB> Drawn(float P, float H, bool Enabled = true, int32_t Kind = NormalMeter)
    {
        TMeterMarks Marks;
        for (int32_t C = 0; C < 2; ++C) {
            // The first two marks are the left and right peaks, the next two the left and right
            // holds. All are stored as rows and not as levels, so they go through the curve first.
            Marks.OutPH[size_t(C)] = M.MeterLevelToY(Kind, P);
            Marks.OutPH[size_t(2 + C)] = M.MeterLevelToY(Kind, H);
        }
        auto DIB = std::make_unique<TDIB>(TestMeterWidth, TestMeterHeight, 32, true);
        // The bitmap starts out solid blue, so that pixels the meter leaves undrawn can't pass for
        // artwork.
        DIB->FillRect(TRect{0, 0, TestMeterWidth, TestMeterHeight}, 0xFF0000FF, 256);
        M.DrawFXTrackMeter(*DIB, 0, 0, Kind, Marks, Enabled);
        return DIB;
    }
    // The artwork holds the unlit meter on the left and the lit one a meter's width to its right.
    // Column 2 lies inside the left bar.
    uint32_t Unlit(int32_t Y, int32_t Kind = NormalMeter) const { return M.FXMeterIL[size_t(Kind)]->ReadPixel(2, Y); }
    uint32_t Lit(int32_t Y, int32_t Kind = NormalMeter) const
    {
        return M.FXMeterIL[size_t(Kind)]->ReadPixel(TestMeterWidth + 2, Y);
    }

    TControlKit Kit;  // the font unit for the scale's labels
    TFXMeters M;
};

TEST_F(FXMeters, CurvePutsUnityAt85PercentAndInverts)
{
    struct Case {
        bool Alternative;
        float Level, Y;
    } Cases[] = {{false, 0, 100}, {false, 1, 15}, {true, 0, 100}, {true, 1, 15}};
    for (const Case& C : Cases) {
        // The factor is set directly, so the curve is tested without rebuilding the artwork.
        M.K = MeterCurveFactor(C.Alternative);
        EXPECT_NEAR(M.MeterLevelToY(NormalMeter, C.Level), C.Y, 1e-4) << C.Alternative << " " << C.Level;
    }
    for (bool Alternative : {false, true}) {
        M.K = MeterCurveFactor(Alternative);
        // The range goes past 1, because levels above unity must survive the way there and back as
        // well.
        for (float V = 0; V <= 1.3f; V += 0.01f)
            ASSERT_NEAR(M.MeterYToLevel(NormalMeter, M.MeterLevelToY(NormalMeter, V)), V, 1e-6) << V;
    }
    M.K = 41;
    // Worked by hand with K = 41: ln(21.5) / ln(42) is about 0.821, which times 85 is 69.8 rows,
    // so the mark stands near row 30.2.
    EXPECT_NEAR(M.MeterLevelToY(NormalMeter, 0.5f), 100 - 85 * std::log(1 + 41 * 0.5) / std::log(42.0), 1e-4);
}

TEST_F(FXMeters, AllLevelsMappedAsTheFormulaSays)
{
    std::vector<TFXTrack> Tracks(FXTrackCount);
    // Levels run from 0 to 1.4 in steps of 0.05 and then repeat. The cycle of 29 doesn't divide by
    // the four values of a track, so a mix-up of tracks or channels would show.
    for (int32_t T = 0; T < FXTrackCount; ++T)
        for (int32_t I = 0; I < 4; ++I)
            Tracks[size_t(T)].AudioMeter.BlockPH[I] = float((T * 4 + I) % 29) / 20.0f;
    for (bool Alternative : {false, true}) {
        M.K = MeterCurveFactor(Alternative);
        M.UpdateFXMeters(Tracks.data());
        for (int32_t I = 0; I < 4 * FXTrackCount; ++I) {
            const double V = float(I % 29) / 20.0f;
            ASSERT_NEAR(M.MeterValues[size_t(I)], std::log(1 + M.K * V) / std::log(1.0 + M.K), 1e-6) << I;
        }
    }
}

TEST_F(FXMeters, OnlyMovedMarksReportAChange)
{
    std::vector<TFXTrack> Tracks(FXTrackCount);
    TMeterMarks Marks;
    M.UpdateFXMeters(Tracks.data());
    EXPECT_TRUE(M.UpdateMeterPositions(7, NormalMeter, TestMeterHeight, Marks));  // from 0 to the bottom
    EXPECT_FLOAT_EQ(Marks.OutPH[0], float(TestMeterHeight));
    // The same levels give the same marks, so there is nothing to redraw.
    EXPECT_FALSE(M.UpdateMeterPositions(7, NormalMeter, TestMeterHeight, Marks));
    // A change in one of the four marks is enough to report the meter as moved.
    Tracks[7].AudioMeter.BlockPH[3] = 1;
    M.UpdateFXMeters(Tracks.data());
    EXPECT_TRUE(M.UpdateMeterPositions(7, NormalMeter, TestMeterHeight, Marks));
    EXPECT_NEAR(Marks.OutPH[3], 15, 1e-4);
}

TEST_F(FXMeters, BarsLightUpToTheLevel)
{
    struct Case {
        float Level;
        int32_t FirstLit;  // row
    } Cases[] = {{0, TestMeterHeight}, {0.5f, 0}, {1.0f, 15}, {1.3f, 0}};
    // These two rows depend on the curve's factor, so the zeros in the table are only placeholders
    // until they are worked out here. Rounding up gives the first row that lies wholly below the
    // level.
    Cases[1].FirstLit = int32_t(std::ceil(M.MeterLevelToY(NormalMeter, 0.5f)));
    Cases[3].FirstLit = int32_t(std::ceil(M.MeterLevelToY(NormalMeter, 1.3f)));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Level);
        const auto DIB = Drawn(C.Level, 0);
        for (int32_t Y = 0; Y < TestMeterHeight; ++Y) {
            // The row just above the first lit one is checked by neither branch, since the bar's
            // edge may fall inside it.
            if (Y < C.FirstLit - 1) {
                ASSERT_EQ(DIB->ReadPixel(2, Y), Unlit(Y)) << Y;
            }
            if (Y >= C.FirstLit) {
                ASSERT_EQ(DIB->ReadPixel(2, Y), Lit(Y)) << Y;
            }
        }
    }
    // Above the scale's top the bar is full and clips.
    const auto Full = Drawn(2.0f, 0);
    EXPECT_EQ(Full->ReadPixel(2, 0), Lit(0));
}

TEST_F(FXMeters, HoldMarkShowsOnlyAboveTheLevel)
{
    const int32_t HoldRow = int32_t(M.MeterLevelToY(NormalMeter, 0.9f));
    const auto Above = Drawn(0.2f, 0.9f);
    bool Marked = false;
    // The mark's exact row and colour are left open: it is enough that one pixel in the four rows
    // around it differs from the unlit artwork.
    for (int32_t Y = HoldRow - 1; Y <= HoldRow + 2; ++Y)
        Marked = Marked || Above->ReadPixel(2, Y) != Unlit(Y);
    EXPECT_TRUE(Marked);
    // Below the level, the lit bar covers it.
    const auto Below = Drawn(0.9f, 0.2f);
    const int32_t Low = int32_t(M.MeterLevelToY(NormalMeter, 0.2f));
    for (int32_t Y = Low - 1; Y <= Low + 2; ++Y)
        EXPECT_EQ(Below->ReadPixel(2, Y), Lit(Y)) << Y;
}

TEST_F(FXMeters, DisabledMeterIsDimmed)
{
    const auto On = Drawn(1.0f, 0), Off = Drawn(1.0f, 0, false);
    // Row 50 lies below the mark at row 15 and so is lit, while row 5 lies above it. Dimming
    // therefore changes the first and leaves the second alone.
    EXPECT_EQ(On->ReadPixel(2, 50), Lit(50));
    EXPECT_NE(Off->ReadPixel(2, 50), Lit(50));
    EXPECT_EQ(Off->ReadPixel(2, 5), On->ReadPixel(2, 5));  // unlit over unlit stays
}

TEST_F(FXMeters, AlternativeScaleHasNoPlus3Tick)
{
    // A tick darkens its row against the rows around it; the ticks above 0 dB are counted.
    const auto TicksAboveUnity = [&] {
        const TDIB& Unlit = *M.FXMeterIL[CurrentMeter];
        const auto Blue = [&](int32_t Y) { return Unlit.ReadPixel(TestMeterWidth / 2, Y) & 0xFF; };
        const int32_t Unity = int32_t(std::lround(M.MeterLevelToY(CurrentMeter, 1)));
        int32_t Ticks = 0;
        // The range leaves a row on either side for the comparison and stops short of unity, so
        // the tick at 0 dB itself is not counted.
        for (int32_t Y = 2; Y < Unity - 1; ++Y)
            Ticks += Blue(Y) + 4 < Blue(Y - 1) && Blue(Y) + 4 < Blue(Y + 1);  // above the gradient's dither
        return Ticks;
    };
    EXPECT_EQ(TicksAboveUnity(), 1);
    // Rebuilding also changes K. TicksAboveUnity works out the unity row on each call, so it
    // follows the new curve.
    M.BuildMeterImages(false, true);
    EXPECT_EQ(M.K, 2.0f);
    EXPECT_EQ(TicksAboveUnity(), 0);
}

TEST_F(FXMeters, HistoryDrawsTheNewestRowOnTop)
{
    M.HistoryRowsPerPixel = 2;
    TAudioMeter Meter;
    const int32_t Rows = TestMeterHeight + 4;
    // Two history entries make one pixel row, so the buffer holds twice as many entries as there
    // are rows.
    Meter.SetHistoryLength(Rows * 2);
    TMeterMarks Marks;
    // The marks need one history entry per row before drawing, because the finished rows are kept
    // there.
    Marks.MeterHistory.assign(size_t(Rows), {0.0f, 0.0f});
    // Row 0 loud on the left, row 1 silent, row 2 (the newest complete) loud on both.
    Meter.History[0] = {1.0f, 0.0f};
    Meter.History[1] = {0.2f, 0.0f};
    Meter.History[4] = {1.0f, 1.0f};
    // Six entries written make three complete rows: entries 0 and 1, 2 and 3, and 4 and 5. That is
    // the 3 expected in HistoryLastPos below.
    Meter.HistoryPos = 6;
    auto DIB = std::make_unique<TDIB>(TestMeterWidth, TestMeterHeight, 32, true);
    M.DrawFXTrackHistory(*DIB, 0, 0, NormalMeter, Meter, Marks, true);
    EXPECT_EQ(Meter.HistoryLastPos, 3);
    EXPECT_FLOAT_EQ(Marks.MeterHistory[0][0], 1.0f);  // the larger of the row's two entries
    EXPECT_FLOAT_EQ(Marks.MeterHistory[0][1], 0.0f);
    const auto Unlit = [&](int32_t X, int32_t Y) { return M.FXMeterIL[NormalMeter]->ReadPixel(X, Y); };
    const int32_t Right = TestMeterWidth - 1;
    // Each row's age decides its place: row 2 of the history is drawn at the top, and row 0, the
    // oldest, two pixels further down.
    EXPECT_NE(DIB->ReadPixel(0, 0), Unlit(0, 0));  // the newest: both sides
    EXPECT_NE(DIB->ReadPixel(Right, 0), Unlit(Right, 0));
    for (int32_t X = 0; X < TestMeterWidth; ++X)
        EXPECT_EQ(DIB->ReadPixel(X, 1), Unlit(X, 1)) << X;  // silent
    EXPECT_NE(DIB->ReadPixel(0, 2), Unlit(0, 2));  // the oldest: left only
    EXPECT_EQ(DIB->ReadPixel(Right, 2), Unlit(Right, 2));
}

} // namespace
