/*
 * Checks that TVelMap's table follows its curve points and that IsDefault accepts nothing but the
 * plain rising line. The tests read MapT directly, where entry 64 of 128 is half way along the
 * input. The edited-curve test calls Update between changing Points and reading the table, while
 * the IsDefault cases edit Points and ask at once.
 */
#include "engine/channels/VelMap.h"

#include <gtest/gtest.h>

namespace {

TEST(VelMap, FreshMapIsARisingLine)
{
    TVelMap M;
    EXPECT_TRUE(M.IsDefault());
    EXPECT_EQ(M.MapT[0], 0.0f);
    EXPECT_NEAR(M.MapT[64], 0.5f, 1e-6);
    EXPECT_NEAR(M.MapT[128], 1.0f, 1e-6);  // the output at the very end is kept too
    // Inputs beyond either end take the end's value, and the tolerance of 0 demands an exact
    // match.
    EXPECT_NEAR(M.Lookup(300), M.MapT[128], 0);
    EXPECT_NEAR(M.Lookup(-4), 0.0f, 0);
}

TEST(VelMap, TableFollowsAnEditedCurve)
{
    TVelMap M;
    M.Points[0].Level = 1.0f;
    M.Points[1].Level = 0.0f;
    M.Update();
    EXPECT_FALSE(M.IsDefault());
    // The line now falls from 1 to 0, so entry 32, a quarter of the way, holds 1 - 32/128 = 0.75.
    EXPECT_NEAR(M.MapT[32], 0.75f, 1e-6);
    EXPECT_NEAR(M.MapT[128], 0.0f, 1e-6);
}

TEST(VelMap, IsDefaultOnlyForTheStraightLine)
{
    struct TCase {
        const char* Name;
        void (*Edit)(TVelMap&);
        bool Default;
    };
    const TCase Cases[] = {
        {"double curve with no tension", [](TVelMap& M) { M.Points[1].Mode = msDoubleCurve; }, true},
        {"hold", [](TVelMap& M) { M.Points[1].Mode = msHold; }, false},
        {"tension", [](TVelMap& M) { M.Points[1].Tension = 0.3f; }, false},
        {"third point", [](TVelMap& M) { M.Points.insert(M.Points.begin() + 1, TMEnvPoint{0.5f, 0.2f}); }, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TVelMap M;
        C.Edit(M);
        EXPECT_EQ(M.IsDefault(), C.Default);
    }
}

} // namespace
