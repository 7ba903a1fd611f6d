/*
 * Computes a periodic wave from a 32-bit phase and multiplies it by the level of a multi-point
 * curve. Update turns the integer knobs into a prepared shape and a phase step, so it has to run
 * after a knob changes. Params_Init picks a note's start phase, and Params_Process then advances
 * the phase and writes the product for each block. A global oscillator takes its start phase from
 * GlobalPos, which jumps rewrite. Loading is split in two: values are read into separate fields
 * and reach the live ones only on commit.
 */
#include "Units/audio/MLFO.h"

#include <algorithm>
#include <cmath>

#include "Units/audio/StreamFields.h"
#include "Units/base/Rounding.h"

namespace {
constexpr double Cycle = 4294967296.0;       // 2^32
constexpr double PhasePerUnit = 6871947.6736; // 2^32 / 625
constexpr double MaxStep = 805306368.0;       // 3/16 cycle
constexpr double SpeedUnit = 1.0 / 65536;

// A phase from a real value, kept to the 32-bit range (extreme knobs would otherwise wrap).
uint32_t ClampPhase(double X)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(Round(X), 0, 4294967295));
}

// Phase advance by a real amount, wrapping at one cycle.
uint32_t WrapPhase(double X)
{
    // fmod leaves a value within one cycle either side of 0; adding a cycle makes it positive and
    // the cast drops whole cycles. An advance of -1/4 cycle becomes 3/4.
    return static_cast<uint32_t>(static_cast<uint64_t>(Round(std::fmod(X, Cycle)) + static_cast<int64_t>(Cycle)));
}

// An exponential knob: 0 gives 0 and 65536 gives 10000, which times PhasePerUnit is 16 cycles per
// time unit.
float SpeedFactor(double Speed)
{
    return static_cast<float>(std::exp(static_cast<double>(static_cast<float>(Speed * SpeedUnit)) * std::log(10001.0)) - 1);
}
} // namespace

void LFOShape_Init(TFreeShape& Shape, float Tension, float Skew, float PulseWidth, bool Unipolar)
{
    InitTensionCurve(Shape.TensionParams, Tension);
    Shape.UnipolarTension = Unipolar;
    const double W = PulseWidth, K = Skew;
    // A positive width ends the rise early: 0.5 puts this at half a cycle, and the wave stays at 1
    // from there on.
    Shape.PulseTime2 = W <= 0 ? 4294967295u : ClampPhase((1 - W) * Cycle - 1);
    double M = ((1 - W) / 2 - K * (1 - std::abs(W))) * Cycle;
    // Keeps the turning point at 1 or later, because its phase becomes a divisor below when the
    // width is not negative.
    M = std::max(std::min(M, static_cast<double>(Shape.PulseTime2) - 1), 1.0);
    Shape.MiddleTime = ClampPhase(M);
    if (W >= 0) {
        Shape.PulseTime1 = Shape.MiddleTime;
    } else {
        // A negative width widens the low part: with width -0.5 and no skew, the fall ends at 1/4
        // cycle and the rise starts at 3/4.
        Shape.PulseTime1 = ClampPhase(M + W * Cycle);
        if (Shape.PulseTime1 == 0)
            Shape.PulseTime1 = 1;
    }
    Shape.AttSpeed = static_cast<float>(2.0 / Shape.PulseTime1);
    // A wave that ends before its turning point never rises: any finite slope will do.
    const double Rise = static_cast<double>(Shape.PulseTime2) - Shape.MiddleTime;
    Shape.DecSpeed = static_cast<float>(2.0 / std::max(Rise, 1.0));
}

float LFOShape_Value(const TFreeShape& Shape, uint32_t Phase)
{
    float B;
    if (Phase > Shape.PulseTime2)
        B = 1;
    else if (Phase < Shape.PulseTime1)
        B = 1 - Phase * Shape.AttSpeed;
    else if (Phase < Shape.MiddleTime)
        B = -1;
    else
        B = static_cast<float>(Phase - Shape.MiddleTime) * Shape.DecSpeed - 1;
    // Unipolar tension bends the whole 0..1 range once. The other form bends the distance from 0
    // and restores the sign, so both halves of the wave bend alike.
    if (Shape.UnipolarTension)
        return static_cast<float>(2 * TensionValue(Shape.TensionParams, (B + 1) * 0.5) - 1);
    const float F = static_cast<float>(TensionValue(Shape.TensionParams, std::abs(B)));
    return B < 0 ? -F : F;
}

uint32_t LFOShape_MidPoint(const TFreeShape& Shape)
{
    // Halfway up the rise, where the raw wave is about 0. Without skew or pulse width this is
    // 3221225472, three quarters of a cycle.
    return ((Shape.PulseTime2 - Shape.MiddleTime) >> 1) + Shape.MiddleTime + 1;
}

// The full knob of 65536 gives 625 / 10000, or 0.0625 units per cycle.
double SpeedToPhase(double Speed) { return Cycle / SpeedFactor(Speed) / PhasePerUnit; }

double PhaseToSpeed(double CycleLength)
{
    // Inverts SpeedFactor: a cycle length of 625 needs a factor of 1, which is a knob value of
    // about 4932.
    const float Ln = static_cast<float>(std::log(static_cast<double>(static_cast<float>(Cycle / (CycleLength * PhasePerUnit))) + 1));
    return static_cast<float>(Ln / std::log(10001.0)) / SpeedUnit;
}

TMLFO::TMLFO()
{
    ID = meidLFO;
    FCenterLevel = 0.5;
    FCaps &= static_cast<TME_Caps>(~MEC_Decay);
    Default();
    Update();
}

std::unique_ptr<TCustomMEnvelope> TMLFO::NewInstance() const { return std::make_unique<TMLFO>(); }

