#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/tests/FakeSkinImageWindows.h"

namespace {

// As the forms set them: fading on press, clicked on the press, staying down.
class TFormCheckBox : public TVectorCheckBox {
public:
    explicit TFormCheckBox(TComponent* AOwner) : TVectorCheckBox(AOwner)
    {
        SetFXType(FX_Blend);
        SetOptions(Options() | tbDirectClick | tbHasDownGlyph | tbTransparent);
        SetOptions2(tbStayDown);
        SetCaption(u"Snap");
        BeginLoading();
        EndLoading();
    }
    using TVectorCheckBox::ChangeScale;
};

// The mark alone, G at (2, 2) of a bitmap over an opaque grey.
constexpr uint32_t Grey = 0xFF808080;
std::unique_ptr<TDIB> Mark(const TVectorCheckLook& Look, int32_t Size, int32_t Step)
{
    auto D = std::make_unique<TDIB>(Size + 4, Size + 4, 32, true);
    D->FillRect(D->GetRect(), Grey, 256);
    static const TDispMetrics M;
    PaintVectorCheckMark(*D, {2, 2, 2 + Size, 2 + Size}, Look, Step, M);
    return D;
}

int32_t Channel(uint32_t C, int Shift) { return int32_t((C >> Shift) & 0xFF); }
// Within Tol per colour channel.
bool Near(uint32_t A, uint32_t B, int32_t Tol)
{
    for (int Shift : {0, 8, 16})
        if (std::abs(Channel(A, Shift) - Channel(B, Shift)) > Tol)
            return false;
    return true;
}

} // namespace

// The height, floored at a quarter of it, against the font's nice height, never above the height.
TEST(VectorCheckBox, MarkSizeFromHeightAndFont)
{
    TControlKit Kit(TKitFonts::Real);
    auto& A = Kit.Place<TVectorCheckBox>({10, 10, 110, 25}, nullptr);
    auto& B = Kit.Place<TVectorCheckBox>({10, 40, 110, 80}, nullptr);
    auto& Small = Kit.Place<TVectorCheckBox>({10, 90, 110, 96}, nullptr);
    for (TVectorCheckBox* C : {&A, &B, &Small}) {
        C->BeginLoading();
        C->EndLoading();
        C->QuickFont().SetHeight(8);
        ASSERT_EQ(C->QuickFont().GetNiceHeight(1.0), 11);
        C->SetCheckSize(0); // measured again with this font
    }
    EXPECT_EQ(A.GlyphHeight(), 11);
    EXPECT_EQ(B.GlyphHeight(), 11);
    EXPECT_EQ(B.GlyphWidth(), 11);
    EXPECT_EQ(Small.GlyphHeight(), 6);
    EXPECT_EQ(A.CheckStyle(), VCS_RoundLed);
    EXPECT_EQ(A.Style(), FS_VectorTransparent);
    EXPECT_EQ(A.CheckOffColor(), 0x4B4841u);
    EXPECT_EQ(A.CheckOnColor(), 0x2850E8u);
    EXPECT_EQ(A.CheckGlossColor(), 0xE0FFFFu);
    EXPECT_EQ(A.FXType(), FX_None);
}

TEST(VectorCheckBox, ExplicitSizeScales)
{
    TControlKit Kit;
    auto& C = Kit.Place<TFormCheckBox>({10, 10, 110, 25}, nullptr);
    C.SetCheckSize(13);
    EXPECT_EQ(C.GlyphHeight(), 13);
    C.ChangeScale(3, 2);
    EXPECT_EQ(C.CheckSize(), 19);
    EXPECT_EQ(C.GlyphHeight(), 19);
}

// With the blend the mark follows the check through the effect; without it, it keeps its look.
TEST(VectorCheckBox, ClickFadesTheMarkOnTheClock)
{
    TControlKit Kit;
    auto& C = Kit.Place<TFormCheckBox>({10, 10, 110, 25}, nullptr);
    Kit.Click(C, {5, 7});
    EXPECT_TRUE(C.Checked());
    const int32_t Start = C.FXStep();
    EXPECT_LT(Start, FXFull);
    Kit.Step(64);
    EXPECT_GT(C.FXStep(), Start);
    Kit.Step(400);
    EXPECT_EQ(C.FXStep(), FXFull);
    Kit.Click(C, {5, 7});
    EXPECT_FALSE(C.Checked());
    Kit.Step(400);
    EXPECT_EQ(C.FXStep(), 0);

    auto& Plain = Kit.Place<TFormCheckBox>({10, 40, 110, 55}, nullptr);
    Plain.SetFXType(FX_None);
    const auto Before = Kit.Render(Plain, Grey);
    Kit.Click(Plain, {5, 7});
    Kit.Step(400);
    EXPECT_TRUE(Plain.Checked());
    EXPECT_EQ(Plain.FXStep(), 0);
    const auto After = Kit.Render(Plain, Grey);
    EXPECT_EQ(DrawnBounds(*Before, Grey), DrawnBounds(*After, Grey));
    for (int32_t x = 0; x < Before->Width(); ++x)
        EXPECT_EQ(Before->ReadPixel(x, 7), After->ReadPixel(x, 7));
}

