/*
 * Detects drum hits from sudden rises in two frequency bands. SetWAVSample does the costly work
 * once and leaves band magnitudes in Spectrum; Process turns them into the onset curve PeakBuffer
 * and the list Slices, and can be run again after a parameter change without a new spectrum.
 * GetRegions and GetRegionsFromTo then write the slices out as beat regions. The source sample is
 * read again during Process, so it must still exist then.
 */
#include "Units/audio/BeatDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Units/audio/AnalysisWindow.h"
#include "Units/audio/FFT.h"
#include "Units/audio/IIRParams.h"
#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

constexpr int32_t WindowLength = 128;
constexpr int32_t Hop = 16;
constexpr double AnalysisRate = 44100;
constexpr float FramesPerMS = 2.75625f; // 44100 / 16 / 1000

struct THammingWindow {
    float Values[WindowLength];
    float Gain;
    THammingWindow() { Gain = 1 / MakeWindow(Values, WindowLength, WIN_Hamming, 0); }
};

const THammingWindow& Window()
{
    static const THammingWindow W;
    return W;
}

// Root mean square across the channels of one frame, so opposite signals in two channels do not
// cancel as they would in a sum.
float FrameRMS(TWAVSample& S, TWAVLockData& Lock, int32_t Frame)
{
    double Sum = 0;
    for (int c = 0; c < S.FNumChans; c++) {
        const double v = S.GetSampleAt(Lock, Frame, c);
        Sum += v * v;
    }
    return float(std::sqrt(Sum / S.FNumChans));
}

} // namespace

TBeatDetector::TBeatDetector() : BDWAVSample(new TWAVSample(1, WF_32F, 0, true))
{
    Window();
    // -200 dB as a factor, 1e-10.
    Thres = float(std::exp(-200 * std::log(10.0) / 20));
}

TBeatDetector::~TBeatDetector()
{
    Reset();
    delete BDWAVSample;
}

void TBeatDetector::Reset()
{
    OrigWAVSample = nullptr;
    BDWAVSample->FreeWAVP(true);
    Slices.clear();
    PeakBuffer.clear();
    Spectrum.clear();
    SpectrumLength = 0;
}

