/*
 * Renders a monophonic two-oscillator synth into a mono block, one sample at a time. Render_32FM
 * first turns the settings and CurLevels into per-block constants, then for each sample moves the
 * LFO, oscillator 1, oscillator 2 (whose step depends on oscillator 1), the filter and the
 * envelope, and finally puts the whole block through the waveshaper. Phases, filter histories,
 * envelope level and the cut-off reached live in the object, so consecutive blocks join without a
 * jump. Pitch steps, filter angles and shaper curves come from the shared tables, which must not
 * change during a render.
 */
#include "engine/mixer/KV720.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/VolPan.h"
#include "Units/audio/WaveTables.h"
#include "Units/base/Rounding.h"
#include "engine/mixer/KV720Tables.h"
#include "platform/win/ByteOrder.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

bool KV720HQ = false;
bool KV720Rendering = false;

namespace {

constexpr int32_t KV720WaveShift = 18;            // a phase's top 14 bits index a wave table
// One averaging step is 2^22 of phase, which is 16 table entries, since an entry spans 2^18.
constexpr uint32_t KV720HQStep = uint32_t(1) << 22;
constexpr float KV720EnvelopeTop = 0.5f;
constexpr float KV720EnvelopeEnd = 0.0001f;

// The pitch index is clamped: a high coarse setting or the LFO's pitch depth would read past
// the table.
int32_t KV720PitchIndex(int64_t Cents) { return int32_t(std::clamp<int64_t>(Cents, 0, KV720PitchStepCount - 1)); }

// The assert is the only check here, so callers pass the index through KV720PitchIndex first.
uint32_t KV720PitchStep(int32_t Index)
{
    assert(Index >= 0 && Index < KV720PitchStepCount);
    return KV720Tables().PitchSteps[Index];
}

// The product is formed in 64 bits because a step times Fine can exceed 32. With Step 1000000 and
// Fine -8 the change is -976, giving 999024.
uint32_t FineTuned(uint32_t Step, int32_t Fine) { return uint32_t(int64_t(Step) + int64_t(Step) * Fine / 8192); }

// Cents above the root + 6000, folded by whole octaves into 1200..9599.
int64_t FoldedPitch(float Pitch)
{
    const int64_t P = Round(double(Pitch) + 6000);
    // Adding 1200 after the first remainder keeps the result positive for very low pitches too. P
    // = -100 becomes 2300, and on the other side P = 9700 becomes 8500.
    if (P < 1200)
        return ((P + 307200) % 1200 + 1200) % 1200 + 1200;
    if (P > 9599)
        return P % 1200 + 8400;
    return P;
}

// Past the pulse width the wave restarts from its beginning.
inline float WarpRead(const float* Wave, uint32_t Phase, uint32_t Width)
{
    // Width 0 leaves the wave whole, as every phase passes the test and nothing is subtracted. At
    // half the phase range the first half of the wave plays twice per cycle.
    return Wave[(Phase >= Width ? Phase - Width : Phase) >> KV720WaveShift];
}

// The band-limited mode: the mean of the wave over the span (From, To] the phase moved.
inline float MeanRead(const float* Wave, uint32_t From, uint32_t To, uint32_t Width)
{
    // Unsigned subtraction gives the right span even when the phase wrapped between From and To. A
    // move of 3 x 2^22 averages three reads going back from To; anything below two steps is a
    // single read.
    const uint32_t Steps = (To - From) / KV720HQStep;
    if (Steps <= 1)
        return WarpRead(Wave, To, Width);
    float Sum = 0;
    uint32_t P = To;
    for (uint32_t K = 0; K < Steps; ++K, P -= KV720HQStep)
        Sum += WarpRead(Wave, P, Width);
    return Sum / float(Steps);
}

// The pulse width under the LFO, 8 bits below the phase's scale.
inline uint32_t ModulatedWidth(double Offset, int32_t PW)
{
    // PW x 32768 shifted up by 8 equals PW << 23, so with no offset this matches the unmodulated
    // width for 0..511. Clamping to 24 bits before the shift stops the LFO from wrapping a wide
    // pulse round to a narrow one.
    const int64_t W = Round(Offset) + int64_t(PW & 511) * 32768;
    return uint32_t(std::clamp<int64_t>(W, 0, 0xFFFFFF)) << 8;
}

// Gives the factor that multiplies sin w to form the biquad's alpha, so a larger result damps
// more. For the single low-pass, Resonance 0 gives about 0.117 and 8 about 1.835. Resonance must
// not exceed 8, which keeps the divisor positive.
double KV720FilterQ(int32_t Type, double Resonance)
{
    return 1 / ((Type == ftLowPass2 ? 9.033203125 : 8.544921875) - Resonance);
}

// An Audio EQ Cookbook biquad, normalised by a0.
struct TKV720Biquad {
    double B0 = 0, B1 = 0, B2 = 0, A1 = 0, A2 = 0;

