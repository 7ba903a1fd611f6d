#include "Units/audio/DrumStretcher.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Units/audio/AnalysisWindow.h"
#include "Units/audio/DSP_Resample.h"
#include "Units/audio/FFTFilter.h"
#include "Units/audio/PeakLookahead.h"
#include "Units/audio/Smoothing.h"
#include "Units/audio/TimeStretcher.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Envelopes never reach 0, so the gain's division and the decay in dB stay finite.
constexpr float EnvFloor = 1.0f / (1 << 20);

float* FramesOf(TWAVSample& S, int32_t x) { return static_cast<float*>(S.GetFrameAt(x)); }
const float* FramesOf(const TWAVSample& S, int32_t x) { return static_cast<const float*>(S.GetFrameAt(x)); }

// A float slice of the sample's rate and channels, Frames long and silent.
void MakeSlice(TWAVSample& Slc, const TWAVSample& Like, int32_t Frames)
{
    Slc.SetFormat(Like.FNumChans, WF_32F);
    Slc.FSmpRate = Slc.FOrigSmpRate = Like.FSmpRate;
    if (!Slc.AllocWAVP(Frames, true) || Slc.Length != Frames)
        throw std::bad_alloc();
}

// The attack/release follower over Count values in place, starting from the first.
void Follow(float* Values, int32_t Count, double UpFrames, double DownFrames)
{
    if (Count <= 0)
        return;
    TSmoothingAR F;
    SetupAttackRelease(F, UpFrames, DownFrames);
    F.MemL = Values[0];
    FollowBuffer_32FM(F, Values, Count);
}

void Floor(float* Values, int32_t Count)
{
    for (int32_t i = 0; i < Count; ++i)
        Values[i] = std::max(Values[i], EnvFloor);
}

// Out[i] = the peak of frames i + 1..i + W (the window's own frames ahead of i); the frames
// whose window runs past the end repeat the last full one.
void MovedPeakEnvelope(TPeakLookahead& L, const float* Frames, int32_t Chans, int32_t Count, int32_t Window,
                       float* Out)
{
    if (L.BufferSize() != std::max(Window, 1))
        L.SetBufferSize(Window);
    L.Reset();
    if (Chans > 1)
        L.Process_32FS(Frames, Out, Count);
    else
        L.Process_32FM(Frames, Out, Count);
    const int32_t W = L.BufferSize();
    for (int32_t i = 0; i < Count; ++i)
        Out[i] = Out[std::min(int64_t(i) + W, int64_t(Count) - 1)];
}

void HannWindow(float* Frames, int32_t Count, int32_t C)
{
    std::vector<float> W(static_cast<size_t>(Count));
    MakeWindow(W.data(), Count, WIN_Hann, 0);
    for (int32_t i = 0; i < Count; ++i)
        for (int32_t c = 0; c < C; ++c)
            Frames[int64_t(i) * C + c] *= W[size_t(i)];
}

void ReverseFrames(std::vector<float>& Frames, int32_t C)
{
    const int64_t N = int64_t(Frames.size()) / C;
    for (int64_t i = 0, j = N - 1; i < j; ++i, --j)
        std::swap_ranges(Frames.begin() + i * C, Frames.begin() + (i + 1) * C, Frames.begin() + j * C);
}

double Decibels(float X) { return 20 * std::log10(double(X)); }

// The grain echo: Slc's first N frames are replaced by a Hann-windowed grain of its decay laid
// at half-grain hops over all D frames, reversed at every hop.
void GrainEcho(TWAVSample& Slc, int32_t N, int32_t D)
{
    const int32_t C = Slc.FNumChans;
    const int32_t g = int32_t(std::min<int64_t>(Round(Slc.MSToSamples(40)), N / 2));
    const int32_t G = (N & ~1) - g;
    if (G <= 0)
        return;
    std::vector<float> Grain(FramesOf(Slc, g), FramesOf(Slc, g) + int64_t(G) * C);
    HannWindow(Grain.data(), G, C);
    const int32_t Hop = std::max(G / 2, 1);
    Slc.SilenceFromTo(0, N - 1);
    float* Out = FramesOf(Slc, 0);
    for (int64_t p = -Hop - Hop / 2; p < D; p += Hop) {
        ReverseFrames(Grain, C);
        const int64_t From = std::max<int64_t>(0, -p), To = std::min<int64_t>(G, D - p);
        for (int64_t k = From; k < To; ++k)
            for (int32_t c = 0; c < C; ++c)
                Out[(p + k) * C + c] += Grain[size_t(k) * C + c];
    }
}

