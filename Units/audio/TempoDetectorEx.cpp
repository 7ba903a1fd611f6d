/*
 * Finds a constant tempo and the first downbeat by scoring a grid of candidates against a curve of
 * onset strength. Process runs three steps in a fixed order: BuildSpectrum turns the sample into
 * the curve, AdaptSpectrum sharpens and levels it in place, and Search rates pairs of tempo and
 * phase through Score. The results wait in Tempo and Downbeat until AdjustWAVSample writes them to
 * the sample, which must still exist by then.
 */
#include "Units/audio/TempoDetectorEx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Units/audio/FFT.h"
#include "Units/audio/FilterEx.h"
#include "Units/audio/Smoothing.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

constexpr double ExAnalysisRate = 44100;
constexpr int32_t PhaseSteps = 192;
constexpr int32_t CoarseSteps = 5000; // 50..100 BPM in 0.01 steps

float* Floats(TWAVSample& S) { return S.Frames32F(); }

// Runs the follower over the curve four times in place, each pass smoothing the last one's result.
// MemL is set back to Start, so no pass begins from the level at which the previous one ended.
void FollowPasses(float* Curve, int32_t Count, double Up, double Down, double Start)
{
    TSmoothingAR Follower;
    SetupAttackRelease(Follower, Up, Down);
    for (int Pass = 0; Pass < 4; Pass++) {
        Follower.MemL = Start;
        FollowBuffer_32FM(Follower, Curve, Count);
    }
}

std::string FavoriteText(double Best, double Testing)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "Favorite: %.2fBPM / testing %.2fBPM", Best, Testing);
    return Text;
}

} // namespace

TTempoDetectorEx::TTempoDetectorEx() : SpecWAVSample(new TWAVSample(1, WF_32F, 0, true))
{
    // Search and Score convert tempo to curve frames with this rate, while BuildSpectrum steps by
    // HopLength, so the two must change together.
    SpecWAVSample->FSmpRate = SpecWAVSample->FOrigSmpRate = ExAnalysisRate / HopLength;
}

TTempoDetectorEx::~TTempoDetectorEx() { delete SpecWAVSample; }

void TTempoDetectorEx::Process(TWAVSample* SetWAVSample)
{
    WAVSample = SetWAVSample;
    // Cleared before the length test, so a sample that is too short does not keep the last one's
    // results.
    Tempo = Downbeat = 0;
    if (WAVSample && !WAVSample->IsEmpty() && WAVSample->SamplesToMS(WAVSample->Length) >= 1000) {
        BuildSpectrum();
        ReportThreadProgressText(this, "Adapting spectrum...", 0, 0);
        AdaptSpectrum();
        Search();
    }
    ReportThreadProgressText(this, "Done.", 0, 0);
}