    void Design(int32_t Type, const TKV720FilterStep& Step, double Q)
    {
        // The table holds a quarter of the sine and cosine, hence the factor of 4. The band-pass
        // takes a fixed alpha and ignores Q; both low-pass types share the default branch.
        const double SinW = 4.0 * Step.Sin4, CosW = 4.0 * Step.Cos4;
        const double Alpha = Type == ftBandPass ? SinW / 2 : SinW * Q;
        const double A0 = 1 + Alpha;
        switch (Type) {
        case ftHighPass:
            B0 = B2 = (1 + CosW) / 2 / A0;
            B1 = -(1 + CosW) / A0;
            break;
        case ftBandPass:
            B0 = Alpha / A0;
            B1 = 0;
            B2 = -Alpha / A0;
            break;
        default:
            B0 = B2 = (1 - CosW) / 2 / A0;
            B1 = (1 - CosW) / A0;
        }
        A1 = -2 * CosW / A0;
        A2 = (1 - Alpha) / A0;
    }

    // The histories belong to the caller, so one set of coefficients can serve two stages and a
    // redesign keeps the signal's past. Each older value must be moved before the newer one is
    // overwritten.
    double Run(double X, double& X1, double& X2, double& Y1, double& Y2) const
    {
        const double Y = B0 * X + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
        X2 = X1;
        X1 = X;
        Y2 = Y1;
        Y1 = Y;
        return Y;
    }
};

// Input -1..1 to the curve; beyond full scale the curve holds its end.
float ShapeThrough(const int16_t* Curve, float X, bool Interpolate)
{
    constexpr float Half = KV720ShaperSteps / 2;
    // Pos runs from 0 to 8192, with silence at 4096. At full scale the interpolating branch also
    // reads entry 8193, which is why the curves carry a guard value.
    const float Pos = (std::fmax(-1.0f, std::fmin(X, 1.0f)) + 1) * Half;  // a NaN reads the top
    if (!Interpolate)
        return Curve[Round(Pos)] * (1 / 32767.0f);
    const int32_t I = int32_t(Pos);
    const float Frac = Pos - float(I);
    return (Curve[I] + Frac * float(Curve[I + 1] - Curve[I])) * (1 / 32767.0f);
}

} // namespace

TKV720::TKV720() { Reset(); }

// Assigns only the settings part of the object; phases, envelope and filter histories carry on.
void TKV720::Default() { static_cast<TKV720Params&>(*this) = TKV720Params{}; }

void TKV720::Reset()
{
    VCOPhase1 = VCOPhase2 = VCOLast1 = VCOLast2 = 0;
    LFO1Phase = 0;
    xd1 = xd2 = yd1 = yd2 = wd1 = wd2 = zd1 = zd2 = 0;
    Amp = 0;
    EMode = KVEnvOff;
    Timer = 0;
    // The negative mark makes the next block start at its own cut-off instead of ramping from an
    // old one.
    LastFCut = -1;
}

