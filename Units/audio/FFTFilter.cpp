/*
 * Builds an impulse response, convolves a range of the bound sample with it into a separate output
 * sample, and mixes that output back. The order is Init, one impulse set-up, any changes to the
 * gains and flags, then Process, Mix and MixTail. Each set-up begins with Reset, so settings made
 * before it are lost. FFIRDelay links the steps: it is the number of impulse frames after time
 * zero, and Process uses it to place output frame 0 at x1. Mix also scales the tail that MixTail
 * adds, so their order matters.
 */
#include "Units/audio/FFTFilter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "Units/audio/AnalysisWindow.h"
#include "Units/audio/SoundProcs.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

std::function<void(const std::u16string&)> FFTFilterDebugMessage;

namespace {

constexpr TCopyFromFlags CopyEverything = CF_CopyFileNames | CF_CopyStrings | CF_CopySampleRate | CF_CopyLoop |
                                          CF_CopyRegions | CF_CopyTempo | CF_CopySampler | CF_CopyLoaderFlags |
                                          CF_CopyMisc | CF_CopyAudio | CF_CopyChanSettings;

float* FloatFramesOf(TWAVSample& S) { return S.Frames32F(); }

std::string RateText(double Rate) { return "Resampling to " + std::to_string(Round(Rate)) + "Hz"; }

} // namespace

TFFTFilter::TFFTFilter()
    : FImpulseWAVSample(std::make_unique<TWAVSample>()), FOutWAVSample(std::make_unique<TWAVSample>())
{
    Reset();
}

// Restores the defaults, wet sound only with a tail, but leaves the impulse, the output, MaxPeak
// and ProgMsg as they are.
void TFFTFilter::Reset()
{
    FFIRDelay = 0;
    FFIROfs = 0;
    FAddTail = FNoBefore = FNoAfter = true;
    FPostNormalize = 0;
    FWetVol = 1.0f;
    FDryVol = 0.0f;
    FImpVol = 1.0f;
}

void TFFTFilter::SetEQ(TWAVSample& EQBuffer, bool Smooth)
{
    Reset();
    if (Smooth)
        SmoothEQ(EQBuffer, 0.0078125f);
    // A curve of 513 points gives K = 9 and passes; 500 points also give K = 9 but fail the test,
    // as 513 are needed. Three points are the minimum.
    const int32_t K = GetFFTOrder(EQBuffer.Length - 1);
    if ((int32_t(1) << K) + 1 != EQBuffer.Length) {
        // The transform would read past the curve: leave the filter without an impulse, so
        // Process and Mix change nothing.
        if (FFTFilterDebugMessage)
            FFTFilterDebugMessage(u"Wrong EQ length.");
        FImpulseWAVSample->FreeWAVP(true);
        return;
    }
    // One order higher than the curve, because N real samples have N/2 + 1 bins: 513 points make
    // an impulse of 1024 frames.
    TFFT Temp;
    if (!Temp.Init(K + 1, WF_32F, 2, 2)) {
        FImpulseWAVSample->FreeWAVP(true);
        return;
    }
    const int32_t N = Temp.Length(), Half = N / 2;
    const bool HasPhase = EQBuffer.FNumChans >= 2;
    // Converts gain and phase to real and imaginary parts. A curve without a second channel has
    // zero phase.
    auto Point = [&](int32_t P, float& Re, float& Im) {
        const float Gain = EQBuffer.GetSampleAt(P, 0);
        const float Phase = HasPhase ? EQBuffer.GetSampleAt(P, 1) : 0.0f;
        Re = Gain * std::cos(Phase);
        Im = Gain * std::sin(Phase);
    };
    std::vector<float> Spectrum(N), Result(N + 2);
    Spectrum[0] = EQBuffer.GetSampleAt(0, 0);
    for (int32_t P = 1; P < Half; ++P)
        Point(P, Spectrum[2 * P - 1], Spectrum[2 * P]);
    // The packed layout has room for only a real value at DC and Nyquist, so the phase channel is
    // ignored at both.
    Spectrum[N - 1] = EQBuffer.GetSampleAt(Half, 0);
    Temp.InvProcess(Spectrum.data(), Result.data(), nullptr);

    // Time zero in the middle, then a Hann window of N + 2 points without its two ends.
    std::vector<float> Window(N + 2);
    MakeWindow(Window.data(), N + 2, WIN_Hann, 0.0f);
    auto* Impulse = static_cast<float*>(std::malloc(size_t(N) * sizeof(float)));
    if (!Impulse) {
        FImpulseWAVSample->FreeWAVP(true);
        return;
    }
    // The inverse FFT puts time zero at index 0 and negative times in the upper half. The masked
    // index rotates this: for N = 1024, frame 512 takes Result[0].
    for (int32_t I = 0; I < N; ++I)
        Impulse[I] = Result[(I + Half) & (N - 1)] * Window[I + 1];
    FImpulseWAVSample->FreeWAVP(true);
    FImpulseWAVSample->SetFormat(1, WF_32F);
    // Taking the sample's own rate means Process has no reason to resample for this impulse.
    FImpulseWAVSample->SetSmpRate(FWAVSample->FSmpRate, IP_None);
    FImpulseWAVSample->SetWAVP(reinterpret_cast<uint8_t*>(Impulse), N);
    // For N = 1024 this is 511, the number of frames after time zero at index 512.
    FFIRDelay = (N - 1) >> 1;
    // The filter may read the sound around the range, so the edges blend with their surroundings,
    // and no tail is written.
    FAddTail = FNoBefore = FNoAfter = false;
}

