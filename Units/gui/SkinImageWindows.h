#pragma once
// What the drawn skin images need of the windows above the GUI layer: the channel rack, the
// playlist, the mixer, the main window, the editor and the browser install one implementation
// at start-up. Colours named TColor are 0x00BBGGRR; the others are pixel colours.
#include <cstdint>
#include <functional>

#include "Units/gui/DIBmp.h"

class TDIBmpList;
class TDispMetrics;

class TSkinImageWindows {
public:
    virtual ~TSkinImageWindows() = default;

    // The channel rack: its background panel's colour (TColor), context and step cell size.
    virtual uint32_t RackBackColor() = 0;
    virtual const TDispMetrics& RackContext() = 0;
    virtual TPoint StepCellSize() = 0;

    // The playlist window, which may not exist yet.
    virtual bool HasPlaylist() = 0;
    virtual const TDispMetrics& PlaylistContext() = 0;
    virtual void EEAutoModeChanged() = 0;

    // The mixer: its view mode, effect-slot height, plugins panel colour (TColor) and the
    // buttons of its ten effect slots.
    virtual const TDispMetrics& MixerContext() = 0;
    virtual int32_t MixerViewMode() = 0;
    virtual int32_t MixerSlotHeight() = 0;
    virtual uint32_t PluginsPanelColor() = 0;
    virtual void SetSlotButtonBmpList(int32_t Slot, TDIBmpList* List) = 0;

    // The main window: the main context and its time-arrow image list.
    virtual const TDispMetrics& MainContext() = 0;
    virtual TDIBmpList& TimeArrowList() = 0;

    // The editor's track colour (opaque pixel colour, set by its grid look).
    virtual uint32_t EditorTrackColor() = 0;

    // The browser, which may not exist: its compact level and context.
    virtual bool HasBrowser() = 0;
    virtual int32_t BrowserCompactLevel() = 0;
    virtual const TDispMetrics& BrowserContext() = 0;
    virtual void SetSBCompact(int32_t Level) = 0;
};

constexpr int32_t MixerSlotCount = 10;

// Installed by the main window before the first skin is loaded.
extern TSkinImageWindows* SkinImageWindows;

// The look of the check box that the check glyphs are painted with (TColor values). The box is
// transparent, frameless and borderless and blends between its states on press.
struct TSkinCheckBoxLook {
    uint32_t Color = 0; // the rack background with the top byte 0xFF
    uint32_t CheckOffColor = 0x4B4841;
    uint32_t CheckOnColor = 0x08D078;
    int32_t Spacing = 0;
};

// Paints the check box of that look, checked or not, at Context's scaling with Bounds (its
// glyph as large as the bounds) into Dest at (X, Y). The check-box control installs it; without
// it the glyph strips keep their background.
using TPaintSkinCheckBox = std::function<void(const TSkinCheckBoxLook& Look, const TDispMetrics& Context,
                                              const TRect& Bounds, bool Checked, TDIB& Dest, int32_t X, int32_t Y)>;
extern TPaintSkinCheckBox PaintSkinCheckBoxHook;