std::unique_ptr<TCustomMEnvelope> TMLFO::Clone() const
{
    std::unique_ptr<TCustomMEnvelope> Copy = TCustomMEnvelope::Clone();
    TMLFO& L = static_cast<TMLFO&>(*Copy);
    // The shared phase is copied too, so the clone's global oscillator goes on from the same
    // position.
    L.LFOStep = LFOStep;
    L.LFOProcessStep = LFOProcessStep;
    L.GlobalPos = GlobalPos;
    return Copy;
}

void TMLFO::Default()
{
    // The speed, tension, skew and width knobs keep their values, and the caller must run Update
    // for the cached shape and steps.
    Flags = 0;
    Enabled = true;
    PhaseOfs = 0;
    PointNums = TMEnvPointNums{};
    Points.assign(1, TMEnvPoint{});
    Points[0].Level = 0.5f;
}

// Point 0's delta is the pre-delay, so it moves too.
bool TMLFO::Point_CanMove(int32_t Index) const { return Index >= 0 && Index < NumPoints(); }

void TMLFO::Update()
{
    TCustomMEnvelope::Update();
    // Two nested exponentials give fine control at low tension: 128 reaches about 1e18, while 64
    // reaches only about 1675. The sign is put back afterwards.
    const float A = static_cast<float>(std::abs(static_cast<double>(Tension)) * 0.0078125);
    const float C = static_cast<float>(static_cast<float>(std::exp(A * std::log(21.0)) - 1) * 0.05);
    const float T = static_cast<float>(std::exp(C * std::log(static_cast<double>(1e18f))) - 1);
    LFOShape_Init(Shape, Tension < 0 ? -T : (Tension > 0 ? T : 0.0f), static_cast<float>(Skew * 0.00390625),
                  static_cast<float>(PW * 0.0078125), (Flags & ME_UnipolarTension) != 0);
    LFOStep = GetStep(FTimeScale);
    // Freezing stops only the advance in Params_Process; jumps use LFOStep and still move the
    // phase.
    LFOProcessStep = (Flags & ME_Frozen) ? 0 : LFOStep;
}

uint32_t TMLFO::GetStep(double Scale) const
{
    // The cap of 3/16 cycle per step applies after scaling, so a large Scale cannot make the phase
    // leap further.
    const double Step = std::min(static_cast<double>(SpeedFactor(Speed)) * PhasePerUnit * Scale, MaxStep);
    return static_cast<uint32_t>(std::max<int64_t>(Round(Step), 0));
}

double TMLFO::GetPhaseOfs() const { return PhaseOfs / Cycle; }

void TMLFO::SetPhaseOfs(double Value) { PhaseOfs = WrapPhase(Value * Cycle); }

void TMLFO::ResetGlobalPos() const { GlobalPos = LFOShape_MidPoint(Shape) + PhaseOfs; }

void TMLFO::Params_Init(TMEnvParams& P) const
{
    P.ADSRMul[0] = P.ADSRMul[1] = P.ADSRMul[3] = 1;
    P.ADSRMul[2] = 0;
    P.SusLevelOfs = 0;
    TCustomMEnvelope::Params_Init(P);
    // Notes of a global LFO join the shared phase; any other note starts on the rise near 0,
    // shifted by the phase offset.
    P.LFOPos = (Flags & ME_Global) ? GlobalPos : LFOShape_MidPoint(Shape) + PhaseOfs;
}

void TMLFO::Params_Process(TMEnvParams& P, double Time) const
{
    auto InPreDelay = [&P] { return P.PointNum == 0 && P.Mode < mmFinished && P.Pos < 1; };
    double U = Time;
    // Worked out before the base call, which advances P. With Pos 0.75, Step 0.05 and a block of
    // 10, the pre-delay takes 5 more units and the oscillator runs for the other 5.
    if (InPreDelay() && P.Step > 0) // only the part of the block after the pre-delay runs
        U = std::max(Time + (P.Pos - 1) / P.Step, 0.0);
    TCustomMEnvelope::Params_Process(P, Time);
    if (InPreDelay())
        return;
    P.LFOPos += WrapPhase(U * LFOProcessStep);
    P.LFOOutLevel = P.OutLevel * LFOShape_Value(Shape, P.LFOPos);
}

void TMLFO::Params_JumpTo(TMEnvParams& P, double Time) const
{
    TCustomMEnvelope::Params_JumpTo(P, Time);
    // The phase is computed afresh from the start phase, so the result of a jump does not depend
    // on what played before.
    ResetGlobalPos();
    GlobalPos += WrapPhase(Time * LFOStep);
    P.LFOPos = GlobalPos;
}

void TMLFO::WriteStatePart(TStream& Stream) const
{
    // The order is the stored format: ReadStatePart fills its four knobs and then the phase offset
    // in this same sequence.
    for (int32_t Knob : {Speed, Tension, Skew, PW})
        WriteInt32LE(Stream, Knob);
    WriteInt32LE(Stream, static_cast<int32_t>(PhaseOfs));
}

void TMLFO::ReadStatePart(TStream& Stream, int32_t Version)
{
    for (int32_t& Knob : FLoadedKnobs)
        Knob = ReadInt32LE(Stream);
    // The phase offset came with version 3.
    FLoadedPhaseOfs = Version >= 3 ? static_cast<uint32_t>(ReadInt32LE(Stream)) : 0;
}

void TMLFO::CommitStatePart()
{
    Speed = FLoadedKnobs[0];
    Tension = FLoadedKnobs[1];
    Skew = FLoadedKnobs[2];
    PW = FLoadedKnobs[3];
    PhaseOfs = FLoadedPhaseOfs;
}