// The pogo curve: block j's stretch makes the input position follow a logarithm that covers
// the slice (less its last 40 ms) over the D output frames.
std::unique_ptr<TWAVSample> PogoCurve(const TWAVSample& Slc, int32_t N, int32_t D, int32_t B)
{
    const int32_t Frames = int32_t(Round(double(D) / B + 0.49999999999999994));
    auto Curve = std::make_unique<TWAVSample>();
    Curve->SetFormat(2, WF_32F);
    if (!Curve->AllocWAVP(Frames, false) || Curve->Length != Frames)
        throw std::bad_alloc();
    const double Span = std::max(N - Slc.MSToSamples(40), 1.0) / B;
    double Prev = 0;
    for (int32_t j = 0; j < Frames; ++j) {
        const double p = std::log(1 + 2.0 * (j + 1) * B / D) / std::log(3.0) * Span;
        const double Step = std::clamp(p - Prev, 0.01, 10.0);
        Prev = p;
        Curve->SetSampleAt(j, 0, float(1 / Step));
        Curve->SetSampleAt(j, 1, 1.0f);
    }
    return Curve;
}

// Stretches Slc's first N frames over its D frames; without the library Slc stays as it is.
void StretchFill(TWAVSample& Slc, int32_t N, int32_t D, bool Pogo)
{
    const int32_t C = Slc.FNumChans;
    const int32_t Block = Pogo ? int32_t(std::clamp<int64_t>(Round(Slc.MSToSamples(1)), 1, 256)) : 256;
    TTimeStretcher Stretcher;
    if (Stretcher.CreateInstance(Block, C, Slc.FSmpRate, TS_E3Generic) != 0)
        return;
    std::unique_ptr<TWAVSample> Curve;
    if (Pogo) {
        Curve = PogoCurve(Slc, N, D, Block);
        Stretcher.FactorsWAVSample = Curve.get();
    }
    const std::vector<float> Copy(FramesOf(Slc, 0), FramesOf(Slc, 0) + int64_t(N) * C);
    Stretcher.CallBackTotal = D;
    ThreadProgressText = "Stretching...";
    Stretcher.TimeStretchWave_32F(Copy.data(), FramesOf(Slc, 0), N, D, 1.0, C, WF_32F);
}

} // namespace

TDrumStretcher::TDrumStretcher()
    : FFTFilter(std::make_unique<TFFTFilter>()), Lookahead(std::make_unique<TPeakLookahead>()),
      Resampler(std::make_unique<TResampler>()), EnvResampler(std::make_unique<TResampler>())
{
    EnvResampler->SetIPNumPoints(3);
    Resampler->SetIPNumPoints(256);
    Reset();
}

TDrumStretcher::~TDrumStretcher() = default;

void TDrumStretcher::Reset()
{
    Release = 1.0f;
    ReleaseStretch = 1.0f;
    TransientMul = 1.0f / 3;
    TailSmoothing = 25;
    EnvSustain = 10;
    BlurSeed = 0;
    DeclickEnd = true;
    MixTails = false;
    UpdateProps = true;
}

void TDrumStretcher::Init(TWAVSample* SetWAVSample)
{
    FWAVSample = SetWAVSample;
    if (FWAVSample)
        Lookahead->SetBufferSize(int32_t(Round(FWAVSample->MSToSamples(EnvSustain))));
}

