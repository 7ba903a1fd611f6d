/*
 * Moves event values toward their targets, one smoothed step per call of Step. AddSmoothedControl
 * retargets the glide an ID already has or appends one that starts at the current value, so an ID
 * has a single entry and FindGoal can stop at the first match. Step writes every new value through
 * the links and erases the glides that have arrived.
 */
#include "engine/mixer/ValueGlides.h"

#include "Units/base/Rounding.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/SongPlaybackLinks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr size_t GlideCapacity = 1024;
constexpr int32_t GlideMaxValue = 65536;
// About 0.1 percent of the range counts as arrived, so a smoother that only creeps nearer its goal
// still ends.
constexpr int32_t GlideDoneDistance = 64;
// A new target keeps the write and recording flags; the value is given 0..65536 and a glide
// in progress goes on.
constexpr int32_t GlideClearedFlags = EV_Read | EV_ShowHint | EV_PassOn | EV_UpdateControl | EV_Normalised | EV_KeepGlide;
constexpr int32_t ThreePoles = 1;
constexpr int32_t OnePole = 0;
constexpr double ThreePoleShape = 0.999;

} // namespace

TMixValueGlides::TMixValueGlides(TSongPlaybackLinks& Links, TEngineGUIPosts& Posts, const TSongState& Song)
    : FLinks(Links), FPosts(Posts), FSong(Song)
{
    FGlides.reserve(GlideCapacity);
}

bool TMixValueGlides::FindGoal(int32_t ID, int32_t& Goal)
{
    for (const TValueGlide& G : FGlides)
        if (G.ID == ID) {
            Goal = G.Goal;
            return true;
        }
    return false;
}

void TMixValueGlides::RemoveGlides(int32_t ID)
{
    std::erase_if(FGlides, [ID](const TValueGlide& G) { return G.ID == ID; });
}

double TMixValueGlides::SmoothingTicks(int32_t SmoothSpeed) const
{
    // Speed 1024 gives 11 - 1 = 10 tenths, one second; at tempo 120 and 96 PPQ that is 10 * 120 *
    // 96 / 600 = 192 ticks. The sign is ignored here and only selects the poles.
    const float Tenths = float(std::pow(11.0, std::abs(SmoothSpeed) / 1024.0) - 1);
    return Tenths * FSong.MixTempo * FSong.PPQ / 600;
}

int32_t TMixValueGlides::GetSmoothedEventValue(int32_t ID)
{
    int32_t Goal = 0;
    return FindGoal(ID, Goal) ? FLinks.SetEventValue(ID, Goal, EV_Normalised) : FLinks.SetEventValue(ID, 0, EV_Read);
}

void TMixValueGlides::AddSmoothedControl(int32_t ID, int32_t Target, int32_t SmoothSpeed, int32_t Flags)
{
    Target = std::clamp(Target, 0, GlideMaxValue);
    Flags = (Flags & ~GlideClearedFlags) | EV_Normalised | EV_KeepGlide;
    for (TValueGlide& G : FGlides)
        if (G.ID == ID) {
            G.Goal = Target;
            G.Flags = Flags;
            return;
        }
    // Growing the list would allocate, so a new glide is dropped when it is full; retargeting,
    // done above, still works then.
    if (FGlides.size() >= FGlides.capacity())
        return;
    const int32_t Start = std::clamp(int32_t(Round(FLinks.GetEventValue(ID) * GlideMaxValue)), 0, GlideMaxValue);
    TValueGlide G{ID, Flags, Start, Target, {}, {}};
    SetupSmoother(G.Smoother, SmoothSpeed > 0 ? ThreePoles : OnePole, SmoothingTicks(SmoothSpeed), ThreePoleShape);
    // The smoother starts from the current value, so the control does not jump at the first step.
    ResetSmoother(G.State, Start);
    if (TouchGlideTargets)
        FLinks.TouchControl(ID);
    FGlides.push_back(G);
}

void TMixValueGlides::Step(bool Rendering)
{
    // Backwards, so that erasing an entry does not skip another one.
    for (size_t I = FGlides.size(); I-- > 0;) {
        TValueGlide& G = FGlides[I];
        int32_t V = std::clamp(int32_t(Round(ProcessSmoother(G.Smoother, G.State, G.Goal))), 0, GlideMaxValue);
        // An overshoot ends the glide too: going from 100 to a goal of 200, a step to 210 changes
        // the sign of the remaining distance, and the goal is written instead.
        const bool Crossed = (G.Goal - G.Value > 0) != (G.Goal - V > 0) && V != G.Goal;
        const bool Done = Crossed || std::abs(V - G.Goal) <= GlideDoneDistance;
        if (Done)
            V = G.Goal;
        G.Value = V;
        FLinks.SetEventValue(G.ID, V, G.Flags);
        if (!Rendering)
            FPosts.PushMsg(ControlRefreshMsg, G.ID, V);
        if (Done)
            FGlides.erase(FGlides.begin() + ptrdiff_t(I));
    }
}
