// One reviewed picture of three tab shapes with an active tab and of a page half-way through its
// slide, and a probe of the cross-fade itself; drawn with our fonts.
#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Bevel.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/controls/tests/ControlKit.h"

namespace {

constexpr TColor PageColors[2] = {0x00A06030, 0x003070B0};

// Two pages under a fading selector, each with a bevel on it, the first one shown.
struct TTwoPages {
    TTwoPages(TControlKit& Kit, TRect StripAt, TRect PageAt)
        : Strip(Kit.Place<TQuickSheetSelector>(StripAt, nullptr))
    {
        Strip.SetOptions(tsShowPressed | tsStayDown | tsFadeAnim);
        Strip.SetBtnStyle(FS_Sober);
        for (int32_t I = 0; I < 2; ++I) {
            auto& P = Kit.Place<TVectorSheet>(PageAt, nullptr);
            P.SetColor(PageColors[I]);
            P.SetBorderStyle(bsNone);
            auto* Mark = new TVectorBevel(&P);
            Mark->SetParent(&P);
            Mark->SetBounds(20 + 60 * I, 20, 40, 30);
            Mark->SetColor(TColor(0x00E0E0E0));
            P.SetCaption(I == 0 ? u"Left" : u"Right");
            P.SetSheetIndex(I);
            P.SetSelector(&Strip);
            Pages[I] = &P;
        }
        Kit.Step(500);
        Kit.Step(16); // a switch's first frame stands for one frame
    }
    TQuickSheetSelector& Strip;
    TVectorSheet* Pages[2]{};
};

} // namespace

TEST(TabSelectorLook, ShapesAndASlideLookAsReviewed)
{
    TDIB Picture(400, 176, 32, true);
    Picture.FillRect({0, 0, 400, 176}, 0xFF000000, 256);
    {
        TControlKit Kit(TKitFonts::Real);
        const TTabSelectorStyle Styles[] = {tsRoundEnds, tsItalic, tsArrow};
        for (int32_t I = 0; I < 3; ++I) {
            // It grows to its tabs.
            auto& S = Kit.Place<TQuickTabSelector>({8, 8 + 30 * I, 9, 30 + 30 * I}, nullptr);
            S.SetColor(TColor(0x00685848));
            S.QuickFont().SetName("P_Normal");
            S.QuickFont().SetColor(0x00F0F0F0);
            S.SetStyle(Styles[I]);
            S.SetBtnBorderStyle(bsSingle);
            S.SetBtnStyle(FS_Sober);
            TStringList Tabs;
            for (const char16_t* T : {u"Mixer", u"Piano roll", u"Browser"})
                Tabs.Add(T);
            S.SetTabs(Tabs);
            S.SetTabIndex(1);
        }
        Kit.Shown(Kit.Host())->DrawPart(Picture, 0, 0, {0, 0, 400, 96});
    }
    // The real fonts come with the real clock: the slide runs on the virtual one, without text.
    TControlKit Kit;
    TTwoPages Two(Kit, {8, 0, 380, 22}, {8, 22, 208, 92});
    Two.Strip.SetActiveSheet(Two.Pages[1]);
    Kit.Step(75, 15); // half-way
    Kit.Shown(*Two.Pages[1])->DrawPart(Picture, 8, 100, {0, 0, 200, 70});
    ExpectDIBGolden(Picture, VN_TEST_DATA "/TabSelectorLooks.png", 2);
}

TEST(TabSelectorLook, TheOldPageFadesOverTheNewOne)
{
    TControlKit Kit;
    TTwoPages Two(Kit, {0, 0, 300, 24}, {0, 24, 200, 124});
    Two.Strip.SetActiveSheet(Two.Pages[1]);
    Kit.Step(75, 15);
    const int32_t Alpha = Two.Pages[1]->AnimSheetAlpha;
    ASSERT_GT(Alpha, 16);
    ASSERT_LT(Alpha, 240);
    // A point on both pages' backgrounds, away from the bevels.
    const uint32_t Mixed = Kit.Shown(*Two.Pages[1])->ReadPixel(150, 80);
    const uint32_t Old = OpaqueFromTColor(uint32_t(PageColors[0])), New = OpaqueFromTColor(uint32_t(PageColors[1]));
    for (int32_t Shift : {0, 8, 16}) {
        const int32_t Want = (int32_t((Old >> Shift) & 0xFF) * Alpha + int32_t((New >> Shift) & 0xFF) * (256 - Alpha)) / 256;
        EXPECT_NEAR(int32_t((Mixed >> Shift) & 0xFF), Want, 3) << "channel at bit " << Shift;
    }
    Kit.Step(500);
    EXPECT_EQ(Kit.Shown(*Two.Pages[1])->ReadPixel(150, 80), New) << "the new page alone once the slide ends";
}
