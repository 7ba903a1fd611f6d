/*
 * Feeds synthesized tones to the pitch detector and checks the pitch it returns, the regions it
 * writes into the sample and the progress it reports. Process(0) only measures, while Process(1)
 * also replaces the sample's regions with one per note found. The detector works on the sample
 * whose pointer it is given, so each test builds the sample first and reads the regions from it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Units/audio/KeyDetect.h"
#include "Units/audio/PitchDetector.h"
#include "Units/audio/WAV.h"
#include "testing/ProgressRecorder.h"

namespace {

// Note 69 is 440 Hz and 12 notes double the frequency, so 57 is 220 Hz. Fractions are allowed:
// 69.25 is a quarter of a semitone sharp.
double NoteHz(double Note) { return 440 * std::pow(2.0, (Note - 69) / 12); }

enum TWave { Sine, Saw };

// One tone after another, each Seconds long, from silence.
std::unique_ptr<TWAVSample> Tones(const std::vector<double>& Notes, double Seconds, TWave Wave = Sine,
                                  double Rate = 44100, int Chans = 1)
{
    const int32_t Each = int32_t(Seconds * Rate);
    auto S = std::make_unique<TWAVSample>(Chans, WF_16I, Each * int32_t(Notes.size()), true);
    S->FSmpRate = S->FOrigSmpRate = Rate;
    for (size_t n = 0; n < Notes.size(); n++) {
        const double f = NoteHz(Notes[n]);
        for (int32_t i = 0; i < Each; i++) {
            const double Phase = f * i / Rate;
            // Phase counts whole cycles. Subtracting the nearest integer leaves -0.5 to 0.5, and
            // doubling it gives a sawtooth of the same range as the sine.
            const double v = Wave == Sine ? std::sin(2 * M_PI * Phase) : 2 * (Phase - std::floor(Phase + 0.5));
            for (int c = 0; c < Chans; c++)
                S->SetSampleAt(Each * int32_t(n) + i, c, float(0.5 * v));
        }
    }
    return S;
}

} // namespace

TEST(PitchDetector, PitchOfSinesAndOfASawtoothWithinOnePercent)
{
    struct TCase {
        double Note;
        TWave Wave;
        double Rate;
        int Chans;
    };
    const TCase Cases[] = {{69, Sine, 44100, 1}, {45, Sine, 48000, 2}, {60.3, Sine, 44100, 1},
                           {83, Sine, 22050, 1}, {55, Saw, 44100, 2},  {40, Saw, 44100, 1}};
    for (const TCase& c : Cases) {
        auto S = Tones({c.Note}, 1.0, c.Wave, c.Rate, c.Chans);
        TPitchDetector D(S.get());
        ASSERT_NE(D.Analysis, nullptr);
        const float Pitch = D.Process(0);
        // The returned pitch lies 12 below the note numbers used here: note 69 comes back as about
        // 57. One percent in frequency is about 17 cents.
        EXPECT_NEAR(NoteHz(Pitch + 12) / NoteHz(c.Note), 1, 0.01) << c.Note;
        EXPECT_EQ(D.SegResultsCount, 1) << c.Note;
        EXPECT_EQ(S->RegionCount(), 0);
    }
}

TEST(PitchDetector, NotesBecomeNamedRegionsAndGiveTheKey)
{
    struct TCase {
        const char* What;
        std::vector<double> Notes;
        std::vector<const char*> Names;
        int Key;
    };
    const TCase Cases[] = {
        {"C major scale", {60, 62, 64, 65, 67, 69, 71, 72}, {"C5", "D5", "E5", "F5", "G5", "A5", "B5", "C6"}, 0},
        // Am Dm E Am, arpeggiated.
        {"A minor arpeggios",
         {57, 60, 64, 62, 65, 69, 64, 68, 71, 57, 60, 64},
         {"A4", "C5", "E5", "D5", "F5", "A5", "E5", "G#5", "B5", "A4", "C5", "E5"},
         12 + 9},
    };
    for (const TCase& c : Cases) {
        auto S = Tones(c.Notes, 0.2, Saw);
        // This region must be gone after Process(1), or the count below would be one too high.
        S->AddRegion("old", 10, 20);
        TPitchDetector D(S.get());
        D.Process(1);
        ASSERT_EQ(S->RegionCount(), int32_t(c.Names.size())) << c.What;
        double Profile[36] = {};
        for (size_t i = 0; i < c.Names.size(); i++) {
            const TWAVRegion& R = S->Regions[i];
            EXPECT_EQ(R.Name, c.Names[i]) << c.What;
            EXPECT_NEAR(R.SampleStart, i * 8820, 0.03 * 44100) << c.What << " " << i;
            // Only the last 12 of the 36 entries are filled, by pitch class: note 57 goes to 24 +
            // 9 = 33. The weight is the region's length, plus 1 because SampleEnd is inclusive.
            Profile[24 + int(c.Notes[i]) % 12] += R.SampleEnd - R.SampleStart + 1;
        }
        EXPECT_EQ(DetectKeyFromProfile(Profile), c.Key) << c.What;
    }
}

TEST(PitchDetector, DetunedNotesAreNamedAfterTheNearestNote)
{
    // A quarter of a semitone sharp throughout: the deviation is taken out of the names only.
    auto S = Tones({69.25, 71.25}, 0.5);
    TPitchDetector D(S.get());
    const float Pitch = D.Process(1);
    EXPECT_NEAR(D.AvgPitchDeviation, 0.25, 0.05);
    // The deviation stays in the returned pitch: 69.25 - 12 = 57.25.
    EXPECT_NEAR(Pitch, 57.25, 0.1);
    ASSERT_EQ(S->RegionCount(), 2);
    EXPECT_EQ(S->Regions[0].Name, "A5");
    EXPECT_EQ(S->Regions[1].Name, "B5");
}

TEST(PitchDetector, ANoteAboveTheNoteRangeIsNeitherARegionNorTheAnswer)
{
    // At 96 kHz a tone of note 130 is found as one; it is the longest, but outside 0..127.
    auto S = Tones({130, 130, 69}, 0.3, Sine, 96000);
    TPitchDetector D(S.get());
    EXPECT_NEAR(D.Process(1), 57, 0.1);
    // The two equal tones in a row count as one segment, which is still counted here although it
    // gets no region.
    EXPECT_EQ(D.SegResultsCount, 2);
    ASSERT_EQ(S->RegionCount(), 1);
    EXPECT_EQ(S->Regions[0].Name, "A5");
}

TEST(PitchDetector, SilenceHasNoNoteAndNoAnalysisChangesNothing)
{
    TWAVSample Silence(1, WF_16I, 44100, true);
    Silence.AddRegion("old", 10, 20);
    TPitchDetector D(&Silence);
    // Silence gives -13, distinct from the -1 returned when there is no analysis. The old region
    // is removed even though no note replaces it.
    EXPECT_EQ(D.Process(1), -13);
    EXPECT_EQ(Silence.RegionCount(), 0);

    auto S = Tones({69}, 0.5);
    S->AddRegion("keep", 10, 20);
    TPitchDetector E(S.get());
    // The object is released by hand because clearing the pointer drops the detector's hold on it.
    E.Analysis->DestroyObject();
    E.Analysis = nullptr; // as when the library is missing
    EXPECT_EQ(E.Process(1), -1);
    ASSERT_EQ(S->RegionCount(), 1);
    EXPECT_EQ(S->Regions[0].Name, "keep");

    EXPECT_EQ(PitchDetectorNoteName(60), "C5");
    // The octave is rounded down, not towards zero: -1 is pitch class 11 of octave -1, just as 60
    // / 12 gives octave 5.
    EXPECT_EQ(PitchDetectorNoteName(-1), "B-1");
}

TEST(PitchDetector, ReportsEachBlockEndEvery65536FramesThenComputesSegments)
{
    auto S = Tones({69}, 2.0); // 88200 frames
    TPitchDetector D(S.get());
    vntest::TProgressRecorder Progress(vntest::TProgressRecorder::ClearText);
    D.Process(0);
    const std::vector<vntest::TProgressCall>& Calls = Progress.Calls;
    for (const vntest::TProgressCall& C : Calls)
        EXPECT_EQ(C.Obj, &D);
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[0].Pos, 8192);
    // 8192 + 65536 = 73728. The next step, 139264, would lie past the 88200 frames, so only two
    // block reports come before the segment message.
    EXPECT_EQ(Calls[1].Pos, 73728);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Calls[size_t(i)].Total, 88200);
        EXPECT_EQ(Calls[size_t(i)].Text, "");
    }
    EXPECT_EQ(Calls[2].Text, "Computing segments...");
    EXPECT_EQ(Calls[2].Pos, 0);
    EXPECT_EQ(Calls[2].Total, 0);
}
