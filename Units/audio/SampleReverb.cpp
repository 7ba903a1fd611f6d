/*
 * Renders reverberation into a sample in place. ApplySampleReverb converts the sample to stereo
 * float, lengthens it by a silent tail, runs one of two renderers chosen by ReverbType and trims
 * the quiet end. Type 0 sends the input through all-passes, then parallel combs and a short
 * smoothing filter; type 1 starts with the combs and follows them with all-passes, a low-pass and
 * one more all-pass per channel. The delay lines are local to each render, so nothing carries over
 * between samples.
 */
#include "Units/audio/SampleReverb.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Units/audio/DelayLine.h"
#include "Units/audio/WAV.h"

int32_t ReverbType = 1;

float ReverbCombGain(int32_t Length, double T)
{
    // A signal passes the line T * 44100 / Length times in T seconds, and that many gains multiply
    // to 10^-3, or -60 dB. For Length 1777 and T = 1 the exponent is about -0.121 and the gain
    // about 0.757.
    const float Exponent = -3.0f * float(Length) / (float(T) * 44100.0f);
    return std::pow(10.0f, Exponent);
}

namespace {

constexpr int32_t Type0Combs[] = {1777, 1847, 1993, 2137};
constexpr int32_t Type0AllPasses[] = {389, 127, 43};
constexpr int32_t Type1Combs[] = {2467, 2767, 3217, 3533, 3877, 4127};
constexpr int32_t Type1AllPasses[] = {599, 197, 67};
constexpr double AllPassGain = 0.7;
constexpr float TrimLevel = 0.001953125f; // 2^-9

std::vector<TFilterLine> MakeCombs(const int32_t* Lengths, size_t Count, double T)
{
    std::vector<TFilterLine> Lines;
    for (size_t I = 0; I < Count; ++I)
        Lines.emplace_back(Lengths[I], ReverbCombGain(Lengths[I], T));
    return Lines;
}

std::vector<TFilterLine> MakeAllPasses(const int32_t* Lengths, size_t Count)
{
    std::vector<TFilterLine> Lines;
    for (size_t I = 0; I < Count; ++I)
        Lines.emplace_back(Lengths[I], AllPassGain);
    return Lines;
}

// Every step computes in double and stores a single, left and right through the same lines.
void AllPassStep(TFilterLine& Line, TStereoOut& W)
{
    // The delayed value is copied before Tick, because both the line's input and the step's output
    // are formed from it. With an empty line an input of 1 stores 1 and puts out -0.7.
    const TStereoOut D = Line.LastOutput;
    for (int C = 0; C < 2; ++C)
        W[C] = float(W[C] + 0.7 * double(D[C]));
    Line.Tick(W);
    for (int C = 0; C < 2; ++C)
        W[C] = float(D[C] - 0.7 * double(W[C]));
}

TStereoOut CombSum(std::vector<TFilterLine>& Combs, const TStereoOut& In)
{
    TStereoOut S{};
    for (TFilterLine& Line : Combs) {
        TStereoOut V;
        for (int C = 0; C < 2; ++C) {
            // The sum takes what enters each line, not what leaves it, so the input is heard
            // without delay: four empty combs turn an input of 1 into 4.
            V[C] = float(In[C] + Line.Gain * double(Line.LastOutput[C]));
            S[C] = float(double(S[C]) + V[C]);
        }
        Line.Tick(V);
    }
    return S;
}

void RenderType0(float* Frames, int32_t Count, double T)
{
    std::vector<TFilterLine> AllPasses = MakeAllPasses(Type0AllPasses, std::size(Type0AllPasses));
    std::vector<TFilterLine> Combs = MakeCombs(Type0Combs, std::size(Type0Combs), T);
    float S1[2] = {}, S2[2] = {}, S3[2] = {};
    for (int32_t F = 0; F < Count; ++F) {
        float* X = Frames + 2 * F;
        TStereoOut W = {X[0], X[1]};
        for (TFilterLine& Line : AllPasses)
            AllPassStep(Line, W);
        const TStereoOut S = CombSum(Combs, W);
        for (int C = 0; C < 2; ++C) {
            // Oldest first, or the history would be overwritten. The three values are weighted
            // 0.25, 0.5 and 0.25, so an impulse is spread over three frames and centred one frame
            // late.
            S3[C] = S2[C];
            S2[C] = S1[C];
            S1[C] = S[C];
            const float Y = float(0.5 * double(S2[C]) + 0.25 * (double(S1[C]) + double(S3[C])));
            // X still holds the dry input here, as the filters worked on the copy W: 30 % wet, 70
            // % dry.
            X[C] = float(0.3 * double(Y) + 0.7 * double(X[C]));
        }
    }
}

void RenderType1(float* Frames, int32_t Count, double T)
{
    std::vector<TFilterLine> Combs = MakeCombs(Type1Combs, std::size(Type1Combs), T);
    std::vector<TFilterLine> AllPasses = MakeAllPasses(Type1AllPasses, std::size(Type1AllPasses));
    TFilterLine AfterLowPass(101, AllPassGain);
    // Each output line carries only its own channel; the other half is never read.
    TFilterLine OutLines[2] = {TFilterLine(97, AllPassGain), TFilterLine(79, AllPassGain)};
    float LowPass[2] = {};
    for (int32_t F = 0; F < Count; ++F) {
        float* X = Frames + 2 * F;
        TStereoOut S = CombSum(Combs, TStereoOut{X[0], X[1]});
        for (TFilterLine& Line : AllPasses)
            AllPassStep(Line, S);
        TStereoOut Lp;
        // One-pole low-pass with its state kept per channel: a step from 0 to 1 gives 0.3, then
        // 0.51.
        for (int C = 0; C < 2; ++C)
            Lp[C] = LowPass[C] = float(0.7 * double(LowPass[C]) + 0.3 * double(S[C]));
        const TStereoOut D = AfterLowPass.LastOutput;
        TStereoOut Tv;
        for (int C = 0; C < 2; ++C)
            Tv[C] = float(0.7 * double(D[C]) + Lp[C]);
        AfterLowPass.Tick(Tv);
        for (int C = 0; C < 2; ++C)
            Tv[C] = float(D[C] - 0.7 * double(Tv[C]));
        for (int C = 0; C < 2; ++C) {
            TFilterLine& Out = OutLines[C];
            const float Dc = Out.LastOutput[C];
            TStereoOut U{};
            U[C] = float(0.7 * double(Dc) + Tv[C]);
            Out.Tick(U);
            // The wet signal is scaled by 0.3 here and again in the mix below, so it enters at
            // 0.09, against 0.3 in type 0.
            const float Y = float(0.3 * (double(Dc) - 0.7 * double(U[C])));
            X[C] = float(0.3 * double(Y) + 0.7 * double(X[C]));
        }
    }
}

} // namespace

