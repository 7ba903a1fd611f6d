// Edits of values in place: gain, balance, normalising, DC removal, reversing, polarity,
// channels, noise, fades and the declick fade.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Units/audio/Declick.h"
#include "Units/audio/Smoothing.h"
#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "Units/base/mt19937.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Meaningful only once the data is float; in stereo the result points at the frame's left value.
float* FloatFrame(TWAVSample& S, int32_t x) { return static_cast<float*>(S.GetFrameAt(x)); }

// The sample in memory and in float, as the float operations need it.
void PrepareFloat(TWAVSample& S, TWAVNumChans Chans) {
    S.MoveToRAM();
    // A new format or channel count changes the frame size, so the methods below take frame
    // pointers only after this step.
    S.ConvertToFormat(Chans, WF_32F, false, false);
}

} // namespace

void TWAVSample::AmpFromTo(int32_t x1, int32_t x2, float Vol) {
    if (IsEmpty())
        return;
    PrepareFloat(*this, FNumChans);
    // x2 is inclusive, and the gain runs over interleaved values: frames 10 to 19 in stereo are 20
    // values.
    if (x2 >= x1)
        CopyGain_32FM(FloatFrame(*this, x1), FloatFrame(*this, x1), (x2 - x1 + 1) * FNumChans, Vol);
    Invalidate(false);
}

// AmpBuffer holds one gain per frame, the first belonging to x1. x2 is not clipped here, so the
// caller must keep it inside the sample.
void TWAVSample::AmpFromTo(int32_t x1, int32_t x2, const float* AmpBuffer) {
    if (IsEmpty())
        return;
    PrepareFloat(*this, FNumChans);
    // Skips the gains of frames before the sample so that the rest stay aligned: with x1 = -3,
    // AmpBuffer[3] goes to frame 0.
    if (x1 < 0) {
        AmpBuffer += -int64_t(x1);
        x1 = 0;
    }
    const int32_t Frames = x2 - x1 + 1;
    if (Frames > 0) {
        float* p = FloatFrame(*this, x1);
        if (FNumChans == 2)
            ApplyGainCurve_32FS(p, p, AmpBuffer, Frames);
        else
            for (int32_t i = 0; i < Frames; ++i)
                p[i] *= AmpBuffer[i];
    }
    Invalidate(false);
}

void TWAVSample::BalanceFromTo(int32_t x1, int32_t x2, const TVolTable& VolTable) {
    if (IsEmpty())
        return;
    const TVolTable& T = VolTable;
    // Plain means one steady gain for both channels and nothing crossing over. Anything else turns
    // a mono sample into stereo, so one still mono below is Plain and LVol is its whole gain.
    const bool Plain = T.LVol == T.RVol && T.LRVol == 0 && T.RLVol == 0 && T.LRamp == 0 && T.RRamp == 0 &&
                       T.LRRamp == 0 && T.RLRamp == 0;
    PrepareFloat(*this, Plain ? FNumChans : TWAVNumChans(2));
    if (x2 >= x1) {
        float* p = FloatFrame(*this, x1);
        if (FNumChans == 1)
            CopyGain_32FM(p, p, x2 - x1 + 1, T.LVol);
        else
            ApplyMatrix_32FS(p, p, x2 - x1 + 1, T);
    }
    Invalidate(false);
}

float TWAVSample::NormalizeFromTo(int32_t x1, int32_t x2, float Vol, bool OnlyIfAbove, bool RMS) {
    if (IsEmpty())
        return 0;
    PrepareFloat(*this, FNumChans);
    ClipX1X2(x1, x2);
    const float Level = RMS ? GetRMSFromTo(x1, x2) : GetPeakFromTo(x1, x2);
    // A silent range is left alone, since dividing by its level of 0 gives no usable gain.
    if (Level > 0 && (!OnlyIfAbove || Level > Vol))
        AmpFromTo(x1, x2, Vol / Level);
    Invalidate(false);
    return Level;
}

void TWAVSample::CenterFromTo(int32_t x1, int32_t x2) {
    if (!(0 <= x1 && x1 <= x2 && x2 <= Length - 1))
        return;
    PrepareFloat(*this, FNumChans);
    const int32_t Frames = x2 - x1 + 1;
    float* p = FloatFrame(*this, x1);
    for (int c = 0; c < FNumChans; ++c) {
        // Summed in double, since a float total would lose small values over a long range.
        double Sum = 0;
        for (int32_t i = 0; i < Frames; ++i)
            Sum += p[size_t(i) * FNumChans + c];
        const float Mean = float(Sum / Frames);
        for (int32_t i = 0; i < Frames; ++i)
            p[size_t(i) * FNumChans + c] -= Mean;
    }
    Invalidate(false);
}

