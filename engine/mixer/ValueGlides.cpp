#include "engine/mixer/ValueGlides.h"

#include "Units/base/Rounding.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/SongPlaybackLinks.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr size_t GlideCapacity = 1024;
constexpr int32_t GlideMaxValue = 65536;
constexpr int32_t GlideDoneDistance = 64;

} // namespace

TMixValueGlides::TMixValueGlides(TSongPlaybackLinks& Links, TEngineGUIPosts& Posts) : FLinks(Links), FPosts(Posts)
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

void TMixValueGlides::AddSmoothedControl(int32_t ID, int32_t Target, int32_t Smoothing, int32_t Flags)
{
    Target = std::clamp(Target, 0, GlideMaxValue);
    const double Rate = 1.0 / (1.0 + std::max(Smoothing, 0));
    for (TValueGlide& G : FGlides)
        if (G.ID == ID) {
            G.Goal = Target;
            G.Flags = Flags;
            G.Rate = Rate;
            return;
        }
    if (FGlides.size() >= FGlides.capacity())
        return;
    const int32_t Current = std::clamp(int32_t(Round(FLinks.GetEventValue(ID) * GlideMaxValue)), 0, GlideMaxValue);
    FGlides.push_back({ID, Flags, Current, Target, double(Current), Rate});
}

void TMixValueGlides::Step(bool Rendering)
{
    for (size_t I = FGlides.size(); I-- > 0;) {
        TValueGlide& G = FGlides[I];
        G.State += (G.Goal - G.State) * G.Rate;
        int32_t V = std::clamp(int32_t(Round(G.State)), 0, GlideMaxValue);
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
