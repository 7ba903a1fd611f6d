/*
 * Changes a sample's length and pitch in place. StretchSample settles the mode, limits the factors
 * and allocates a silent result. Whole-sample modes then send all frames through the stretcher at
 * once; the others go to SliceStretch, which takes the sample region by region, trims or stretches
 * each piece and adds it to the result at its new position. The regions move along, the result
 * replaces the old frames as 32-bit float, and the tempo is divided by the length factor.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Units/audio/BeatDetector.h"
#include "Units/audio/Declick.h"
#include "Units/audio/TimeStretcher.h"
#include "Units/audio/WAV.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

const char16_t* const ElastiqueMissingText = u"Error|Elastique DLL couldn't be opened. Please reinstall the application.";

namespace {

constexpr uint32_t SameLengthNoOpModes = 0x3C7; // 0, 1, 2, 6, 7, 8, 9
constexpr uint32_t WholeSampleModes = 0x3C6;    // 1, 2, 6, 7, 8, 9

// Bit number Mode decides: 0x3C7 >> 3 is 0x78, which is even, so mode 3 is not in that mask. Mode
// must be 0 to 31.
bool InMask(uint32_t Mask, int32_t Mode) { return (Mask >> Mode) & 1; }

// Frames Start..Start+Count-1 of old data as float.
void SliceToFloat(const uint8_t* Data, TWAVFormat Format, int32_t Chans, int32_t Start, int32_t Count, float* Dest)
{
    const int64_t Values = int64_t(Count) * Chans;
    if (Format == WF_16I) {
        const int16_t* S = reinterpret_cast<const int16_t*>(Data) + int64_t(Start) * Chans;
        for (int64_t i = 0; i < Values; ++i)
            Dest[i] = S[i] * (1.0f / 32768);
    } else {
        const float* S = reinterpret_cast<const float*>(Data) + int64_t(Start) * Chans;
        std::copy(S, S + Values, Dest);
    }
}

// A sample without slices of its own is sliced at its hits; without hits it is one slice.
void SliceAtBeats(TWAVSample& Sample)
{
    TBeatDetector Detector;
    Detector.SetWAVSample(&Sample);
    Detector.Process();
    Detector.GetRegions(Sample);
    if (Sample.RegionCount() == 0)
        Sample.AddRegion("", 0, MaxInt);
}

// Temporary: the regions came from SliceAtBeats and go again afterwards.
void SliceStretch(TWAVSample& Sample, TTimeStretcher& Stretcher, const uint8_t* Old, TWAVFormat OldFormat,
                  int32_t OldLength, float* Dest, double Mul, double PitchFactor, int32_t Mode, int32_t AskedMode,
                  double SamplesPerBeat, bool Temporary)
{
    const int32_t Chans = Sample.FNumChans;
    // The IDs tie each region to its source slice in the loop below, so the pairing does not
    // depend on list positions.
    for (int32_t i = 0; i < Sample.RegionCount(); ++i)
        Sample.Regions[size_t(i)].ID = i;
    // The source slices are read against the old length.
    const int32_t NewLength = Sample.Length;
    Sample.Length = OldLength;
    Sample.CheckRegions(true, true, RM_AllButLoop);
    // Source and SourceEnds keep the old frame positions, because the live regions are moved to
    // the new length next.
    const TWAVRegions Source = Sample.Regions;
    std::vector<int32_t> SourceEnds(Source.size());
    for (size_t i = 0; i < Source.size(); ++i)
        SourceEnds[i] = Sample.GetRegionEnd(int32_t(i));
    Sample.Length = NewLength;
    Sample.ScaleRegions(Mul);
    for (TWAVRegion& R : Sample.Regions) {
        // With TS_SliceMap a region that has a time goes to that beat: time 2 at 22050 samples per
        // beat starts at frame 44100. A region with a negative time keeps its scaled start.
        if (Mode == TS_SliceMap && R.Time() >= 0)
            R.SampleStart = int32_t(std::clamp<int64_t>(Round(R.Time() * SamplesPerBeat), 0, MaxInt - 1));
        R.SampleEnd = MaxInt;
    }
    Sample.CheckRegions(false, true, RM_AllButLoop);

    // 10 ms, or 441 frames at 44100 Hz: the furthest a piece may run past its slot into the next
    // one.
    const int32_t MaxExtra = int32_t(Round(Sample.FSmpRate * 0.01));
    const int32_t Length = Sample.Length;
    std::vector<float> Slice;
    std::vector<float> Stretched;
    int32_t PrevSourceStart = -1;
    for (int32_t i = 0; i < Sample.RegionCount(); ++i) {
        const TWAVRegion& R = Sample.Regions[size_t(i)];
        const int32_t Start = R.SampleStart;
        const int32_t TargetEnd = Sample.GetRegionEnd(i);
        int32_t S = 0, N = 0;
        for (size_t j = 0; j < Source.size(); ++j)
            if (Source[j].ID == R.ID) {
                S = Source[j].SampleStart;
                N = std::min(SourceEnds[j], OldLength - 1) - S + 1;
                break;
            }
        // Regions that share the previous one's source start are skipped, so the same piece is not
        // added twice in a row.
        if (S == PrevSourceStart)
            continue;
        PrevSourceStart = S;
        int64_t D = int64_t(std::min(Length - 1, TargetEnd)) - Start + 1;
        // A piece longer than its slot gets some overlap: 5000 frames for a slot of 4000 give D =
        // 4000 + min(441, 1000) = 4441, unless the end of the sample comes first.
        if (N > D)
            D = std::min<int64_t>(D + std::min<int64_t>(MaxExtra, N - D), Length - Start);
        if (D <= 0 || N <= 0)
            continue;
        Slice.resize(size_t(N) * Chans);
        SliceToFloat(Old, OldFormat, Chans, S, N, Slice.data());
        // In these cases a long piece is cut, not squeezed: of the 5000 frames only the first 4441
        // are used. This is why the asked mode is passed along beside the resolved one.
        if (Mode == TS_SliceMap || AskedMode == TS_Auto)
            N = int32_t(std::min<int64_t>(N, D));
        // Outside TS_SliceStretch a short piece is not lengthened: 3000 frames in a slot of 4000
        // stay 3000, and the rest of the slot is left to silence.
        if (Mode != TS_SliceStretch)
            D = std::min<int64_t>(D, N);
        const bool Last = i == Sample.RegionCount() - 1;
        float* Result = Slice.data();
        if (D != N || PitchFactor != 1) {
            if (!Last)
                DeclickEdge(Slice.data(), Sample.FSmpRate, N, Chans, true, 0.5);
            Stretcher.CallBackStartPos = Start;
            Stretched.resize(size_t(D) * Chans);
            Stretcher.TimeStretchWave_32F(Slice.data(), Stretched.data(), N, int32_t(D), PitchFactor, Chans, WF_32F);
            Result = Stretched.data();
        }
        DeclickEdge(Result, Sample.FSmpRate, int32_t(D), Chans, true, 0.5);
        // Adding mixes the overlap of neighbouring pieces; it relies on Dest starting out as
        // zeros.
        ippsAdd_32f_I(Result, Dest + int64_t(Start) * Chans, int(D * Chans));
    }
    if (Temporary)
        Sample.Regions.clear();
    Sample.CheckRegions(false, true, RM_AllButLoop);
}

} // namespace

void StretchSample(TWAVSample& Sample, int32_t NewLength, double PitchFactor, int32_t Mode, double SamplesPerBeat)
{
    Sample.MoveToRAM();
    // An empty sample has nothing to stretch; mode 0 (resampling) and unknown modes are not ours.
    if (Sample.Length <= 0 || NewLength <= 0 || Mode <= TS_Resample || Mode > TS_E2Speech)
        return;
    const bool HasRegions = Sample.RegionCount() > 1;
    const int32_t AskedMode = Mode;
    if (Mode == TS_Auto)
        Mode = HasRegions ? TS_SliceStretch : TS_E3Generic;
    // The slicing modes go on even at equal length and pitch, since TS_SliceMap may still move
    // slices to their beats.
    if (NewLength == Sample.Length && PitchFactor == 1 && InMask(SameLengthNoOpModes, Mode))
        return;

    TTimeStretcher Stretcher;
    if (Stretcher.CreateInstance(256, Sample.FNumChans, Sample.FSmpRate, Mode) != 0) {
        HintMessageBox(ElastiqueMissingText, MB_ICONERROR);
        return;
    }
    const int32_t OldLength = Sample.Length;
    const double Unclamped = double(NewLength) / OldLength;
    double Mul = Unclamped;
    ClampStretchFactors(Mul, PitchFactor);
    // A twelvefold length is limited to 10 in the other modes. TS_SliceMap keeps 12, because it
    // places its pieces and never lengthens them; the pitch limit still applies.
    if (Mode == TS_SliceMap)
        Mul = Unclamped;
    const int64_t L = Round(OldLength * Mul);
    const int32_t Chans = Sample.FNumChans;
    // Dividing the limit instead of multiplying L keeps the test itself free of overflow.
    if (L <= 0 || L > int64_t(MaxWAVDataSize) / (int64_t(sizeof(float)) * Chans))
        return;
    Stretcher.CallBackStartPos = 0;
    Stretcher.CallBackTotal = int32_t(L);
    auto* Dest = static_cast<float*>(std::calloc(size_t(L) * Chans, sizeof(float)));
    if (!Dest)
        return;

    uint8_t* Old = Sample.WAVP;
    const TWAVFormat OldFormat = Sample.FFormat;
    if (InMask(WholeSampleModes, Mode)) {
        Stretcher.TimeStretchWave_32F(Old, Dest, OldLength, int32_t(L), PitchFactor, Chans, OldFormat);
        // Only now may format and data change: the stretcher has read the old frames in their old
        // format.
        Sample.SetFormat(TWAVNumChans(Chans), WF_32F);
        Sample.SetWAVP(reinterpret_cast<uint8_t*>(Dest), int32_t(L));
        Sample.ScaleRegions(Mul);
    } else {
        const bool Temporary = Sample.RegionCount() == 0;
        if (Temporary)
            SliceAtBeats(Sample);
        // The old frames stay readable while the regions move to the new length.
        Sample.WAVP = nullptr;
        Sample.Length = int32_t(L);
        SliceStretch(Sample, Stretcher, Old, OldFormat, OldLength, Dest, Mul, PitchFactor, Mode, AskedMode,
                     SamplesPerBeat, Temporary);
        // The sample gets its old frames back first, so that SetFormat and SetWAVP meet the same
        // state as in the branch above.
        Sample.WAVP = Old;
        Sample.SetFormat(TWAVNumChans(Chans), WF_32F);
        Sample.SetWAVP(reinterpret_cast<uint8_t*>(Dest), int32_t(L));
    }
    // Twice the length turns 120 BPM into 60.
    Sample.Tempo /= Mul;
}
