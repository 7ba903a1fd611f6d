#include "Units/gui/VectorFormFrame.h"

#include <gtest/gtest.h>

#include <string>

#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "platform/vcl/Application.h"
#include "platform/win/WindowBackend.h"

namespace {

constexpr int32_t FrameCellW = 180, FrameCellH = 110, FrameGap = 10;
constexpr TColor FrameFormColor = 0x3B3731; // the dialogs' colour

uint32_t FramePixel(TColor C) { return SwapRB(uint32_t(C)) | 0xFF000000u; }

} // namespace

// At rest, while the lower right corner is dragged, and half-way through the show sweep, as
// people see them (reviewed by eye; the sheet is the golden).
TEST(VectorFormFrame, GoldensAtRestSizingAndSweeping)
{
    ASSERT_NE(AggFactory, nullptr);
    TApplication App(nullptr);
    auto* Form = new TVectorForm(&App); // for its colours
    Form->SetColor(FrameFormColor);
    TDispMetrics Metrics;
    TVectorFormFrame F;
    F.Width = FrameCellW;
    F.Height = FrameCellH;
    F.NCBorder = {6, 6, 6, 6};
    F.Metrics = &Metrics;
    F.Resizable = true;
    F.BorderColor = FramePixel(FrameFormColor);
    F.SizingBorderCol = Form->SizingBorderCol;
    F.FocusBorderCol = Form->FocusBorderCol;

    TDIB Sheet(3 * FrameCellW + 4 * FrameGap, FrameCellH + 2 * FrameGap, 32, true);
    Sheet.FillRect(Sheet.ClipR(), 0xFF000000, 256);
    auto Cell = [&](int32_t Index, const TVectorFormFrame& Desc) {
        const int32_t X = FrameGap + Index * (FrameCellW + FrameGap);
        TRect Saved;
        Sheet.SaveClipR(Saved);
        Sheet.MoveOrg(X, FrameGap, 1);
        Sheet.MergeClipR({0, 0, FrameCellW, FrameCellH}, 1);
        PaintVectorFormFrame(Sheet, Desc);
        Sheet.MoveOrg(-X, -FrameGap, 1);
        Sheet.RestoreClipR(Saved, 1);
    };
    Cell(0, F);
    TVectorFormFrame Sizing = F;
    Sizing.SizingStep = 1;
    Sizing.LightZone = Sizing.DragZone = 8;
    Cell(1, Sizing);
    TVectorFormFrame Sweep = F;
    Sweep.ShowStep = 0.5f;
    Cell(2, Sweep);
    ExpectDIBGolden(Sheet, std::string(VN_TEST_DATA) + "/vector_form_frames.png", 2);
}

// The form paints its frame itself: the whole window is its client area.
TEST(VectorFormFrame, TheFormPaintsItsFrameOnScreen)
{
    ASSERT_NE(HeadlessBackend(), nullptr);
    TGuiServicesScope Services;
    TApplication App(nullptr);
    auto* Form = new TVectorForm(&App);
    Form->SetBorderStyle(TFormBorderStyle::bsNone);
    Form->SetBorderStyle(vfbsSizable);
    Form->SetColor(0x00102030);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    PumpWindowMessages();
    Form->AbortFX_Active();
    Form->Invalidate_Self();
    PumpWindowMessages();
    auto ScreenAt = [](int32_t X, int32_t Y) {
        return HeadlessBackend()->ComposeScreen({X, Y, X + 1, Y + 1})[0] & 0xFFFFFF;
    };
    EXPECT_EQ(ScreenAt(300, 250), 0x302010u);
    // The frame line: the colour darkened by 76 x its luminance / 256.
    EXPECT_EQ(ScreenAt(100, 250), 0x261606u);
    EXPECT_EQ(ScreenAt(300, 100), 0x261606u);
}

// Without a border the frame line stays unless the form draws no maximized border; without a
// frame only the background is filled.
TEST(VectorFormFrame, ABorderlessFormKeepsItsLineUnlessItDrawsNoMaximizedBorder)
{
    ASSERT_NE(AggFactory, nullptr);
    TDispMetrics Metrics;
    TVectorFormFrame F;
    F.Width = 40;
    F.Height = 30;
    F.Metrics = &Metrics;
    F.BorderColor = FramePixel(0x00102030);
    for (const bool NoMaximizedBorder : {false, true}) {
        F.NoMaximizedBorder = NoMaximizedBorder;
        TDIB DIB(40, 30, 32, true);
        PaintVectorFormFrame(DIB, F);
        EXPECT_EQ(DIB.ReadPixel(0, 15), NoMaximizedBorder ? 0xFF302010u : 0xFF261606u);
        EXPECT_EQ(DIB.ReadPixel(20, 15), 0xFF302010u);
    }
}