// The comparison relies on the order of the envelope modes, where release and off follow sustain.
// Amp is kept, so a note struck during release climbs from the level it finds. Timer restarts even
// for a legato note.
void TKV720::StartEnvelope()
{
    if (EMode > KVEnvSustain) {
        EMode = KVEnvAttack;
        SSCount = 0;
    }
    Timer = 0;
}

uint32_t TKV720::LFOStep() const
{
    // At LFO1Freq 50 the exponent is zero and the step gives one cycle per second; 0 gives about
    // 0.03 Hz. RateScale keeps that speed at other mixing rates.
    return uint32_t(Round(std::exp((LFO1Freq - 50) * 0.07) * 97391.54866213152 * KV720Tables().RateScale));
}

void TKV720::WriteParams(uint8_t* Block) const
{
    const auto Source = Fields();
    for (int32_t I = 0; I < KV720ParamCount; ++I)
        PutLE32(Block + 4 * I, uint32_t(*Source[I]));
}

void TKV720::ReadParams(const uint8_t* Data, size_t Size)
{
    uint8_t Block[KV720ParamsSize];
    // The current settings fill the block first, so the bytes Data doesn't cover decode back to
    // what they were. The values are stored unchecked; Render_32FM bounds those that pick a wave,
    // filter or curve.
    WriteParams(Block);
    std::memcpy(Block, Data, std::min<size_t>(Size, KV720ParamsSize));
    auto Target = Fields();
    for (int32_t I = 0; I < KV720ParamCount; ++I)
        *Target[I] = int32_t(GetLE32(Block + 4 * I));
}

TKV720::TEnvelopeRates TKV720::EnvelopeRates() const
{
    // The attack counts samples at every rate; decay and release keep their durations.
    const float RateExponent = float(KV720Tables().RateScale);
    TEnvelopeRates R;
    // With AAtt 15 the increment is about 0.00916, so the rise from 0 to 0.5 takes 55 samples.
    R.AttackInc = float(std::exp((-25 - AAtt) * 0.1) * 0.5);
    // Decay multiplies once per sample, so the factor is raised to 44100 / rate: at 88200 Hz its
    // square root is applied twice as often. ADec 25 at 44100 Hz gives about 0.99977, which halves
    // the level in roughly 3050 samples.
    R.DecayFactor = std::pow(0.9997f + float(ADec) * 0.0000029f, RateExponent);
    R.ReleaseFactor = std::pow(
        0.99999f - (float(std::exp((1 - ARel * 0.01) * std::log(1000.0))) - 1) * 0.00000699f, RateExponent);
    R.SustainHolds = ASus >= 100;
    // ASus is in tenths of a second: 73 at 44100 Hz is 321930 samples. ASusLvl 50 makes the floor
    // 0.25, half of the envelope's top.
    R.SustainTime = int64_t(ASus) * KV720Tables().Rate / 10;
    R.SustainFloor = float(ASusLvl) * 0.005f;
    return R;
}

// Advances the envelope by one sample, with at most one change of mode per call. Sustain leaves
// Amp at the level decay reached, and SSCount counts only when the sustain is timed. Release ends
// by snapping to zero below 0.0001, as multiplying alone would only creep towards it.
void TKV720::StepEnvelope(const TEnvelopeRates& R)
{
    switch (EMode) {
    case KVEnvAttack:
        Amp += R.AttackInc;
        if (Amp >= KV720EnvelopeTop) {
            Amp = KV720EnvelopeTop;
            EMode = KVEnvDecay;
        }
        break;
    case KVEnvDecay:
        Amp *= R.DecayFactor;
        if (Amp <= R.SustainFloor)
            EMode = KVEnvSustain;
        break;
    case KVEnvSustain:
        if (!R.SustainHolds && ++SSCount >= R.SustainTime)
            EMode = KVEnvRelease;
        break;
    case KVEnvRelease:
        if (Amp >= KV720EnvelopeEnd)
            Amp *= R.ReleaseFactor;
        else {
            Amp = 0;
            EMode = KVEnvOff;
        }
        break;
    }
}

