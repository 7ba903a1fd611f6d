/*
 * Stands in for the application's windows when skin images are drawn. A test sets the public
 * fields, the drawing code reads them through the overrides, and what it sends back collects in
 * Calls, SlotLists and Paints. Creating the object installs it together with its check-box
 * painter, so no separate call is needed.
 */
#pragma once
// Windows for the drawn skin images: every context at one scaling unless a test sets another,
// a recording of the calls back into the windows, and a check-box painter that paints a plain
// mark. Installed for one scope.
#include <string>
#include <vector>

#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"
#include "testing/ScopedOverride.h"

// The mark: an opaque square in the middle of the box, brighter when checked.
constexpr uint32_t SkinMarkOff = 0xFF606060, SkinMarkOn = 0xFF30C0F0;

// One painter call with its arguments. Dest only tells which bitmap was painted; it is not owned
// and may be gone when the test looks.
struct TSkinCheckBoxPaint {
    uint32_t LookColor;
    int32_t PPI;
    TRect Bounds;
    bool Checked;
    TDIB* Dest;
    int32_t X, Y;
};

class TFakeSkinImageWindows : public TSkinImageWindows {
public:
    explicit TFakeSkinImageWindows(int32_t PPI = 96)
    {
        for (TDispMetrics* M : {&Rack, &Playlist, &Mixer, &Main, &Browser})
            M->SetPPI(PPI);
    }

    TDispMetrics Rack, Playlist, Mixer, Main, Browser;
    // Red is in the low byte: in hex, red 38, green 3C and blue 40.
    uint32_t RackColor = 0x00403C38; // TColor
    TPoint Cell{20, 30};
    bool PlaylistExists = true;
    int32_t ViewMode = 0;
    int32_t SlotHeight = 22;
    uint32_t PluginsColor = 0x00302820;
    TDIBmpList ArrowList{nullptr};
    uint32_t TrackColor = 0xFF5A8CC8;
    bool BrowserExists = true;
    int32_t CompactLevel = 3;

    std::vector<std::string> Calls;
    // One null entry per slot from the start, so a slot that was never given a list reads as null.
    std::vector<TDIBmpList*> SlotLists = std::vector<TDIBmpList*>(MixerSlotCount);
    std::vector<TSkinCheckBoxPaint> Paints;

    uint32_t RackBackColor() override { return RackColor; }
    const TDispMetrics& RackContext() override { return Rack; }
    TPoint StepCellSize() override { return Cell; }
    bool HasPlaylist() override { return PlaylistExists; }
    const TDispMetrics& PlaylistContext() override { return Playlist; }
    void EEAutoModeChanged() override { Calls.push_back("EEAutoModeChanged"); }
    const TDispMetrics& MixerContext() override { return Mixer; }
    int32_t MixerViewMode() override { return ViewMode; }
    int32_t MixerSlotHeight() override { return SlotHeight; }
    uint32_t PluginsPanelColor() override { return PluginsColor; }
    // Slot must lie between 0 and MixerSlotCount - 1, as the index is not checked.
    void SetSlotButtonBmpList(int32_t Slot, TDIBmpList* List) override
    {
        Calls.push_back("SetBmpList " + std::to_string(Slot));
        SlotLists[size_t(Slot)] = List;
    }
    const TDispMetrics& MainContext() override { return Main; }
    TDIBmpList& TimeArrowList() override { return ArrowList; }
    uint32_t EditorTrackColor() override { return TrackColor; }
    bool HasBrowser() override { return BrowserExists; }
    int32_t BrowserCompactLevel() override { return CompactLevel; }
    // Logged, unlike the other contexts, so a test can see whether the browser was asked and where
    // that falls among the other calls.
    const TDispMetrics& BrowserContext() override
    {
        Calls.push_back("BrowserContext");
        return Browser;
    }
    void SetSBCompact(int32_t Level) override { Calls.push_back("SetSBCompact " + std::to_string(Level)); }

private:
    // Bounds gives only the size; the place comes from X and Y. A 16 x 16 box at (10, 20) gets the
    // square from (14, 24) to (22, 32). Integer division keeps the margins equal: a width of 13
    // leaves 3 on both sides of a mark 7 wide.
    void PaintMark(const TSkinCheckBoxLook& Look, const TDispMetrics& Context, const TRect& Bounds, bool Checked,
                   TDIB& Dest, int32_t X, int32_t Y)
    {
        Paints.push_back({Look.Color, Context.PPI, Bounds, Checked, &Dest, X, Y});
        const int32_t W = Bounds.Right - Bounds.Left, H = Bounds.Bottom - Bounds.Top;
        Dest.FillRect({X + W / 4, Y + H / 4, X + W - W / 4, Y + H - H / 4}, Checked ? SkinMarkOn : SkinMarkOff, 256);
    }

    // Both overrides point to this object. Being declared last, they are set up after the fields
    // they expose and end before them.
    vntest::TScopedOverride<TSkinImageWindows*> FInstalled{SkinImageWindows, this};
    vntest::TScopedOverride<TPaintSkinCheckBox> FHook{
        PaintSkinCheckBoxHook, [this](const TSkinCheckBoxLook& Look, const TDispMetrics& Context, const TRect& Bounds,
                                      bool Checked, TDIB& Dest, int32_t X, int32_t Y) {
            PaintMark(Look, Context, Bounds, Checked, Dest, X, Y);
        }};
};
