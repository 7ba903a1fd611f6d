/*
 * Applies a channel's sample settings to a wave in place and returns the length the caller should
 * count as the original audio. ApplySampleEffects runs the stages in a fixed order: loop
 * preparation, stereo delay, reversal, the float stages from ValuePass to SmoothLoop, channel
 * swap, reverb and last the silence trim. Later stages work on what earlier ones left, including a
 * changed length, channel count or sample format, so the order is part of the result. The float
 * stages need the 32-bit float conversion made just before them.
 */
#include "engine/channels/SampleEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Units/audio/SampleReverb.h"
#include "engine/channels/ChannelParams.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WaveTables.h"
#include "Units/base/Rounding.h"

namespace {

// The settings that leave the sound unchanged. Delay, colour and time warp work in two directions
// around theirs, while the filter cutoff is off at the top of its range.
constexpr int32_t StereoDelayOff = 2048, ColourOff = 128, TimeWarpOff = 256, FilterCutOff = 1024;
constexpr int32_t SmoothLoopMax = 2048;
constexpr int32_t SinePhases = WaveTableLength, SineRightPhase = WaveTableLength / 4;

bool HasLoop(const TWAVSample& S) { return S.LoopRegion.SampleStart >= 0; }

// Resonance alone turns the filter on, even with the cutoff fully open.
bool FilterOn(const TChannelParams& P) { return P.FXCutValue < FilterCutOff || P.FXResValue > 0; }

bool ValuePassNeeded(const TChannelParams& P, bool Looped)
{
    // Guards the whole float block in ApplySampleEffects, not just ValuePass. An effect added to
    // that block has to be listed here too, or it is skipped when it is the only one set.
    return P.FXCenterDC || P.FXNormalize || P.FXFlipY || P.FXFade || FilterOn(P) || P.FXValue != ColourOff ||
           P.FXSineVolValue != 0 || P.FX3Value != TimeWarpOff || P.FXPreampValue > 0 || P.FXAttackValue > 0 ||
           P.FXDecayValue > 0 || (P.FXSmoothLoopValue >= 1 && Looped);
}

// Frames 0..end, the loop backwards from end - 1 to start + 1, then the rest: a forward loop
// that sounds like the ping-pong one.
void UnrollPingPong(TWAVSample& S)
{
    const int32_t Start = S.LoopRegion.SampleStart, End = std::min(S.LoopRegion.SampleEnd, S.Length - 1);
    // Needs at least one frame between the two ends, since only those are repeated.
    if (S.LoopType != LT_PingPong || Start < 0 || Start + 1 >= End)
        return;
    S.MoveToRAM();
    // The two turning points are not doubled: a loop of 10 to 14 gets frames 13, 12 and 11
    // appended, so K is 3 and the new loop is 10 to 17.
    const int32_t K = End - Start - 1;
    const size_t FrameBytes = size_t(S.GetBytesPerFrame());
    // Resize can move the data and the backward frames overwrite the tail, so both are read from
    // this copy.
    std::vector<uint8_t> Old(S.WAVP, S.WAVP + S.GetSize());
    if (!S.Resize(S.Length + K))
        return;
    uint8_t* Dest = S.WAVP + size_t(End + 1) * FrameBytes;
    for (int32_t i = End - 1; i > Start; --i, Dest += FrameBytes)
        std::memcpy(Dest, Old.data() + size_t(i) * FrameBytes, FrameBytes);
    std::memcpy(Dest, Old.data() + size_t(End + 1) * FrameBytes, Old.size() - size_t(End + 1) * FrameBytes);
    S.SetLoopPoints(Start, End + K);
    S.LoopType = LT_Normal;
    S.Invalidate(false);
}

// One channel later by D frames: above the off value the left, below it the right.
void StereoDelay(TWAVSample& S, int32_t Value, double k)
{
    // k is 44100 over the sample rate, so a setting means the same time at any rate: 100 away from
    // off is 100 frames at 44100 Hz and 50 at 22050 Hz.
    const int32_t D = int32_t(Round(std::abs(Value - StereoDelayOff) / k));
    S.ConvertToFormat(2, S.FFormat, false, false);
    S.MoveToRAM();
    if (D <= 0)
        return;
    const int32_t OldLength = S.Length;
    const size_t ValueBytes = size_t(S.GetBytesPerSample());
    std::vector<uint8_t> Old(S.WAVP, S.WAVP + S.GetSize());
    if (!S.Resize(OldLength + D))
        return;
    // The copy leaves D frames of each channel unwritten: the start of the delayed one and the end
    // of the other.
    std::memset(S.WAVP, 0, size_t(S.GetSize()));
    const int32_t Delayed = Value > StereoDelayOff ? 0 : 1;
    for (int32_t i = 0; i < OldLength; ++i)
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t To = c == Delayed ? i + D : i;
            std::memcpy(S.WAVP + (size_t(To) * 2 + size_t(c)) * ValueBytes,
                        Old.data() + (size_t(i) * 2 + size_t(c)) * ValueBytes, ValueBytes);
        }
    S.Invalidate(false);
}

