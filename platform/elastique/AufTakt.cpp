#include "platform/elastique/AufTakt.h"

#include "platform/elastique/AubioLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr int32_t Grain = 64;            // frames per entry of the level curve (for accents)
constexpr double MinOnsetGap = 0.03;     // s between two onsets
constexpr double AccentSpan = 0.03;      // s after a mark that measures its accent
constexpr double SnapReach = 0.25;       // of a beat: how far a beat moves to an onset
constexpr size_t EstimateBeats = 8;      // tracked beats before a first estimate is given

// About 5.8 ms: fine enough for the tracker to tell 174 BPM from its half.
int32_t HopFor(int32_t Rate)
{
    int32_t Hop = 64;
    while (Hop * 2 <= Rate / 128)
        Hop *= 2;
    return Hop;
}

int32_t ToFrame(int64_t x) { return int32_t(std::clamp<int64_t>(x, 0, std::numeric_limits<int32_t>::max())); }

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The position in List (ascending) nearest to x within Reach frames, or -1.
template <class T>
int64_t NearestWithin(const std::vector<T>& List, double x, double Reach)
{
    const auto It = std::lower_bound(List.begin(), List.end(), x, [](const T& e, double v) { return e.iPosition < v; });
    int64_t Best = -1;
    double BestDistance = Reach;
    for (auto J : {It, It == List.begin() ? It : It - 1})
        if (J != List.end() && std::fabs(J->iPosition - x) <= BestDistance) {
            BestDistance = std::fabs(J->iPosition - x);
            Best = J->iPosition;
        }
    return Best;
}

template <class T>
void SortByPosition(std::vector<T>& List)
{
    std::sort(List.begin(), List.end(), [](const T& a, const T& b) { return a.iPosition < b.iPosition; });
}

// Frames per beat of the least-squares line through marks First..Last (index against position).
double Slope(const std::vector<TAufTAKTBeat>& Marks, size_t First, size_t Last)
{
    const double n = double(Last - First + 1);
    double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
    for (size_t i = First; i <= Last; i++) {
        const double x = double(i - First), y = Marks[i].iPosition;
        Sx += x;
        Sy += y;
        Sxx += x * x;
        Sxy += x * y;
    }
    const double d = n * Sxx - Sx * Sx;
    return d > 0 ? (n * Sxy - Sx * Sy) / d : 0;
}

class TAubioBeatTracker final : public TAufTAKT {
public:
    TAubioBeatTracker(int32_t Rate, int32_t Chans) : FRate(Rate), FChans(Chans), FHop(HopFor(Rate)) { Open(); }

    void DestroyInstance() override { delete this; }

    void Reset() override
    {
        Close();
        FPending.clear();
        std::fill(FRecent.begin(), FRecent.end(), 0.0f);
        FLevels.clear();
        FGrainPeak = 0;
        FGrainFill = 0;
        FFed = FHopStart = 0;
        FPrevThresholded = 0;
        FLastOnset = std::numeric_limits<int64_t>::min() / 2;
        FLastBeat = 0;
        FOnsets.clear();
        FRefined = 0;
        FTracked.clear();
        FMarks.clear();
        FInitialBPM = FOverall = FLock = 0;
        FDownbeatMark = -1;
        Open();
    }

    int32_t PreAnalysis(TVSTInput* In, int32_t N) override
    {
        if (!In || !In->Left || (FChans == 2 && !In->Right) || N < 0)
            return -1;
        for (int32_t i = 0; i < N; i++) {
            const float v = FChans == 2 ? 0.5f * (In->Left[i] + In->Right[i]) : In->Left[i];
            FGrainPeak = std::max(FGrainPeak, std::fabs(v));
            if (++FGrainFill == Grain)
                EndGrain();
            FPending.push_back(v);
            if (int32_t(FPending.size()) == FHop)
                AnalyseHop();
        }
        FFed += N;
        return 0;
    }

    int32_t FinishPreAnalysis(TElBool DoInitialBPMEstimate) override
    {
        if (!FPending.empty()) {
            FPending.resize(size_t(FHop), 0.0f);
            AnalyseHop();
        }
        if (FGrainFill > 0)
            EndGrain();
        RefineDue(true);
        FLock = Aubio().TempoGetConfidence(FTempo);
        if (DoInitialBPMEstimate && FInitialBPM == 0)
            CalculateInitialBPMEstimate();
        return 0;
    }

    TElBool IsBPMEstimateReady() override { return FTracked.size() >= EstimateBeats; }

    float CalculateInitialBPMEstimate() override
    {
        std::vector<double> Intervals;
        for (size_t i = 1; i < FTracked.size(); i++)
            if (FTracked[i].iPosition > FTracked[i - 1].iPosition)
                Intervals.push_back(FTracked[i].iPosition - FTracked[i - 1].iPosition);
        if (!Intervals.empty())
            FInitialBPM = float(60.0 * FRate / Median(Intervals));
        return FInitialBPM;
    }

