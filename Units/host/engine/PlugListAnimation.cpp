/*
 * Computes where and how strongly each picker tile is drawn, one clock tick at a time. The curve
 * functions turn elapsed milliseconds into shares, which reach StepPlugItems through
 * TPlugListAnimStep. For each tile that step updates the pulse, glides the centre and opacity
 * toward their targets, and then derives the drawn centre and the zone from the glided centre, so
 * that order matters.
 */
#include "Units/host/engine/PlugListAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/host/engine/PlugListLayout.h"

namespace {

constexpr float OpenRate = 0.003f;     // the opening's share per ms
constexpr float CloseSpreadMax = 5;     // tiles fly out to six times their distance
constexpr float FadeRate = 0.004f;      // the hovered tile's FadePos per ms
constexpr float FadeMax = 100;
constexpr float SinkRate = 0.002f;      // other tiles' AnimPos per ms
constexpr float FilteredAlpha = 0.15f;
constexpr int32_t FarAway = -30000;
constexpr double GlideMSAtDefault = 300; // 1 % of a tile's way left after this long
constexpr double DefaultSmoothingFactor = 128;

// 0 at Share 0 to 1 at Share 1, fast at first.
float EaseOut(float Share) { return 1.f - (std::pow(101.f, 1.f - Share) - 1.f) * 0.01f; }

float Approach(float Value, float Target, float Speed) { return Target + (Value - Target) * Speed; }

void Pulse(TPlugItem& I, float Distance, bool DragArmed)
{
    if (DragArmed) {
        I.AnimPos = 0;
        return;
    }
    // The sign of AnimStep is the direction, and an overshoot is reflected: 0.95 plus 0.1 gives
    // 1.05, which becomes 0.95 on the way down. A step too long to reflect is held at the far end.
    I.AnimPos += I.AnimStep * Distance;
    if (I.AnimPos > 1) {
        I.AnimPos = std::max(0.f, 2 - I.AnimPos);
        I.AnimStep = -std::fabs(I.AnimStep);
    } else if (I.AnimPos < 0) {
        I.AnimPos = std::min(1.f, -I.AnimPos);
        I.AnimStep = std::fabs(I.AnimStep);
    }
}

} // namespace

float PickerOpenCurve(float ListAnimStep) { return EaseOut(std::min(1.f, std::max(0.f, ListAnimStep) * OpenRate)); }

float PickerCloseShare(float FadeAnimStep) { return EaseOut(std::max(0.f, FadeAnimStep) / 1000.f); }

float PickerCloseSpread(float FadeAnimStep) { return PickerCloseShare(FadeAnimStep) * CloseSpreadMax + 1; }

float PickerPulseSpeed(double TempoBPM)
{
    double Beats = TempoBPM;
    if (Beats <= 80)
        Beats *= 2;
    else if (Beats > 160)
        Beats /= 2;
    return float(Beats / 30000);
}

float PickerItemMSpeed(int32_t FrameMS, int32_t AnimationLevel, int32_t SmoothingFactor)
{
    if (AnimationLevel <= 1 || FrameMS <= 0 || SmoothingFactor <= 0)
        return 0;
    // With the factor at 128 and 10 ms frames the glide takes 30 frames, so each leaves
    // 0.01^(1/30), about 0.858, of the way.
    const double GlideMS = GlideMSAtDefault * SmoothingFactor / DefaultSmoothingFactor;
    return float(std::exp(std::log(0.01) / (GlideMS / FrameMS)));
}

float PickerGlowPos(float Relative, bool ItemTile)
{
    const float Spread = ItemTile ? 0.05f : 0.1f;
    return 0.5f + (std::clamp(Relative, 0.f, 1.f) - 0.5f) * Spread;
}

float TargetAnimAlpha(const TPlugItem& I) { return I.Visible ? (I.Filtered ? FilteredAlpha : 1.f) : 0.f; }

void PlaceZone(TPlugItem& I)
{
    if (!I.Visible) {
        I.ZoneR = {FarAway, FarAway, FarAway, FarAway};
        return;
    }
    // Only the corner is rounded, so the zone keeps the tile's exact size while it glides.
    const int32_t L = int32_t(std::lround(I.CenterX - I.TileWidth() * 0.5f));
    const int32_t T = int32_t(std::lround(I.CenterY - I.TileHeight() * 0.5f));
    I.ZoneR = {L, T, L + I.TileWidth(), T + I.TileHeight()};
}

void StepPlugItems(TPlugItems& Items, const TPlugListAnimStep& S)
{
    // Raising the one-frame share to the number of frames makes a late tick move the tiles as far
    // as several punctual ones would.
    const float Speed = std::pow(S.ItemMSpeed, float(std::max(1, S.Frames)));
    for (int32_t i = 0; i < int32_t(Items.size()); ++i) {
        TPlugItem& I = *Items[size_t(i)];
        if (i == S.Hovered) {
            Pulse(I, S.TickMS * S.PulseSpeed, S.DragArmed);
            I.FadePos = std::min(FadeMax, I.FadePos + FadeRate * S.TickMS);
        } else {
            I.AnimPos = std::max(0.f, I.AnimPos - SinkRate * S.TickMS);
            I.FadePos = 0;
        }
        // Half a sine wave softens both ends: AnimPos 0.25 gives about 0.146, and 0.5 gives 0.5.
        I.AnimOfs = I.AnimPos > 0 ? (std::sin((I.AnimPos - 0.5f) * std::numbers::pi_v<float>) + 1) / 2 : 0;
        I.MCenterX = Approach(I.MCenterX, I.OrigCenterX, Speed);
        I.MCenterY = Approach(I.MCenterY, TargetCenterY(I, S.Scaling), Speed);
        I.AnimAlpha = Approach(I.AnimAlpha, TargetAnimAlpha(I), Speed);
        I.CenterX = S.AnimCenterX + (I.MCenterX - S.AnimCenterX) * S.Spread;
        I.CenterY = I.MCenterY;
        PlaceZone(I);
    }
}