// 4-point Catmull-Rom through x[t - 1] .. x[t + 2]; frames outside the channel count as 0.
double CatmullRom(const std::vector<float>& X, double p)
{
    const int64_t t = Trunc(p);
    auto At = [&](int64_t i) { return i >= 0 && i < int64_t(X.size()) ? double(X[size_t(i)]) : 0.0; };
    const double x0 = At(t - 1), x1 = At(t), x2 = At(t + 1), x3 = At(t + 2), f = p - double(t);
    // Gives exactly x1 at f = 0 and x2 at f = 1, so the curve passes through the stored frames.
    return x1 + 0.5 * f * ((x2 - x0) + f * ((2 * x0 - 5 * x1 + 4 * x2 - x3) + f * (3 * (x1 - x2) + x3 - x0)));
}

// The time warp, sine modulation, filter, attack, decay and preamp of one channel in place.
void ValuePass(float* Frames, int32_t Length, int32_t Chans, int32_t c, const TChannelParams& P, double k)
{
    if (P.FX3Value == TimeWarpOff && P.FXSineVolValue <= 0 && !FilterOn(P) && P.FXAttackValue <= 0 &&
        P.FXDecayValue <= 0 && P.FXPreampValue <= 0)
        return;
    // U is the last frame's index and must not be 0; the caller's minimum of four frames sees to
    // that.
    const double U = Length - 1, Z = 1 / U / 256;
    std::vector<float> Copy;
    // The warp reads frames other than i, which the loop may already have overwritten in place.
    if (P.FX3Value != TimeWarpOff) {
        Copy.resize(size_t(Length));
        for (int32_t i = 0; i < Length; ++i)
            Copy[size_t(i)] = Frames[size_t(i) * size_t(Chans) + size_t(c)];
    }
    const double m = std::abs(P.FX3Value - TimeWarpOff) / 256.0;
    const double SineDepth = P.FXSineVolValue / 256.0;
    double Phase = c == 0 ? 0 : SineRightPhase;
    // The factor k keeps the pitch of the modulation the same at any sample rate. With FXSineValue
    // 0 at 44100 Hz one cycle takes 720 frames, about 61 Hz.
    const double PhaseStep = double((P.FXSineValue + 8) * SinePhases) * k / 5760;
    const bool Filter = FilterOn(P);
    // Exponential curves from 0 to 1: cutoff 0 gives f = 0 and 1024 gives k. Resonance 0 gives r =
    // 0, which clears Band after every frame and leaves a plain one-pole low-pass.
    const double f = (std::exp(P.FXCutValue / 1024.0 * std::log(601.0)) - 1) / 600 * k;
    const double r = 1 - (std::exp((1024 - P.FXResValue) / 1024.0 * std::log(601.0)) - 1) / 600;
    double Low = 0, Band = 0;
    const PWaveT Sine = WaveTables[wtSine];

    for (int32_t i = 0; i < Length; ++i) {
        float& V = Frames[size_t(i) * size_t(Chans) + size_t(c)];
        double Value = V;
        if (!Copy.empty()) {
            // Both curves keep the first and last frames in place; m then sets how far the reading
            // position moves from i towards the curve.
            const double H = P.FX3Value > TimeWarpOff
                                 ? U * std::sin(i / U * std::numbers::pi / 2)
                                 : U * (1 + (2 / std::numbers::pi) * std::asin(i / U - 1));
            Value = CatmullRom(Copy, i * (1 - m) + H * m);
        }
        if (SineDepth > 0) {
            // A depth of 1, setting 256, is the signal fully multiplied by the sine; less keeps a
            // share of the dry signal.
            Value = Value * Sine[int32_t(Phase)] * SineDepth + Value * (1 - SineDepth);
            Phase += PhaseStep;
            Phase = std::fmod(Phase, double(SinePhases));
        }
        if (Filter) {
            Band += (Value - Low) * f;
            Low += Band;
            Band *= r;
            Value = Low;
        }
        // At 256 the gain rises from 0 at the first frame to 1 at the last; at 512 the first half
        // is silent. The clamp stops larger settings from inverting the signal. Decay mirrors this
        // from the other end.
        if (P.FXAttackValue > 0)
            Value *= std::max(0.0, 1 - (U - i) * P.FXAttackValue * Z);
        if (P.FXDecayValue > 0)
            Value *= std::max(0.0, 1 - i * P.FXDecayValue * Z);
        // A setting of 16 doubles the level; float frames can hold values above 1.
        if (P.FXPreampValue > 0)
            Value *= 1 + P.FXPreampValue / 16.0;
        V = float(Value);
    }
}

