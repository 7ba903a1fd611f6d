#include "Units/audio/WAVResample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/DSP_Resample.h"
#include "Units/audio/FFTFilter.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"

namespace {

constexpr int32_t ResampleBlockFrames = 1024;

struct TFreeBlock {
    void operator()(float* Block) const { std::free(Block); }
};
using TFloatBlock = std::unique_ptr<float, TFreeBlock>;

// Renders the sample at step 1 / Mul into Block (NewLength frames); false when a disk-kept
// window could not be read.
bool RenderScaled(TWAVSample& Sample, double Mul, TIPMethod IPMethod, bool IPFilter,
                  TAudioRenderer* AudioRenderer, float* Block, int32_t NewLength)
{
    const int32_t C = Sample.FNumChans;
    TResampler R;
    R.FAudioRenderer = AudioRenderer;
    R.SetIPMethod(IPMethod);
    R.FIPFilter = IPFilter;
    // A loop running to the last frame continues into the loop start instead of the sample end.
    const bool LoopsToEnd = Sample.Looped && Sample.LoopRegion.SampleStart >= 0 &&
                            Sample.LoopRegion.SampleEnd >= Sample.Length - 1;
    R.SetWAVSample(&Sample, LoopsToEnd);
    R.SetStep(1.0 / Mul);
    // Every frame of the block is written, even where rounding of the position reaches the end.
    R.FFullProcess = true;
    for (int32_t Done = 0; Done < NewLength; Done += ResampleBlockFrames) {
        const int32_t Count = std::min(ResampleBlockFrames, NewLength - Done);
        // Nothing written while the position is still inside: the window could not be mapped.
        if (R.ProcessFileMap_32F(Block + size_t(Done) * C, Count, false) <= 0 && R.Pos < R.ZoneX2)
            return false;
        ReportThreadProgress(&Sample, Done + Count, NewLength);
    }
    return true;
}

// Low-pass filters the whole sample in place below the new Nyquist frequency, by an FFT filter
// whose curve passes Mul of the band and falls to 0 over its last 1/32 by a raised cosine.
void LowPassBelowNewNyquist(TWAVSample& Sample, double Mul)
{
    const std::string SavedText = ThreadProgressText;
    int32_t Bits = 1;
    while (Bits < 20 && (int64_t(1) << Bits) < Round(Sample.FSmpRate * 2))
        ++Bits;
    Bits = std::max(Bits, 4);
    const int32_t Points = (1 << Bits) + 1;
    TWAVSample Curve(1, WF_32F, Points, true);
    if (!Curve.IsEmpty()) {
        float* Gains = Curve.Frames32F();
        const int32_t Pass = std::clamp(int32_t(Round(Points * Mul)), 0, Points);
        std::fill(Gains, Gains + Pass, 1.0f);
        Curve.FadeFromTo(Pass - Pass / 32 - 1, Pass - 1, 1.0f, 0.0f, 4, 0);
        TFFTFilter Filter;
        Filter.Init(&Sample);
        Filter.SetEQ(Curve, false);
        Filter.SetWetVol(1.0f);
        Filter.SetDryVol(0.0f);
        int32_t x1Filter = 0, x2Filter = Sample.Length - 1;
        Filter.Process(x1Filter, x2Filter);
        Filter.Mix(x1Filter, x2Filter);
    }
    ThreadProgressText = SavedText;
}

} // namespace

void ScaleAll(TWAVSample& Sample, double Mul, TIPMethod IPMethod, TAudioRenderer* AudioRenderer)
{
    // A ratio that is not a positive finite number would ask for a negative or endless block.
    if (Mul == 1.0 || !(Mul > 0) || !std::isfinite(Mul))
        return;
    if (!Sample.IsEmpty()) {
        const double NewLength = std::round(double(Sample.Length) * Mul);
        const double MaxFloatLength = double(MaxWAVDataSize >> (1 + Sample.FNumChans));
        TFloatBlock Block;
        const bool PreFilter = IPMethod == IP_PFSinc256 && Mul < 1;
        if (NewLength >= 1 && NewLength <= MaxFloatLength) {
            try {
                if (PreFilter)
                    LowPassBelowNewNyquist(Sample, Mul);
                Block.reset(static_cast<float*>(std::malloc(size_t(NewLength) * Sample.FNumChans * sizeof(float))));
                if (Block && !RenderScaled(Sample, Mul, IPMethod, !PreFilter, AudioRenderer, Block.get(), int32_t(NewLength)))
                    Block.reset();
            } catch (...) {
                Block.reset();
            }
        }
        Sample.FreeWAVP(true);
        if (Block) {
            Sample.SetFormat(Sample.FNumChans, WF_32F);
            Sample.SetWAVP(reinterpret_cast<uint8_t*>(Block.release()), int32_t(NewLength));
        }
    }
    Sample.ScaleRegions(Mul);
}

void AutoResample(TWAVSample& Sample, TAudioRenderer* AudioRenderer)
{
    if (!Sample.Resample || !AudioRenderer || AudioRenderer->SmpRate() == Sample.FSmpRate)
        return;
    const int32_t Rate = AudioRenderer->SmpRate();
    ScaleAll(Sample, Rate / Sample.FSmpRate, IP_Sinc64, AudioRenderer);
    Sample.FSmpRate = Rate;
}

void NormalizeFormat(TWAVSample& Sample, TWAVSample& WAVSample, int32_t Mode)
{
    if ((Mode & 4) && Sample.FSmpRate != WAVSample.FSmpRate) {
        const double Rate = std::max(Sample.FSmpRate, WAVSample.FSmpRate);
        ThreadProgressText = "Resampling to " + std::to_string(Round(Rate)) + "Hz";
        Sample.SetSmpRate(Rate, IP_Sinc256);
        WAVSample.SetSmpRate(Rate, IP_Sinc256);
    }
    const TWAVNumChans Chans = std::max(Sample.FNumChans, WAVSample.FNumChans);
    const TWAVFormat Format = std::max(Sample.FFormat, WAVSample.FFormat);
    for (TWAVSample* S : {&Sample, &WAVSample})
        S->ConvertToFormat(Mode & 1 ? Chans : S->FNumChans, Mode & 2 ? Format : S->FFormat, false, false);
}
