#pragma once
// The mix routine's value glide list (the smoothed controls): controls moving to a new value
// (0..65536) a step per tick through a parameter smoother. Changed and stepped under the mixer
// lock and the notes lock; the list is reserved, so neither allocates.
#include "Units/audio/Smoothing.h"
#include "engine/channels/EventValueLinks.h"

#include <cstdint>
#include <vector>

class TEngineGUIPosts;
class TSongPlaybackLinks;
class TSongState;

struct TValueGlide {
    int32_t ID;
    int32_t Flags;  // SetEventValue flags
    int32_t Value;  // current, 0..65536
    int32_t Goal;
    TSmoothingParams Smoother;
    TSmoothingMem State;
};

class TMixValueGlides : public TValueGlides {
public:
    TMixValueGlides(TSongPlaybackLinks& Links, TEngineGUIPosts& Posts, const TSongState& Song);

    bool FindGoal(int32_t ID, int32_t& Goal) override;
    void RemoveGlides(int32_t ID) override;
    // A new glide's time is (11^(|SmoothSpeed|/1024) - 1) x 100 ms (0: the value at the next
    // tick), on three poles for a positive speed and one otherwise; a glide of ID in progress
    // only takes the new target and flags.
    void AddSmoothedControl(int32_t ID, int32_t Target, int32_t SmoothSpeed, int32_t Flags) override;
    // A new glide's target joins the controls touched in this take, for undo and recording to
    // see it as set by hand and playback to leave it.
    bool TouchGlideTargets = true;
    // In ticks at the song's tempo.
    double SmoothingTicks(int32_t SmoothSpeed) const;
    // The value ID is gliding to, else its current one, in the target's own range.
    int32_t GetSmoothedEventValue(int32_t ID);

    // Once per tick, last entry first; finished glides land exactly on their goal and leave.
    void Step(bool Rendering);
    bool Empty() const { return FGlides.empty(); }
    const std::vector<TValueGlide>& Glides() const { return FGlides; }

private:
    TSongPlaybackLinks& FLinks;
    TEngineGUIPosts& FPosts;
    const TSongState& FSong;
    std::vector<TValueGlide> FGlides;
};