void TWAVSample::ReverseFromTo(int32_t x1, int32_t x2) {
    if (IsEmpty())
        return;
    MoveToRAM();
    const size_t Bytes = size_t(1) << FFrameShift;
    uint8_t Temp[8];
    for (int32_t a = x1, b = x2; a < b; ++a, --b) {
        std::memcpy(Temp, GetFrameAt(a), Bytes);
        std::memcpy(GetFrameAt(a), GetFrameAt(b), Bytes);
        std::memcpy(GetFrameAt(b), Temp, Bytes);
    }
    if (!LockRegions) {
        auto Inside = [&](int32_t x) { return x >= x1 && x <= x2; };
        for (int32_t Num = -1; Num < RegionCount(); ++Num) {
            TWAVRegion& R = *GetRegion(Num);
            if (R.SampleStart < 0)
                continue;
            // Positions mirror within the range: with x1 = 10 and x2 = 19, a region 12 to 14
            // becomes 17 to 15, and the swap below puts its start first again. An open end of
            // MaxInt lies outside and stays.
            if (Inside(R.SampleStart))
                R.SampleStart = x1 + x2 - R.SampleStart;
            if (Inside(R.SampleEnd))
                R.SampleEnd = x1 + x2 - R.SampleEnd;
            if (R.SampleEnd < R.SampleStart)
                std::swap(R.SampleStart, R.SampleEnd);
        }
        CheckRegions(false, false, RM_All);
    }
    Invalidate(false);
}

void TWAVSample::ReversePolarityFromTo(int32_t x1, int32_t x2) {
    if (IsEmpty() || x2 < x1)
        return;
    MoveToRAM();
    const size_t Values = size_t(x2 - x1 + 1) * FNumChans;
    if (FFormat == WF_16I) {
        auto* p = static_cast<int16_t*>(GetFrameAt(x1));
        // -32768 has no positive counterpart in 16 bits, so it becomes 32767 instead of wrapping
        // back to itself.
        for (size_t i = 0; i < Values; ++i)
            p[i] = p[i] == -32768 ? int16_t(32767) : int16_t(-p[i]);
    } else {
        float* p = FloatFrame(*this, x1);
        for (size_t i = 0; i < Values; ++i)
            p[i] = -p[i];
    }
    Invalidate(false);
}

void TWAVSample::SwapChannelsFromTo(int32_t x1, int32_t x2) {
    if (FNumChans == 1 || IsEmpty())
        return;
    MoveToRAM();
    for (int32_t x = x1; x <= x2; ++x) {
        const float Left = GetSampleAt(x, 0);
        if (FFormat == WF_16I) {
            auto* p = static_cast<int16_t*>(GetFrameAt(x));
            std::swap(p[0], p[1]);
        } else {
            float* p = FloatFrame(*this, x);
            p[0] = p[1];
            p[1] = Left;
        }
    }
    Invalidate(false);
}

void TWAVSample::ChannelToMonoFromTo(int32_t x1, int32_t x2, TWAVChanNum ChanNum) {
    if (FNumChans == 1 || IsEmpty())
        return;
    MoveToRAM();
    const size_t Bytes = size_t(GetBytesPerSample());
    // Only the whole sample can change its channel count; in a partial range the chosen channel is
    // copied over the other and the sample stays stereo. The whole-sample loop must go upwards, so
    // that a value is overwritten only after it was read: the right value of frame 3 moves from 7
    // to 3.
    if (x1 == 0 && x2 == Length - 1) {
        // Mono in place: frame x's channel moves down to value x.
        for (int32_t x = 0; x < Length; ++x)
            std::memmove(WAVP + size_t(x) * Bytes, WAVP + (size_t(x) * 2 + ChanNum) * Bytes, Bytes);
        SetFormat(1, FFormat);
        Resize(Length);
    } else {
        for (int32_t x = x1; x <= x2; ++x) {
            uint8_t* Frame = static_cast<uint8_t*>(GetFrameAt(x));
            std::memcpy(Frame + (1 - ChanNum) * Bytes, Frame + ChanNum * Bytes, Bytes);
        }
    }
    Invalidate(false);
}

