#pragma once
// The routing cables' geometry: from the current strip to the send knobs of the tracks it sends
// to, in the current panel and, for tracks docked elsewhere, down to the panels' bottoms and up
// again in the other panel; plus the cables' opacity and wobble. Single precision throughout,
// as the cables are drawn. Pure arithmetic, so that the window only paints what this says.
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixerLayout.h"

#include <array>
#include <cstdint>
#include <vector>

// P: start, first control, second control, end, wobble vector (x and y each). x in the panel's
// content coordinates (scroll position added), y in its cable box's.
struct TCablePoints {
    std::array<float, 10> P{};
    int32_t TrackNum = 0;  // whose send knob sets the cable's opacity
};

using TPanelCables = std::array<std::vector<TCablePoints>, MixerDockPanels>;

struct TCableStrip {
    bool HasKnob = false;  // the current track sends to it
    int32_t Panel = 1;
    float KnobX = 0;  // its send knob's centre, its panel's scroll position added
};

struct TCableInput {
    double Scale = 1;
    int32_t StripWidth = 0;
    int32_t SendRowTop = 0, SendRowHeight = 0;
    float LineWidth = 1.4f;
    // The cable boxes' tops and heights in their panels.
    int32_t BoxTop = 0;
    std::array<int32_t, MixerDockPanels> BoxHeight{};
    int32_t Current = 0;
    float CurrentX = 0;  // the current strip's centre, its panel's scroll position added
    std::array<TCableStrip, FXTrackCount> Strips{};
};

TPanelCables ComputeCables(const TCableInput& In);

// max(1.075 x s, 1.4), 1.15 times that in wide modes.
float CableLineWidth(double Scale, bool Wide);
// dx itself from 2.5 strips on, a parabola nearer.
float CableEase(float Dx, int32_t StripWidth);
// A send at level 0 still shows a third of full opacity.
int32_t CableAlpha(int32_t SendLevel);
// The wobble's share of cable Index at amplitude A and phase Phi.
float CableWobble(float A, float Phi, int32_t Index);
