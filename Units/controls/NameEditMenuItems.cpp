// The rename dialog's menu items: colour swatches (the first column's custom, random and recent
// colours, then the palette's squares, a ring marking the selected one) and the icon glyphs.
#include <algorithm>

#include "Units/base/Rounding.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/NameEditForm.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickPopup_Window.h"

namespace {

constexpr int32_t SwatchesPerColumn = 25;
constexpr int32_t RecentSwatchCount = 10;
constexpr uint32_t RingColor = 0xFF000000;

float PaintingScale() { return PaintingMenuWindow ? PaintingMenuWindow->Prop.Scale() : 1; }

// An even side, so that the ring sits on the middle of its swatch.
int32_t SwatchSide() { return RoundInt32(std::max(PaintingScale(), 1.0f) * 14) & ~1; }

// The custom colour's plus: two bars two pixels thick through the middle, each reaching half of
// the remaining half-size to either side.
void DrawPlus(TDIB& DIB, const TRect& R, uint32_t Color)
{
    const int32_t CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
    const int32_t Arm = std::min(R.Right - R.Left, R.Bottom - R.Top) / 4;
    DIB.FillRect({CX - Arm, CY - 1, CX + Arm, CY + 1}, Color, 256);
    DIB.FillRect({CX - 1, CY - Arm, CX + 1, CY + Arm}, Color, 256);
}

} // namespace

void TNameEditForm::SwatchMeasure(TMenuItem& Item, int32_t& W, int32_t& H)
{
    const int32_t S = SwatchSide();
    const int32_t Index = Item.MenuIndex();
    if (Index >= 12) {
        W = H = S;
        return;
    }
    W = S + 4;
    const int32_t ButtonH = ColorBtn->Height();
    const int32_t B = SwatchesPerColumn * S - ButtonH;
    const int32_t C = RoundInt32(double(B) / 12 + 0.5);
    if (Index == 0)
        H = ButtonH;
    else if (Index == 1)
        H = B - RecentSwatchCount * C;
    else
        H = C;
}

void TNameEditForm::SwatchDraw(TMenuItem& Item, TRect R, bool Selected)
{
    if (!PaintingMenuWindow || !PaintingMenuWindow->DIB)
        return;
    TDIB& DIB = *PaintingMenuWindow->DIB;
    const uint32_t Border = OpaqueFromTColor(PaintingMenuWindow->Prop.BorderColor);
    DIB.FillRect(R, Border, 256);
    if (Item.Tag < 0) {
        R.Right -= 2;
        const uint32_t Custom = OpaqueFromTColor(uint32_t(-Item.Tag));
        DIB.FillRect(R, Selected ? Custom : Border, 256);
        DrawPlus(DIB, R, Selected ? Border : Custom);
        return;
    }
    if (R.Right - R.Left != SwatchSide()) {
        R.Right -= 2;
        R.Top += 2;
    }
    DIB.FillRect(R, OpaqueFromTColor(uint32_t(Item.Tag)), 256);
    if (!Selected)
        return;
    const float W = float(R.Right - R.Left), H = float(R.Bottom - R.Top);
    const float D = float(Round(0.8 * std::min((W - 1) / 2, (H - 1) / 2))) + 0.45f;
    DIB.DrawCircle_SA(float(R.Left) + (W - 1) / 2, float(R.Top) + (H - 1) / 2, D - 1.3333333f, D, RingColor,
                      0.6666667f);
}

void TNameEditForm::IconMeasure(int32_t& W, int32_t& H) { W = H = RoundInt32(PaintingScale() * 44); }

void TNameEditForm::IconDraw(TMenuItem& Item, const TRect& R, bool Selected)
{
    if (!PaintingMenuWindow || !PaintingMenuWindow->DIB)
        return;
    const TQuickMenuProp& P = PaintingMenuWindow->Prop;
    TQuickFont Font;
    Font.SetName("QVGlyphsEx");
    Font.SetHeight(float(std::clamp(RoundInt32(P.Scale() * 32), 1, 1000)));
    TRect Box = R;
    PaintingMenuWindow->DIB->DrawText(Font, Item.Caption, Box, 0x801A,
                                      OpaqueFromTColor(Selected ? P.SelTextColor : P.TextColor), 248);
}
