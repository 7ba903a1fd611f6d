#pragma once
// A text label drawn with its own vector font: an optional background of four shapes, sizing
// to its text, ellipsis and wrapping, an engraved disabled look, a sub-pixel horizontal offset
// and a text opacity. What it paints may reach past its bounds (auto-sized text grows from its
// anchored edge), so its outside rectangle is measured from the text.
#include <cstdint>

#include "Units/gui/QuickControls.h"

enum TQuickLabelStyle : uint8_t { QL_Square, QL_Rounded, QL_RoundedTop, QL_RoundedBottom };

enum TQuickLabelOption : uint16_t {
    loAutoSize = 1 << 0,
    loAutoWidth = 1 << 1, // keeps its height
    loKeepInside = 1 << 2,
    loVCenter = 1 << 3,
    loVCenterUpper = 1 << 4, // wins over loVCenter
    loWordWrap = 1 << 5,
    loEndEllipsis = 1 << 6,
    loPathEllipsis = 1 << 7,
    loTransparent = 1 << 8,
    loNoFlicker = 1 << 9, // not consulted: the label never flickers
    loNoClicks = 1 << 10,
    loShowDisabled = 1 << 11, // engraved, one pixel taller
    loNoMoveUp = 1 << 12,
    loHCenter = 1 << 13 // forces centring
};
using TQuickLabelOptions = uint16_t;

class TQuickLabel : public TQuickGraphicControl {
public:
    explicit TQuickLabel(TComponent* AOwner);

    TQuickLabelStyle Style() const { return FStyle; }
    void SetStyle(TQuickLabelStyle Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Stored and repainted only: the drawing does not use it.
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    TQuickLabelOptions Options() const { return FOptions; }
    // Rebuilds the format word; a label made in code draws with 0 until this or the alignment
    // is first written.
    void SetOptions(TQuickLabelOptions Value);
    float XOfs() const { return FXOfs; }
    void SetXOfs(float Value);
    int32_t TextAlpha = 272;
    // The text format word the drawing uses.
    uint32_t DrawFlags() const { return FDrawFlags; }

    void GetRect_Outside(TRect& R) override { R = FRect_Outside; }
    void ChangeScale(int32_t M, int32_t D) override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Loaded() override;
    void Resize() override;

private:
    bool Sizes() const { return FOptions & (loAutoSize | loAutoWidth); }
    void AutoSizeLabel();
    void UpdateTextRect();

    TQuickLabelStyle FStyle = QL_Square;
    uint32_t FDrawFlags = 0;
    TRect FRect_Outside{0, 0, 0, 0};
    float FXOfs = 0;
    TQuickLabelOptions FOptions = loAutoSize;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};