void TKV720::Render_32FM(float* Buffer, int32_t Length)
{
    if (Length <= 0)
        return;
    const TKV720Tables& T = KV720Tables();
    const auto Wave = [this](int32_t Type) -> const float* {
        // A type outside the built-in four, or type 4 with no user shape, falls back to the sine.
        if (Type >= 0 && Type < 4)
            return WaveTables[Type];  // sine, triangle, square, saw
        return Type == 4 && UserShape ? UserShape : WaveTables[wtSine];
    };
    const float* Wave1 = Wave(Osc1Type);
    const float* Wave2 = Wave(Osc2Type);
    const float* LFOWave = LFOShapeTables[std::clamp(LFO1Shape, 0, 9)];
    const int32_t Filter = FilterType >= ftLowPass && FilterType <= ftNone ? FilterType : ftNone;

    // Ring modulation takes its share from the plain mix. RMAmount 256 gives Rm 0.5 and A 0, so
    // only the product of the oscillators is heard; with RMAmount 0 and OscMix 64 the oscillators
    // enter at 0.375 and 0.125.
    const double Rm = RMAmount / 512.0;
    const double A = 0.5 - Rm;
    const double M = OscMix * A / 256;
    const double Fm = FMAmount / 256.0;

    float CutStart, CutInc;
    // Keeping the goal at zero or above means it can never be mistaken for the -1 mark tested
    // next.
    const float CutGoal = std::max(CurLevels.FCut * 16384, 0.0f);
    if (LastFCut == -1.0f)
        LastFCut = CutGoal;
    SetupRamp(CutInc, LastFCut, CutStart, CutGoal, 16384 * MixRampRes, Length);

    // The scale is inverted: FRes 1 gives 0, the least damping, and FRes 0 gives 8, the most.
    const double Res = std::clamp((1 - double(CurLevels.FRes)) * 8, 0.0, 8.0);
    double Q = KV720FilterQ(Filter, Res);

    // Depth is in the target's own unit. At LFO1Amount 256 an LFO value of 1 moves the pitch by
    // 600 cents or the pulse width by its whole 24-bit range; for the cut-off it stays a plain
    // factor.
    double Depth = LFO1Amount / 256.0;
    if (LFO1Target == ltPitch)
        Depth *= 600;
    else if (LFO1Target == ltResonance)
        Depth *= Res;
    else if (LFO1Target == ltPulseWidth)
        Depth *= 16777216;

    const int64_t Pitch = FoldedPitch(CurLevels.Pitch);
    // The coarse offset is added after folding, so it can leave the folded range: 9599 plus 36
    // semitones is 13199, which the index clamp holds at 11999.
    const int64_t Base1 = Pitch + 100 * int64_t(Osc1Coarse);
    const int64_t Base2 = Pitch + 100 * int64_t(Osc2Coarse);
    const uint32_t Step1 = FineTuned(KV720PitchStep(KV720PitchIndex(Base1)), Osc1Fine);
    const uint32_t Step2 = FineTuned(KV720PitchStep(KV720PitchIndex(Base2)), Osc2Fine);
    const uint32_t Width1 = uint32_t(PW1) << 23;
    const uint32_t Width2 = uint32_t(PW2) << 23;

    const TEnvelopeRates Rates = EnvelopeRates();
    const uint32_t LFOInc = LFOStep();
    // Read once, so a change of the flag takes effect at the next block.
    const bool HQ = KV720HQ;

    TKV720Biquad Biquad;
    // No table step is negative, so the first filtered sample always designs the filter.
    int32_t DesignedStep = -1;
    double DesignedQ = 0;
    double Cut = CutStart;

    for (int32_t K = 0; K < Length; ++K) {
        LFO1Phase += LFOInc;
        const double L = LFOWave[LFO1Phase >> KV720WaveShift];
        const double Mod = L * Depth;

        uint32_t S1 = Step1, S2 = Step2;
        if (LFO1Target == ltPitch && L != 0) {
            const int64_t D = Round(Mod);
            S1 = FineTuned(KV720PitchStep(KV720PitchIndex(Base1 + D)), Osc1Fine);
            S2 = FineTuned(KV720PitchStep(KV720PitchIndex(Base2 + D)), Osc2Fine);
        }
        uint32_t W1 = Width1, W2 = Width2;
        if (LFO1Target == ltPulseWidth) {
            W1 = ModulatedWidth(Mod, PW1);
            W2 = ModulatedWidth(Mod, PW2);
        }

        VCOPhase1 += S1;
        const double O1 = HQ ? MeanRead(Wave1, VCOLast1, VCOPhase1, W1) : WarpRead(Wave1, VCOPhase1, W1);
        VCOLast1 = VCOPhase1;
        // Frequency modulation scales oscillator 2's step by the sample just read from oscillator
        // 1, so the order matters. At FMAmount 256 a value of 1 doubles the step and -1 stops it;
        // a negative term works because the phase wraps modulo 2^32.
        VCOPhase2 += S2 + uint32_t(Round(S2 * Fm * O1));
        const double O2 = HQ ? MeanRead(Wave2, VCOLast2, VCOPhase2, W2) : WarpRead(Wave2, VCOPhase2, W2);
        VCOLast2 = VCOPhase2;

        if (LFO1Target == ltResonance)
            Q = KV720FilterQ(Filter, std::min(Res + Mod, 8.0));

        const double X = Rm * O1 * O2 + (A - M) * O1 + M * O2;

        // One filter step is 128 units, so FCut 1 alone reaches step 128. At the envelope's top of
        // 0.5, EnvAmt 156 adds 9984, or 78 steps. The clamp catches sums that leave the table.
        double CutOff = Cut + EnvAmt * 128.0 * Amp;
        if (LFO1Target == ltCutOff)
            CutOff *= Mod + 1;
        const int32_t Step = int32_t(std::clamp<int64_t>(Round(CutOff) >> 7, 0, KV720FilterStepCount - 1));
        Cut += CutInc;

        double Y = X;
        if (Filter != ftNone) {
            // Coefficients are recomputed only when the step or Q changes, which saves the
            // divisions on a steady sound.
            if (Step != DesignedStep || Q != DesignedQ) {
                Biquad.Design(Filter, T.FilterSteps[Step], Q);
                DesignedStep = Step;
                DesignedQ = Q;
            }
            Y = Biquad.Run(X, xd1, xd2, yd1, yd2);
            // The second pass reuses the coefficients but needs histories of its own.
            if (Filter == ftLowPass2)
                Y = Biquad.Run(0.75 * Y, wd1, wd2, zd1, zd2);
        }

        // The level is applied before it advances, so a note starting from silence has a first
        // sample of zero. When the envelope is off the output is zero, but oscillators and filter
        // keep running.
        Buffer[K] = EMode < KVEnvOff ? float(Y * Amp) : 0.0f;
        StepEnvelope(Rates);
        // Stops at the largest value, as signed overflow would be undefined.
        if (Timer < INT32_MAX)
            ++Timer;
    }

    // Shaping follows the envelope, so a fading note also moves down the curve and changes its
    // tone. DistThres 10 picks curve index 9, and DistAmt 64 mixes dry and shaped sound equally.
    if (DistThres != 0 && DistAmt != 0) {
        const int16_t* Curve = T.Shapers[std::clamp(DistType, 0, KV720ShaperTypeCount - 1)]
                                        [std::clamp(DistThres, 1, KV720ShaperThresholdCount) - 1];
        const float Wet = DistAmt / 128.0f;
        const float Dry = 1 - Wet;
        const bool Interpolate = KV720Rendering;
        for (int32_t K = 0; K < Length; ++K)
            Buffer[K] = Dry * Buffer[K] + Wet * ShapeThrough(Curve, Buffer[K], Interpolate);
    }
}
