/*
 * Turns a monophonic sound into a pitch per hop, marks on its pitch cycles, and notes. ProcessData
 * mixes the input to mono and gathers it into hops; each full hop goes through aubio in
 * AnalyseHop, which appends a pitch and writes marks into the mark list the caller supplied.
 * DoSegmentation flushes the last partial hop, joins neighbouring pitched hops into notes and
 * looks up the marks at their ends. The analyser only borrows the mark list, so the list must live
 * as long as the analyser is fed, segmented, queried by section or reset. Mark indices in the
 * notes hold until the list is flushed or replaced.
 */
#include "platform/elastique/SoloistPitch.h"

#include "platform/elastique/AubioLibrary.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr float MinConfidence = 0.6f; // yinfft's confidence for a hop to count as pitched
constexpr float MinLevel = 0.001f;    // RMS (-60 dB) below which a hop is silence
constexpr float NoteSpread = 0.5f;    // semitones a hop may lie from the one before in a note
// The shortest stretch kept as a note. At 44100 Hz this is 1764 frames, so with hops of 256 frames
// seven hops (1792) are enough and six (1536) are dropped.
constexpr double MinNoteSeconds = 0.04;

// About 46 ms of window: pitches down to about 45 Hz.
int32_t WindowFor(float Rate)
{
    // The smallest power of two, from 256 up, that covers 1/22 s. At 44100 Hz the bound is 2004.5,
    // giving 2048; at 22050 Hz it is 1002.3, giving 1024.
    int32_t Window = 256;
    while (Window < Rate / 22)
        Window *= 2;
    return Window;
}

// Two parallel arrays, positions and attributes, share one index, so a change to one must be
// matched in the other. Added positions ascend strictly, which the binary searches rely on.
class TPitchMarks final : public TPitchMarksIf {
public:
    struct TMark {
        float Tonality, Energy, Transient, Onset, Period;
    };

    void DestroyObject() override { delete this; }

    int32_t Reset() override
    {
        FPositions.clear();
        FMarks.clear();
        return 0;
    }

    int32_t FlushPitchMarks(int32_t iIdx2FlushTo) override
    {
        // The clamp makes a negative index drop nothing and one past the end drop everything. The
        // remaining marks move down by n, so indices taken earlier, such as those in a note, no
        // longer fit.
        const size_t n = size_t(std::clamp(iIdx2FlushTo, 0, GetNumOfMarks()));
        FPositions.erase(FPositions.begin(), FPositions.begin() + std::ptrdiff_t(n));
        FMarks.erase(FMarks.begin(), FMarks.begin() + std::ptrdiff_t(n));
        return GetNumOfMarks();
    }

    int32_t GenerateInitialBuffers(int32_t iInitialSize) override
    {
        if (iInitialSize < 0)
            return -1;
        // Only reserves room; the marks already held stay as they are.
        FPositions.reserve(size_t(iInitialSize));
        FMarks.reserve(size_t(iInitialSize));
        return 0;
    }

    int32_t AddPitchMark(int32_t iNewMark, float fTonality, float fCycleEnergy, float fNewTransientVal,
                         float fOnset) override
    {
        return AddPitchMark2(iNewMark, fTonality, fCycleEnergy, fNewTransientVal, fOnset, 0);
    }

    int32_t AddPitchMark2(int32_t iNewMark, float fTonality, float fCycleEnergy, float fNewTransientVal,
                          float fOnset, float fPitch) override
    {
        // An equal position is refused as well as an earlier one. AnalyseHop depends on this: its
        // first hops all lie at position 0, and without it they would leave several marks there.
        if (!FPositions.empty() && iNewMark <= FPositions.back())
            return -1;
        FPositions.push_back(iNewMark);
        FMarks.push_back({fTonality, fCycleEnergy, fNewTransientVal, fOnset, fPitch});
        return GetNumOfMarks() - 1;
    }

    int32_t RemoveLastMark() override
    {
        if (FPositions.empty())
            return -1;
        FPositions.pop_back();
        FMarks.pop_back();
        return 0;
    }

