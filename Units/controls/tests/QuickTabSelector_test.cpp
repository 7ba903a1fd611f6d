/*
 * Checks the tab strip: how it sizes, shapes, colours and stacks its buttons, and how clicks, the
 * wheel and new captions change the active tab. A recorded font of fixed character width turns
 * captions into known pixel widths, so the expected positions can be worked out by hand. The tests
 * set the properties, call ArrangeTabs where the layout is wanted at once, and then read the
 * buttons through GetTabBtn. Tests that run several cases place a new strip for each and hide it
 * afterwards, because the strips share one spot.
 */
#include "Units/controls/QuickTabSelector.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/SystemColors.h"

namespace {

// Ten pixels a character: captions 20, 40 and 30 wide.
const std::vector<std::u16string> ThreeCaptions{u"ab", u"abcd", u"abc"};

// Turns a plain vector into the string list SetTabs takes, one line for each tab.
TStringList LinesOf(const std::vector<std::u16string>& Lines)
{
    TStringList L;
    for (const auto& S : Lines)
        L.Add(S);
    return L;
}

class TabStrip : public ::testing::Test {
protected:
    // Set before any strip is placed, because tab widths are measured with this font.
    TabStrip() { Kit.RecordedFont().WidthPerChar = 10; }

    // A 24-pixel strip of the older button style without borders, as the form leaves it.
    TQuickTabSelector& Strip(TTabSelectorOptions Options = tsShowPressed | tsStayDown,
                             const std::vector<std::u16string>& Captions = ThreeCaptions, int32_t Width = 300)
    {
        auto& S = Kit.Place<TQuickTabSelector>({0, 0, Width, 24}, nullptr);
        // Options come before the tabs, so that the first layout already follows them.
        S.SetOptions(Options);
        S.SetTabs(LinesOf(Captions));
        return S;
    }
    // Left edges in tab order, hidden tabs included; with Widths it describes the whole layout as
    // two short lists.
    static std::vector<int32_t> Lefts(TQuickTabSelector& S)
    {
        std::vector<int32_t> R;
        for (int32_t I = 0; I < S.Tabs().Count(); ++I)
            R.push_back(S.GetTabBtn(I)->Left());
        return R;
    }
    static std::vector<int32_t> Widths(TQuickTabSelector& S)
    {
        std::vector<int32_t> R;
        for (int32_t I = 0; I < S.Tabs().Count(); ++I)
            R.push_back(S.GetTabBtn(I)->Width());
        return R;
    }
    TControlKit Kit;
};

using Ints = std::vector<int32_t>;

} // namespace

TEST_F(TabStrip, WidthsAndPlacesFollowCaptionsSpacingAndOptions)
{
    struct TCase {
        const char* Name;
        TTabSelectorOptions Options;
        // A MaxWidth of 0 sets no limit. WidthAfter is the strip's own width once the tabs are
        // placed, borders included.
        int32_t MaxWidth, StripWidth;
        TQuickBorderStyle Border;
        Ints Lefts, Widths;
        int32_t WidthAfter;
    };
    // Plain: 20 + 10 = 30, then 30 + 1 = 31 and 31 + 50 + 1 = 82, ending at 122. Filling 199
    // leaves 77 to share as 26, 26 and 25. A limit of 100 takes 22 away as 7, 8 and 7. A single
    // border adds one pixel on either side, hence 102.
    const TCase Cases[] = {
        {"plain: caption + spacing, one pixel apart", 0, 0, 300, bsNone, {0, 31, 82}, {30, 50, 40}, 122},
        {"fixed: the widest for all", tsFixedWidth, 0, 300, bsNone, {0, 51, 102}, {50, 50, 50}, 152},
        {"fill: 77 spare pixels shared", tsFillWidth, 0, 199, bsNone, {0, 57, 134}, {56, 76, 65}, 199},
        {"fill with a limit: 22 pixels taken", tsFillWidth, 100, 300, bsNone, {0, 24, 67}, {23, 42, 33}, 100},
        {"the limit and the strip's border", tsFillWidth, 100, 300, bsSingle, {0, 24, 67}, {23, 42, 33}, 102},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Set before the tabs come: a strip laid out without filling takes the tabs' width.
        auto& S = Kit.Place<TQuickTabSelector>({0, 0, C.StripWidth, 24}, nullptr);
        S.SetBorderStyle(C.Border);
        S.SetOptions(C.Options);
        S.SetMaxWidth(C.MaxWidth);
        S.SetTabs(LinesOf(ThreeCaptions));
        EXPECT_EQ(Lefts(S), C.Lefts);
        EXPECT_EQ(Widths(S), C.Widths);
        EXPECT_EQ(S.Width(), C.WidthAfter);
        // The buttons fill the client area, so with a border they are lower than the strip itself.
        EXPECT_EQ(S.GetTabBtn(0)->Height(), S.ClientHeight());
        // The next case puts its strip in the same place, so this one must not stay in front of it
        // or beneath it.
        S.SetVisible(false);
    }
}

