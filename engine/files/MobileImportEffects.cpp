/*
 * Translates one mobile effect into mixer terms through separate lookups: a target track, a state
 * file name and a list of plugin parameters. EffectType() drives all three, and in
 * MobileEffectParams it also decides the static_cast, so a type number must mean the same effect
 * in every switch and table here. Parameter values come out unclamped; ScaledLevel is the step
 * that bounds a value and makes it an integer.
 */
#include "engine/files/MobileImportEffects.h"

#include <cmath>

#include "Units/base/Rounding.h"
#include "engine/files/VNMobileFile.h"
#include "engine/mixer/FXTrack.h"

namespace {

constexpr int32_t LimiterTrack = 1;
constexpr int32_t FirstTrackOfBusses = 5;

double DelayBeatValue(uint8_t Beat)
{
    switch (Beat) {
    case 4: return 0.25;
    case 8: return 0.5;
    case 16: return 0.75;
    case 32: return 1.0;
    default: return 0.0;
    }
}

} // namespace

int32_t ScaledLevel(double Value, int32_t Scale, int32_t Limit)
{
    // NaN fails both range comparisons below, so without this test it would reach the integer
    // conversion, whose result is undefined. The range is checked in double for the same reason:
    // with scale and limit 128, 1.5 becomes 192 and returns 128 before any cast.
    if (std::isnan(Value))
        return 0;
    const double Scaled = Value * Scale;
    if (Scaled <= 0)
        return 0;
    if (Scaled >= Limit)
        return Limit;
    return int32_t(Round(Scaled));
}

int32_t MobileEffectTargetTrack(const TVNMEffect& Effect)
{
    if (Effect.EffectType() == 0)
        return LimiterTrack;
    switch (Effect.BusType) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 4;
    case 3: return 3;
    case 4: {
        // Added in 64 bits so that a huge BusIndex cannot overflow. Index 0 gives track 5, index
        // -1 still passes as track 4, and -2 is refused.
        const int64_t Track = int64_t(Effect.BusIndex) + FirstTrackOfBusses;
        return Track >= FirstTrackOfBusses - 1 && Track <= LastInsertFXTrack ? int32_t(Track) : NoMobileEffectTrack;
    }
    default: return 2;
    }
}

std::u16string MobileEffectStateName(const TVNMEffect& Effect)
{
    static const char16_t* const Names[] = {u"Limiter", u"Reverb", u"Delay",  u"EQ",     u"Amp",
                                            u"Filter",  u"Compressor", u"Bit Crusher", u"Stereo widener", u"Phaser"};
    const int32_t Type = Effect.EffectType();
    return Type >= 0 && Type < int32_t(std::size(Names)) ? Names[Type] : u"";
}

std::vector<TMobileEffectParam> MobileEffectParams(const TVNMEffect& Effect)
{
    // Folds two gains into one balance: wet 1 and dry 0 give 1, wet 0 and dry 1 give 0, equal
    // gains give 0.5.
    const double Mix = 0.5 + (double(Effect.WetGain) - double(Effect.DryGain)) / 2;
    switch (Effect.EffectType()) {
    case 0: {
        const auto& E = static_cast<const TVNMLimiter&>(Effect);
        return {{0, E.OutputGain}};
    }
    case 1: {
        const auto& E = static_cast<const TVNMReverb&>(Effect);
        return {{0, E.Time}, {1, E.Brightness}, {2, E.StereoSpread}, {3, Mix}, {4, E.Kind / 2.0}, {5, E.Quality / 2.0}};
    }
    case 2: {
        const auto& E = static_cast<const TVNMDelay&>(Effect);
        return {{0, E.Feedback}, {1, Mix}, {2, DelayBeatValue(E.Beat)}, {3, (E.Timing - 1) / 2.0}};
    }
    case 3: {
        const auto& E = static_cast<const TVNMEqualizer&>(Effect);
        return {{0, E.Gain1 / 10.0}, {1, E.Gain2 / 10.0}, {2, E.Gain3 / 10.0}};
    }
    case 4: {
        const auto& E = static_cast<const TVNMDistortion&>(Effect);
        return {{0, E.Gain}, {1, E.Kind - 1.0}};
    }
    case 5: {
        const auto& E = static_cast<const TVNMFilter&>(Effect);
        // The order of kinds is reversed: 7 becomes 1, 8 becomes 0.5 and 9 becomes 0.
        return {{0, E.Cutoff}, {1, E.Resonance}, {2, 1 - (E.Kind - 7) / 2.0}};
    }
    case 6: {
        const auto& E = static_cast<const TVNMCompressor&>(Effect);
        // Ratio 1..10 and attack 1..1000 each map to 0..1; the subtraction makes the lowest
        // setting land on 0.
        return {{10, E.Threshold},
                {11, (E.Ratio - 1) / 9.0},
                {12, (E.Attack - 1) / 999.0},
                {13, (E.Release - 10) / 2999.0},
                {14, E.OutputGain / 30.0}};
    }
    case 7: {
        const auto& E = static_cast<const TVNMBitcrusher&>(Effect);
        return {{2, E.Frequency}, {3, (E.Bits - 1) / 15.0}};
    }
    case 8: {
        const auto& E = static_cast<const TVNMStereoWidener&>(Effect);
        return {{0, E.Width / 5.0}};
    }
    case 9: {
        const auto& E = static_cast<const TVNMPhaser&>(Effect);
        return {{0, (E.Rate - 0.01) / 19.99},
                {1, E.Depth},
                {2, E.Feedback / 0.9},
                {3, (E.FreqLow - 50) / 21950.0},
                {4, (E.FreqHigh - 50) / 21950.0}};
    }
    default: return {};
    }
}