void TDrumStretcher::Process(int32_t x1, int32_t& x2)
{
    if (!FWAVSample || FWAVSample->IsEmpty())
        return;
    TWAVSample& S = *FWAVSample;
    S.MoveToRAM();
    S.ConvertToFormat(S.FNumChans, WF_32F, false, false);
    S.ClipX1X2(x1, x2);
    const bool Looped = S.LoopRegion.SampleStart >= 0;
    const int32_t LoopEnd = S.LoopRegion.SampleEnd;
    const int32_t OldX2 = x2;
    // From the end backwards, so that the positions still to come stay where they are.
    int32_t c = x2;
    double Carry = 0;
    while (c >= x1) {
        int32_t s = x1;
        for (int32_t i = S.RegionCount() - 1; i >= 0; --i)
            if (S.Regions[size_t(i)].SampleStart <= c) {
                s = std::max(S.Regions[size_t(i)].SampleStart, x1);
                break;
            }
        Carry = (c - s + 1 + Carry) * StretchFactor;
        const int64_t n = Round(Carry);
        Carry -= double(n);
        const int32_t e = int32_t(std::clamp<int64_t>(s + n - 1, s, MaxInt - 1));
        ProcessSlice(s, c, e);
        if (!MixTails)
            x2 += e - c;
        c = s - 1;
    }
    if (UpdateProps && !MixTails) {
        S.Tempo /= StretchFactor;
        if (Looped && LoopEnd == OldX2)
            S.LoopRegion.SampleEnd = S.Length - 1;
    }
    S.Invalidate(false);
}

// Silence after b so that the slice ends at c; a sample that cannot grow stops the work before
// the slice is touched.
void TDrumStretcher::GrowSlice(int32_t b, int32_t c)
{
    if (!FWAVSample->InsertBlock(b + 1, c - b, true))
        throw std::bad_alloc();
}

void TDrumStretcher::ProcessSlice(int32_t a, int32_t b, int32_t c)
{
    TWAVSample& S = *FWAVSample;
    const int32_t N = b - a + 1;
    const bool Grows = !MixTails && c > b, Shrinks = !MixTails && c < b;
    if (N <= Lookahead->BufferSize()) {
        if (Grows)
            GrowSlice(b, c);
        if (Shrinks) {
            S.DeleteFromTo(c + 1, b, false);
            b = c;
        }
        S.DeclickFromTo(a, b, 1, 0.5);
        return;
    }
    // Growing only moves what follows b, so it may come first.
    if (Grows) {
        GrowSlice(b, c);
        for (TWAVRegion& R : S.Regions)
            if (R.SampleEnd == b)
                R.SampleEnd = c;
    }
    const int32_t C = S.FNumChans;
    const int32_t D = int32_t(std::clamp<int64_t>(Round((int64_t(c) - a + 1) * PitchFactor), 1, S.MaxLength()));
    TWAVSample Slc;
    MakeSlice(Slc, S, D);
    std::copy_n(FramesOf(S, a), int64_t(std::min(N, D)) * C, FramesOf(Slc, 0));
    if (D > N)
        ShapeFill(Slc, a, N, D);
    if (PitchFactor != 1)
        Repitch(Slc);
    EndSlice(Slc);
    if (Shrinks) {
        S.DeleteFromTo(c + 1, b, false);
        b = c;
    }
    S.SilenceFromTo(a, b);
    // With mixed tails the sample keeps its length: the last slice's tail is cut at the end.
    int32_t x1 = a, x2 = MixTails ? std::min(a + Slc.Length, S.Length) - 1 : a + Slc.Length - 1;
    S.PasteBlockFromTo(Slc, 0, x1, x2, 2, true);
}

