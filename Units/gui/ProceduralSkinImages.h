#pragma once
// Skin images drawn at run time at the current display scaling instead of loaded from the skin,
// and the scaled sizes of the editor and browser. The strips and values are shared, created on
// first use and kept for the process; each call redraws them completely. GUI thread only.
#include <cstdint>

#include "Units/gui/BmpLists.h"
#include "Units/gui/SkinImageWindows.h"

// Step buttons of the channel rack: empty, set and set at the locator, each in two shades.
// Ends by building the check glyphs.
void BuildStepButtonImages();
// The check glyphs (off, on) of the rack rows, playlist track headers, mixer and mixer slots.
void BuildProceduralSkinImages();
// The editor ruler's six time arrows into the main window's list; ends by building the
// track-panel corners.
void BuildTimeArrowImages();
// The corner pieces of the playlist's track-header panel, in the editor's track colour.
void BuildTrackPanelImages();
// The scaled sizes of the editor window and the browser.
void UpdateScaledGUIMetrics();

extern TDIBmp* StepButtonStrip;
extern TDIBmpList* RackCheckGlyphs;
extern TDIBmpList* PlaylistCheckGlyphs;
extern TDIBmpList* MixerCheckGlyphs;
extern TDIBmpList* MixerSlotGlyphs;
extern TDIBmpList* TrackPanelCorners;

// The rack's position-LED width, matched to the step buttons' inner box.
extern int32_t StepLEDWidth;
// The time arrow's width (odd), half of it and its height.
extern int32_t TimeArrowWidth;
extern int32_t TimeArrowHalfWidth;
extern int32_t TimeArrowHeight;

// The editor's scaled lengths, named by their design length at 96 pixels per inch.
struct TEditorScaledSizes {
    int32_t Size16 = 0; // also the phase of the track-panel corner's checkerboard
    int32_t PixelSizeRI = 1;
    int32_t Size20 = 0;
    int32_t Size18 = 0;
    int32_t Size20Plus18 = 0;
    float Size10 = 0; // unrounded
    int32_t Size30 = 0;
    int32_t Size16b = 0;
    int32_t Size32 = 0;
    int32_t Size7 = 0;
    bool operator==(const TEditorScaledSizes&) const = default;
};
extern TEditorScaledSizes EditorScaledSizes;

// The browser tree's scaled lengths, from the browser's own context.
struct TBrowserScaledSizes {
    int32_t Size9 = 0;
    int32_t Size7 = 0;
    int32_t Size3 = 0;
    bool operator==(const TBrowserScaledSizes&) const = default;
};
extern TBrowserScaledSizes BrowserScaledSizes;