TEST_F(TabStrip, ShortCaptionsTakeThreeQuartersOfTheHeight)
{
    auto& S = Strip(0, {u"a", u""});
    EXPECT_EQ(Widths(S), (Ints{20, 18})) << "10 + 10 spacing, then MinW = 24 x 3 / 4";
}

TEST_F(TabStrip, AHiddenTabTakesNoRoomAndIsNeitherFirstNorLast)
{
    auto& S = Strip(0);
    S.GetTabBtn(1)->SetVisible(false);
    // Called by hand so that the layout surely takes the hidden tab into account before positions
    // are read.
    S.ArrangeTabs();
    EXPECT_EQ(S.GetTabBtn(0)->Left(), 0);
    // The third tab moves to 31, where the second one was, and the strip shrinks to 31 + 40 = 71.
    EXPECT_EQ(S.GetTabBtn(2)->Left(), 31);
    EXPECT_EQ(S.Width(), 71);

    // Italic: the first visible tab keeps a straight left edge, the last a closing corner.
    auto& I = Strip(0);
    I.SetStyle(tsItalic);
    // With both outer tabs hidden the middle one is first and last at once. It gets one slant's
    // extra width of 8, where an inner italic tab gets 16: 58 instead of 66.
    I.GetTabBtn(0)->SetVisible(false);
    I.GetTabBtn(2)->SetVisible(false);
    I.ArrangeTabs();
    const TQuickBtn& Only = *I.GetTabBtn(1);
    EXPECT_EQ(Only.Left(), 0);
    EXPECT_EQ(Only.Width(), 58) << "50 + Round(12 x 0.6 + 1), not doubled";
    EXPECT_EQ(Only.Corners().Styles[FrameBottomLeft], BC_Square);
    EXPECT_EQ(Only.Corners().Styles[FrameTopRight], BC_Skew_H);
}