// The slice gains time: the source keeps its attack and early decay, and the rest is the fill
// shaped so that its level continues the source's measured decay.
void TDrumStretcher::ShapeFill(TWAVSample& Slc, int32_t a, int32_t N, int32_t D)
{
    TWAVSample& S = *FWAVSample;
    const int32_t C = S.FNumChans;
    const int32_t W = Lookahead->BufferSize();

    // The source's peak envelope; E is its last index whose window lies inside the slice.
    std::vector<float> Env(size_t(D), 0.0f);
    MovedPeakEnvelope(*Lookahead, FramesOf(S, a), C, N, W, Env.data());
    const int32_t E = std::max(N - W - 1, 0);
    Follow(Env.data(), N, S.MSToSamples(2), S.MSToSamples(20));

    // The attack ends where the envelope last stands at TransientMul of its early peak.
    const int32_t m = int32_t(std::min<int64_t>(E, Round(N * 2.0 / 3)));
    const float P = *std::max_element(Env.begin(), Env.begin() + m + 1) * TransientMul;
    int32_t t = m;
    for (int32_t i = m; i >= 0; --i)
        if (Env[size_t(i)] >= P) {
            t = i;
            break;
        }
    Floor(Env.data(), N);

    // The decay slope in dB per frame over the last part of the measured envelope, continued
    // to the slice's new end. The mean of the frame-to-frame drops is the whole drop over the
    // frame count.
    const int32_t w = int32_t(std::min<int64_t>(Round(S.MSToSamples(220)), N - 1)) / 11;
    const int32_t M = std::min(N - w - 1, E);
    const int32_t H = std::max(std::min(N - 6 * w - 1, M), 0);
    const double Slope =
        std::max((Decibels(Env[size_t(H)]) - Decibels(Env[size_t(M)])) / std::max(M - H, 1) * Release, 0.0);
    const double Level = Decibels(Env[size_t(M)]);
    for (int32_t i = M + 1; i < D; ++i)
        Env[size_t(i)] = float(std::pow(10.0, (Level - Slope * (i - M)) / 20));

    if (EnvMode > DE_None)
        Slc.FadeFromTo(0, t, 0, 1, 3, 10);
    Fill(Slc, N, D, t);
    if (Blur) {
        HannWindow(FramesOf(Slc, 0), Slc.Length, C);
        FFTFilter->Init(&Slc);
        FFTFilter->ComputeBlur(int32_t(std::min<int64_t>(D, Round(Slc.MSToSamples(5000)))), int32_t(BlurSeed));
        FFTFilter->SetWetVol(1);
        FFTFilter->SetDryVol(0);
        FFTFilter->SetNoBefore(true);
        FFTFilter->SetNoAfter(true);
        FFTFilter->SetPostNormalize(0);
        int32_t x1 = 0, x2 = Slc.Length - 1;
        FFTFilter->Process(x1, x2);
        FFTFilter->Mix(x1, x2);
    }

    TWAVSample Gain;
    Gain.SetFormat(1, WF_32F);
    Gain.FSmpRate = Gain.FOrigSmpRate = S.FSmpRate;
    if (!Gain.AllocWAVP(D, false) || Gain.Length != D)
        throw std::bad_alloc();
    GainCurve(Gain, Env.data(), Slc, D, t, M);
    Slc.AmpFromTo(0, D - 1, FramesOf(Gain, 0));

    if (EnvMode == DE_None)
        S.SilenceFromTo(a, a + N - 1);
    else
        S.FadeFromTo(a + t, a + M, 1, 0, 4, 0);
    ippsAdd_32f_I(FramesOf(S, a), FramesOf(Slc, 0), (M + 1) * C);
}

void TDrumStretcher::Fill(TWAVSample& Slc, int32_t N, int32_t D, int32_t t)
{
    switch (FillMode) {
    case DF_None:
        Slc.DeclickFromTo(0, N - 1, 1, 1);
        break;
    case DF_GrainEcho:
        GrainEcho(Slc, N, D);
        if (EnvMode == DE_None)
            Slc.DeclickFromTo(0, D - 1, 0, 1);
        if (Blur)
            Slc.FadeFromTo(0, t, 0, 1, 3, 10);
        break;
    case DF_Stretch:
    case DF_Pogo:
        Slc.DeclickFromTo(0, N - 1, 1, 1);
        StretchFill(Slc, N, D, FillMode == DF_Pogo);
        break;
    default:
        break;
    }
}