void TBeatDetector::SetWAVSample(TWAVSample* WAVSample)
{
    // Reset clears the source pointer, so it has to run before the new one is stored. If a later
    // step returns early, SpectrumLength stays 0 and Process yields no slices.
    Reset();
    OrigWAVSample = WAVSample;
    if (!WAVSample || WAVSample->IsEmpty())
        return;
    ReportThreadProgress(this, 0, 0);

    // A mono float copy normalised to peak 1, at 44100 Hz.
    TWAVSample& Src = *WAVSample;
    // Source frames per analysis frame sample; 48000 Hz gives about 1.088.
    WaveSmpRateMul = float(Src.FSmpRate / AnalysisRate);
    WavePeak = Src.GetPeakFromTo(0, Src.Length - 1);
    void* Data = nullptr;
    TWAVLockData Lock;
    if (!Src.ConvertToFormatFromTo(Lock, Data, 0, Src.Length - 1, 1, WF_32F))
        return;
    BDWAVSample->SetWAVP(static_cast<uint8_t*>(Data), Src.Length);
    BDWAVSample->FSmpRate = BDWAVSample->FOrigSmpRate = Src.FSmpRate;
    // Skipped for a silent source, whose peak of 0 would cause a division by zero.
    if (WavePeak > 0)
        ippsMulC_32f_I(1 / WavePeak, BDWAVSample->Frames32F(), Src.Length);
    BDWAVSample->SetSmpRate(AnalysisRate, IP_Hermite);

    float* x = BDWAVSample->Frames32F();
    const int32_t Length = BDWAVSample->Length;
    // Removes the slow drift that would hide small hits in the spectrum's lowest bins.
    TIIRParams Spring;
    Spring.Freq = 0.00009134f;
    Spring.Q = 0.96f;
    for (int Pass = 0; Pass < 4; Pass++) {
        // Every pass filters the whole signal from its start, so the state left by the previous
        // pass is cleared.
        ResetFilterState(Spring);
        SpringHighPass_32FM(Spring, x, x, Length);
    }

    // Rounds (Length + 128) / 16 up. For 1000 samples this gives 71 frames and a padded length of
    // 70 * 16 + 128 = 1248, so the copy fits and the last windows run out into zeros.
    SpectrumLength = (Length + 143) / Hop;
    const int32_t Padded = (SpectrumLength - 1) * Hop + WindowLength;
    std::vector<float> Signal(size_t(Padded), 0.0f);
    std::memcpy(Signal.data(), x, size_t(Length) * sizeof(float));
    // Signal now holds the samples; x points into the released copy and must not be used from here
    // on.
    BDWAVSample->FreeWAVP(true);

    TFFT FFT;
    // Order 7 means 2^7 = 128 points, which must match WindowLength.
    FFT.Init(7, WF_32F, ippAlgHintFast, IPP_FFT_NODIV_BY_ANY);
    FFT.AllocWorkBuffer();
    const THammingWindow& W = Window();
    float Frame[WindowLength], Packed[WindowLength], Power[WindowLength / 2];
    Spectrum.resize(size_t(SpectrumLength));
    for (int32_t i = 0; i < SpectrumLength; i++) {
        if (i == 0 || i % 8192 == 0 || i == SpectrumLength - 1)
            ReportThreadProgress(this, i, SpectrumLength - 1);
        ippsMul_32f(Signal.data() + size_t(i) * Hop, W.Values, Frame, WindowLength);
        FFT.Process(Frame, Packed, nullptr);
        for (int32_t k = 1; k < WindowLength / 2; k++) {
            // Real and imaginary parts of bin k sit at 2k - 1 and 2k, after the DC value at 0. DC
            // and the Nyquist bin are left out.
            const float Re = Packed[2 * k - 1] * W.Gain, Im = Packed[2 * k] * W.Gain;
            Power[k] = Re * Re + Im * Im;
        }
        float Low = 0, High = 0;
        // Bins are 44100 / 128 = 344.5 Hz apart, so the low band is centred on about 345 to 1723
        // Hz. The high band takes the remaining 58 bins, 6 to 63.
        for (int32_t k = 1; k <= 5; k++)
            Low += Power[k];
        for (int32_t k = 6; k < WindowLength / 2; k++)
            High += Power[k];
        Spectrum[size_t(i)].Band[0] = std::sqrt(Low / 5);
        Spectrum[size_t(i)].Band[1] = std::sqrt(High / 58);
    }
}

// Peak-held envelope of one band, then its rise relative to the frame before.
void TBeatDetector::BandOnsets(int Band, float Release, float Sus, float Weight, float PreAmp,
                               std::vector<float>& Out) const
{
    // Per-frame decay factor of the release; 10 ms is 27.6 frames and gives about 0.964.
    const float a = std::exp(-1 / (FramesPerMS * EnvRelease * Release));
    const int32_t H = int32_t(Round(FramesPerMS * Sus));
    Out.assign(size_t(SpectrumLength), 0.0f);
    float Prev = 0;
    for (int32_t i = 0; i < SpectrumLength; i++) {
        const float v = Spectrum[size_t(i)].Band[Band];
        const int32_t Ahead = std::min(H, SpectrumLength - i - 1);
        // Holds the value over the next H frames, 55 for 20 ms. Only later entries are written, so
        // entry i already has its full held maximum when it is read and replaced by the envelope.
        for (int32_t k = 1; k <= Ahead; k++)
            Out[size_t(i + k)] = std::max(Out[size_t(i + k)], v);
        const float m = std::max(Out[size_t(i)], v);
        // Rises follow at once; falls are smoothed by the release.
        const float Env = m > Prev ? m : Prev * a + m * (1 - a);
        Out[size_t(i)] = Env;
        Prev = Env;
    }
    // The lower limit of the divisor below, so a start from silence gives a large finite rise
    // instead of a division by zero.
    const float Floor = Thres / PreAmp;
    Prev = Floor;
    for (int32_t i = 0; i < SpectrumLength; i++) {
        const float x = Out[size_t(i)];
        // A relative rise, independent of loudness: with weight 4.5, going from 0.2 to 0.3 gives
        // 0.5 * 4.5 = 2.25. A falling envelope gives 0.
        Out[size_t(i)] = x >= Prev ? (x / Prev - 1) * Weight : 0.0f;
        Prev = std::max(x, Floor);
    }
}