TEST_F(TabStrip, EveryStyleShapesItsCornersWidthsAndOverlaps)
{
    // Short names keep the table below readable: the square corner is o, and the others stand for
    // the slanted, rounded and arrow shapes.
    constexpr TBtnCornerStyle o = BC_Square, K = BC_SharpSkew_H, Sk = BC_Skew_H, Alt = BC_AltSkew_H,
                              Rl = BC_Rounded_Rel_Light, Rm = BC_Rounded_Medium, In = BC_Arrow_In_H,
                              Out = BC_Arrow_Out_H;
    using TCorners = std::array<TBtnCornerStyle, 4>; // top-left, top-right, bottom-right, bottom-left
    // One row describes a whole style: positions, widths, the corners of first, middle and last
    // tab, and which tabs need exact hit testing.
    struct TCase {
        TTabSelectorStyle Style;
        Ints Lefts, Widths;
        std::array<TCorners, 3> Corners;
        std::array<bool, 3> Precise;
    };
    // Slants widen the tabs and may let them overlap. Italic: 30 + 8 = 38, 50 + 16 = 66, and the
    // second starts at 38 + 1 - 10 = 29. Arrows overlap by 3: 33 + 1 - 3 = 31. Classic tabs are 18
    // wider but do not overlap, so the second starts at 48 + 1 = 49.
    const TCase Cases[] = {
        {tsNormal, {0, 31, 82}, {30, 50, 40}, {{{o, o, o, o}, {o, o, o, o}, {o, o, o, o}}}, {false, false, false}},
        {tsRoundEnds, {0, 31, 82}, {30, 50, 40}, {{{Rl, o, o, Rl}, {o, o, o, o}, {o, Rl, Rl, o}}}, {false, false, false}},
        {tsAltNormalLeft, {0, 31, 82}, {30, 50, 48}, {{{o, o, o, o}, {o, o, o, o}, {o, Alt, o, o}}}, {false, false, true}},
        {tsAltNormalRight, {0, 39, 90}, {38, 50, 40}, {{{Sk, o, o, o}, {o, o, o, o}, {o, o, o, o}}}, {true, true, true}},
        {tsItalic, {0, 29, 86}, {38, 66, 56}, {{{o, K, o, o}, {o, K, o, K}, {o, Sk, o, K}}}, {true, true, true}},
        {tsAltItalic, {0, 29, 86}, {38, 66, 56}, {{{o, K, o, o}, {o, K, o, K}, {o, Alt, o, K}}}, {true, true, true}},
        {tsClassic, {0, 49, 118}, {48, 68, 58}, {{{Sk, Sk, o, o}, {Sk, Sk, o, o}, {Sk, Sk, o, o}}}, {true, true, true}},
        {tsClassicClipped, {0, 49, 118}, {48, 68, 58}, {{{o, Sk, o, o}, {Sk, Sk, o, o}, {Sk, o, o, o}}}, {true, true, true}},
        {tsAltClassic, {0, 49, 118}, {48, 68, 58}, {{{Alt, Alt, o, o}, {Alt, Alt, o, o}, {Alt, Alt, o, o}}}, {true, true, true}},
        {tsHybridLeft, {0, 39, 98}, {38, 58, 48}, {{{Rm, Alt, o, o}, {Rm, Alt, o, o}, {Rm, Alt, o, o}}}, {true, true, true}},
        {tsHybridRight, {0, 39, 98}, {38, 58, 48}, {{{Sk, Rm, o, o}, {Sk, Rm, o, o}, {Sk, Rm, o, o}}}, {true, true, true}},
        {tsHybrid2Left, {0, 39, 98}, {38, 58, 48}, {{{o, Alt, o, o}, {o, Alt, o, o}, {o, Alt, o, o}}}, {true, true, true}},
        {tsHybrid2Right, {0, 39, 98}, {38, 58, 48}, {{{Sk, o, o, o}, {Sk, o, o, o}, {Sk, o, o, o}}}, {true, true, true}},
        {tsArrow, {0, 31, 86}, {33, 57, 44}, {{{o, Out, Out, o}, {In, Out, Out, In}, {In, o, o, In}}}, {true, true, true}},
        {tsArrowEndless, {0, 31, 86}, {33, 57, 47}, {{{o, Out, Out, o}, {In, Out, Out, In}, {In, Out, Out, In}}}, {true, true, true}},
    };
    // Each style runs twice, standing and hanging. Positions and widths must agree; only the
    // corners are turned upside down.
    for (const bool BottomUp : {false, true})
        for (const TCase& C : Cases) {
            SCOPED_TRACE(testing::Message() << "style " << int(C.Style) << (BottomUp ? " hanging" : ""));
            auto& S = Strip(0);
            S.SetStyle(C.Style);
            S.SetOptions(BottomUp ? uint32_t(tsBottomUp) : 0u);
            S.ArrangeTabs();
            EXPECT_EQ(Lefts(S), C.Lefts);
            EXPECT_EQ(Widths(S), C.Widths);
            for (int32_t I = 0; I < 3; ++I) {
                // Corners run clockwise from the top left. Hanging tabs swap top and bottom on
                // each side, so {Sk, Sk, o, o} becomes {o, o, Sk, Sk}.
                TCorners Want = C.Corners[size_t(I)];
                if (BottomUp)
                    Want = {Want[FrameBottomLeft], Want[FrameBottomRight], Want[FrameTopRight], Want[FrameTopLeft]};
                EXPECT_EQ(S.GetTabBtn(I)->Corners().Styles, Want) << "tab " << I;
                EXPECT_EQ(S.GetTabBtn(I)->PreciseHitTest(), C.Precise[size_t(I)]) << "tab " << I;
            }
            // The rough option must win over the shape. Tab 2 is the one to ask, as it is precise
            // in all styles of the table but the first two.
            S.SetOptions(tsRoughHitTest | (BottomUp ? uint32_t(tsBottomUp) : 0u));
            S.ArrangeTabs();
            EXPECT_FALSE(S.GetTabBtn(2)->PreciseHitTest()) << "rough hit testing";
            S.SetVisible(false);
        }
}

TEST_F(TabStrip, ItalicInnerCornersFollowTheGap)
{
    // From a gap of five pixels on, the inner corners are the end corners.
    auto& S = Strip(0);
    S.SetStyle(tsAltItalic);
    // The gap replaces part of the overlap: 38 wide, less 10, plus 5 + 1 gives 34. Without a gap
    // the second tab would start at 29.
    S.SetBtnGap(5);
    S.ArrangeTabs();
    EXPECT_EQ(S.GetTabBtn(0)->Corners().Styles[FrameTopRight], BC_AltSkew_H);
    EXPECT_EQ(S.GetTabBtn(1)->Left(), 38 - 10 + 6);
}

