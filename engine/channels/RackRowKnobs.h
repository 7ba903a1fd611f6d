#pragma once
// The knobs of a channel rack row: the pan and volume knobs (or an automation clip's minimum and
// maximum output) and the mixer-track selector, set up and wired to the values behind their
// event IDs. GUI thread.
#include <cstdint>
#include <string>

class TPublicChannel;
class TStepSeqMainLinks;
class TVectorDigiWheel;
class TVectorWheel;

// A user's turn of a row knob: written, shown in the hint bar, recorded and marking the project.
inline constexpr int32_t FrontKnobFlags = 989;
inline constexpr int32_t FrontKnobMax = 12800;
inline constexpr int32_t FrontKnobSpeed = 800;
inline constexpr int32_t MixerTrackWheelMax = 103;

// Range, speed, IDs and change handlers; then UpdateFrontKnobs.
void SetupFrontKnobs(TVectorWheel& Pan, TVectorWheel& Vol, TPublicChannel& C);
// Default, detent and hint of the channel's kind; any smoothing in progress cancelled.
void UpdateFrontKnobs(TVectorWheel& Pan, TVectorWheel& Vol, const TPublicChannel& C);
// 41 x 24, tracks 0..103 shown as numbers ("---" for none); a change writes the channel's
// target track and makes it the mixer's current track, a double click shows the mixer at it.
void SetupMixerTrackWheel(TVectorDigiWheel& W, TPublicChannel& C, TStepSeqMainLinks& Main);
std::u16string MixerTrackText(int32_t Track);