// Beside the gloss the lamp body shows the off colour, then the on colour, darkened by 8. A
// 40-pixel LED: body to radius 17.1, gloss to 15.2 across.
TEST(VectorCheckBox, LampBodyGoesFromOffToOn)
{
    const TVectorCheckLook Look;
    const double cx = 2 + 20.0, Beside = 15;
    const auto Off = Mark(Look, 40, 0), Half = Mark(Look, 40, 6144), On = Mark(Look, 40, FXFull);
    const auto Probe = [&](const TDIB& D) { return D.ReadPixel(int64_t(cx + Beside), 22); };

    EXPECT_TRUE(Near(Probe(*Off), OpaqueFromTColor(BrightenColor(Look.Off, -8)), 6)) << std::hex << Probe(*Off);
    EXPECT_TRUE(Near(Probe(*On), OpaqueFromTColor(BrightenColor(Look.On, -8)), 8)) << std::hex << Probe(*On);
    EXPECT_TRUE(Near(Probe(*Half), OpaqueFromTColor(BrightenColor(MixColors(Look.On, Look.Off, 128), -8)), 6))
        << std::hex << Probe(*Half);
}

// Fully checked the flat mark stands on its tip: stroke at the top centre, the corners empty,
// the dot at its largest in the on colour.
TEST(VectorCheckBox, FlatCheckedIsADiamondWithTheLargestDot)
{
    TVectorCheckLook Look;
    Look.Style = VCS_Flat;
    const auto Off = Mark(Look, 40, 0), On = Mark(Look, 40, FXFull);
    const int32_t c = 22, Near1 = 2 + 3;
    EXPECT_NE(On->ReadPixel(c, 3), Grey);               // the tip's stroke
    EXPECT_EQ(On->ReadPixel(Near1, Near1), Grey);       // an empty corner
    EXPECT_NE(Off->ReadPixel(Near1 + 1, Near1 + 1), Grey); // the square's corner
    EXPECT_TRUE(Near(On->ReadPixel(c, c), OpaqueFromTColor(Look.On), 2));
    EXPECT_EQ(Off->ReadPixel(c, c), Grey); // no dot unchecked
    // The dot's radius: (40 - 5 x 4 - 2) x 0.5 + 0.5 = 9.5 fully checked.
    EXPECT_TRUE(Near(On->ReadPixel(c + 7, c), OpaqueFromTColor(Look.On), 2));
    EXPECT_EQ(On->ReadPixel(c + 11, c), Grey);
}

// Made by the test itself: VN_UPDATE_GOLDENS=1 build/ci-asan/controls_tests --gtest_filter='VectorCheckBox.Golden*'
TEST(VectorCheckBox, GoldenOfTheFourStyles)
{
    TControlKit Kit;
    TDIB Picture(3 * 24 + 4, 4 * 24 + 4, 32, true);
    Picture.FillRect(Picture.GetRect(), 0xFF303438, 256);
    static const TDispMetrics M;
    for (int32_t Style = VCS_RoundLed; Style <= VCS_FlatRound; ++Style)
        for (int32_t k = 0; k < 3; ++k) {
            TVectorCheckLook Look;
            Look.Style = TVectorCheckBoxCheckStyle(Style);
            const TRect G{4 + k * 24, 4 + Style * 24, 4 + k * 24 + 19, 4 + Style * 24 + 19};
            PaintVectorCheckMark(Picture, G, Look, k * 6144, M);
        }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/VectorCheckStyles.png", 2);
}

// The skin's check glyph strips, painted with the real mark once the controls start.
// Made by the test itself: VN_UPDATE_GOLDENS=1 build/ci-asan/controls_tests --gtest_filter='VectorCheckBox.SkinCheck*'
TEST(VectorCheckBox, SkinCheckGlyphsWithTheRealMark)
{
    TControlKit Kit;
    for (int32_t PPI : {96, 144}) {
        SCOPED_TRACE(PPI);
        const TPaintSkinCheckBox Installed = PaintSkinCheckBoxHook;
        TFakeSkinImageWindows Windows(PPI);
        PaintSkinCheckBoxHook = Installed; // over the fake's plain mark
        BuildProceduralSkinImages();
        ASSERT_TRUE(PlaylistCheckGlyphs && RackCheckGlyphs);
        ExpectDIBGolden(*PlaylistCheckGlyphs->Glyph(), std::string(VN_TEST_DATA) + "/SkinChecksPlaylist" + std::to_string(PPI) + ".png", 2);
        ExpectDIBGolden(*RackCheckGlyphs->Glyph(), std::string(VN_TEST_DATA) + "/SkinChecksRack" + std::to_string(PPI) + ".png", 2);
    }
}