    int32_t GetPreAnalysisResult(TAufTAKTOnset*& OnsetInfo, int32_t& NumOfBeatInfoEntries, TAufTAKTBeat*& BeatTrackState,
                                 int32_t& piNumOfGridPoints, float& pfBeatTrackLock) override
    {
        OnsetInfo = FOnsets.data();
        NumOfBeatInfoEntries = int32_t(FOnsets.size());
        BeatTrackState = FTracked.data();
        piNumOfGridPoints = int32_t(FTracked.size());
        pfBeatTrackLock = FLock;
        return 0;
    }

    int32_t SetPreAnalysisResult(const TAufTAKTOnset* OnsetInfo, int32_t NumOfBeatInfoEntries,
                                 const TAufTAKTBeat* pstBeatTrackState, int32_t NumOfGridPoints,
                                 float BeatTrackLock) override
    {
        if (NumOfBeatInfoEntries < 0 || NumOfGridPoints < 0 || (NumOfBeatInfoEntries > 0 && !OnsetInfo) ||
            (NumOfGridPoints > 0 && !pstBeatTrackState))
            return -1;
        FOnsets.assign(OnsetInfo, OnsetInfo + NumOfBeatInfoEntries);
        SortByPosition(FOnsets);
        FRefined = FOnsets.size();
        FTracked.assign(pstBeatTrackState, pstBeatTrackState + NumOfGridPoints);
        FLock = BeatTrackLock;
        return 0;
    }

    float GetInitialBPMEstimate() override { return FInitialBPM; }

    int32_t SetInitialBPMEstimate(float InitialBPM) override
    {
        if (!(InitialBPM >= 0))
            return -1;
        FInitialBPM = InitialBPM;
        return 0;
    }

    int32_t Process(float AdaptSpeed, int32_t DownBeatPos, TElBool StartFromHere, TElBool UseBPMAdaption) override;

    int32_t GetNumBeatMarks() override { return int32_t(FMarks.size()); }
    float GetOverallTempo() override { return FOverall; }
    int32_t GetFirstDownBeatEstimate(int32_t iBeatDivisor) override;

    int32_t GetBeatMark(TAufTAKTBeat* Beat, int32_t iIdx) override
    {
        if (!Beat || iIdx < 0 || iIdx >= int32_t(FMarks.size()))
            return -1;
        *Beat = FMarks[size_t(iIdx)];
        return 0;
    }

    int32_t GetTimeSignatureIdx() override { return 0; }

private:
    ~TAubioBeatTracker() { Close(); }

    void Open()
    {
        FTempo = Aubio().NewTempo("default", uint_t(2 * FHop), uint_t(FHop), uint_t(FRate));
        FOnset = Aubio().NewOnset("hfc", uint_t(2 * FHop), uint_t(FHop), uint_t(FRate));
        FIn = Aubio().NewFVec(uint_t(FHop));
        FTempoOut = Aubio().NewFVec(2);
        FOnsetOut = Aubio().NewFVec(1);
        if (!FTempo || !FOnset || !FIn || !FTempoOut || !FOnsetOut) {
            Close();
            throw std::bad_alloc();
        }
        // Click tracks and gated drums have silent stretches; aubio would drop what ends in one.
        Aubio().OnsetSetSilence(FOnset, -1000);
        FPending.reserve(size_t(FHop));
    }

    void Close()
    {
        if (FTempo)
            Aubio().DelTempo(FTempo);
        if (FOnset)
            Aubio().DelOnset(FOnset);
        for (fvec_t* v : {FIn, FTempoOut, FOnsetOut})
            if (v)
                Aubio().DelFVec(v);
        FTempo = nullptr;
        FOnset = nullptr;
        FIn = FTempoOut = FOnsetOut = nullptr;
    }

    void EndGrain()
    {
        FLevels.push_back(FGrainPeak);
        FGrainPeak = 0;
        FGrainFill = 0;
    }