    // With no marks the answer is -1, which AnalyseHop uses directly as the position before the
    // first frame.
    int32_t GetLastPitchMark() override { return FPositions.empty() ? -1 : FPositions.back(); }
    int32_t GetPitchMark(int32_t i) override { return Valid(i) ? FPositions[size_t(i)] : -1; }

    int32_t GetPitch(int32_t i) override
    {
        if (!Valid(i))
            return -1;
        // Measured between neighbouring marks, unlike GetEstPitch, which rounds the period stored
        // with the mark. That stored period is 0 for marks from AddPitchMark or PutBuffers.
        return Valid(i + 1) ? FPositions[size_t(i) + 1] - FPositions[size_t(i)] : 0;
    }

    int32_t GetEstPitch(int32_t i) override { return Valid(i) ? int32_t(std::lround(FMarks[size_t(i)].Period)) : -1; }
    float GetTransientVal(int32_t i) override { return Valid(i) ? FMarks[size_t(i)].Transient : 0; }
    float GetEnergy(int32_t i) override { return Valid(i) ? FMarks[size_t(i)].Energy : 0; }
    float GetTonality(int32_t i) override { return Valid(i) ? FMarks[size_t(i)].Tonality : 0; }
    float GetOnset(int32_t i) override { return Valid(i) ? FMarks[size_t(i)].Onset : 0; }
    int32_t GetNumOfMarks() override { return int32_t(FPositions.size()); }

    int32_t GetPitchMarkBuffer(int32_t*& psPitchMarkBuffer) override
    {
        // Points into the vector itself, so it must be fetched again after marks are added,
        // flushed or replaced.
        psPitchMarkBuffer = FPositions.data();
        return GetNumOfMarks();
    }

    int32_t GetClosestPitchMarkIdx(int32_t iStartIdx, int32_t iTimeStamp) override
    {
        if (FPositions.empty())
            return -1;
        const auto First = FPositions.begin() + std::clamp(iStartIdx, 0, GetNumOfMarks() - 1);
        // Finds the first mark not before iTimeStamp, then steps back if the one before is as near
        // or nearer. With marks 5, 9 and 30, time 7 lies 2 from both 5 and 9 and the earlier wins;
        // time 40 runs off the end and gives 30. The search never goes back before First.
        auto It = std::lower_bound(First, FPositions.end(), iTimeStamp);
        if (It == FPositions.end() || (It != First && iTimeStamp - It[-1] <= *It - iTimeStamp))
            --It;
        return int32_t(It - FPositions.begin());
    }

    int32_t GetNextDist(int32_t& iStartIdx, int32_t iOffs) override
    {
        if (!Valid(iStartIdx))
            return -1;
        const int32_t From = FPositions[size_t(iStartIdx)];
        // The target is summed in 64 bits so that a late mark plus a large offset cannot overflow.
        // With marks 5, 9 and 30, start 0 and offset 10 look for 15, find 30, set the index to 2
        // and return 25. On -1 the index is left alone.
        const auto It = std::lower_bound(FPositions.begin() + iStartIdx, FPositions.end(), int64_t(From) + iOffs);
        if (It == FPositions.end())
            return -1;
        iStartIdx = int32_t(It - FPositions.begin());
        return *It - From;
    }

    int32_t PutBuffers(const int32_t* psPitchMarkBuffer, int32_t iSize) override
    {
        // The null check has to come before is_sorted, which reads the buffer. A refused call
        // leaves the old marks in place.
        if (iSize < 0 || (iSize > 0 && !psPitchMarkBuffer) || !std::is_sorted(psPitchMarkBuffer, psPitchMarkBuffer + iSize))
            return -1;
        FPositions.assign(psPitchMarkBuffer, psPitchMarkBuffer + iSize);
        // The attributes are zeroed to the same count, keeping both arrays in step.
        FMarks.assign(size_t(iSize), TMark{0, 0, 0, 0, 0});
        return 0;
    }

private:
    ~TPitchMarks() = default;
    bool Valid(int32_t i) const { return i >= 0 && i < int32_t(FPositions.size()); }

