#pragma once
// The mix routine's value glide list: controls moving to a new value (0..65536) a step per tick,
// each step a one-pole move of the smoothing state towards the goal. Changed and stepped under
// the mixer lock and the notes lock; the list is reserved, so neither allocates.
#include "engine/channels/EventValueLinks.h"

#include <cstdint>
#include <vector>

class TEngineGUIPosts;
class TSongPlaybackLinks;

struct TValueGlide {
    int32_t ID;
    int32_t Flags;  // SetEventValue flags
    int32_t Value;  // current, 0..65536
    int32_t Goal;
    double State;   // the exact glide position
    double Rate;    // share of the distance covered per tick
};

class TMixValueGlides : public TValueGlides {
public:
    TMixValueGlides(TSongPlaybackLinks& Links, TEngineGUIPosts& Posts);

    bool FindGoal(int32_t ID, int32_t& Goal) override;
    void RemoveGlides(int32_t ID) override;
    // Smoothing: the glide's time constant in ticks (0 or less sets the value at the next tick).
    void AddSmoothedControl(int32_t ID, int32_t Target, int32_t Smoothing, int32_t Flags) override;

    // Once per tick, last entry first; finished glides land exactly on their goal and leave.
    void Step(bool Rendering);
    bool Empty() const { return FGlides.empty(); }
    const std::vector<TValueGlide>& Glides() const { return FGlides; }

private:
    TSongPlaybackLinks& FLinks;
    TEngineGUIPosts& FPosts;
    std::vector<TValueGlide> FGlides;
};