// Treats the curve as a signal and low-passes it with a second TFFTFilter whose gain curve is a
// Gaussian. The result replaces the curve at its old length.
void TFFTFilter::SmoothEQ(TWAVSample& EQBuffer, float Cutoff)
{
    if (EQBuffer.IsEmpty())
        return;
    if (Cutoff <= 0.00390625f)
        Cutoff = 0.00390625f;
    // A smaller cutoff needs a longer kernel: 0.0078125 gives 512 / 0.0078125 = 65536 and so 65537
    // points. The lower limit on Cutoff caps this at 131073.
    const int32_t L = (int32_t(1) << GetFFTOrder(int32_t(Round(512.0 / Cutoff)))) + 1;
    const float C = float(L) * Cutoff;
    TWAVSample Kernel(1, WF_32F, L, false);
    float* K = FloatFramesOf(Kernel);
    for (int32_t I = 0; I < L; ++I) {
        // X reaches 4 at point C, the given fraction of the kernel's length, where the gain has
        // dropped to exp(-8).
        const float X = float(I) * (4.0f / C);
        K[I] = std::exp(-0.5f * X * X);
    }
    TFFTFilter Smoother;
    Smoother.Init(&EQBuffer);
    // Smooth must be false here, or SetEQ and SmoothEQ would call each other without end.
    Smoother.SetEQ(Kernel, false);

    // The curve's end values held beyond its ends, one curve length on each side.
    EQBuffer.PrepareToModify();
    EQBuffer.ConvertToFormat(EQBuffer.FNumChans, WF_32F, false, false);
    const int32_t B = EQBuffer.Length, Chans = EQBuffer.FNumChans;
    if (!EQBuffer.InsertBlock(B, B, true) || !EQBuffer.InsertBlock(0, B, true))
        return;
    // Taken only after both insertions. The layout is now B padding frames, the B curve points,
    // and B padding frames.
    float* F = FloatFramesOf(EQBuffer);
    for (int32_t C2 = 0; C2 < Chans; ++C2) {
        const float First = F[size_t(B) * Chans + C2], Last = F[size_t(2 * B - 1) * Chans + C2];
        for (int32_t I = 0; I < B; ++I) {
            F[size_t(I) * Chans + C2] = First;
            F[size_t(2 * B + I) * Chans + C2] = Last;
        }
    }
    int32_t x1 = 0, x2 = 3 * B - 1;
    Smoother.Process(x1, x2);
    Smoother.Mix(x1, x2);
    // The rear padding goes first, while the curve still starts at B and the indexes still hold.
    EQBuffer.DeleteFromTo(2 * B, EQBuffer.Length - 1, false);
    EQBuffer.DeleteFromTo(0, B - 1, false);
}

