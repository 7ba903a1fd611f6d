/*
 * Ties the shared mixing parts together by reference, so they must outlive the engine.
 */
#include "engine/mixer/VoiceEngine.h"

#include "engine/mixer/PluginHosting.h"

#include <algorithm>

namespace {

constexpr int32_t InterpolationPointsBySetting[9] = {1, 3, 8, 12, 16, 32, 64, 128, 256};

} // namespace

TVoiceEngine::TVoiceEngine(TMixResources& SetMix, TPluginHosting& SetHosting, TSongState& SetSong,
                           TVoiceLinks& SetLinks)
    : Mix(SetMix), Hosting(SetHosting), Song(SetSong), Links(SetLinks), Posts(SetHosting.Posts),
      Random(&GlobalRandom())
{
}

int32_t TVoiceEngine::InterpolationPoints() const
{
    // Settings outside the range take the nearest end: 0 gives 1 point and 12 gives 256; the
    // default 4 gives 12.
    const int32_t Setting = std::clamp(ResamplingQuality, 1, 9);
    return InterpolationPointsBySetting[Setting - 1];
}
