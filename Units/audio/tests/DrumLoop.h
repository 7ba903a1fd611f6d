#pragma once
// A generated drum loop for the stretch tests: each hit is a click followed by a decaying noise
// burst over a low thump, so its peak is its first frame.
#include <cstdint>
#include <vector>

class TWAVSample;

constexpr double DrumHitDecayMS = 80; // time constant of a hit's decay

// Adds a hit of peak Level at frame At (to the end of the sample at most).
void AddDrumHit(TWAVSample& S, int32_t At, float Level);
// Fills a silent sample with Count hits, Spacing seconds apart from frame 0 and alternating
// between two levels; returns their positions.
std::vector<int32_t> MakeDrumLoop(TWAVSample& S, int32_t Count, double Spacing);
// The level of hit i of MakeDrumLoop.
float DrumHitLevel(int32_t i);
