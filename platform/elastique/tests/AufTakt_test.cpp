/*
 * Runs the beat tracker on a synthetic click track whose beats are known to the frame. The path is
 * pre-analysis of the samples, then Process, then reading the marks. The second test also saves
 * the pre-analysis result, resets the tracker and puts the result back, expecting the same number
 * of marks without feeding the clicks again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/elastique/AufTakt.h"

namespace {

// Four-frame clicks every half second (120 BPM) from frame 0, mono.
std::vector<float> Clicks(int32_t Rate, double Seconds)
{
    // At 22050 Hz the clicks are 11025 frames apart, so 20 seconds (441000 frames) hold exactly
    // 40, the last at 429975.
    std::vector<float> x(size_t(Rate * Seconds), 0.0f);
    for (size_t At = 0; At < x.size(); At += size_t(Rate / 2))
        for (size_t i = 0; i < 4 && At + i < x.size(); i++)
            x[At + i] = i % 2 ? -0.5f : 0.5f;
    return x;
}

void Feed(TAufTAKT& T, std::vector<float>& x)
{
    // Right may stay null because the tracker fed here has one channel.
    TVSTInput In{x.data(), nullptr};
    ASSERT_EQ(T.PreAnalysis(&In, int32_t(x.size())), 0);
    T.FinishPreAnalysis(true);
}

} // namespace

TEST(AufTakt, RefusesWhatItCannotTrack)
{
    EXPECT_EQ(Auftakt_CreateInstance(4000, 1), nullptr);
    EXPECT_EQ(Auftakt_CreateInstance(44100, 3), nullptr);
    TAufTAKT* T = Auftakt_CreateInstance(44100, 2);
    ASSERT_NE(T, nullptr);
    std::vector<float> Left(16);
    // A stereo tracker needs both channels, so a null Right must be refused rather than read.
    TVSTInput OnlyLeft{Left.data(), nullptr};
    EXPECT_EQ(T->PreAnalysis(&OnlyLeft, 16), -1);
    EXPECT_EQ(T->PreAnalysis(nullptr, 16), -1);
    TAufTAKTBeat B;
    // Nothing has been processed yet, so even index 0 is out of range.
    EXPECT_EQ(T->GetBeatMark(&B, 0), -1);
    T->DestroyInstance();
}

TEST(AufTakt, PreAnalysisGoesBackInAndSilenceHasNoMarks)
{
    TAufTAKT* T = Auftakt_CreateInstance(22050, 1);
    std::vector<float> x = Clicks(22050, 20);
    Feed(*T, x);
    EXPECT_TRUE(T->IsBPMEstimateReady());
    EXPECT_NEAR(T->GetInitialBPMEstimate(), 120, 1);
    TAufTAKTOnset* Onsets;
    TAufTAKTBeat* Tracked;
    int32_t NumOnsets, NumTracked;
    float Lock;
    T->GetPreAnalysisResult(Onsets, NumOnsets, Tracked, NumTracked, Lock);
    ASSERT_EQ(NumOnsets, 40);
    // Two frames at 22050 Hz is about 0.09 ms, half the length of a click.
    for (int32_t i = 0; i < NumOnsets; i++)
        EXPECT_NEAR(Onsets[i].iPosition, i * 11025, 2) << i;
    // Copied because the tracker is reset and fed silence before these go back in.
    const std::vector<TAufTAKTOnset> O(Onsets, Onsets + NumOnsets);
    const std::vector<TAufTAKTBeat> B(Tracked, Tracked + NumTracked);
    T->Process(40, 0, false, false);
    const int32_t Marks = T->GetNumBeatMarks();
    // On every click; the tracker may add one where the next click would come.
    ASSERT_GE(Marks, 40);
    for (int32_t i = 0; i < 40; i++) {
        TAufTAKTBeat M;
        T->GetBeatMark(&M, i);
        EXPECT_NEAR(M.iPosition, i * 11025, 2) << i;
    }
    // Much tighter than the 1 BPM allowed for the initial estimate, since this comes after the
    // marks were placed.
    EXPECT_NEAR(T->GetOverallTempo(), 120, 0.05);

    // The same pre-analysis put into a fresh tracker gives the same marks; silence gives none.
    T->Reset();
    std::vector<float> Silence(22050 * 10);
    Feed(*T, Silence);
    T->Process(40, 0, false, false);
    EXPECT_EQ(T->GetNumBeatMarks(), 0);
    ASSERT_EQ(T->SetPreAnalysisResult(O.data(), int32_t(O.size()), B.data(), int32_t(B.size()), Lock), 0);
    T->Process(40, 0, false, true);
    // Compared with the count from the first run, not with 40, as the tracker may add a mark after
    // the last click.
    EXPECT_EQ(T->GetNumBeatMarks(), Marks);
    // A downbeat given by position, and the marks before it dropped.
    T->Process(40, 11025 * 6 + 100, true, false);
    // The given position is 66250. Marks 0 to 6 lie at 0 to 66150, all before it, so seven go and
    // the former mark 7 becomes index 0, where the downbeat is expected.
    EXPECT_EQ(T->GetNumBeatMarks(), Marks - 7);
    EXPECT_EQ(T->GetFirstDownBeatEstimate(4), 0);
    T->DestroyInstance();
}