void ColourFilter(float* Frames, int32_t Length, int32_t Chans, int32_t FXValue)
{
    // Maps 0, 128 and 256 to -0.75, 0 and 0.75. Positive feedback strengthens the low frequencies,
    // negative the high ones.
    const double a = (((FXValue * 192) >> 8) - 96) / 128.0;
    for (int32_t c = 0; c < Chans; ++c) {
        double y = 0;
        for (int32_t i = 0; i < Length; ++i) {
            float& V = Frames[size_t(i) * size_t(Chans) + size_t(c)];
            y = V + a * y;
            V = float(y);
        }
    }
}

// The left channel fades out while the right fades in.
void StereoFade(TWAVSample& S)
{
    S.ConvertToFormat(2, WF_32F, false, false);
    float* F = S.Frames32F();
    const int32_t N = S.Length;
    // Quarter-cosine curves: halfway through, both channels are at about 0.71.
    const double w = std::numbers::pi / 2 / (N - 1);
    for (int32_t i = 0; i < N; ++i) {
        F[size_t(i) * 2] = float(F[size_t(i) * 2] * std::cos(i * w));
        F[size_t(i) * 2 + 1] = float(F[size_t(i) * 2 + 1] * std::cos((N - 1 - i) * w));
    }
}

// The loop's last N frames fade into its first N, and the loop then starts after them.
void SmoothLoop(TWAVSample& S, int32_t Value)
{
    // Stored files may hold any value; past the whole loop the fade would read before it.
    Value = std::clamp(Value, 0, SmoothLoopMax);
    const int32_t Start = S.LoopRegion.SampleStart, End = std::min(S.LoopRegion.SampleEnd, S.Length - 1);
    // A setting of 1024 on a loop of 1000 frames gives N = 500. The 64-bit product keeps long
    // loops from overflowing.
    const int32_t N = int32_t(int64_t(End - Start + 1) * Value / SmoothLoopMax);
    if (N <= 0)
        return;
    const int32_t Chans = S.FNumChans;
    float* F = S.Frames32F();
    for (int32_t j = 0; j < N; ++j)
        for (int32_t c = 0; c < Chans; ++c) {
            float& To = F[size_t(End - N + 1 + j) * size_t(Chans) + size_t(c)];
            const float From = F[size_t(Start + j) * size_t(Chans) + size_t(c)];
            To = float(To * (1 - double(j) / N) + From * (double(j) / N));
        }
    // The loop's end now leads into the frame before the new start, so the jump back continues the
    // sound. With a loop of 100 to 1099 and N = 500 the end fades towards frame 599 and playback
    // resumes at 600.
    S.LoopRegion.SampleStart = Start + N;
}

