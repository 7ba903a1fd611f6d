/*
 * Feeds pitch-class counts to the key detector and compares the key it returns, 0 to 11 for major
 * and 12 to 23 for minor keys. One helper builds the profile; the tests try whole progressions,
 * single notes and a flat profile.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "Units/audio/KeyDetect.h"

namespace {

int KeyOf(std::initializer_list<int> PitchClasses, double* Correlations = nullptr)
{
    // The counts go in at 24 to 35; after the call 0 to 23 hold the correlations. Repeated notes
    // add weight.
    double Values[36] = {};
    for (int p : PitchClasses)
        Values[24 + p % 12] += 1;
    const int Key = DetectKeyFromProfile(Values);
    if (Correlations)
        for (int i = 0; i < 24; i++)
            Correlations[i] = Values[i];
    return Key;
}

} // namespace

TEST(KeyDetect, ScalesAndProgressions)
{
    struct TCase {
        const char* What;
        std::initializer_list<int> Notes;
        int Key;
    };
    const TCase Cases[] = {
        {"C major scale", {0, 2, 4, 5, 7, 9, 11}, 0},
        {"C natural minor scale: its relative major", {0, 2, 3, 5, 7, 8, 10}, 3},
        {"G major scale", {7, 9, 11, 0, 2, 4, 6}, 7},
        // A minor: Am Dm E7 Am, the tonic chord weighted twice.
        {"A minor progression", {9, 0, 4, 2, 5, 9, 4, 8, 11, 2, 9, 0, 4}, 12 + 9},
        // F major: F Bb C7 F.
        {"F major progression", {5, 9, 0, 10, 2, 5, 0, 4, 7, 10, 5, 9, 0}, 5},
    };
    for (const TCase& c : Cases)
        EXPECT_EQ(KeyOf(c.Notes), c.Key) << c.What;
}

TEST(KeyDetect, SingleNoteIsItsMajorKeyAndFlatProfileIsCMajor)
{
    for (int p = 0; p < 12; p++) {
        double r[24];
        EXPECT_EQ(KeyOf({p}, r), p);
        EXPECT_GT(r[p], r[12 + p]);
        EXPECT_NEAR(r[p], r[12 + p], 0.02);
    }
    // Twelve equal counts favour no key: the correlations are exactly 0 and the result is key 0.
    double r[24];
    EXPECT_EQ(KeyOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, r), 0);
    for (double v : r)
        EXPECT_EQ(v, 0);
}
