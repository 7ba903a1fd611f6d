/*
 * Turns a TEnvelope into drawing geometry and click zones, without drawing and without state of
 * its own. EnvX lays the stages out from left to right, EnvelopeLine builds the bent line on the
 * same positions, and EnvZoneTag takes such positions and finds the wheel tag under an x.
 * LFOPoints steps through a shape table, apart from the stages.
 */
#include "Units/host/engine/PluginEnvPictures.h"

#include <algorithm>
#include <cmath>

#include "Units/audio/TensionCurve.h"

#include "Units/audio/WaveTables.h"
#include "engine/channels/EventControls.h"

namespace {

constexpr int32_t EnvTagDelay = 4098, EnvTagAttack = 4099, EnvTagHold = 4100, EnvTagDecay = 4101,
                  EnvTagRelease = 4103, EnvTagAttackTension = 4110, EnvTagDecayTension = 4111,
                  EnvTagReleaseTension = 4112;
constexpr uint32_t LFOCycle = 1u << 30;

// A stage time of 100 has no width and 65636 fills Third. With Third 80, a Value of 32868 gives
// (32868 - 100) / 65536 * 80 = 40.
double StageWidth(int32_t Value, double Third) { return (Value - 100) / 65536.0 * Third; }

} // namespace

std::array<double, 4> EnvX(const TEnvelope& Env, double Width)
{
    const double Third = Width / 3;
    std::array<double, 4> X{};
    X[0] = StageWidth(Env.Predelay, Third);
    X[1] = X[0] + StageWidth(Env.Attack, Third);
    X[2] = X[1] + StageWidth(Env.Hold, Third);
    // Decay narrows as the sustain rises, having less far to fall: Sustain 64 halves it, 128
    // leaves no width.
    X[3] = X[2] + StageWidth(Env.Decay, Third) * (128 - Env.Sustain) / 128;
    return X;
}

TEnvelopeLine EnvelopeLine(const TEnvelope& Env, double Width, double Height, double Scale)
{
    const std::array<double, 4> X = EnvX(Env, Width);
    const double Sustain = Env.Sustain / 128.0, ReleaseEnd = X[3] + StageWidth(Env.Release, Width / 3);
    const auto Y = [&](double Level) { return Height - Level * Height * Scale; };
    TEnvelopeLine Line;
    Line.Points = {{0, Y(0)}, {X[0], Y(0)}};
    const auto Segment = [&](double X0, double X1, double From, double To, const TTensionParams& Bend) {
        // One point for each whole x strictly between the ends. A stage of no width skips the
        // loop, so X1 - X0 never divides as zero.
        for (double At = std::floor(X0) + 1; At < X1; ++At)
            Line.Points.push_back({At, Y(From + (To - From) * TensionValue(Bend, (At - X0) / (X1 - X0)))});
        Line.Points.push_back({X1, Y(To)});
    };
    Segment(X[0], X[1], 0, 1, Env.TensionParams[etAttack]);
    Line.Points.push_back({X[2], Y(1)});
    Segment(X[2], X[3], 1, Sustain, Env.TensionParams[etDecay]);
    Segment(X[3], ReleaseEnd, Sustain, 0, Env.TensionParams[etRelease]);
    Line.Ends = {{{X[0], Y(0)}, {X[1], Y(1)}, {X[2], Y(1)}, {X[3], Y(Sustain)}, {ReleaseEnd, Y(0)}}};
    return Line;
}

int32_t EnvZoneTag(const std::array<double, 4>& Ends, double X, bool ByTension)
{
    if (X < Ends[0])
        return EnvTagDelay;
    if (X < Ends[1])
        return ByTension ? EnvTagAttackTension : EnvTagAttack;
    if (X < Ends[2])
        return EnvTagHold;
    if (X < Ends[3])
        return ByTension ? EnvTagDecayTension : EnvTagDecay;
    return ByTension ? EnvTagReleaseTension : EnvTagRelease;
}

std::vector<TPicturePoint> LFOPoints(const TEnvelope& Env, int32_t Target, double Width, double Height, double LineWidth,
                                 double Density)
{
    std::vector<TPicturePoint> Points;
    const PWaveT Shape = Env.LFOShapeT ? Env.LFOShapeT : LFOShapeTables[0];
    const double Middle = Height / 2;
    const double Scale = (Height - LineWidth) * Env.LFOAmt / (2.0 * EnvelopeAmountRange(Target));
    const double DelaySteps = (Env.LFOPredelay - 100) / 256.0 * Density;
    // The added 1 keeps the divisor above zero: an LFOAttack of 100 fades over Density steps.
    const double FadeSteps = ((Env.LFOAttack - 100) / 256.0 + 1) * Density;
    // At speed 0 and Density 1 a step is 2^30 / 32, so a cycle takes 32 steps, which is 8 pixels.
    const auto PhaseStep = uint32_t(LFOCycle / (Env.LFOSpeed / 256.0 + 32) / Density);
    const auto Steps = int32_t(Width * 4);
    uint32_t Phase = 0;
    for (int32_t I = 0; I <= Steps; ++I) {
        double Y = Middle;
        if (I >= DelaySteps) {
            const double Fade = std::min(1.0, (I - DelaySteps) / FadeSteps);
            Y = Middle - Shape[Phase >> 16] * Fade * Scale;
            Phase = (Phase + PhaseStep) & (LFOCycle - 1);
        }
        Points.push_back({I / 4.0, Y});
    }
    return Points;
}