    // Kept apart from the attributes so that GetPitchMarkBuffer can hand out a plain run of
    // integers.
    std::vector<int32_t> FPositions;
    std::vector<TMark> FMarks;
};

// Holds the aubio objects and all results of one sound. Hops must reach aubio in order and one at
// a time, because it slides its analysis window along from one call to the next.
class TYinPitchAnalysis final : public TSoloistPitchAnalysisIf {
public:
    TYinPitchAnalysis(TPitchMarksIf* Marks, float Rate, int32_t Chans)
        : FMarks(Marks), FRate(Rate), FChans(Chans), FWindow(WindowFor(Rate)), FHop(FWindow / 8)
    {
        Open();
    }

    void DestroyObject() override { delete this; }

    int32_t ProcessData(TVSTInput* In, int32_t N) override
    {
        if (!In || !In->Left || (FChans == 2 && !In->Right) || N < 0)
            return -1;
        for (int32_t i = 0; i < N; i++) {
            FPending.push_back(FChans == 2 ? 0.5f * (In->Left[i] + In->Right[i]) : In->Left[i]);
            // AnalyseHop empties FPending, so a block of any length may hold many hops or only
            // part of one; the rest waits for the next call.
            if (int32_t(FPending.size()) == FHop)
                AnalyseHop();
        }
        // Counts real frames only. The zeros that SetEOF adds are not in it, so AddSegment can use
        // it as the end of the sound.
        FFed += N;
        return 0;
    }

    int32_t SetEOF() override
    {
        if (!FPending.empty()) {
            // aubio takes whole hops, so the last one is filled up with silence. A second call
            // finds nothing pending and does nothing, which lets DoSegmentation call this each
            // time.
            FPending.resize(size_t(FHop), 0.0f);
            AnalyseHop();
        }
        return 0;
    }

    int32_t Reset() override
    {
        // The aubio objects are made anew because the old ones still hold the previous sound in
        // their window. The caller's mark list is emptied too, since positions start again from 0.
        Close();
        FPending.clear();
        FFed = FHopEnd = 0;
        FPitches.clear();
        FSegments.clear();
        FDeviation = 0;
        FMarks->Reset();
        Open();
        return 0;
    }

    int32_t DoSegmentation() override;

    int32_t GetSegmentationResult(TPitchSegmentationResult*& Results) override
    {
        // Stays valid until the next DoSegmentation or Reset, both of which clear the vector.
        Results = FSegments.data();
        return int32_t(FSegments.size());
    }

    int32_t GetPitchForSection(float& fPitch, float& fVelocity, int32_t iStartIdx, int32_t iEndIdx) override
    {
        // A missing mark gives position -1. For the start that is refused below; for the end no
        // hop can lie at or before it, so the list stays empty. Either way the outputs are
        // untouched.
        const int32_t x1 = FMarks->GetPitchMark(iStartIdx), x2 = FMarks->GetPitchMark(iEndIdx);
        std::vector<float> Pitches;
        float Level = 0;
        for (const TPitch& P : FPitches)
            if (P.bValidPitch && P.iSamplePos >= x1 && P.iSamplePos <= x2) {
                Pitches.push_back(P.fPitch);
                Level = std::max(Level, P.fVelocity);
            }
        if (x1 < 0 || Pitches.empty())
            return -1;
        fPitch = Median(Pitches);
        fVelocity = Velocity(Level);
        return 0;
    }

    int32_t ReAnalyseSection(TVSTInput*, int32_t, int32_t, float) override { return -1; }

    int32_t GetPitchResult(TPitch*& stPitch) override
    {
        // Feeding more sound may move the vector, so the pointer should be fetched again
        // afterwards.
        stPitch = FPitches.data();
        return int32_t(FPitches.size());
    }

