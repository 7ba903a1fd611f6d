#pragma once
// The hint bar's picture: the dark panel with its round handle, the previewed sample's
// waveform, the hint's text with its icons and shortcut line, the second line, the progress ring
// and the handle's glyph or drag dots. Separate from the window so that it paints into any
// bitmap of the bar's size. Hints change as fast as a knob turns: all but the texts is kept
// from paint to paint until the sample, the ring's step or the handle's look changes.
#include <cstdint>
#include <memory>
#include <string>

#include "Units/gui/QuickFont.h"

class TDIB;
class THQWAVScope;

// What a paint found in the hint's codes.
struct THintBarPainted {
    // 0..1 of the ring; 0 without one.
    double Progress = 0;
    std::u16string HelpTopic;
    bool HandleGlyph = false;
};

class THintBarPainter {
public:
    // Sizes scaled by the main display context.
    THintBarPainter();
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // The handle's hot square, in the bar's coordinates.
    const TRect& HandleR() const { return FHandleR; }
    // Preview: the scope whose sample shows behind the text, or nullptr; DragDots: the bar
    // can be dragged.
    THintBarPainted Paint(TDIB& DIB, const std::u16string& Hint, const std::u16string& Line2, THQWAVScope* Preview,
                          bool DragDots);

    TQuickFont BMFont, SMFont, LMFont, IconFont;

private:
    // What the kept picture shows.
    struct TBaseLook {
        const void* Sample = nullptr;
        int32_t SampleLength = 0, ProgressStep = -1;
        bool HelpMark = false, DragDots = false;
        bool operator==(const TBaseLook&) const = default;
    };
    void PaintBase(const TBaseLook& Look, THQWAVScope* Preview);
    void DrawIcons(TDIB& DIB, const std::u16string& Letters, TRect& TextR);
    void DrawRing(TDIB& DIB, double Progress);
    void DrawDragDots(TDIB& DIB);
    int32_t S(float V) const;

    int32_t FWidth, FHeight, FRadius;
    TRect FHandleR;
    std::unique_ptr<TDIB> FBase;
    TBaseLook FBaseLook;
};

// The icon glyph and colour of a letter code from "b" on.
char16_t HintIconGlyph(char16_t Letter);
uint32_t HintIconColor(char16_t Letter);
