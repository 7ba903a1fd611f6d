#pragma once
// How the picker's tiles move: the opening and closing curves, the hovered tile's pulse at the
// song's tempo, and each tile's glide toward its place, one step per tick of the animation clock.
#include <cstdint>

#include "Units/host/engine/PlugItem.h"
#include "Units/host/engine/PlugListPresets.h"

// The opening runs from 0 to 1 in 333 ms with a fast start.
float PickerOpenCurve(float ListAnimStep);
// The share of the closing done, 0 at its start: the tiles fly outward and the window fades.
float PickerCloseShare(float FadeAnimStep);
// The tiles' spread while closing: 1 at its start, about 5.417 after 450 ms.
float PickerCloseSpread(float FadeAnimStep);
// The hovered tile's pulse per ms, from the song's tempo kept between 80 and 160 BPM.
float PickerPulseSpeed(double TempoBPM);
// The share of a tile's distance to its target left after one frame: 1 % is left after 300 ms at
// the default smoothing factor, sooner or later as the factor scales; 0 jumps.
float PickerItemMSpeed(int32_t FrameMS, int32_t AnimationLevel, int32_t SmoothingFactor);
// A pointer's relative position across a tile (0..1) mapped into 0.45..0.55, half that spread
// for item tiles.
float PickerGlowPos(float Relative, bool ItemTile);

struct TPlugListAnimStep {
    float TickMS = 0;
    int32_t Frames = 1;
    float PulseSpeed = 0;
    float ItemMSpeed = 0;
    float Spread = 1; // the open or close curve
    float AnimCenterX = 0;
    float Scaling = 1;
    int32_t Hovered = -1;
    bool DragArmed = false;
};

// Pulses the hovered tile, sinks the others back, glides every tile toward its target, and
// places its drawn centre and zone.
void StepPlugItems(TPlugItems& Items, const TPlugListAnimStep& Step);
// The opacity a tile fades to: none while hidden, faint while filtered out.
float TargetAnimAlpha(const TPlugItem& Item);
// Where the tile stands at CenterX, CenterY: its zone, empty and far away while hidden.
void PlaceZone(TPlugItem& Item);
