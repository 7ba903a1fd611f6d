// The pieces every link window shares: the presets menu, the controller menu, the operator
// highlighting and the formula curve.
#include "Units/gui/DIBmp.h"
#include "engine/midi/LinkControllerMenu.h"
#include "engine/midi/LinkFormulaCurve.h"
#include "engine/midi/LinkFormulaHighlight.h"
#include "engine/midi/LinkFormulaPresets.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIMessageNames.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

// Checks the helpers behind a link window: two menu fillers, the marking of operators in a
// formula's text, and the sampling, painting and reading of its curve. The menu tests fill a bare
// TMenuItem, click entries and compare what the callback stored. The curve tests compile a
// formula, hand the evaluator to the sampler or the painter, and release it themselves afterwards.
// Painted results are judged by reading pixels back from an in-memory bitmap.
TEST(LinkFormulaPresets, MenuHintsEachFormulaAndHandsItOver)
{
    TMenuItem Menu(nullptr);
    std::u16string Picked;
    FillLinkFormulaMenu(Menu, [&](const std::u16string& Formula) { Picked = Formula; });
    ASSERT_EQ(Menu.Count(), int32_t(LinkFormulaPresets().size()));
    int Headings = 0;
    for (int32_t I = 0; I < Menu.Count(); ++I) {
        TMenuItem& Item = *Menu.Items(I);
        // A line entry must have an empty hint and any other entry a filled one, so comparing the
        // two flags covers both cases at once.
        EXPECT_EQ(Item.IsLine(), Item.Hint.empty()) << I;
        Headings += Item.IsLine();
    }
    EXPECT_EQ(Headings, 3);
    EXPECT_EQ(Menu.Items(0)->Caption, u"-Линейный (абсолютный)");
    EXPECT_EQ(Menu.Items(3)->Caption, u"Лог шкалы");
    Menu.Items(3)->Click();
    EXPECT_EQ(Picked, u"Tension(Input,10)");
    Menu.Items(Menu.Count() - 1)->Click();
    // The factor is 1/7, so the steps 0 to 7 spread over 0 to 1: an input of 0.5 gives Int(4)/7,
    // about 0.571.
    EXPECT_EQ(Picked, u"Int(Input*8)*0.14285714285714285");
    // Every preset compiles.
    for (const TLinkFormulaPreset& P : LinkFormulaPresets())
        if (P.Formula && IsCustomLinkFormula(P.Formula)) {
            // Entries without a formula, and those IsCustomLinkFormula turns down, are skipped.
            // The caller owns the evaluator, and as EXPECT_NE does not end the loop, the release
            // is reached with a null one too.
            TFormulaEval* F = CompileLinkFormula(P.Formula);
            EXPECT_NE(F, nullptr) << Utf16ToUtf8(P.Formula);
            ReleaseLinkFormula(F);
        }
}

TEST(LinkControllerMenu, PseudoControllersThenTheNamedStandardOnes)
{
    // The index in this global list is the controller number, and the empty name at 1 keeps CC #1
    // out of the menu. The list is cleared again once the menu is filled, so that later tests do
    // not see these names.
    GMControllerNames = {"Bank Select", "", "Breath"};
    TMenuItem Menu(nullptr);
    int32_t Picked = -1;
    FillLinkControllerMenu(Menu, [&](int32_t N) { Picked = N; });
    GMControllerNames.clear();
    std::vector<std::u16string> Captions;
    for (int32_t I = 0; I < Menu.Count(); ++I)
        Captions.push_back(Menu.Items(I)->Caption);
    EXPECT_EQ(Captions, (std::vector<std::u16string>{u"-Специальные", u"&Канал послекасания", u"&Клавиша послекасания",
                                                     u"&Питч-бенд", u"&Нота C0", u"-Стандартные контроллеры",
                                                     u"CC #0 (Bank Select)", u"CC #2 (Breath)"}));
    struct TCase {
        int32_t Item, Number;
    };
    // Items 0 and 5 are headings and are not clicked. Item 7 must give 2, the controller's number,
    // not its place among the listed ones.
    for (const TCase& C : {TCase{1, 253}, TCase{2, 254}, TCase{3, 255}, TCase{4, 256}, TCase{7, 2}}) {
        Menu.Items(C.Item)->Click();
        EXPECT_EQ(Picked, C.Number);
    }
}

TEST(LinkFormulaHighlight, EachRunOfOperatorsIsWrapped)
{
    struct TCase {
        std::u16string Text, Shown;
    };
    // U+E5A0 opens a run and U+E5FF closes it. Spaces beside an operator belong to its run, so " <
    // " is wrapped whole, and the seven characters of "^[!%=>]" share one pair of marks.
    for (const TCase& C : {TCase{u"Input", u"Input"}, TCase{u"", u""},
                           TCase{u"1-Input", u"1\uE5A0-\uE5FFInput"},
                           TCase{u"Int(Input*9)/8", u"Int\uE5A0(\uE5FFInput\uE5A0*\uE5FF9\uE5A0)/\uE5FF8"},
                           TCase{u"(a < b) ", u"\uE5A0(\uE5FFa\uE5A0 < \uE5FFb\uE5A0) \uE5FF"},
                           TCase{u"x^[!%=>]", u"x\uE5A0^[!%=>]\uE5FF"}})
        EXPECT_EQ(HighlightFormulaOperators(C.Text), C.Shown);
}