// Cuts the quiet start and end, never inside the loop; returns the frames cut from the start.
int32_t TrimSilence(TWAVSample& S, int32_t Value)
{
    const float T = float(Value / 32768.0);
    const bool Looped = HasLoop(S);
    // Without a loop the search stops at the last frame, so a wholly silent sample keeps one frame
    // and does not become empty.
    const int32_t StartLimit = Looped ? S.LoopRegion.SampleStart : S.Length - 1;
    int32_t Start = 0;
    while (Start < StartLimit && S.GetPeakAt(Start) < T)
        ++Start;
    const int32_t EndLimit = Looped ? std::min(S.LoopRegion.SampleEnd, S.Length - 1) : Start;
    int32_t End = S.Length - 1;
    while (End > EndLimit && S.GetPeakAt(End) < T)
        --End;
    if (Start == 0 && End == S.Length - 1)
        return 0;
    const bool Locked = S.LockRegions;
    S.LockRegions = false;  // the loop moves with the audio
    S.TrimFromTo(Start, End);
    S.LockRegions = Locked;
    return Start;
}

} // namespace

int32_t ApplySampleEffects(TWAVSample& S, const TChannelParams& P)
{
    if (S.IsEmpty())
        return 0;
    const double k = 44100 / S.FSmpRate;
    // Smoothing needs a loop, so an unlooped sample gets one over its full length. This has to
    // come before the checks of HasLoop further down.
    if (!HasLoop(S) && P.FXSmoothLoopValue > 0)
        S.SetLoopPoints(0, S.Length - 1);
    UnrollPingPong(S);
    // Taken after unrolling but before the delay and reverb, so the frames they add are not
    // counted.
    int32_t ProcessedOrigLength = S.Length;

    if (S.Length >= 4) {
        if (P.FXStDelValue != StereoDelayOff)
            StereoDelay(S, P.FXStDelValue, k);
        if (P.FXReverseSample)
            S.ReverseFromTo(0, S.Length - 1);
        if (ValuePassNeeded(P, HasLoop(S))) {
            S.ConvertToFormat(S.FNumChans, WF_32F, false, false);
            S.MoveToRAM();
            // Each channel gets its own call because the filter and sine state start afresh in it.
            for (int32_t c = 0; c < S.FNumChans; ++c)
                ValuePass(S.Frames32F(), S.Length, S.FNumChans, c, P, k);
            if (P.FXValue != ColourOff)
                ColourFilter(S.Frames32F(), S.Length, S.FNumChans, P.FXValue);
            if (P.FXFade)
                StereoFade(S);
            if (P.FXCenterDC)
                S.CenterFromTo(0, S.Length - 1);
            if (P.FXFlipY)
                S.ReversePolarityFromTo(0, S.Length - 1);
            // Follows the preamp, filters and fades, so it measures the peak they leave.
            if (P.FXNormalize)
                S.NormalizeFromTo(0, S.Length - 1, 1.0f, false, false);
            if (P.FXSmoothLoopValue >= 1 && HasLoop(S))
                SmoothLoop(S, P.FXSmoothLoopValue);
            S.Invalidate(false);
        }
        if (P.FXReverseStereo)
            S.SwapChannelsFromTo(0, S.Length - 1);
        if (P.FXRevValue != 0) {
            S.ConvertToFormat(2, WF_32F, false, false);
            S.MoveToRAM();
            // The reverb type goes through a variable outside this function, so it is set right
            // before the call.
            ReverbType = P.FXRevType;
            ApplySampleReverb(S, P.FXRevValue / 256.0);
        }
    }
    // Runs last, so it judges the sound with its effects, and also for samples too short for the
    // stages above. Only frames cut from the start reduce the returned length.
    if (P.FXTrimValue > 0)
        ProcessedOrigLength -= TrimSilence(S, P.FXTrimValue);
    return ProcessedOrigLength;
}