// The gain that brings the fill's own envelope to Env, at most 4, smoothed, slowed after the
// attack by ReleaseStretch, and faded in over the crossfade with the source.
void TDrumStretcher::GainCurve(TWAVSample& Gain, const float* Env, const TWAVSample& Slc, int32_t D, int32_t& t,
                               int32_t M)
{
    float* Out = FramesOf(Gain, 0);
    MovedPeakEnvelope(*Lookahead, FramesOf(Slc, 0), Slc.FNumChans, D, int32_t(Round(Slc.MSToSamples(EnvSustain))),
                      Out);
    Follow(Out, D, Slc.MSToSamples(2), Slc.MSToSamples(20));
    Floor(Out, D);
    for (int32_t i = 0; i < D; ++i)
        Out[i] = std::min(Env[i] / Out[i], 4.0f);
    if (ReleaseStretch > 1) {
        TWAVSample Copy;
        MakeSlice(Copy, Gain, D);
        std::copy_n(Out, D, FramesOf(Copy, 0));
        EnvResampler->SetWAVSample(&Copy, false);
        EnvResampler->SetPosition(t);
        EnvResampler->SetStep(1.0 / ReleaseStretch);
        EnvResampler->Process_32F(Out + t, D - t, false);
        EnvResampler->SetWAVSample(nullptr, false);
    }
    Follow(Out + t, D - t, Slc.MSToSamples(10), Slc.MSToSamples(10));
    const double Tail = Slc.MSToSamples(TailSmoothing);
    for (int Pass = 0; Pass < 3; ++Pass)
        Follow(Out + M, D - M, Tail, Tail);
    if (EnvMode > DE_None) {
        if (EnvMode == DE_Add)
            t = int32_t(std::max<int64_t>(t, M - Round(Slc.MSToSamples(20))));
        std::fill(Out, Out + std::clamp(t, 0, D), 0.0f);
        Gain.FadeFromTo(t, M, 0, 1, 4, 0);
    }
}

// The pitch: the slice is read at PitchFactor into its final length.
void TDrumStretcher::Repitch(TWAVSample& Slc)
{
    const int32_t C = Slc.FNumChans;
    TWAVSample Copy;
    MakeSlice(Copy, Slc, Slc.Length);
    std::copy_n(FramesOf(Slc, 0), int64_t(Slc.Length) * C, FramesOf(Copy, 0));
    const int32_t L = int32_t(std::clamp<int64_t>(Round(Slc.Length / PitchFactor), 1, Slc.MaxLength()));
    MakeSlice(Slc, Copy, L);
    Resampler->SetWAVSample(&Copy, false);
    Resampler->SetPosition(0);
    Resampler->SetStep(PitchFactor);
    constexpr int32_t BlockFrames = 1024;
    for (int32_t Done = 0; Done < L; Done += BlockFrames) {
        const int32_t Count = std::min(BlockFrames, L - Done);
        if (Resampler->Process_32F(FramesOf(Slc, Done), Count, false) < Count)
            break; // the copy is used up: the rest stays silent
    }
    Resampler->SetWAVSample(nullptr, false);
}

// A crossfade loop into the frames before the loop point, or the end de-click.
void TDrumStretcher::EndSlice(TWAVSample& Slc) const
{
    const int32_t Len = Slc.Length, C = Slc.FNumChans;
    if (CFLoop >= 0) {
        const int32_t L0 = int32_t(std::min<int64_t>(Round(Len * CFLoop), Len));
        const int32_t F = std::min(Len - L0, L0);
        float* X = FramesOf(Slc, 0);
        for (int32_t j = 1; j <= F; ++j) {
            const float k = float(j) / F;
            for (int32_t ch = 0; ch < C; ++ch) {
                float& Y = X[int64_t(Len - j) * C + ch];
                Y = Y * k + X[int64_t(L0 - j) * C + ch] * (1 - k);
            }
        }
    } else if (DeclickEnd) {
        Slc.DeclickFromTo(0, Len - 1, 1, 0.5);
    }
}