TEST_F(TabStrip, ActiveAndInactiveLooks)
{
    // The colours have distinct channels, so a mix-up of strip, font and button colour would show.
    constexpr TColor StripColor = 0x00806040, FontColor = 0x00102030;
    struct TCase {
        TBtnFrameStyle BtnStyle;
        TColor Pressed, TextPressed;
        TColor WantActive, WantActiveText;
    };
    // Minus one means not set, and the active look is then derived from the strip's own colours by
    // an amount that depends on the button style. Colours given outright, as in the last case, are
    // taken unchanged.
    const TCase Cases[] = {
        {FS_Plain, -1, -1, TColor(BrightenColor(StripColor, -32)), FontColor},
        {FS_Sober, -1, -1, TColor(BrightenColor(StripColor, -8)), TColor(BrightenColor(FontColor, 24))},
        {FS_RuvFlat2, -1, -1, StripColor, FontColor},
        {FS_Sober, 0x00112233, 0x00445566, 0x00112233, 0x00445566},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.BtnStyle));
        auto& S = Strip();
        S.SetColor(StripColor);
        S.QuickFont().SetColor(FontColor);
        S.SetBtnStyle(C.BtnStyle);
        S.SetBtnPressedColor(C.Pressed);
        S.SetTextPressedColor(C.TextPressed);
        // Unlike the strip's colour, so the checks can tell that inactive tabs use the button
        // colour while the active one does not.
        S.SetBtnColor(0x00ABCDEF);
        S.ArrangeTabs();
        EXPECT_EQ(S.GetTabBtn(0)->Color(), C.WantActive);
        EXPECT_EQ(S.GetTabBtn(0)->QuickFont().Color(), C.WantActiveText);
        EXPECT_TRUE(S.GetTabBtn(0)->Down());
        EXPECT_EQ(S.GetTabBtn(1)->Color(), 0x00ABCDEF);
        EXPECT_EQ(S.GetTabBtn(1)->QuickFont().Color(), FontColor);
        EXPECT_FALSE(S.GetTabBtn(1)->Down());
        // Depends on the order of the style values: those from FS_VectorTransparent on make the
        // strip transparent.
        EXPECT_EQ(S.Transparent(), C.BtnStyle >= FS_VectorTransparent);
        S.SetVisible(false);
    }
}

TEST_F(TabStrip, ConnectedAndEnlargedActiveTabs)
{
    auto& S = Strip(tsStayDown | tsConnectToPanel | tsEnlargeActive);
    S.ArrangeTabs();
    const TQuickBtn& Active = *S.GetTabBtn(0);
    const TQuickBtn& Other = *S.GetTabBtn(1);
    EXPECT_EQ(Active.Top(), 0);
    // The strip is 24 high. The active tab takes all of it and reaches one pixel beyond; the
    // others start 2 lower and are 22 high, so they still end at the strip's bottom edge.
    EXPECT_EQ(Active.Height(), 25) << "one pixel into the panel below";
    EXPECT_EQ(Other.Top(), 2);
    EXPECT_EQ(Other.Height(), 22);
}

TEST_F(TabStrip, EarlierTabsCoverLaterOnesUnlessAltZOrder)
{
    // The order of the child controls is the drawing order: the last one is painted on top and
    // covers its neighbours where they overlap.
    const auto Order = [](TQuickTabSelector& S) {
        std::vector<TControl*> R;
        for (int32_t I = 0; I < S.ControlCount(); ++I)
            R.push_back(S.Controls(I));
        return R;
    };
    auto& S = Strip();
    EXPECT_EQ(Order(S), (std::vector<TControl*>{S.GetTabBtn(2), S.GetTabBtn(1), S.GetTabBtn(0)}))
        << "bottom to top";
    S.SetTabIndex(1);
    // The active tab moves to the front and the others keep their order behind it, so the last tab
    // stays at the very bottom.
    S.ArrangeTabs();
    EXPECT_EQ(Order(S).back(), S.GetTabBtn(1)) << "the active tab in front";
    EXPECT_EQ(Order(S).front(), S.GetTabBtn(2));

    auto& A = Strip(tsStayDown | tsAltZOrder);
    // The active tab is the last one, which is on top in this order anyway, so the list is simply
    // the tabs from first to last.
    A.SetTabIndex(2);
    A.ArrangeTabs();
    EXPECT_EQ(Order(A), (std::vector<TControl*>{A.GetTabBtn(0), A.GetTabBtn(1), A.GetTabBtn(2)}));
}

