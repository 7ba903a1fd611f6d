#pragma once
// The geometry of the mixer window's strips: the shared measures (strip width, send row, slot
// rows, meters, knobs and fader) and every strip's place and rectangles in its dock panel, from
// the view mode, the scale, the panel height and the tracks' docking. Pure arithmetic, so that
// the window only places controls where this says.
#include "engine/mixer/FXTrack.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t MixerDockPanels = 3;  // 0 left, 1 middle, 2 right
inline constexpr int32_t NormalMeter = 0;
inline constexpr int32_t CurrentMeter = 1;

struct TMixerStripInput {
    uint8_t DockSide = 1;
    bool Separator = false;
    int32_t IconIndex = 0;
    uint16_t UsedSlots = 0;  // bit i: slot i holds a plugin
};

struct TMixerLayoutInput {
    int32_t ViewMode = 0;
    double Scale = 1;
    int32_t Px = 1;          // the context's pixel size
    int32_t RowSpacing = 0;  // the context's row spacing
    int32_t PanelHeight = 0;
    int32_t ScrollerHeight = 0;  // the middle panel's horizontal scroller
    bool ViewWave = false;
    bool ViewSS = true;
    bool ViewCables = true;
    bool CompPlugList = false;
    bool ViewPPanel = true;
    int32_t TouchRowMin = 0;         // touch input: the least slot row height, else 0
    int32_t SlotFontLineHeight = 0;  // the slot font's preferred line height
    int32_t MuteGlyphHeight = 0;
    int32_t WidestName = 0;  // of the 105 names in the name font, extra spacing included
    float MeterSplitRatio = 0.33333334f;
    std::array<int32_t, MixerDockPanels> ScrollPos{};
    // The side panels' widths before the rebuild: 0 keeps one collapsed.
    std::array<int32_t, MixerDockPanels> PanelWidths{-1, -1, -1};
    std::array<TMixerStripInput, FXTrackCount> Tracks{};
};

// Rectangles of a strip's body (LabelR, MeterR, PlugListR, dBR) are in the strip control's own
// coordinates; the other controls' are in its panel's.
struct TMixerStripPlace {
    bool Placed = false;
    int32_t Panel = 1;
    int32_t LeftGap = 0;
    TRect Bounds;  // the strip control
    std::u16string Text;
    TRect LabelR, MeterR, PlugListR, dBR;
    TRect RecBtn, DelBtn, PluginsBtn, SSWheel, RevSBtn, FlipYBtn, VolSlider, PanWheel, MuteBtn;
    bool HasDelBtn = false;
    bool HasStereo = false;
    std::vector<int32_t> MiniPlugins;  // the slots of the strip's slot list, in order
};

struct TMixerLayout {
    // Fonts.
    int32_t SlotFontSize = 0, NumberFontSize = 0, NameFontSize = 0;
    // Horizontal measures.
    int32_t ButtonSize = 0, SideMargin = 0;
    int32_t StripWidth = 0, SeparatorGap = 0;
    std::array<int32_t, 2> MeterWidth{};
    // Knobs, fader, rows.
    int32_t ExtraSpacing = 0;
    int32_t PanKnobSize = 0, StereoKnobSize = 0, FaderWidth = 0;
    int32_t SendRowTop = 0, SendRowHeight = 0, StackStart = 0;
    bool StereoShown = false;
    int32_t SlotRowCount = 1, SlotRowHeight = 0;
    int32_t IconRowTop = 0;
    bool IconsShown = false;
    // Vertical split.
    int32_t LabelHeight = 0, NameHeight = 0, MeterTop = 0;
    std::array<int32_t, 2> MeterHeight{};
    std::array<int32_t, 2> MeterScaleHeight{};
    int32_t MeterFreeRange = 0;
    int32_t MuteTop = 0, PanTop = 0, PanCentreY = 0, FaderTop = 0, FaderHeight = 0;
    // Panels.
    std::array<int32_t, MixerDockPanels> PanelOrder{0, 1, 2};
    std::array<int32_t, MixerDockPanels> PanelContentWidth{};
    // -1: the middle one, which fills (and every panel before the first layout).
    std::array<int32_t, MixerDockPanels> PanelWidth{-1, -1, -1};
    std::array<std::vector<int32_t>, MixerDockPanels> PanelTracks;  // in placement order
    std::array<TMixerStripPlace, FXTrackCount> Strips;
};

TMixerLayout ComputeMixerLayout(const TMixerLayoutInput& In);

// The strip's number text: "M" and "C" (mode 4 "Master" and "Current") for tracks 0 and 104.
std::u16string MixerStripText(int32_t Track, int32_t ViewMode);

struct TMixerSizeLimits {
    int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 8192, MaxHeight = 8192;
};
TMixerSizeLimits MixerWindowSizeLimits(double Scale, int32_t SideWidths, int32_t MiddleLeftMargin,
                                       int32_t SplitterWidth, int32_t SharedPanelOuterWidth);