void TTempoDetectorEx::BuildSpectrum()
{
    TWAVSample& Src = *WAVSample;
    TWAVSample Copy(1, WF_32F, 0, true);
    void* Data = nullptr;
    TWAVLockData Lock;
    if (!Src.ConvertToFormatFromTo(Lock, Data, 0, Src.Length - 1, 1, WF_32F))
        return;
    Copy.SetWAVP(static_cast<uint8_t*>(Data), Src.Length);
    Copy.FSmpRate = Copy.FOrigSmpRate = Src.FSmpRate;
    ReportThreadProgressText(this, "Resampling...", 0, 0);
    Copy.SetSmpRate(ExAnalysisRate, IP_Linear);

    // A short loop is analysed as its own repetitions, so that the search sees enough beats.
    const int32_t L = Copy.Length;
    const double Duration = Copy.SamplesToMS(L);
    int32_t Repeats = 0;
    // A 3 s loop gives Round(3.33) = 3 repeats, so four copies and 12 s in all.
    if (Duration < 10000)
        Repeats = int32_t(Round(10000 / Duration));
    // Half a window of silence in front centres curve frame o on sample frame o * HopLength.
    const int32_t Lead = SpecFFTL / 2;
    const int64_t Total = Lead + int64_t(L) * (1 + Repeats);
    // Windows start below Total, so the extra SpecFFTL values keep the last one inside Signal.
    std::vector<float> Signal(size_t(Total + SpecFFTL), 0.0f); // silence beyond the end
    for (int32_t r = 0; r <= Repeats; r++)
        std::memcpy(Signal.data() + Lead + size_t(L) * r, Floats(Copy), size_t(L) * sizeof(float));
    Copy.FreeWAVP(true);

    // The arrays of 128 values and the FFT order 7 (2^7 = 128) go with SpecFFTL and must change
    // with it.
    float Window[128];
    std::fill(Window, Window + SpecFFTL, 1.0f);
    ippsWinKaiser_32f_I(Window, SpecFFTL, 2.0f * 16 / SpecFFTL);

    const int32_t Frames = int32_t(Total / HopLength);
    SpecWAVSample->FreeWAVP(true);
    SpecWAVSample->AllocWAVP(Frames, true);
    float* Curve = Floats(*SpecWAVSample);
    ReportThreadProgressText(this, "Building spectrum...", 0, Frames);
    TFFT FFT;
    FFT.Init(7, WF_32F, ippAlgHintFast, IPP_FFT_NODIV_BY_ANY);
    FFT.AllocWorkBuffer();
    float Frame[128], Packed[128];
    // Bins 2 to 44: the energy of hits, without the lowest rumble and above 32 kHz / 2.
    constexpr int32_t FirstValue = 3, Values = 43 * 2;
    for (int32_t o = 0; o < Frames; o++) {
        ippsMul_32f(Signal.data() + size_t(o) * HopLength, Window, Frame, SpecFFTL);
        FFT.Process(Frame, Packed, nullptr);
        double Sum = 0;
        // Value 3 is the real part of bin 2, and each bin takes two values, so the sum adds up
        // squared magnitudes.
        for (int32_t k = FirstValue; k < FirstValue + Values; k++)
            Sum += double(Packed[k]) * Packed[k];
        Curve[o] = float(std::sqrt(Sum));
        ReportThreadProgress(this, o, Frames);
    }
}

void TTempoDetectorEx::AdaptSpectrum()
{
    float* Curve = Floats(*SpecWAVSample);
    const int32_t Count = SpecWAVSample->Length;
    if (Count <= 0)
        return;
    const double Rate = SpecWAVSample->FSmpRate;

    TFilterExParams HighPass;
    HighPass.FType = FilterEx_HighPass;
    const double w = 0.25;
    // The high-pass takes out the steady level of the curve. At 4410 Hz, w = 0.25 lies near 175
    // Hz.
    FilterEx_Design(HighPass, 1.0, std::sin(w) / (2 * 0.1), std::sin(w), std::cos(w));
    double State[FX_StateCount] = {};
    FilterEx_32FM(HighPass, State, Curve, Curve, Count);
    // Drops in level come out of the filter negative; cutting them off leaves the rises, which
    // mark the onsets.
    ippsThreshold_LT_32f_I(Curve, Count, 0.0f);
    FollowPasses(Curve, Count, 0, Rate / 100, 0);

    // Levels out loud and quiet passages: the gain follows drops at once and recovers slowly.
    ippsMulC_32f_I(1000.0f, Curve, Count);
    std::vector<float> Gain(static_cast<size_t>(Count));
    // The lower bound of 1 keeps near silence from being blown up or divided by zero: a level of
    // 50 gives a gain of 0.02, a level of 0.3 a gain of 1.
    for (int32_t i = 0; i < Count; i++)
        Gain[size_t(i)] = 1 / std::max(Curve[i], 1.0f);
    // No gain exceeds 1, so from a start of 1000 the follower falls at once to the first real
    // value.
    FollowPasses(Gain.data(), Count, 10 * Rate, 0, 1000);
    ippsMul_32f_I(Gain.data(), Curve, Count);
}

double TTempoDetectorEx::Score(double BPM, double Phase) const
{
    if (Phase < 0)
        return -1;
    const float* Curve = SpecWAVSample->Frames32F();
    const int64_t Last = SpecWAVSample->Length - 1;
    // Curve frames per beat: 4410 * 60 / 100 BPM = 2646.
    const double Period = SpecWAVSample->FSmpRate * 60 / BPM;
    // 32.32 fixed point: no rounding drift over long samples.
    const int64_t Step = Round(Period * 4294967296.0);
    // Only the first beat is rounded to a whole frame; the later ones keep their fraction in the
    // low 32 bits.
    int64_t Pos = Round(Phase * Period) << 32;
    double Sum = 0;
    int32_t Count = 0;
    for (; (Pos >> 32) < Last; Pos += Step) {
        Sum += Curve[Pos >> 32];
        Count++;
    }
    // A mean, because a sum would favour fast tempos for having more beats. A phase beyond the end
    // gives 0.
    return Sum / std::max(Count, 1);
}

