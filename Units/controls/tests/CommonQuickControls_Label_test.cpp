/*
 * Checks how a quick label turns its options and alignment into text-drawing flags, how it resizes
 * itself around its caption, and which area it reports as painted. The fixture places labels on a
 * control kit whose font reports fixed sizes, so expected rectangles follow from the character
 * count alone. The last test uses real glyphs instead and compares the rendered pixels with the
 * reported area.
 */
#include "Units/controls/CommonQuickControls_Label.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"

namespace {

// Labels on the kit's host measured by the recording font: 7 pixels a character, 12 high.
class QuickLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kit.RecordedFont().WidthPerChar = 7;
        Kit.RecordedFont().MeasuredH = 12;
    }
    // Sets the alignment before the options, so the label already has both when a test writes its
    // caption. An automatically sized label then grows from the edge that its alignment anchors.
    TQuickLabel& Make(TRect Bounds, TQuickLabelOptions Options, TAlignment Alignment = taLeftJustify)
    {
        auto& L = Kit.Place<TQuickLabel>(Bounds, nullptr);
        L.QuickFont().SetName("arial");
        L.SetAlignment(Alignment);
        L.SetOptions(Options);
        return L;
    }
    static TRect Outside(TQuickLabel& L)
    {
        TRect R;
        L.GetRect_Outside(R);
        return R;
    }
    TControlKit Kit;
};

} // namespace

TEST_F(QuickLabel, OptionsMakeTheFormatWord)
{
    struct TCase {
        TQuickLabelOptions Options;
        TAlignment Alignment;
        uint32_t Flags;
        // The alignment read back afterwards, which can differ from the one written: loHCenter
        // turns taRightJustify into taCenter.
        TAlignment Ends;
    } Cases[] = {
        {0, taLeftJustify, 0x8000, taLeftJustify},
        {0, taRightJustify, 0x8001, taRightJustify},
        {loVCenter, taCenter, 0x8012 | 0x8, taCenter},
        {loVCenter | loVCenterUpper, taLeftJustify, 0x8020, taLeftJustify},
        {loKeepInside, taLeftJustify, 0x2008000, taLeftJustify},
        {loKeepInside, taCenter, 0x8002, taCenter},
        {loHCenter | loKeepInside, taRightJustify, 0x8002, taCenter},
        {loWordWrap | loEndEllipsis | loPathEllipsis, taLeftJustify, 0x8940, taLeftJustify},
    };
    for (const TCase& C : Cases) {
        auto& L = Make({10, 10, 74, 26}, C.Options, C.Alignment);
        EXPECT_EQ(L.DrawFlags(), C.Flags) << C.Options;
        EXPECT_EQ(L.Alignment(), C.Ends) << C.Options;
    }
    auto& Fresh = Kit.Place<TQuickLabel>({0, 0, 64, 16}, nullptr);
    Fresh.SetCaption(u"made in code");
    EXPECT_EQ(Fresh.DrawFlags(), 0u); // until the options or the alignment are written
    EXPECT_EQ(Fresh.Options(), loAutoSize);
    EXPECT_EQ(Fresh.TextAlpha, 272);
    auto& Flagged = Make({0, 0, 64, 16}, loTransparent | loNoClicks);
    EXPECT_TRUE(Flagged.Transparent());
    EXPECT_FALSE(Flagged.Solid());
}

TEST_F(QuickLabel, AutoSizeKeepsTheAnchoredEdgeAsTheTextGrows)
{
    // Four characters measure 4 * 7 = 28 pixels and eight measure 56. Right-aligned text keeps the
    // edge at 164, giving 136 and then 108 as the left. Centred text keeps the middle at 132,
    // giving 132 - 14 = 118 and then 132 - 28 = 104.
    struct TCase {
        TAlignment Alignment;
        TRect Short, Long; // in the host
    } Cases[] = {
        {taLeftJustify, {100, 10, 128, 22}, {100, 10, 156, 22}},
        {taRightJustify, {136, 10, 164, 22}, {108, 10, 164, 22}},
        {taCenter, {118, 10, 146, 22}, {104, 10, 160, 22}},
    };
    for (const TCase& C : Cases) {
        auto& L = Make({100, 10, 164, 26}, loAutoSize, C.Alignment);
        L.SetCaption(u"abcd");
        EXPECT_EQ(L.BoundsRect(), C.Short) << int(C.Alignment);
        L.SetCaption(u"abcdefgh");
        EXPECT_EQ(L.BoundsRect(), C.Long) << int(C.Alignment);
    }
    auto& Engraved = Make({0, 40, 64, 56}, loAutoSize | loShowDisabled);
    Engraved.SetCaption(u"ab");
    EXPECT_EQ(Engraved.Height(), 13); // one pixel for the engraving
}

TEST_F(QuickLabel, ItsAreaIsTheMeasuredTextAndForAnOpaqueOneItsBounds)
{
    auto& Clear = Make({10, 10, 74, 40}, loAutoWidth | loTransparent);
    auto& Filled = Make({10, 50, 74, 80}, loAutoWidth);
    for (TQuickLabel* L : {&Clear, &Filled})
        L->SetCaption(u"abcd");
    EXPECT_EQ(Clear.Height(), 30); // only the width follows the text
    EXPECT_EQ(Outside(Clear), (TRect{0, 0, 28, 12}));
    EXPECT_EQ(Outside(Filled), (TRect{0, 0, 28, 30}));
    // With no automatic size the 64 by 20 bounds stay, and the area reaches one pixel past them on
    // the left and right only.
    auto& Fixed = Make({10, 90, 74, 110}, 0);
    Fixed.SetCaption(u"abc");
    EXPECT_EQ(Outside(Fixed), (TRect{-1, 0, 65, 20}));
}

// Drawn with real glyphs: text too long for a fixed label shows only within its area.
TEST(QuickLabelText, TextPastTheBoundsStaysInsideTheArea)
{
    TControlKit Kit(TKitFonts::Real);
    auto& L = Kit.Place<TQuickLabel>({10, 10, 50, 26}, nullptr);
    L.QuickFont().SetName("P_Normal");
    L.QuickFont().SetColor(0x00FFFFFF);
    L.SetOptions(loTransparent);
    L.SetBounds(10, 10, 40, 16); // sized by the empty caption until the options said otherwise
    L.SetCaption(u"A caption far wider than its label");
    TRect Area;
    L.GetRect_Outside(Area);
    // The label is rendered with a margin of 40 around it, so text spilling over would show up,
    // and the ink's coordinates lie 40 beyond the label's own.
    const auto Drawn = TControlKit::Render(L, 0, 40);
    const TRect Ink = DrawnBounds(*Drawn);
    ASSERT_NE(Ink.Right, 0) << "no text drawn ";
    EXPECT_GE(Ink.Left, Area.Left + 40);
    EXPECT_LE(Ink.Right, Area.Right + 40);
    EXPECT_GT(Ink.Right, 40 + 30); // it did reach the edge
}
