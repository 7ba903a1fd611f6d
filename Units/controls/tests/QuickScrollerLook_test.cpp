#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/QuickScrollerProbe.h"

namespace {

constexpr TQuickScrollerStyle AllStyles[] = {ssDefault, ssSimple,    ssSimpleOpaque, ssSimpleTransparent,
                                             ssSober,   ssSoberOpaque, ssArrowEnds,  ssRoundedEnds};

enum class TLook { Rest, Hovered, Pressed, Pages, Selecting };
constexpr TLook AllLooks[] = {TLook::Rest, TLook::Hovered, TLook::Pressed, TLook::Pages, TLook::Selecting};

// A scroller of Style in Look, set up before it is first shown.
class TStyledScroller : public TScrollerProbe {
public:
    TStyledScroller(TQuickScrollerStyle Style, TTrackBarOrientation Orientation, TLook Look)
        : TScrollerProbe(nbSlideKnob | (Look == TLook::Pages ? nbPages : 0) | (Look == TLook::Selecting ? nbCanSelect : 0),
                         Orientation)
    {
        SetColor(TColor(0x00A08070));
        SetStyle(Style);
        SetBtnStyle(Style == ssDefault ? FS_RuvFlat2 : FS_Sober);
        if (Look == TLook::Pages) {
            SetMinMax(0, 40);
            SetPosition(20);
        } else if (Look == TLook::Selecting) {
            SetMinMax(0, 100, 5);
            SetSel(30, 60, false, 0);
        } else {
            SetPosition(40);
        }
    }
};

// Shown on the host at its own place (nothing shown before lies beneath it) and taken from the
// window, hovered or pressed over the knob's middle.
std::unique_ptr<TDIB> ShowLook(TControlKit& Kit, TQuickScrollerStyle Style, TTrackBarOrientation Orientation, TLook Look)
{
    const int32_t i = int32_t(Look);
    const TRect Bounds = Orientation == trVertical ? TRect{280 + i * 22, 10, 298 + i * 22, 130}
                                                   : TRect{10 + (i % 2) * 130, 10 + (i / 2) * 24, 130 + (i % 2) * 130, 28 + (i / 2) * 24};
    auto& S = Kit.Place<TStyledScroller>(Bounds, Style, Orientation, Look);
    const TRect K = S.Knob->BoundsRect();
    const TPoint Middle{(K.Right - K.Left) / 2, (K.Bottom - K.Top) / 2};
    if (Look == TLook::Hovered)
        Kit.MouseMove(*S.Knob, Middle);
    if (Look == TLook::Pressed)
        Kit.MouseDown(*S.Knob, Middle);
    Kit.Step(400);
    auto Shown = Kit.Shown(S);
    if (Look == TLook::Pressed)
        Kit.MouseUp(*S.Knob, Middle);
    Kit.MouseMove(Kit.Host(), {390, 290});
    Kit.Step(400);
    return Shown;
}

} // namespace

// Every style, both ways round, at rest, hovered, pressed, in page mode and selecting.
TEST(QuickScrollerLook, GalleryLooksAsReviewed)
{
    TDIB Picture(880, 330, 32, true);
    Picture.FillRect({0, 0, 880, 330}, 0xFF303030, 256);
    int32_t Row = 0;
    for (TQuickScrollerStyle Style : AllStyles) {
        TControlKit Kit;
        int32_t Column = 0;
        for (TLook Look : AllLooks) {
            auto H = ShowLook(Kit, Style, trHorizontal, Look);
            H->DrawPart(Picture, 4 + Column * 126, 4 + Row * 24, {0, 0, H->Width(), H->Height()});
            auto V = ShowLook(Kit, Style, trVertical, Look);
            V->DrawPart(Picture, 4 + (Row * 5 + Column) * 22, 200, {0, 0, V->Width(), V->Height()});
            ++Column;
        }
        ++Row;
    }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/ScrollerGallery.png", 1);
}