void TTempoDetectorEx::Search()
{
    const double Rate = SpecWAVSample->FSmpRate;
    double Best = -1, BestBPM = 50, BestPhase = 0;
    auto Try = [&](double BPM, double Phase) {
        const double s = Score(BPM, Phase);
        // On equal scores the first one tried stays, which in the coarse search is the slower
        // tempo or the earlier phase.
        if (s > Best) {
            Best = s;
            BestBPM = BPM;
            BestPhase = Phase;
        }
    };
    // 5001 tempos with 192 phases each make 960192 scores.
    for (int32_t i = 0; i <= CoarseSteps; i++) {
        const double BPM = 50 + i * 0.01;
        for (int32_t j = 0; j < PhaseSteps; j++)
            Try(BPM, double(j) / PhaseSteps);
        ReportThreadProgressText(this, FavoriteText(BestBPM, BPM), i, CoarseSteps);
    }

    // Around the favourite: a thousandth of a BPM, and the phase frame by frame.
    const double CoarseBPM = BestBPM, CoarsePhase = BestPhase;
    // At 60 BPM a coarse phase step is 4410 / 192 = 22.97 curve frames. So e, about 0.000227
    // beats, is one frame, and E = 23 frames reach one coarse step to either side.
    const double v = Rate * 60 / CoarseBPM / PhaseSteps;
    const double e = (1.0 / PhaseSteps) / v;
    const int32_t E = int32_t(Round(v));
    for (int32_t j = -9; j <= 9; j++) {
        const double BPM = CoarseBPM + j / 1000.0;
        for (int32_t k = -E; k <= E; k++)
            Try(BPM, CoarsePhase + k * e);
        ReportThreadProgressText(this, FavoriteText(BestBPM, BPM), j + 9, 18);
    }

    ReportThreadProgressText(this, "Finalizing...", 0, 0);
    double BPM = BestBPM, Phase = BestPhase;
    // Phases count in beats, so they double with the tempo: 0.25 at 80 BPM and 0.5 at 160 BPM are
    // both 0.1875 s. The faster grid adds the points midway between the old beats; its mean passes
    // two thirds of Best when these points average more than about a third of the beats' level.
    if (Score(2 * BPM, 2 * Phase) > 2.0 / 3.0 * Best) {
        BPM *= 2;
        Phase *= 2;
    }
    double BestBar = -1;
    for (int32_t k = 0; k < 4; k++) {
        const double t = Phase + k;
        // At a quarter of the tempo the grid has one point per bar, and beat t becomes phase t /
        // 4: t = 2.3 gives 0.575. The best of the four beats opens the bar.
        const double s = Score(BPM / 4, t / 4);
        if (s > BestBar) {
            BestBar = s;
            Downbeat = t;
        }
    }
    Tempo = BPM;
    SpecWAVSample->Tempo = BPM;
}

void TTempoDetectorEx::AdjustWAVSample(int32_t Mode)
{
    if (!WAVSample)
        return;
    TWAVSample& S = *WAVSample;
    S.Tempo = Tempo;
    S.IsTempoSynced = true;
    S.IsTempoGuessed = false;
    if (Mode == 1) {
        // Silence up to the next bar line of the tempo, and 2 frames more.
        const float a = std::trunc(float(Downbeat) / 4);
        // A downbeat at beat 5.5 gives a = 1, and 4 - 1.5 = 2.5 beats of silence bring it to beat
        // 8.
        const int64_t b = Round(S.BeatsToSamples(4 - (Downbeat - 4 * double(a)), 120));
        if (b > 0 && b < MaxInt)
            S.InsertSilence(0, int32_t(b + 1));
    } else if (Mode == 2) {
        // Old downbeats go even if no new one is set. That happens only from 10 s on, the length
        // below which BuildSpectrum repeats the sample.
        S.DeleteRegions(RegionMaskOf(RP_Downbeat));
        if (Downbeat > 0 && S.SamplesToMS(S.Length) >= 10000)
            S.SetFirstDownbeatPosition(
                std::clamp<int32_t>(int32_t(Round(S.BeatsToSamples(Downbeat, 120))), 0, S.Length - 1));
    }
}