void TBeatDetector::Process()
{
    ReportThreadProgress(this, 0, 0);
    Slices.clear();
    if (!OrigWAVSample || SpectrumLength <= 0) {
        PeakBuffer.clear();
        return;
    }
    std::vector<float> Low, High;
    BandOnsets(0, LowEnvRelease, LowSus, LowWeight * 0.9f * WeightMul, LowPreAmp, Low);
    BandOnsets(1, HighEnvRelease, HighSus, HighWeight * WeightMul, HighPreAmp, High);
    PeakBuffer.resize(size_t(SpectrumLength));
    for (int32_t i = 0; i < SpectrumLength; i++)
        PeakBuffer[size_t(i)] = std::max(Low[size_t(i)], High[size_t(i)]);
    PickSlices();
}

void TBeatDetector::PickSlices()
{
    TWAVSample& Src = *OrigWAVSample;
    const int32_t Length = Src.Length;
    const int32_t L = int32_t(Round(Src.MSToSamples(MinDrumLength)));
    const int32_t B = int32_t(Round(Src.MSToSamples(20)));
    const float Audible = 0.05f * WavePeak;
    TWAVLockData Lock; // a disk-kept source is read through a mapping of its own
    int32_t i = 0;
    while (i < SpectrumLength) {
        // At the default weights of 4.5 and 5, reaching 1 takes a rise of about 22% in the low
        // band or 20% in the high band within one frame.
        if (PeakBuffer[size_t(i)] < 1.0f) {
            i++;
            continue;
        }
        // Looks back 28 frames, about 10 ms, for the earliest value above 0.75, so that a hit
        // building up over several frames starts at its beginning. Without one, b ends at i.
        int32_t b = std::max(i - 28, 0);
        while (b < i && !(PeakBuffer[size_t(b)] > 0.75f))
            b++;
        // The centre of the 128-sample window; the next line takes the 64 off again to get the
        // window's start in source frames.
        const int32_t Pos = b * Hop + 64;
        int32_t s = std::clamp<int32_t>(int32_t(Round((Pos - 64) * double(WaveSmpRateMul))), 0, Length - 1);
        // Moves on past frames at or below 5% of the source's peak. A slice at frame 0 stays
        // there.
        if (s > 0)
            while (s < Length - 1 && FrameRMS(Src, Lock, s) <= Audible)
                s++;
        const int32_t AlignedPos = Src.FindZeroCrossing(s, std::max(s - B, 0), s);
        // An onset with less than the minimum drum length left before the end gives no slice, but
        // the hold-off below still applies.
        if (AlignedPos <= Length - L)
            Slices.push_back({Pos, AlignedPos, PeakBuffer[size_t(i)]});
        // Converts the end of the minimum drum length back to an analysis frame. At 44100 Hz,
        // AlignedPos 10000 and L 2646 give (12646 + 64) / 16, or 794. Alignment can move the
        // position back, so the step is at least one frame to keep the loop going.
        const int64_t Next = Round((Round((AlignedPos + L) / double(WaveSmpRateMul)) + 64) / double(Hop));
        i = Next > i + 1 ? int32_t(std::min<int64_t>(Next, SpectrumLength)) : i + 1;
    }
    Lock.DeInit();
}

void TBeatDetector::GetRegions(TWAVSample& WAVSample)
{
    // Old beat regions go first, so that repeated calls do not pile up duplicates.
    WAVSample.DeleteRegions(RegionMaskOf(RP_Beat));
    for (const TBDSlice& S : Slices)
        WAVSample.AddRegion("", S.AlignedPos, MaxInt);
}

void TBeatDetector::GetRegionsFromTo(TWAVSample& WAVSample, int32_t x1, int32_t x2)
{
    WAVSample.DeleteRegionsFromTo(x1, x2, RegionMaskOf(RP_Beat));
    for (const TBDSlice& S : Slices)
        if (S.AlignedPos >= x1 && S.AlignedPos <= x2)
            WAVSample.AddRegion("", S.AlignedPos, MaxInt);
}
