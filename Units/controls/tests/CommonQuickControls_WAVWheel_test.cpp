/*
 * Draws a strip of 65 grey frames through the strip knob in both draw modes and reads a pixel
 * back, so the grey tells which frames were shown and in what mix.
 */
#include "Units/controls/CommonQuickControls_WAVWheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Units/controls/tests/ControlKit.h"

namespace {
// 65 frames of 8 x 8, frame i flat grey 4i (the last 255), opaque.
std::unique_ptr<TDIBmpList> GreyStrip(TDIBmpDrawMode Mode)
{
    TDIBmp Strip(65 * 8, 8, 32, true);
    for (int32_t i = 0; i < 65; ++i)
        Strip.FillRect({i * 8, 0, i * 8 + 8, 8}, 0xFF000000u | uint32_t(std::min(4 * i, 255)) * 0x010101u, 256);
    Strip.SetILCount(65);
    Strip.DrawMode = Mode;
    auto List = std::make_unique<TDIBmpList>(nullptr);
    List->SetGlyph(Strip);
    return List;
}

int32_t GreyAt(TWAVWheel& W, double P)
{
    TDIB Out(8, 8, 32, true);
    Out.FillRect({0, 0, 8, 8}, 0xFF000000u, 256);
    W.DrawPosition(Out, P, 0, 0);
    return int32_t(Out.GetPixelColor(4, 4) & 0xFF);
}
} // namespace

TEST(WAVWheel, ShowsAndCrossFadesStripFrames)
{
    TControlKit Kit;
    for (TDIBmpDrawMode Mode : {dmNormal, dmAlphaBlend}) {
        auto List = GreyStrip(Mode);
        auto& W = Kit.Place<TWAVWheel>({10, 10, 18, 18}, nullptr);
        W.SetMinMax(1, 64);
        W.SetBmpList(List.get());
        // 32 in 1..64 gives 0.5, which is frame 32 of 0..64, and its grey is 4 * 32 = 128.
        W.SetValue(32);
        ASSERT_EQ(W.SmoothedValue(), 0.5);
        auto Shown = TControlKit::Render(W);
        EXPECT_EQ(Shown->GetPixelColor(4, 4) & 0xFF, 128u) << Mode;
        // Frames 31 and 32 are mixed half and half: (124 + 128) / 2 = 126.
        EXPECT_NEAR(GreyAt(W, 31.5), 126, 1) << Mode;
        EXPECT_EQ(GreyAt(W, 64), 255) << Mode; // the last frame alone
        W.SetOptions(W.Options() | wwNoVisSmoothing);
        EXPECT_EQ(GreyAt(W, 31.4), 124) << Mode;
        EXPECT_EQ(GreyAt(W, 31.6), 128) << Mode;
        // The knob stays in Kit while List dies with this pass, so it has to let go first.
        W.SetBmpList(nullptr);
    }
}
