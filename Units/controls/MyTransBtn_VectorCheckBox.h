#pragma once
// The check box of the dialogs and editors: a check box whose glyph is a vector-drawn mark (a
// glowing round LED in two variants, a square turning into a diamond, or a ring with a dot)
// that fades between its off and on look as the button effect runs. Also paints the skin's
// check glyphs.
#include <cstdint>

#include "Units/controls/MyTransBtn_QuickBtn.h"

class TDispMetrics;
struct TSkinCheckBoxLook;

enum TVectorCheckBoxCheckStyle : uint8_t { VCS_RoundLed, VCS_RoundLed2, VCS_Flat, VCS_FlatRound };

// TColor values.
struct TVectorCheckLook {
    TVectorCheckBoxCheckStyle Style = VCS_RoundLed;
    TColor Off = 0x4B4841;
    TColor On = 0x2850E8;
    TColor Gloss = 0xE0FFFF;
};

// The mark in G of DIB at the effect position FXStep (0 off .. FXFull on), scaled by M.
void PaintVectorCheckMark(TDIB& DIB, const TRect& G, const TVectorCheckLook& Look, int32_t FXStep,
                          const TDispMetrics& M);

class TVectorCheckBox : public TQuickCheckBox {
public:
    explicit TVectorCheckBox(TComponent* AOwner);

    // 0: from the height and the font.
    int32_t CheckSize() const { return FCheckSize; }
    void SetCheckSize(int32_t Value);
    TVectorCheckBoxCheckStyle CheckStyle() const { return FLook.Style; }
    void SetCheckStyle(TVectorCheckBoxCheckStyle Value);
    TColor CheckOffColor() const { return FLook.Off; }
    void SetCheckOffColor(TColor Value);
    TColor CheckOnColor() const { return FLook.On; }
    void SetCheckOnColor(TColor Value);
    TColor CheckGlossColor() const { return FLook.Gloss; }
    void SetCheckGlossColor(TColor Value);

    void DrawGlyph(const TRect& G) override;
    void ChangeScale(int32_t M, int32_t D) override;

protected:
    void Loaded() override;

private:
    void UpdateCheckSize();

    int32_t FCheckSize = 0;
    TVectorCheckLook FLook;
};

// The skin's check glyphs painted with the real mark (the controls' start installs it).
void PaintSkinCheckBox(const TSkinCheckBoxLook& Look, const TDispMetrics& Context, const TRect& Bounds, bool Checked,
                       TDIB& Dest, int32_t X, int32_t Y);