// The noise is centred on time zero, so the blur spreads both ways from each frame. The same Seed
// and format repeat the same noise.
void TFFTFilter::ComputeBlur(int32_t Amount, int32_t Seed)
{
    Reset();
    ReportThreadProgressText(this, ProgMsg + "Computing impulse...", 0, 0);
    TWAVSample& Imp = *FImpulseWAVSample;
    Imp.FreeWAVP(true);
    Imp.SetFormat(FWAVSample->FNumChans, WF_32F);
    Imp.SetSmpRate(FWAVSample->FSmpRate, IP_None);
    if (Imp.AllocWAVP(Amount, false) && !Imp.IsEmpty()) {
        // Every channel gets the same noise: each starts from the same seed.
        const uint32_t Start = Seed == MaxInt
            ? uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())
            : uint32_t(Seed);
        float* F = FloatFramesOf(Imp);
        for (int32_t C = 0; C < Imp.FNumChans; ++C) {
            std::mt19937 Rng(Start);
            std::normal_distribution<float> Gauss(0.0f, 1.0f);
            for (int32_t I = 0; I < Imp.Length; ++I)
                F[size_t(I) * Imp.FNumChans + C] = Gauss(Rng);
        }
    }
    FinalizeImpulse();
    FFIRDelay = ((FImpulseWAVSample->Length - 1) >> 1) + FFIROfs;
    FAddTail = false;
    // Makes Mix match the wet level to the range's own RMS, in place of the gain FinalizeImpulse
    // has computed.
    FPostNormalize = 2;
}

void TFFTFilter::SetImpulseWAVSample(TWAVSample& Value, int32_t SetPostNormalize)
{
    Reset();
    // Set before FinalizeImpulse, which measures the impulse differently for mode 1.
    FPostNormalize = SetPostNormalize;
    FImpulseWAVSample->CopyFrom(Value, CopyEverything);
    FinalizeImpulse();
    // Includes the silent frames cut from the front, so a reverb's initial gap is kept although
    // those frames are not convolved.
    FFIRDelay = FFIROfs + FImpulseWAVSample->Length - 1;
}

// Brings the impulse to 32-bit floats and to the higher of the two sample rates, trims it and
// derives FImpVol, the gain Mix applies by default.
void TFFTFilter::FinalizeImpulse()
{
    TWAVSample& Imp = *FImpulseWAVSample;
    Imp.PrepareToModify();
    Imp.ConvertToFormat(Imp.FNumChans, WF_32F, false, false);
    const double R = std::max(Imp.FSmpRate, FWAVSample->FSmpRate);
    // Must be read before SetSmpRate changes the rate: 22050 against 44100 gives 0.5.
    FImpVol = float(Imp.FSmpRate / R);
    ThreadProgressText = ProgMsg + RateText(R);
    if (Imp.FSmpRate != R)
        Imp.SetSmpRate(R, IP_Sinc256);
    ReportThreadProgressText(this, ProgMsg + "Computing impulse...", 0, 0);
    FFIROfs = 0;
    if (Imp.IsEmpty())
        return;

    // Frames that are zero in every channel are cut from both ends (one frame always stays).
    int32_t x1 = 0, x2 = Imp.Length - 1;
    Imp.DeleteSideSilenceFromTo(x1, x2, 0.0f);
    FFIROfs = x1;

    const int32_t Chans = Imp.FNumChans;
    const float* F = FloatFramesOf(Imp);
    // The strongest channel sets one gain for all of them, which preserves their balance. Mode 1
    // uses the plain sum, other modes the root of the energy: at equal rates a mono impulse of 3
    // and 4 gives 1/7 or 1/5.
    double M = 0.0;
    for (int32_t C = 0; C < Chans; ++C) {
        double Sum = 0.0;
        for (int32_t I = 0; I < Imp.Length; ++I) {
            const double V = F[size_t(I) * Chans + C];
            Sum += FPostNormalize == 1 ? V : V * V;
        }
        M = std::max(M, Sum);
    }
    if (FPostNormalize != 1)
        M = std::sqrt(M);
    // An impulse with nothing to measure keeps a gain of 1 instead of dividing by zero.
    FImpVol = M == 0.0 ? 1.0f : float(std::sqrt(double(FImpVol)) / M);
}