TEST(LinkFormulaCurve, SamplesThreeAPixelClampedToTheUnitRange)
{
    // This runs from -0.5 at input 0 to 1.5 at input 1, so both ends must be clamped.
    TFormulaEval* Steep = CompileLinkFormula(u"Input*2-0.5");
    const std::vector<float> S = SampleFormulaCurve(Steep, 10);
    ReleaseLinkFormula(Steep);
    ASSERT_EQ(S.size(), 30u);
    EXPECT_EQ(S.front(), 0.0f);
    EXPECT_EQ(S.back(), 1.0f);
    // Width 0 without an evaluator still gives one sample, not an empty vector.
    EXPECT_EQ(SampleFormulaCurve(nullptr, 0).size(), 1u);
}

TEST(LinkFormulaCurve, ASwitchStepsAtMidWidth)
{
    constexpr int32_t W = 80, H = 48;
    constexpr uint32_t Line = 0xFF9FD9F2;
    TDIB Dib(W, H, 32, true);
    TFormulaEval* Switch = CompileLinkFormula(u"Round(Input)");
    PaintFormulaCurve(Dib, {0, 0, W, H}, Switch, Line, 96);
    ReleaseLinkFormula(Switch);
    // The row the curve lies on in a column: the brightest blue there.
    auto CurveRow = [&](int32_t X) {
        int32_t Best = -1;
        uint32_t BestBlue = 0;
        for (int32_t Y = 0; Y < H; ++Y) {
            const uint32_t Blue = Dib.ReadPixel(X, Y) & 0xFF;
            // Strictly greater keeps the topmost of equally bright rows.
            if (Blue > BestBlue) {
                BestBlue = Blue;
                Best = Y;
            }
        }
        return Best;
    };
    // Round gives 0 in the left half, which lies at the bottom rows, and 1 in the right half, at
    // the top. The columns stay 4 pixels away from the step itself.
    for (int32_t X : {5, 20, W / 2 - 4})
        EXPECT_GE(CurveRow(X), H - 5) << X;
    for (int32_t X : {W / 2 + 4, 60, W - 6})
        EXPECT_LE(CurveRow(X), 4) << X;
    EXPECT_EQ(Dib.ReadPixel(W / 8, H / 8) | 0xFF000000, FormulaCurveBackground);
    // The hint reads the input where the curve plots it: inside the rim, not across the box.
    const std::pair<int32_t, double> Inputs[] = {{0, 0.0}, {2, 0.0}, {47, 0.6}, {W - 3, 1.0}, {W - 1, 1.0}};
    // At width 80 the plot runs from column 2 to column 77, so column 47 reads (47 - 2) / 75 =
    // 0.6, and columns on the rim are held at 0 or 1.
    for (const auto& [X, In] : Inputs)
        EXPECT_DOUBLE_EQ(FormulaCurveInputAt(X, W), In) << X;
}

TEST(LinkFormulaCurve, TheGridFollowsItsRule)
{
    // A pixel of the first vertical grid line, clear of the rims and of the curve.
    auto GridPixel = [](int32_t W, int32_t H, TFormulaCurveGrid Grid) {
        TDIB Dib(W, H, 32, true);
        PaintFormulaCurve(Dib, {0, 0, W, H}, nullptr, 0xFF9FD9F2, 96, Grid);
        // The alpha byte is forced on, so that only the colours are compared.
        return Dib.ReadPixel(W / 4, 3) | 0xFF000000;
    };
    const uint32_t Full = GridPixel(80, 80, TFormulaCurveGrid::ByAspect);
    ASSERT_NE(Full, FormulaCurveBackground);
    EXPECT_EQ(GridPixel(100, 30, TFormulaCurveGrid::ByAspect), FormulaCurveBackground) << "0.3 is still too wide";
    EXPECT_EQ(GridPixel(100, 40, TFormulaCurveGrid::WhenTall), Full);
    EXPECT_EQ(GridPixel(100, 31, TFormulaCurveGrid::WhenTall), FormulaCurveBackground);
    EXPECT_EQ(GridPixel(60, 120, TFormulaCurveGrid::ByAspect), Full) << "at most opaque";
    // Halfway from 0.3 to 1: the grid at half its strength over the ground.
    const uint32_t Half = GridPixel(100, 65, TFormulaCurveGrid::ByAspect);
    // 65/100 lies halfway, as (0.65 - 0.3) / 0.7 = 0.5, which is 128 of 255 in whole steps of
    // opacity. Each colour channel is mixed on its own and may be off by 1 from rounding.
    for (int32_t Shift : {0, 8, 16}) {
        const int32_t Ground = (FormulaCurveBackground >> Shift) & 0xFF, Line = (Full >> Shift) & 0xFF;
        EXPECT_NEAR(int32_t((Half >> Shift) & 0xFF), Ground + (Line - Ground) * 128 / 255, 1) << Shift;
    }
}
