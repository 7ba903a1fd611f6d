/*
 * Feeds the analyser a sine with a cycle of exactly 50 frames, so the note, the mark spacing and
 * the velocity can all be worked out beforehand. The mark list is then tested by itself with
 * searches, a flush and hand-placed positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/elastique/SoloistPitch.h"

TEST(SoloistPitch, MarksFollowTheCyclesAndAnswerByPosition)
{
    TPitchMarksIf* pm = SolPitchAn_CreatePitchMarks();
    EXPECT_EQ(SolPitchAn_CreateInstance(pm, 44100, 3), nullptr);
    EXPECT_EQ(SolPitchAn_CreateInstance(nullptr, 44100, 1), nullptr);
    TSoloistPitchAnalysisIf* A = SolPitchAn_CreateInstance(pm, 22050, 2);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->DoSegmentation(), -1); // nothing fed
    // Half a second of 441 Hz (50 frames a cycle), the same on both channels.
    std::vector<float> x(11025);
    for (size_t i = 0; i < x.size(); i++)
        x[i] = 0.5f * float(std::sin(2 * M_PI * double(i) / 50));
    // Both channels point to the same samples, so the mono mix equals the input and the level is
    // not changed by it.
    TVSTInput In{x.data(), x.data()};
    ASSERT_EQ(A->ProcessData(&In, int32_t(x.size())), 0);
    ASSERT_EQ(A->DoSegmentation(), 0);
    TPitchSegmentationResult* Notes;
    ASSERT_EQ(A->GetSegmentationResult(Notes), 1);
    // 441 Hz lies about 0.04 semitones above note 69.
    EXPECT_NEAR(Notes[0].fPitch, 69 + 12 * std::log2(441.0 / 440), 0.02);
    EXPECT_EQ(Notes[0].iLength, Notes[0].iEndSamplePos - Notes[0].iStartSamplePos + 1);
    float Pitch, Velocity;
    ASSERT_EQ(A->GetPitchForSection(Pitch, Velocity, Notes[0].iStartIdx, Notes[0].iStopIdx), 0);
    EXPECT_NEAR(Pitch, Notes[0].fPitch, 0.01);
    // The sine's peak is 0.5, which the analyser recovers from its RMS.
    EXPECT_NEAR(Velocity, 0.5, 0.02);

    // Inside the note the marks lie a cycle apart.
    const int32_t i = pm->GetClosestPitchMarkIdx(0, 5000);
    // The nearest mark can be at most half a cycle away, 25 frames.
    EXPECT_NEAR(pm->GetPitchMark(i), 5000, 25);
    EXPECT_EQ(pm->GetEstPitch(i), 50);
    EXPECT_NEAR(pm->GetPitch(i), 50, 1);
    int32_t j = i;
    // The marks ahead lie about 50, 100 and 150 frames on. The first at least 120 away is the
    // third, so the index moves by three.
    EXPECT_NEAR(pm->GetNextDist(j, 120), 150, 1);
    EXPECT_EQ(j, i + 3);
    EXPECT_EQ(pm->AddPitchMark(pm->GetLastPitchMark(), 0, 0, 0, 0), -1);
    const int32_t Count = pm->GetNumOfMarks();
    EXPECT_EQ(pm->FlushPitchMarks(10), Count - 10);
    const int32_t Put[3] = {5, 9, 30};
    ASSERT_EQ(pm->PutBuffers(Put, 3), 0);
    // Time 20 is 11 from mark 9 but only 10 from mark 30, so index 2 wins.
    EXPECT_EQ(pm->GetClosestPitchMarkIdx(0, 20), 2);
    EXPECT_EQ(pm->GetPitch(2), 0);
    EXPECT_EQ(pm->GetPitchMark(3), -1);
    // The analyser goes first because it keeps a bare pointer to the marks and does not free them.
    A->DestroyObject();
    pm->DestroyObject();
}