    float GetAvgPitchDeviation() override { return FDeviation; }
    int32_t GetKey(int32_t) override { return -1; }

private:
    ~TYinPitchAnalysis() { Close(); }

    static float Median(std::vector<float> v)
    {
        // Takes a copy because nth_element reorders it. The list must not be empty; for an even
        // count the upper of the two middle values is returned, so 60 and 61 give 61.
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    // Turns RMS into the peak of a sine: a sine of peak 0.5 has RMS 0.354 and gives 0.5. Fuller
    // waves can exceed 1 and are capped.
    static float Velocity(float RMS) { return std::min(1.0f, RMS * float(M_SQRT2)); }

    void Open()
    {
        FPitch = Aubio().NewPitch("yinfast", uint_t(FWindow), uint_t(FHop), uint_t(FRate));
        FIn = Aubio().NewFVec(uint_t(FHop));
        FOut = Aubio().NewFVec(1);
        // Close is called before throwing because a constructor that throws does not get its
        // destructor run, and the objects already made would leak.
        if (!FPitch || !FIn || !FOut) {
            Close();
            throw std::bad_alloc();
        }
        // AnalyseHop takes the result as a note number, both for the results and for the period,
        // so the unit must stay as set here.
        Aubio().PitchSetUnit(FPitch, "midi");
        Aubio().PitchSetSilence(FPitch, -60);
        FPending.reserve(size_t(FHop));
    }

    void Close()
    {
        if (FPitch)
            Aubio().DelPitch(FPitch);
        for (fvec_t* v : {FIn, FOut})
            if (v)
                Aubio().DelFVec(v);
        // Cleared so that a second Close, from the destructor after a failed Open in Reset, frees
        // nothing twice.
        FPitch = nullptr;
        FIn = FOut = nullptr;
    }

    void AnalyseHop()
    {
        double Sum = 0;
        for (size_t i = 0; i < FPending.size(); i++) {
            FIn->data[i] = FPending[i];
            Sum += double(FPending[i]) * FPending[i];
        }
        FPending.clear();
        Aubio().PitchDo(FPitch, FIn, FOut);
        const float Note = FOut->data[0];
        const float Confidence = Aubio().PitchGetConfidence(FPitch);
        // The level covers this hop alone, while the pitch comes from the whole window of eight
        // hops.
        const float Level = float(std::sqrt(Sum / FHop));
        // Half a window is four hops, so the first four hops all land on position 0 and the fifth
        // on one hop. The count is 64-bit and is clamped only when turned into a position.
        FHopEnd += FHop;
        // The window's middle: what the pitch was measured on.
        const int32_t Position = int32_t(std::clamp<int64_t>(FHopEnd - FWindow / 2, 0, INT32_MAX));
        const bool Valid = Note > 0 && Confidence >= MinConfidence && Level >= MinLevel;
        FPitches.push_back({Valid ? Note : 0.0f, Level, Valid, Position});

        if (!Valid) {
            // An unpitched hop gets a single mark with period 0; the list refuses it if a mark
            // already stands there or later.
            FMarks->AddPitchMark2(Position, Confidence, Level, 0, 0, 0);
            return;
        }
        // Note 69 at 22050 Hz gives 22050 / 440, about 50.1 frames a cycle.
        const double Period = FRate / (440.0 * std::pow(2.0, (Note - 69) / 12.0));
        // Marks go on one period after the last one, so cycles run evenly across hop borders;
        // after a gap they start afresh at Position. With hops of 128, period 50 and the last mark
        // at 99, the hop at 128 adds 149, 199 and 249.
        double x = std::max<double>(Position, FMarks->GetLastPitchMark() + Period);
        for (; x < Position + FHop; x += Period)
            FMarks->AddPitchMark2(int32_t(std::lround(x)), Confidence, Level, 0, 0, float(Period));
    }

    void AddSegment(size_t First, size_t Last);

    TPitchMarksIf* FMarks; // not owned: the caller frees it after the analysis
    const float FRate;
    // FHop is computed from FWindow, so the declaration order matters: members are initialised in
    // it.
    const int32_t FChans, FWindow, FHop;
    aubio_pitch_t* FPitch = nullptr;
    fvec_t* FIn = nullptr;
    fvec_t* FOut = nullptr;
    std::vector<float> FPending;
    int64_t FFed = 0, FHopEnd = 0;
    std::vector<TPitch> FPitches;
    std::vector<TPitchSegmentationResult> FSegments;
    float FDeviation = 0;
};

// A note: the pitched hops First..Last, long enough to be one.
void TYinPitchAnalysis::AddSegment(size_t First, size_t Last)
{
    const int32_t Start = FPitches[First].iSamplePos;
    // The note reaches to the end of its last hop but not past the sound; the subtraction makes
    // End inclusive. The sum is 64-bit because positions may be clamped at the top of the 32-bit
    // range.
    const int32_t End = int32_t(std::min<int64_t>(int64_t(FPitches[Last].iSamplePos) + FHop, FFed) - 1);
    if (End - Start + 1 < MinNoteSeconds * FRate)
        return;
    std::vector<float> Pitches;
    float Level = 0;
    for (size_t i = First; i <= Last; i++) {
        Pitches.push_back(FPitches[i].fPitch);
        Level = std::max(Level, FPitches[i].fVelocity);
    }
    FSegments.push_back({Median(Pitches), Velocity(Level), End - Start + 1, Start, End,
                         FMarks->GetClosestPitchMarkIdx(0, Start), FMarks->GetClosestPitchMarkIdx(0, End)});
}

int32_t TYinPitchAnalysis::DoSegmentation()
{
    SetEOF();
    FSegments.clear();
    FDeviation = 0;
    if (FPitches.empty())
        return -1;
    // A note runs while the hops stay pitched, each within half a semitone of the one before.
    size_t First = 0;
    bool Open = false;
    // One step past the last hop, with Joins and Open forced false, closes a note that runs to the
    // end of the sound. FPitches[i - 1] is read only while Open, which cannot be so at i = 0.
    for (size_t i = 0; i <= FPitches.size(); i++) {
        const bool Joins = i < FPitches.size() && FPitches[i].bValidPitch && Open &&
                           std::fabs(FPitches[i].fPitch - FPitches[i - 1].fPitch) <= NoteSpread;
        if (Joins)
            continue;
        // A pitched hop that jumps too far ends one note and starts the next: 60.0, 60.3, 60.9
        // splits before 60.9. A slow glide stays one note, as each hop is compared with its
        // neighbour and not with the start.
        if (Open)
            AddSegment(First, i - 1);
        Open = i < FPitches.size() && FPitches[i].bValidPitch;
        First = i;
    }
    double Weighted = 0, Total = 0;
    for (const TPitchSegmentationResult& S : FSegments) {
        // Signed distances, so sharp and flat notes offset each other. Notes of 60.2 over 3000
        // frames and 64.9 over 1000 give (600 - 100) / 4000 = 0.125.
        Weighted += double(S.fPitch - std::round(S.fPitch)) * S.iLength;
        Total += S.iLength;
    }
    FDeviation = Total > 0 ? float(Weighted / Total) : 0.0f;
    return 0;
}

} // namespace

extern "C" {

TPitchMarksIf* SolPitchAn_CreatePitchMarks() { return new (std::nothrow) TPitchMarks; }

TSoloistPitchAnalysisIf* SolPitchAn_CreateInstance(TPitchMarksIf* PitchMarks, float SampleRate, int32_t NumChannels)
{
    // The range test is written as a negated "inside" so that a NaN rate is refused too.
    if (!PitchMarks || !(SampleRate >= 8000 && SampleRate <= 384000) || (NumChannels != 1 && NumChannels != 2))
        return nullptr;
    // Open throws when aubio gives no object; catching everything keeps exceptions from leaving
    // through the C interface.
    try {
        return new TYinPitchAnalysis(PitchMarks, SampleRate, NumChannels);
    } catch (...) {
        return nullptr;
    }
}

}
