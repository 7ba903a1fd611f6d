// Lowering a span's peak without changing its spectrum's magnitudes: every frequency's phase is
// turned by one angle, and of 249 tried angles the one giving the smallest peak is kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Units/audio/FFTFilter.h"
#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"

namespace {

constexpr int32_t Passes = 250;
constexpr double AngleStep = 0.025132741228718346; // 2 pi / 250

std::string PassText(int32_t Pass, double Gain) {
    char Text[96];
    std::snprintf(Text, sizeof Text, "Pass %d/%d: %.1fdB  %.2f      ", Pass, Passes - 1, 20 * std::log10(Gain), Gain);
    return Text;
}

// A flat curve whose phase (channel 1) is Angle at every point.
void SetPhase(TWAVSample& EQ, float Angle) {
    float* p = EQ.Frames32F();
    for (int32_t i = 0; i < EQ.Length; ++i) {
        p[2 * i] = 1.0f;
        p[2 * i + 1] = Angle;
    }
}

} // namespace

float TWAVSample::LossyNormalizeFromTo(int32_t x1, int32_t x2, float, bool DoNorm) {
    if (IsEmpty())
        return 0;
    MoveToRAM();
    ConvertToFormat(FNumChans, WF_32F, false, false);
    const float P0 = GetPeakFromTo(x1, x2);
    float Best = P0;
    // Silence has no peak to lower.
    if (P0 > 0) {
        const int32_t n = x2 - x1 + 1;
        TWAVSample W(FNumChans, WF_32F, n, false);
        W.SetSmpRate(FSmpRate, IP_None);
        int32_t b = 1;
        while ((int64_t(1) << b) < Round(FSmpRate / 64))
            ++b;
        b = std::clamp(b, 4, 20);
        TWAVSample EQ(2, WF_32F, (1 << b) + 1, false);
        if (W.Length != n || EQ.IsEmpty())
            throw std::bad_alloc(); // no room for the work copy: the span stays as it was
        TFFTFilter Filter;
        Filter.Init(&W);
        // Filters a fresh copy of the span through the phase turn Angle; the peak reached, or
        // above Limit when the pass was abandoned there.
        auto Pass = [&](double Angle, float Limit, bool AddTail) {
            std::memcpy(W.WAVP, GetFrameAt(x1), size_t(n) << FFrameShift);
            SetPhase(EQ, float(Angle));
            Filter.SetEQ(EQ, false);
            Filter.SetWetVol(1.0f);
            Filter.SetDryVol(0.0f);
            Filter.SetAddTail(AddTail);
            Filter.MaxPeak = Limit;
            int32_t a = 0, z = n - 1;
            Filter.Process(a, z);
            return Filter.MaxPeak < 0 ? 2147483648.0f : Filter.MaxPeak;
        };
        int32_t BestPass = 0;
        for (int32_t i = 1; i < Passes; ++i) {
            Filter.ProgMsg = PassText(i, P0 / Best);
            const float Peak = Pass(i * AngleStep, Best, false);
            if (Peak < Best) {
                Best = Peak;
                BestPass = i;
            }
        }
        if (BestPass != 0) {
            Pass(BestPass * AngleStep, 0, x2 == Length - 1);
            int32_t a = 0, z = n - 1;
            Filter.Mix(a, z);
            Filter.MixTail(a, z);
            x2 = x1 + W.Length - 1;
            PasteBlockFromTo(W, 0, x1, x2, 1, false);
            if (x1 == 0)
                FadeFromTo(0, int32_t(Round(MSToSamples(0.1))), 0.0f, 1.0f, 4, 0);
        }
    }
    Invalidate(false);
    if (!DoNorm)
        return Best;
    const float Level = NormalizeFromTo(x1, x2, 1.0f, false, false);
    return P0 / std::max(Level, NearSilence);
}