// Raises the sample to the larger channel count and the higher rate of the pair, so a stereo
// impulse turns a mono sample into stereo. An empty impulse leaves the sample and the range alone.
void TFFTFilter::NormalizeSamples(int32_t& x1, int32_t& x2)
{
    if (FImpulseWAVSample->IsEmpty())
        return;
    TWAVSample& S = *FWAVSample;
    S.PrepareToModify();
    const double OldRate = S.FSmpRate;
    const double R = std::max(OldRate, FImpulseWAVSample->FSmpRate);
    ThreadProgressText = ProgMsg + RateText(R);
    S.ConvertToFormat(std::max(S.FNumChans, FImpulseWAVSample->FNumChans), WF_32F, false, false);
    if (R != OldRate) {
        S.SetSmpRate(R, IP_Sinc256);
        // Going from 44100 to 88200 moves frame 1000 to 2000. The old rate is saved above because
        // SetSmpRate replaces it.
        x1 = int32_t(Round(x1 * R / OldRate));
        x2 = int32_t(Round(x2 * R / OldRate));
    }
    S.ClipX1X2(x1, x2);
}

void TFFTFilter::Process(int32_t& x1, int32_t& x2)
{
    if (FImpulseWAVSample->IsEmpty())
        return;
    NormalizeSamples(x1, x2);
    ThreadProgressText = ProgMsg + "Filtering...";
    TWAVSample& S = *FWAVSample;
    TWAVSample& Imp = *FImpulseWAVSample;
    const int32_t G = Imp.Length;
    if (!FFT.Init(GetFFTOrder(G + 32768), WF_32F, 2, 2))
        return;
    FFT.AllocWorkBuffer();
    // Each transform of N frames yields M valid ones. An impulse of 1024 frames gives N = 65536
    // and M = 64513; the added 32768 keeps M above that number for any impulse.
    const int32_t N = FFT.Length(), M = N - G + 1;
    const int32_t Chans = S.FNumChans, ImpChans = Imp.FNumChans;

    // Impulse spectra once per call; a mono impulse serves every channel.
    std::vector<std::vector<float>> ImpSpectra(ImpChans, std::vector<float>(N, 0.0f));
    const float* ImpFrames = FloatFramesOf(Imp);
    for (int32_t C = 0; C < ImpChans; ++C) {
        for (int32_t I = 0; I < std::min(G, N); ++I)
            ImpSpectra[C][I] = ImpFrames[size_t(I) * ImpChans + C];
        FFT.Process(ImpSpectra[C].data(), ImpSpectra[C].data(), nullptr);
    }

    // Each block reads N input frames from B on. A positive delay moves the first block back and
    // leaves room for the tail; a negative one extends the end, so the output still covers the
    // whole range.
    const int32_t Start = x1 - FFIRDelay;
    const int32_t End = x2 - std::min(FFIRDelay, 0);
    TWAVSample& Out = *FOutWAVSample;
    Out.FreeWAVP(true);
    Out.SetFormat(S.FNumChans, S.FFormat);
    Out.SetSmpRate(S.FSmpRate, IP_None);
    // Rounds up to whole blocks: End - Start = 100510 with M = 64513 gives two blocks, 129026
    // frames, the same number the loop below runs.
    const int32_t OutLength = M * ((End - Start + M) / M);
    // Every frame is written by a block, unless the peak limit stops early.
    if (!Out.AllocWAVP(OutLength, false))
        return;
    Peak = 0.0f;

    std::vector<float> Frame(N), Spectrum(N);
    const float* In = FloatFramesOf(S);
    float* OutFrames = FloatFramesOf(Out);
    for (int32_t B = Start; B <= End; B += M) {
        // The part of the block that comes from the sample; the rest reads as silence.
        int32_t From = std::max(B, 0), To = std::min(B + N - 1, S.Length - 1);
        // Hides the sound before x1. When the whole block lies before x1, From becomes B + N and
        // nothing is copied.
        if (B < x1 && FNoBefore)
            From = std::max(From, std::min(B + N, x1));
        // The same at the far end: for a block entirely behind x2, To drops to B - 1 and the frame
        // stays silent.
        if (B + N - 1 > x2 && FNoAfter)
            To = std::min(To, std::max(B - 1, x2));
        float BlockPeak = 0.0f;
        for (int32_t C = 0; C < Chans; ++C) {
            std::fill(Frame.begin(), Frame.end(), 0.0f);
            for (int32_t I = From; I <= To; ++I)
                Frame[I - B] = In[size_t(I) * Chans + C];
            FFT.Process(Frame.data(), Spectrum.data(), nullptr);
            // When the impulse has fewer channels than the sample, its last channel serves the
            // remaining ones.
            ippsMulPack_32f_I(ImpSpectra[std::min(C, ImpChans - 1)].data(), Spectrum.data(), N);
            FFT.InvProcess(Spectrum.data(), Frame.data(), nullptr);
            float* Dest = OutFrames + size_t(B - Start) * Chans + C;
            for (int32_t I = 0; I < M; ++I) {
                // The first G - 1 results are mixed with values wrapped around from the block's
                // end, so only the M after them are used.
                const float V = Frame[G - 1 + I];
                Dest[size_t(I) * Chans] = V;
                BlockPeak = std::max(BlockPeak, std::fabs(V));
            }
        }
        ReportThreadProgress(this, B - Start, OutLength);
        if (MaxPeak > 0.0f) {
            Peak = std::max(Peak, BlockPeak);
            if (Peak >= MaxPeak) {
                Peak = -1.0f;
                // The frames after this block have not been written, so they are silenced before
                // the loop is left.
                Out.SilenceFromTo(B - Start + M, OutLength - 1);
                break;
            }
        }
    }
    // Overwrites the limit with the result, so a caller that wants a limit must set MaxPeak again
    // before each Process.
    MaxPeak = Peak;
}