void ApplySampleReverb(TWAVSample& Sample, double T)
{
    if (Sample.IsEmpty())
        return;
    // The reverberators work on stereo float frames; anything else is converted first rather
    // than misread.
    Sample.PrepareToModify();
    Sample.ConvertToFormat(2, WF_32F, false, false);
    const int32_t OldLength = Sample.Length;
    // On failure the sample stays converted but gets no reverberation.
    if (!Sample.Resize(OldLength + ReverbTailFrames))
        return;
    // The renderers read the tail as input before writing to it, so it must be silent first.
    Sample.SilenceFromTo(OldLength, Sample.Length - 1);
    auto* Frames = Sample.Frames32F();
    if (ReverbType == 0)
        RenderType0(Frames, Sample.Length, T);
    else
        RenderType1(Frames, Sample.Length, T);

    // Trimming must not cut into the loop: one that ends at 5000 keeps at least 5000 frames.
    // Without a loop one frame remains.
    const int32_t Floor = Sample.LoopRegion.SampleStart >= 0 ? std::max(Sample.LoopRegion.SampleEnd, 1) : 1;
    int32_t NewLength = Sample.Length;
    // A frame is dropped only when both channels are below the level; the first louder one from
    // the end stops the trim.
    while (NewLength > Floor && std::fabs(Frames[2 * (NewLength - 1)]) < TrimLevel &&
           std::fabs(Frames[2 * (NewLength - 1) + 1]) < TrimLevel)
        --NewLength;
    Sample.Resize(NewLength);
    Sample.Invalidate(false);
}
