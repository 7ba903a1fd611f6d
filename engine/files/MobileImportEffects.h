#pragma once
// How an effect of a mobile-edition song lands in the mixer: the track it goes to, the
// mixer-track state file that brings its plugin, and the plugin parameters its settings become.
#include <cstdint>
#include <string>
#include <vector>

class TVNMEffect;

struct TMobileEffectParam {
    int32_t Index;
    double Value; // 0..1 before scaling
    bool operator==(const TMobileEffectParam&) const = default;
};

inline constexpr int32_t NoMobileEffectTrack = -1;

// NoMobileEffectTrack when the bus lies beyond the mixer's last insert track.
int32_t MobileEffectTargetTrack(const TVNMEffect& Effect);
// "Reverb", "Delay", ...: the state file's name without extension.
std::u16string MobileEffectStateName(const TVNMEffect& Effect);
std::vector<TMobileEffectParam> MobileEffectParams(const TVNMEffect& Effect);

// A float of the song on an integer scale 0..Limit: rounded, clamped, NaN giving 0.
int32_t ScaledLevel(double Value, int32_t Scale, int32_t Limit);