// Takes the range as Process returned it. The output is scaled in place, so a second call would
// apply the wet gain twice.
void TFFTFilter::Mix(int32_t x1, int32_t x2)
{
    TWAVSample& Out = *FOutWAVSample;
    if (Out.IsEmpty())
        return;
    ReportThreadProgressText(this, ProgMsg + "Mixing...", 0, 0);
    TWAVSample& S = *FWAVSample;
    S.ClipX1X2(x1, x2);
    const int32_t Chans = S.FNumChans;
    double Level = FImpVol;
    if (FPostNormalize == 2) {
        // Compares only the frames that fall on the range, without the tail. A silent output keeps
        // FImpVol as its level.
        const double OutRMS = Out.GetRMSFromTo(0, x2 - x1);
        if (OutRMS > 0.0)
            Level = S.GetRMSFromTo(x1, x2) / OutRMS;
    }
    const float V = float(FWetVol * Level);
    float* O = FloatFramesOf(Out);
    if (V != 1.0f) {
        // The tail is scaled together with the range, since MixTail adds it without a gain of its
        // own.
        const int32_t Last = std::min(x2 + (FAddTail ? FFIRDelay : 0) - x1, Out.Length - 1);
        ippsMulC_32f_I(V, O, (Last + 1) * Chans);
    }
    float* F = FloatFramesOf(S) + size_t(x1) * Chans;
    const size_t Values = size_t(x2 - x1 + 1) * Chans;
    // The dry sound is added into the output first, because the move below overwrites it in the
    // sample.
    if (FDryVol != 0.0f)
        AddGain_32FM(F, O, int32_t(Values), FDryVol);
    ippsMove_32f(O, F, int32_t(Values));
    S.Invalidate(false);
}

// Adds the output behind the range to what the sample already holds there, lengthening the sample
// if needed. With x1 = 100, x2 = 199 and a delay of 50, output frames 100 to 149 go to 200 to 249
// and x2 becomes 249.
void TFFTFilter::MixTail(int32_t x1, int32_t& x2)
{
    TWAVSample& Out = *FOutWAVSample;
    if (Out.IsEmpty() || !FAddTail)
        return;
    TWAVSample& S = *FWAVSample;
    S.ClipX1X2(x1, x2);
    const int32_t OldX2 = x2;
    x2 += FFIRDelay;
    if (x2 >= S.Length)
        S.InsertSilence(S.Length, x2);
    const int32_t Chans = S.FNumChans;
    const int32_t First = OldX2 - x1 + 1;
    // Limited by the tail length, by the output left and by the frames the sample really has after
    // the insertion.
    const int32_t Count = std::min({x2 - OldX2, Out.Length - First, S.Length - 1 - OldX2});
    if (Count <= 0)
        return;
    const float* O = FloatFramesOf(Out) + size_t(First) * Chans;
    float* F = FloatFramesOf(S) + size_t(OldX2 + 1) * Chans;
    ippsAdd_32f_I(O, F, Count * Chans);
    S.Invalidate(false);
}