    void AnalyseHop()
    {
        std::copy(FPending.begin(), FPending.end(), FIn->data);
        std::copy(FRecent.begin() + FHop, FRecent.end(), FRecent.begin());
        std::copy(FPending.begin(), FPending.end(), FRecent.end() - FHop);
        FPending.clear();
        Aubio().TempoDo(FTempo, FIn, FTempoOut);
        Aubio().OnsetDo(FOnset, FIn, FOnsetOut);
        // A beat shows as a new last position: aubio's own beat flag is 0 for a beat that falls
        // on a hop boundary.
        const uint_t Last = Aubio().TempoGetLast(FTempo);
        if (Last != FLastBeat) {
            FLastBeat = Last;
            FTracked.push_back({ToFrame(Last), Aubio().TempoGetBPM(FTempo)});
        }
        // An onset where the thresholded onset curve rises through 0: aubio's own peak flag
        // misses the peaks that fall early in a hop.
        const float d = Aubio().OnsetGetThresholdedDescriptor(FOnset);
        if (d > 0 && FPrevThresholded <= 0 && FHopStart - FLastOnset >= int64_t(MinOnsetGap * FRate)) {
            FOnsets.push_back({ToFrame(FHopStart), Aubio().OnsetGetDescriptor(FOnset), {0, 0}});
            FLastOnset = FHopStart;
        }
        FPrevThresholded = d;
        FHopStart += FHop;
        RefineDue(false);
    }

    // Onsets whose surroundings are all in the recent frames (or all there is, at the end).
    void RefineDue(bool All)
    {
        for (; FRefined < FOnsets.size(); FRefined++) {
            TAufTAKTOnset& O = FOnsets[FRefined];
            if (!All && O.iPosition + 2 * int64_t(FHop) > FHopStart)
                break;
            Refine(O);
        }
    }

    float PeakFromTo(int64_t x1, int64_t x2) const
    {
        float Peak = 0;
        const int64_t g2 = std::min<int64_t>(x2 / Grain, int64_t(FLevels.size()) - 1);
        for (int64_t g = std::max<int64_t>(x1 / Grain, 0); g <= g2; g++)
            Peak = std::max(Peak, FLevels[size_t(g)]);
        return Peak;
    }

    // From the hop where aubio saw it to the first frame at half the peak of its surroundings.
    void Refine(TAufTAKTOnset& O) const
    {
        const int64_t First = FHopStart - int64_t(FRecent.size()); // frame of FRecent[0]
        const int64_t x1 = std::max<int64_t>({O.iPosition - int64_t(FHop), First, 0});
        const int64_t x2 = std::min<int64_t>(O.iPosition + 2 * int64_t(FHop), FHopStart);
        float Peak = 0;
        for (int64_t x = x1; x < x2; x++)
            Peak = std::max(Peak, std::fabs(FRecent[size_t(x - First)]));
        for (int64_t x = x1; x < x2 && Peak > 0; x++)
            if (std::fabs(FRecent[size_t(x - First)]) >= 0.5f * Peak) {
                O.iPosition = ToFrame(x);
                break;
            }
    }

    float Accent(int32_t Position) const { return PeakFromTo(Position, Position + int64_t(AccentSpan * FRate)); }

    const int32_t FRate, FChans, FHop;
    aubio_tempo_t* FTempo = nullptr;
    aubio_onset_t* FOnset = nullptr;
    fvec_t* FIn = nullptr;
    fvec_t* FTempoOut = nullptr;
    fvec_t* FOnsetOut = nullptr;
    std::vector<float> FPending; // mono frames of the hop being filled
    std::vector<float> FRecent = std::vector<float>(size_t(4 * FHop)); // the last four hops
    std::vector<float> FLevels;  // peak level per grain
    float FGrainPeak = 0;
    int32_t FGrainFill = 0;
    int64_t FFed = 0, FHopStart = 0;
    float FPrevThresholded = 0;
    int64_t FLastOnset = std::numeric_limits<int64_t>::min() / 2;
    uint_t FLastBeat = 0;
    std::vector<TAufTAKTOnset> FOnsets; // in order of position
    size_t FRefined = 0;                // onsets before this one are refined
    std::vector<TAufTAKTBeat> FTracked; // aubio's beats
    std::vector<TAufTAKTBeat> FMarks;
    float FInitialBPM = 0, FOverall = 0, FLock = 0;
    int32_t FDownbeatMark = -1;
};

