// The picker's large backdrop glyph drifts with the pointer, by a small share of its distance
// from the window's centre.
#include "Units/host/engine/PlugListPainter.h"

#include <gtest/gtest.h>

#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/host/engine/PlugListLinks.h"

namespace {

constexpr int32_t W = 800, H = 600;

void PaintAt(TDIB& D, TPlugListPainter& Painter, const TPlugList& List, TPoint Mouse)
{
    TPlugListFrame F;
    F.Mouse = Mouse;
    Painter.Paint(D, List, F);
}

struct TCentre {
    double X, Y;
};

// The centre of what Glyph adds over Backdrop, weighted by the green channel.
TCentre InkCentre(const TDIB& Glyph, const TDIB& Backdrop)
{
    double Sum = 0, X = 0, Y = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const double Ink = double(Glyph.ReadPixel(x, y) >> 8 & 0xFF) - double(Backdrop.ReadPixel(x, y) >> 8 & 0xFF);
            Sum += Ink;
            X += Ink * x;
            Y += Ink * y;
        }
    EXPECT_GT(Sum, 0);
    return {X / Sum, Y / Sum};
}

} // namespace

TEST(PlugListPainter, TheBackdropGlyphDriftsWithThePointer)
{
    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    TPlugListLinks Links;
    TPlugList List(0, -1, Links);
    TPlugListPainter Painter(1);
    ASSERT_NE(Painter.BackdropFont, nullptr);
    TPlugListPainter Plain(1);
    Plain.BackdropFont.reset();
    TDIB Backdrop(W, H, 32, true), Glyph(W, H, 32, true);
    PaintAt(Backdrop, Plain, List, {0, 0});

    PaintAt(Glyph, Painter, List, {W / 2, H / 2});
    const TCentre AtCentre = InkCentre(Glyph, Backdrop);
    PaintAt(Glyph, Painter, List, {W / 2 + 1000, H / 2 - 800});
    const TCentre Moved = InkCentre(Glyph, Backdrop);
    EXPECT_NEAR(Moved.X - AtCentre.X, 5, 0.2);
    EXPECT_NEAR(Moved.Y - AtCentre.Y, -6, 0.2);
}
