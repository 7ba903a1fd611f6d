/*
 * Runs the AufTAKT beat tracker over a sample and writes what it finds back to it. The constructor
 * creates the tracker from the library's factory; Process has Feed push the audio through the
 * pre-analysis, closes that phase, and only then reads onsets and beat marks. Feed works through
 * two callbacks of FeedSamplePlanes: one hands over a block, the other decides after each pass
 * whether the sample goes in again.
 */
#include "Units/audio/TempoDetector.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Units/audio/ElastiqueFeed.h"
#include "Units/audio/ElastiqueHandle.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"

namespace {

constexpr int32_t TempoBlockFrames = 16384;
constexpr int32_t TempoProgressStep = 131072;

TElastiqueHandle& TempoLibrary()
{
    // Built on the first call and shared by all detectors; C++ makes this initialisation
    // thread-safe.
    static TElastiqueHandle H({"Auftakt_CreateInstance"});
    return H;
}

// "001:01" for the first beat of the first bar.
std::string BarBeatName(int32_t k)
{
    // k counts beats from the first downbeat, from 0 up: k = 5 gives "002:02".
    char Name[32];
    std::snprintf(Name, sizeof Name, "%03d:%02d", k / 4 + 1, k % 4 + 1);
    return Name;
}

} // namespace

TAuftakt_CreateInstance LoadAufTAKT()
{
    const std::vector<void*> Exports = TempoLibrary().Load();
    return Exports.empty() ? nullptr : reinterpret_cast<TAuftakt_CreateInstance>(Exports[0]);
}

TTempoDetector::TTempoDetector(TWAVSample* SetWAVSample) : WAVSample(SetWAVSample)
{
    // The tracker is made for this sample's rate and channel count, so the detector stays tied to
    // it.
    if (const TAuftakt_CreateInstance Create = LoadAufTAKT(); Create && WAVSample)
        AufTakt = Create(int32_t(Round(WAVSample->FSmpRate)), WAVSample->FNumChans);
    ResetFPU();
}

TTempoDetector::~TTempoDetector()
{
    if (AufTakt)
        AufTakt->DestroyInstance();
}

// The whole sample into the pre-analysis; a short one again and again until the tracker has a
// first estimate or a minute has gone in.
void TTempoDetector::Feed()
{
    TWAVSample& S = *WAVSample;
    bool Estimated = false;
    double Total = 0;
    // At 44100 Hz this is 2646000 frames. A 10 s sample that yields no estimate goes in six times,
    // as the sixth pass brings Total up to Enough.
    const double Enough = S.MSToSamples(60000);
    int32_t NextProgress = 0;
    FeedSamplePlanes(
        S, TempoBlockFrames,
        [&](TVSTInput& In, int32_t Position, int32_t n) {
            AufTakt->PreAnalysis(&In, n);
            if (!Estimated && AufTakt->IsBPMEstimateReady()) {
                Estimated = true;
                const float BPM = AufTakt->CalculateInitialBPMEstimate();
                if (BPM != 0) {
                    char Text[64];
                    std::snprintf(Text, sizeof Text, "First estimation: %.3f BPM", double(BPM));
                    ReportThreadProgressText(this, Text, Position, S.Length);
                }
            }
            if (Position >= NextProgress) {
                ReportThreadProgress(this, Position, S.Length);
                NextProgress = Position + TempoProgressStep;
            }
        },
        [&] {
            Total += S.Length;
            // Positions start at 0 again in the next pass, so the threshold has to as well.
            NextProgress = 0;
            return !Estimated && Total < Enough;
        });
}

void TTempoDetector::Process(int32_t Mode)
{
    if (!AufTakt || !WAVSample || WAVSample->IsEmpty())
        return;
    ResetFPU();
    ResetMXCSR();
    TWAVSample& S = *WAVSample;
    Feed();
    AufTakt->FinishPreAnalysis(false);

    if (Mode == 1) {
        TAufTAKTOnset* Onsets = nullptr;
        TAufTAKTBeat* Tracked = nullptr;
        int32_t Count = 0, GridPoints = 0;
        float Lock = 0;
        AufTakt->GetPreAnalysisResult(Onsets, Count, Tracked, GridPoints, Lock);
        if (Count > 0 && Onsets) {
            // Old regions go only once onsets are at hand; a sample without any keeps its regions.
            S.DeleteRegions(RM_AllButLoop);
            // A short sample was fed more than once: the repeats' onsets lie past its end.
            for (int32_t i = 0; i < Count; i++)
                if (Onsets[i].iPosition >= 0 && Onsets[i].iPosition < S.Length)
                    S.AddRegion("", Onsets[i].iPosition, MaxInt);
        }
    }

    AufTakt->Process(40.0f, 0, false, false);
    const int32_t n = AufTakt->GetNumBeatMarks();
    if (n > 0) {
        const int32_t d = AufTakt->GetFirstDownBeatEstimate(4);
        if (Mode == 2)
            S.DeleteRegions(RM_AllButLoop);
        double Sum = 0;
        for (int32_t i = 0; i < n; i++) {
            TAufTAKTBeat Mark{0, 0};
            AufTakt->GetBeatMark(&Mark, i);
            // Stands before the range check because the mean is taken over all n marks, including
            // those past the end from repeated feeding.
            Sum += Mark.fTempo;
            if (Mark.iPosition < 0 || Mark.iPosition >= S.Length)
                continue;
            // Beats ahead of the first downbeat get no region, so k starts at 0, named "001:01".
            if (Mode == 2 && i >= d) {
                const int32_t k = i - d;
                const int32_t Num = S.AddRegion(BarBeatName(k), Mark.iPosition, MaxInt);
                // Bars have four beats here, as in BarBeatName and the downbeat estimate: k = 0,
                // 4, 8 open a bar.
                if (k % 4 == 0)
                    S.Regions[size_t(Num)].Purpose = RP_Downbeat;
            } else if (Mode == 3 && i == d) {
                S.SetFirstDownbeatPosition(Mark.iPosition);
            }
        }
        S.Tempo = Sum / n;
        S.IsTempoSynced = true;
        S.IsTempoGuessed = false;
    }
    ResetFPU();
    ResetMXCSR();
}
