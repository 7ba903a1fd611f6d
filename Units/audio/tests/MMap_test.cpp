/*
 * Checks the map, a curve over a fixed range from 0 to MaxTime, and the table of values it caches
 * for lookup. The cache depends on the points, MaxTime, CacheLength and the bipolar centre, so the
 * tests set these before SetTimedPoints, which leaves the cache rebuilt. Further tests cover the
 * fixed end points, the remembered default form, buffer filling, saved state and cloning.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Units/audio/MMap.h"
#include "Units/audio/tests/MEnvelopeTestCurves.h"
#include "platform/vcl/Classes.h"

namespace {

TEST(MMap, NewMapHoldsTheLineBeforeItsLimitsUntilDefault)
{
    TMMap M;
    ASSERT_EQ(M.NumPoints(), 2);
    EXPECT_EQ(M.Points[0].Level, 0);
    EXPECT_EQ(M.Points[1].Level, 0);
    // Until Default is called the second point lies far beyond MaxTime; Default brings it to 1 and
    // raises both levels to the default.
    EXPECT_EQ(M.Points[1].Delta, 2147483647.0f);
    EXPECT_EQ(M.Caps(), MEC_Zoom);
    EXPECT_EQ(M.MaxTime, 1);
    M.Default();
    M.Update();
    EXPECT_EQ(M.Points[1].Delta, 1);
    EXPECT_EQ(M.Points[0].Level, 1);
    EXPECT_TRUE(M.IsDefault());
    M.SetBipolar(true);
    EXPECT_EQ(M.GetDefaultLevel(), 0.5f);
}

TEST(MMap, EndPointsStay)
{
    TMMap M;
    SetTimedPoints(M, {{0, 0.1f}, {0.5f, 0.7f}, {1, 0.3f}});
    const bool Expected[] = {false, true, false};
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(M.Point_CanMove(I), Expected[I]) << I;
        EXPECT_EQ(M.Point_CanDelete(I), Expected[I]) << I;
    }
    // Deleting an end point is a request that is ignored, so the count stays at 3.
    M.Point_Delete(0);
    M.Point_Delete(2);
    EXPECT_EQ(M.NumPoints(), 3);
}

TEST(MMap, DefaultFormIsRememberedUnlessItIsTheFlatDefault)
{
    TMMap M;
    M.Default();
    // Flat at the default level: nothing to remember.
    M.SaveAsDefault();
    EXPECT_TRUE(M.DefaultPoints.empty());
    // Flat at another level is not the default; the comparison is exact.
    SetTimedPoints(M, {{0, 0.99999994f}, {1, 0.99999994f}});
    // 0.99999994 is the largest float below 1; a comparison with a tolerance would take it for the
    // default level.
    float Level;
    EXPECT_TRUE(M.IsFlat(Level));
    EXPECT_FALSE(M.IsDefault());

    SetTimedPoints(M, {{0, 0.2f}, {0.4, 0.9f}, {1, 0.2f}});
    M.SaveAsDefault();
    ASSERT_EQ(M.DefaultPoints.size(), 3u);
    EXPECT_TRUE(M.IsDefault());
    // Levels and times still match the remembered form; a changed tension alone is enough to
    // differ.
    M.Points[1].Tension = 0.5f;
    EXPECT_FALSE(M.IsDefault());
    M.Default();
    EXPECT_TRUE(M.IsDefault());
    EXPECT_EQ(M.Points[1].Level, 0.9f);
}

TEST(MMapCache, FlatLineAndNone)
{
    TMMap M;
    M.SetBipolar(true);
    SetTimedPoints(M, {{0, 0.8f}, {1, 0.8f}});
    // A bipolar map caches levels minus its centre 0.5, and a flat one needs a single entry.
    EXPECT_EQ(M.CacheBuffer, std::vector<float>{0.8f - 0.5f});
    EXPECT_EQ(M.CacheFirst, 0);
    EXPECT_EQ(M.CacheLast, 0);

    M.MaxTime = 2;
    SetTimedPoints(M, {{0, 0.25f}, {2, 1}});
    EXPECT_TRUE(M.IsSimpleLine());
    EXPECT_EQ(M.CacheBuffer, (std::vector<float>{-0.25f, 0.5f}));
    EXPECT_EQ(M.CacheLast, 1);
    // The factor turns a time into a table position: the last index 1 divided by MaxTime 2.
    EXPECT_FLOAT_EQ(M.CacheTimeMul, 0.5f);

    SetTimedPoints(M, {{0, 0.25f}, {1, 1}, {2, 0}});
    EXPECT_TRUE(M.CacheBuffer.empty()); // length 0: only flat maps and lines are cached
    M.CacheLength = -1;
    SetTimedPoints(M, {{0, 0.8f}, {2, 0.8f}});
    EXPECT_TRUE(M.CacheBuffer.empty());
}

TEST(MMapCache, EqualRunsAtBothEndsCollapse)
{
    TMMap M;
    M.CacheLength = 9; // one entry per 1/8
    SetTimedPoints(M, {{0, 0.2f}, {0.25, 0.2f}, {0.75, 0.8f}, {1, 0.8f}});
    // Entries 0 to 2 are all 0.2 and 6 to 8 all 0.8. One of each run is kept, so entries 2 to 6
    // remain, and CacheLast counts from the first kept one: 6 - 2 = 4.
    EXPECT_EQ(M.CacheFirst, 2);
    ASSERT_EQ(M.CacheLast, 4);
    ASSERT_EQ(M.CacheBuffer.size(), 5u);
    EXPECT_EQ(M.CacheBuffer.front(), 0.2f);
    EXPECT_NEAR(M.CacheBuffer[2], 0.5f, 1e-6);
    EXPECT_EQ(M.CacheBuffer.back(), 0.8f);
    EXPECT_FLOAT_EQ(M.CacheTimeMul, 8);

    // All equal values except a bump in the middle: only the middle is kept.
    SetTimedPoints(M, {{0, 0.3f}, {0.5, 0.3f}, {0.625, 0.6f}, {0.75, 0.3f}, {1, 0.3f}});
    EXPECT_EQ(M.CacheFirst, 4);
    EXPECT_EQ(M.CacheBuffer, (std::vector<float>{0.3f, 0.6f, 0.3f}));
}

TEST(MMap, FlatFastPathFillsTheLevelMinusCentre)
{
    TMMap M;
    M.SetBipolar(true);
    SetTimedPoints(M, {{0, 0.9f}, {0.5, 0.9f}, {1, 0.9f}});
    float F[5];
    double D[3];
    M.ProcessBuffer_32FM(F, 5, 0);
    M.ProcessBuffer_64FM(D, 3, 0);
    for (float V : F)
        EXPECT_FLOAT_EQ(V, 0.4f);
    for (double V : D)
        EXPECT_NEAR(V, 0.4, 1e-7);
}

TEST(MMap, StateRoundTripRebuildsTheCache)
{
    TMMap M;
    M.CacheLength = 5;
    SetTimedPoints(M, {{0, 0.1f}, {0.5, 0.9f}, {1, 0.4f}});
    M.Points[2].Mode = msHalfSine;
    M.Update();
    const std::vector<uint8_t> Bytes = SaveBytes(M);
    TMMap N;
    // The length is set by hand so that both caches can be compared; the clone below brings its
    // own.
    N.CacheLength = 5;
    TReadMemoryStream S(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    N.SaveRestoreState(S, false);
    EXPECT_EQ(S.GetPosition(), static_cast<int64_t>(Bytes.size()));
    EXPECT_EQ(SaveBytes(N), Bytes);
    EXPECT_EQ(N.CacheBuffer, M.CacheBuffer);

    auto C = M.Clone();
    auto& Copy = dynamic_cast<TMMap&>(*C);
    EXPECT_EQ(Copy.CacheLength, 5);
    EXPECT_EQ(Copy.CacheBuffer, M.CacheBuffer);
}

} // namespace