TEST_F(TabStrip, StayDownWithActiveUpShowsOnlyTheActiveTabUp)
{
    auto& S = Strip(tsStayDown | tsActiveUp);
    S.SetTabIndex(1);
    // The usual meaning is reversed: the tabs that are not active are held down and the active one
    // stands out.
    EXPECT_TRUE(S.GetTabBtn(0)->Down());
    EXPECT_FALSE(S.GetTabBtn(1)->Down());
    EXPECT_TRUE(S.GetTabBtn(2)->Down());
    // The active button has to come up when clicked, which the no-release option would prevent.
    EXPECT_FALSE(S.GetTabBtn(0)->Options() & tbNoRelease) << "active-up buttons release on click";
}

TEST_F(TabStrip, ClicksAndTheWheelChangeTheActiveTab)
{
    auto& S = Strip();
    int32_t Changes = 0;
    S.OnChange = [&](TObject&) { ++Changes; };
    // The point is relative to the button, so this hits tab 2 wherever the layout has put it.
    Kit.Click(*S.GetTabBtn(2), {5, 5});
    EXPECT_EQ(S.TabIndex(), 2);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(S.GetTabBtn(2)->Down()) << "stays down";

    // Back to the first tab, so that both turns of the wheel have to wrap: forward from 0 to 2,
    // then backward from 2 to 0.
    S.SetTabIndex(0);
    Kit.Wheel(*S.GetTabBtn(0), {5, 5}, 120);
    EXPECT_EQ(S.TabIndex(), 2) << "forward from the first wraps to the last";
    Kit.Wheel(*S.GetTabBtn(2), {5, 5}, -120);
    EXPECT_EQ(S.TabIndex(), 0);

    // Calls NextTab directly, since there is no button to turn the wheel over. With no tabs there
    // is nothing to wrap around, and the index stays 0.
    auto& Empty = Kit.Place<TQuickTabSelector>({0, 40, 100, 64}, nullptr);
    Empty.NextTab(1);
    EXPECT_EQ(Empty.TabIndex(), 0) << "no tabs: the wheel changes nothing";
}

TEST_F(TabStrip, FewerLinesKeepTheActiveTabWithoutAChangeEvent)
{
    auto& S = Strip(tsShowPressed | tsStayDown, {u"a", u"b", u"c", u"d", u"e"});
    // The last of five tabs, an index that no longer exists once three captions are left.
    S.SetTabIndex(4);
    int32_t Changes = 0;
    S.OnChange = [&](TObject&) { ++Changes; };
    S.SetTabs(LinesOf(ThreeCaptions));
    // The index drops to the new last tab. This follows from the new list and not from a choice of
    // the user, so OnChange stays silent.
    EXPECT_EQ(S.TabIndex(), 2);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(S.GetTabBtn(2)->Down());
    // The handler must still be attached; otherwise the count of 0 would prove nothing, and the
    // change below would go unreported.
    ASSERT_TRUE(S.OnChange);

    // Setting the index by hand is not clamped as a shorter list is: 7 is kept, the event fires,
    // and no button matches it.
    S.SetTabIndex(7);
    EXPECT_EQ(Changes, 1) << "an index past the tabs is taken";
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_FALSE(S.GetTabBtn(I)->Down()) << "and leaves every tab inactive";
    // Three tabs have indexes 0 to 2; asking for one beyond gives null and no exception.
    EXPECT_EQ(S.GetTabBtn(3), nullptr);
}

TEST_F(TabStrip, AClickOnASlantedTabsCutCornerGoesToItsNeighbour)
{
    auto& S = Kit.Place<TQuickTabSelector>({0, 0, 300, 24}, nullptr);
    S.SetStyle(tsItalic);
    S.SetBtnStyle(FS_Sober);
    S.SetTabs(LinesOf(ThreeCaptions));
    // Neither of the two tabs clicked below is active at first, so each click has to change the
    // index to be noticed.
    S.SetTabIndex(2);
    const TQuickBtn& First = *S.GetTabBtn(0);
    const TQuickBtn& Second = *S.GetTabBtn(1);
    // Both clicks fall within the overlap, so the test means something only if there is one; hence
    // the assertions here.
    ASSERT_LT(Second.Left(), First.Left() + First.Width()) << "they overlap";
    ASSERT_TRUE(First.PreciseHitTest());
    // The top of the overlap is the first tab's slanted corner, its bottom the second's.
    Kit.Click(S, {Second.Left() + 2, 2});
    EXPECT_EQ(S.TabIndex(), 1);
    // The same column near the bottom: here the second tab's lower left corner is cut away, and
    // the click goes to the first. Both clicks are aimed at the strip, which leaves the choice of
    // button to hit testing.
    Kit.Click(S, {Second.Left() + 2, S.Height() - 3});
    EXPECT_EQ(S.TabIndex(), 0);
}
