/*
 * Rates a span of audio by its level in four frequency bands and names the drum it resembles. The
 * constructor designs the band filters once for 44100 Hz; AnalyzeWAVSample resamples a mono copy
 * to that rate, runs it through each band's four stages and stores the weighted levels in
 * PrintWAVSample. AnalyzePrint only compares those four stored values, so it has to follow an
 * analysis.
 */
#include "Units/audio/SpectralPrint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"

namespace {

constexpr double PrintRate = 44100;

struct TBandCorners {
    double HighPass, LowPass;
    float Gain;
};
constexpr TBandCorners Bands[4] = {{30, 120, 1.0f}, {160, 1000, 1.25f}, {1000, 2000, 1.0f}, {2000, 14000, 2.0f}};
// Bandwidth terms of the two stages of each pair: a fourth-order response from two biquads.
constexpr double StageBandwidth[2] = {0.356510361215121, 0.943792598854838};

void DesignStage(TFilterExParams& Stage, int32_t Type, double Corner, double Bandwidth)
{
    // The corner as an angle per sample: 1000 Hz gives about 0.1425. It holds only for audio at
    // PrintRate.
    const double w = Corner * 2 * M_PI / PrintRate;
    Stage.FType = Type;
    FilterEx_Design(Stage, 1.0, std::sin(w) * Bandwidth, std::sin(w), std::cos(w));
}

} // namespace

TSpectralPrint::TSpectralPrint()
{
    for (int b = 0; b < 4; b++) {
        for (int s = 0; s < 2; s++) {
            DesignStage(BP[b].Stage[s], FilterEx_HighPass, Bands[b].HighPass, StageBandwidth[s]);
            DesignStage(BP[b].Stage[2 + s], FilterEx_LowPass, Bands[b].LowPass, StageBandwidth[s]);
        }
        BP[b].Gain = Bands[b].Gain;
    }
    PrintWAVSample = new TWAVSample(1, WF_32F, 4, true);
}

TSpectralPrint::~TSpectralPrint() { delete PrintWAVSample; }

void TSpectralPrint::AnalyzeWAVSample(TWAVSample& WAVSample, int32_t x1, int32_t x2)
{
    WAVSample.ClipX1X2(x1, x2);
    TWAVSample Copy(1, WF_32F, 0, true);
    Copy.FSmpRate = Copy.FOrigSmpRate = WAVSample.FSmpRate;
    void* Data = nullptr;
    TWAVLockData Lock;
    if (!WAVSample.IsEmpty() && x2 >= x1 && WAVSample.ConvertToFormatFromTo(Lock, Data, x1, x2, 1, WF_32F))
        Copy.SetWAVP(static_cast<uint8_t*>(Data), x2 - x1 + 1);
    // At any other rate the filters' corners would lie at the wrong frequencies.
    Copy.SetSmpRate(PrintRate, IP_Sinc32);

    // A cosine fade-in over 5 ms keeps a cut in mid-wave from reading as a click.
    const int32_t Length = Copy.Length;
    const int32_t Fade = std::min<int32_t>(int32_t(Round(Copy.MSToSamples(5))), Length);
    Copy.FadeFromTo(0, Fade - 1, 0, 1, 4, 0);
    const float* x = static_cast<float*>(static_cast<void*>(Copy.WAVP));

    std::vector<float> Work(size_t(std::max(Length, 1)));
    float* Print = static_cast<float*>(static_cast<void*>(PrintWAVSample->WAVP));
    for (int b = 0; b < 4; b++) {
        // Each band starts again from the untouched copy; its later stages filter Work in place.
        const float* Src = x;
        for (TFilterExParams& Stage : BP[b].Stage) {
            double State[FX_StateCount] = {};
            if (Length > 0)
                FilterEx_32FM(Stage, State, Src, Work.data(), Length);
            Src = Work.data();
        }
        double Sum = 0;
        for (int32_t i = 0; i < Length; i++)
            Sum += double(Work[i]) * Work[i];
        // A steady level of 0.5 with a gain of 1.25 gives 0.625.
        Print[b] = Length > 0 ? float(std::sqrt(Sum / Length)) * BP[b].Gain : 0.0f;
    }
}

std::string TSpectralPrint::AnalyzePrint() const
{
    const float* Print = static_cast<const float*>(static_cast<const void*>(PrintWAVSample->WAVP));
    int Loudest = 0;
    float Best = 0;
    // The lowest band counts only from 0.05 on: 0.04 there loses even to 0.01 higher up. On a tie
    // the lower band wins, and when nothing exceeds 0 the answer is "Kick".
    for (int i = 0; i < 4; i++)
        if (Print[i] > Best && (i > 0 || Print[i] >= 0.05f)) {
            Best = Print[i];
            Loudest = i;
        }
    static const char* const Kinds[4] = {"Kick", "Snare", "Perc", "HiHat"};
    return Kinds[Loudest];
}