// Fades this sample from gain Vol1 to Vol2 and adds WAVSample at 1 - gain; without a WAVSample it
// is a plain fade. SourceX1 is the source frame that meets x1. The low byte of SetType picks the
// curve, and bit 256 switches ranges of up to 50 ms to curve 4.
void TWAVSample::CrossfadeFromTo(TWAVSample* WAVSample, int32_t SourceX1, int32_t x1, int32_t x2, float Vol1,
                                 float Vol2, int32_t SetType, float SetSmoothness) {
    if (IsEmpty())
        return;
    if (WAVSample)
        WAVSample->MoveToRAM();
    PrepareFloat(*this, std::max(FNumChans, WAVSample ? WAVSample->FNumChans : TWAVNumChans(1)));
    int32_t Type = SetType & 0xFF;
    if ((SetType & 256) && SamplesToMS(double(x2) - x1 + 1) <= 50)
        Type = 4;
    TSmoothingParams Smoother;
    TSmoothingMem SmootherMem;
    if (Type == 0 || Type == 1) {
        SetupSmoother(Smoother, Type, double(x2) - x1, SetSmoothness);
        ResetSmoother(SmootherMem, 0);
    }
    // The size of SetSmoothness sets how far curve 3 bends and its sign which way; 0 stands for
    // 10, which also avoids a division by zero.
    const float s = SetSmoothness == 0 ? 10.0f : std::fabs(SetSmoothness);
    const float LnS1 = std::log(s + 1);
    // One more than the frame count, so h stays strictly between 0 and 1: three frames get 0.25,
    // 0.5 and 0.75.
    const double Span = double(x2) - x1 + 2;
    for (int32_t i = std::max(x1, 0); i <= std::min(x2, Length - 1); ++i) {
        double h = (double(i) - x1 + 1) / Span;
        switch (Type) {
        case 0:
        case 1: {
            const double l = ProcessSmoother(Smoother, SmootherMem, 1.0);
            h = h + l * (1 - h);
            break;
        }
        case 3: {
            float f = float(h);
            if (Vol1 > Vol2)
                f = 1 - f;
            // Both forms keep 0 and 1 in place; with s = 10, f = 0.5 becomes about 0.75 by the
            // logarithm and 0.23 by the exponential. The flips around this line make a falling
            // fade the time mirror of a rising one.
            f = SetSmoothness < 0 ? std::log(f * s + 1) / LnS1 : (std::exp(f * LnS1) - 1) / s;
            if (Vol1 > Vol2)
                f = 1 - f;
            h = f;
            break;
        }
        case 4:
            h = (std::cos((1 - h) * M_PI) + 1) * 0.5;
            break;
        default:
            break;
        }
        const float g = float(Vol1 + h * (double(Vol2) - Vol1));
        float* Frame = FloatFrame(*this, i);
        // The source frame for i; beyond either end of the source, only this sample's own fade is
        // applied.
        const int64_t j = int64_t(SourceX1) - x1 + i;
        const bool FromSource = WAVSample && j >= 0 && j < WAVSample->Length;
        for (int c = 0; c < FNumChans; ++c) {
            Frame[c] *= g;
            if (FromSource)
                Frame[c] += WAVSample->GetSampleAt(int32_t(j), std::min(c, WAVSample->FNumChans - 1)) * (1 - g);
        }
    }
    Invalidate(false);
}

void TWAVSample::DeclickFromTo(int32_t x1, int32_t x2, int32_t SetType, double Strength) {
    if (IsEmpty() || x1 >= x2)
        return;
    PrepareFloat(*this, FNumChans);
    if (SetType == 0 || SetType == 1)
        DeclickEdge(FloatFrame(*this, x1), FSmpRate, x2 - x1 + 1, FNumChans, SetType == 1, Strength);
    Invalidate(false);
}

// Replaces the range with noise: uniform between -Vol and Vol in mode 0, otherwise Gaussian with
// Vol as its deviation, so that single values can exceed Vol.
void TWAVSample::NoiseFromTo(int32_t x1, int32_t x2, int32_t Mode, float Vol, int32_t Seed) {
    if (IsEmpty())
        return;
    PrepareFloat(*this, FNumChans);
    ClipX1X2(x1, x2);
    uint32_t Start = uint32_t(Seed);
    // MaxInt asks for a fresh random seed; another value gives repeatable noise.
    if (Seed == MaxInt) {
        GlobalRandom().Randomize();
        Start = GlobalRandom().val32();
    }
    // Every channel starts from the same seed, so one run of the generator serves them all.
    const int32_t Frames = x2 - x1 + 1;
    std::vector<float> Noise(static_cast<size_t>(Frames));
    unsigned int State = Start;
    if (Mode == 0)
        ippsRandUniform_Direct_32f(Noise.data(), Frames, -Vol, Vol, &State);
    else
        ippsRandGauss_Direct_32f(Noise.data(), Frames, 0, Vol, &State);
    float* p = FloatFrame(*this, x1);
    for (int32_t i = 0; i < Frames; ++i)
        for (int c = 0; c < FNumChans; ++c)
            p[size_t(i) * FNumChans + c] = Noise[size_t(i)];
    Invalidate(false);
}