int32_t TAubioBeatTracker::Process(float AdaptSpeed, int32_t DownBeatPos, TElBool StartFromHere, TElBool UseBPMAdaption)
{
    FMarks.clear();
    FOverall = 0;
    FDownbeatMark = -1;
    std::vector<double> Intervals;
    for (size_t i = 1; i < FTracked.size(); i++)
        if (FTracked[i].iPosition > FTracked[i - 1].iPosition)
            Intervals.push_back(FTracked[i].iPosition - FTracked[i - 1].iPosition);
    if (Intervals.empty() || FOnsets.empty()) // nothing to mark in silence
        return 0;
    const double Period = Median(Intervals);
    const double Reach = SnapReach * Period;
    std::vector<TAufTAKTBeat> Tracked = FTracked;
    SortByPosition(Tracked);
    const double End = std::max({double(FFed), Tracked.back().iPosition + Reach, FOnsets.back().iPosition + Reach});

    // A beat on the onset nearest to where it is due; without one, on aubio's beat there, else
    // where it is due.
    auto Place = [&](double x, bool& OnOnset) {
        int64_t p = NearestWithin(FOnsets, x, Reach);
        OnOnset = p >= 0;
        if (p < 0)
            p = NearestWithin(Tracked, x, Reach);
        return p >= 0 ? double(p) : x;
    };
    // From the first of aubio's beats, a beat after (or before) the other, each a period from
    // the last; the period follows the beats that landed on onsets, aubio's period following
    // the music too slowly and drifting off the beats between its corrections.
    bool AnchorOnOnset = false;
    double Anchor = Place(Tracked.front().iPosition, AnchorOnOnset);
    for (const TAufTAKTBeat& B : Tracked)
        if (NearestWithin(FOnsets, B.iPosition, Reach) >= 0) {
            Anchor = Place(B.iPosition, AnchorOnOnset);
            break;
        }
    auto Walk = [&](double Direction) {
        std::vector<double> Beats, Recent;
        double Last = Anchor, Local = Period;
        bool LastOnOnset = AnchorOnOnset;
        for (;;) {
            // Where the beat lands decides: one before the first frame, clamped in, would sit
            // off the grid and bend the tempo.
            bool OnOnset;
            const double p = Place(Last + Direction * Local, OnOnset);
            if (p < 0 || p >= End)
                return Beats;
            if (OnOnset && LastOnOnset) {
                Recent.push_back(std::fabs(p - Last));
                if (Recent.size() > 8)
                    Recent.erase(Recent.begin());
                Local = std::clamp(Median(Recent), Period * 2 / 3, Period * 3 / 2);
            }
            Beats.push_back(p);
            Last = p;
            LastOnOnset = OnOnset;
        }
    };
    const std::vector<double> Before = Walk(-1), After = Walk(1);
    for (auto It = Before.rbegin(); It != Before.rend(); ++It)
        FMarks.push_back({ToFrame(std::llround(*It)), 0});
    FMarks.push_back({ToFrame(std::llround(Anchor)), 0});
    for (double x : After)
        FMarks.push_back({ToFrame(std::llround(x)), 0});
    if (StartFromHere && DownBeatPos > 0)
        FMarks.erase(std::remove_if(FMarks.begin(), FMarks.end(),
                                    [&](const TAufTAKTBeat& B) { return B.iPosition < DownBeatPos; }),
                     FMarks.end());
    if (FMarks.empty())
        return 0;

    const size_t n = FMarks.size();
    const double Overall = n > 1 ? Slope(FMarks, 0, n - 1) : Period;
    FOverall = float(60.0 * FRate / Overall);
    const size_t Side = AdaptSpeed > 0 ? size_t(std::max(1.0, std::round(160.0 / AdaptSpeed))) : 4;
    for (size_t i = 0; i < n; i++) {
        double Frames = Overall;
        if (UseBPMAdaption && n > 1) {
            const size_t First = i > Side ? i - Side : 0, Last = std::min(n - 1, i + Side);
            Frames = Slope(FMarks, First, Last);
        }
        FMarks[i].fTempo = Frames > 0 ? float(60.0 * FRate / Frames) : FOverall;
    }
    if (DownBeatPos > 0) {
        size_t Nearest = 0;
        for (size_t i = 1; i < n; i++)
            if (std::abs(FMarks[i].iPosition - DownBeatPos) < std::abs(FMarks[Nearest].iPosition - DownBeatPos))
                Nearest = i;
        FDownbeatMark = int32_t(Nearest);
    }
    return 0;
}

int32_t TAubioBeatTracker::GetFirstDownBeatEstimate(int32_t iBeatDivisor)
{
    if (iBeatDivisor <= 0 || FMarks.empty())
        return 0;
    if (FDownbeatMark >= 0)
        return FDownbeatMark % iBeatDivisor;
    // The bar's first beat is its loudest, on average over the bars.
    int32_t Best = 0;
    double BestAccent = -1;
    for (int32_t k = 0; k < iBeatDivisor && k < int32_t(FMarks.size()); k++) {
        double Sum = 0;
        int32_t Count = 0;
        for (size_t i = size_t(k); i < FMarks.size(); i += size_t(iBeatDivisor)) {
            Sum += Accent(FMarks[i].iPosition);
            Count++;
        }
        if (Sum / Count > BestAccent) {
            BestAccent = Sum / Count;
            Best = k;
        }
    }
    return Best;
}

} // namespace

extern "C" {

TAufTAKT* Auftakt_CreateInstance(int32_t SampleRate, int32_t NumChannels)
{
    if (SampleRate < 8000 || SampleRate > 384000 || (NumChannels != 1 && NumChannels != 2))
        return nullptr;
    try {
        return new TAubioBeatTracker(SampleRate, NumChannels);
    } catch (...) {
        return nullptr;
    }
}

}
