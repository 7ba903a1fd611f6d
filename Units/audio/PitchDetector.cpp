/*
 * Runs a sample through the pitch analyser and turns the segments found into one pitch number and,
 * on request, named regions. The constructor creates the marks object first and builds the
 * analyser on it; without an analyser Process gives up at once. Process must feed the whole sample
 * before it asks for segmentation, and only then reads the average deviation and the segments.
 */
#include "Units/audio/PitchDetector.h"

#include <string>
#include <vector>

#include "Units/audio/ElastiqueFeed.h"
#include "Units/audio/ElastiqueHandle.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"

namespace {

constexpr int32_t PitchBlockFrames = 8192;
constexpr int32_t PitchProgressStep = 65536;

TElastiqueHandle& PitchLibrary()
{
    // The order of the names fixes the indexes by which the constructor picks its exports.
    static TElastiqueHandle H({"SolPitchAn_CreateInstance", "SolPitchAn_CreatePitchMarks"});
    return H;
}

} // namespace

std::string PitchDetectorNoteName(int32_t Note)
{
    static const char* const Names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Adding 1200 keeps the remainder from going negative: note -1 becomes 1199, which gives "B"
    // and 99 - 100, so "B-1".
    return Names[(Note + 1200) % 12] + std::to_string((Note + 1200) / 12 - 100);
}

TPitchDetector::TPitchDetector(TWAVSample* SetWAVSample) : WAVSample(SetWAVSample)
{
    const std::vector<void*> Exports = PitchLibrary().Load();
    if (Exports.empty())
        return;
    const auto CreateInstance = reinterpret_cast<TSolPitchAn_CreateInstance>(Exports[0]);
    const auto CreatePitchMarks = reinterpret_cast<TSolPitchAn_CreatePitchMarks>(Exports[1]);
    pm = CreatePitchMarks();
    if (pm) {
        pm->GenerateInitialBuffers(8192);
        if (WAVSample)
            Analysis = CreateInstance(pm, float(WAVSample->FSmpRate), WAVSample->FNumChans);
    }
}

TPitchDetector::~TPitchDetector()
{
    // The analyser was created on pm, so it is destroyed before it.
    if (Analysis)
        Analysis->DestroyObject();
    if (pm)
        pm->DestroyObject();
}

void TPitchDetector::Feed()
{
    TWAVSample& S = *WAVSample;
    int32_t NextProgress = 0;
    FeedSamplePlanes(S, PitchBlockFrames, [&](TVSTInput& In, int32_t Position, int32_t n) {
        Analysis->ProcessData(&In, n);
        if (Position >= NextProgress) {
            ReportThreadProgress(this, Position + n, S.Length);
            // With blocks of 8192 frames this reports about every eighth block.
            NextProgress = Position + PitchProgressStep;
        }
    });
}

float TPitchDetector::Process(int32_t Mode)
{
    float Result = -1;
    SegResults = nullptr;
    SegResultsCount = 0;
    if (!Analysis || !WAVSample)
        return Result;
    ResetFPU();
    ResetMXCSR();
    TWAVSample& S = *WAVSample;
    Feed();
    ReportThreadProgressText(this, "Computing segments...", 0, 0);
    if (Analysis->DoSegmentation() == 0) {
        AvgPitchDeviation = Analysis->GetAvgPitchDeviation();
        if (Mode == 1)
            S.DeleteRegions(RM_AllButLoop);
        SegResultsCount = Analysis->GetSegmentationResult(SegResults);
        // Starting at -1 lets even a segment of length 0 win; of equal lengths the first is kept.
        int32_t Longest = -1;
        for (int32_t i = 0; i < SegResultsCount; i++) {
            const TPitchSegmentationResult& Seg = SegResults[i];
            const int64_t Note = Round(Seg.fPitch);
            if (Note < 0 || Note > 127)
                continue;
            // The name is corrected by the average deviation: a pitch of 60.4 with a deviation of
            // 0.4 is named as note 60, "C5". Result keeps the uncorrected pitch.
            if (Mode == 1)
                S.AddRegion(PitchDetectorNoteName(int32_t(Round(Seg.fPitch - AvgPitchDeviation))),
                            Seg.iStartSamplePos, Seg.iEndSamplePos);
            if (Seg.iLength > Longest) {
                Longest = Seg.iLength;
                Result = Seg.fPitch;
            }
        }
        Result -= 12;
    }
    ResetFPU();
    ResetMXCSR();
    return Result;
}
