/*
 * Checks how pages join a tab strip, which of them shows, and how a switch from one to another is
 * animated. A page joins through SetSelector and gets a tab button that the page owns but the
 * strip holds as a child, so either side can be destroyed first. Making a sheet active hides the
 * old page and shows the new one. With tsFadeAnim the new page also takes over a snapshot of the
 * old one, slides in beneath it and frees it at the end. The slide moves only when the kit's clock
 * is stepped, so these tests read its state frame by frame.
 */
#include "Units/controls/QuickTabSelector_Sheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/DIBmp.h"
#include "testing/ScopedOverride.h"

namespace {

// The strip is 24 high and the pages start right below it, all in the same place, so the visible
// one is what tells them apart.
constexpr TRect StripBounds{0, 0, 300, 24};
constexpr TRect PageBounds{0, 24, 300, 200};

// A windowless child whose place shows the slide of its page.
class TPageChild : public TControl {
public:
    // The page owns the child, so no test deletes it. Its resting Left is 10, and the slide tests
    // measure displacement from there.
    explicit TPageChild(TWinControl& Page) : TControl(&Page)
    {
        SetParent(&Page);
        SetBounds(10, 10, 40, 20);
    }
};

class SheetSelector : public ::testing::Test {
protected:
    // Ten pixels a character make tab sizes predictable: a one-letter caption gives 10 + 10
    // spacing = 20, and the next tab starts at 21.
    SheetSelector() { Kit.RecordedFont().WidthPerChar = 10; }

    TQuickSheetSelector& Selector(TTabSelectorOptions Options = tsShowPressed | tsStayDown)
    {
        auto& S = Kit.Place<TQuickSheetSelector>(StripBounds, nullptr);
        S.SetOptions(Options);
        return S;
    }
    // Caption and index are set before the page joins, so the strip can place and label the tab at
    // once. SetSelector is the call that joins them.
    template <class TSheet = TVectorSheet>
    TSheet& Page(TQuickSheetSelector& S, const std::u16string& Caption, int32_t SheetIndex = 0)
    {
        auto& P = Kit.Place<TSheet>(PageBounds, nullptr);
        P.SetCaption(Caption);
        P.SetSheetIndex(SheetIndex);
        P.SetSelector(&S);
        return P;
    }
    // Reads the captions from the buttons and not from the sheets, so it shows both the order of
    // the tabs and whether they follow their pages.
    static std::vector<std::u16string> TabCaptions(TQuickSheetSelector& S)
    {
        std::vector<std::u16string> R;
        for (int32_t I = 0; I < S.Sheets().Count(); ++I)
            R.push_back(S.GetTabBtn(I)->Caption());
        return R;
    }
    TControlKit Kit;
};

using TabCaptionList = std::vector<std::u16string>;

} // namespace

TEST_F(SheetSelector, SheetsTakeTheirPlaceBySheetIndex)
{
    auto& S = Selector();
    // Joined as 2, 0, 1, so the order of joining cannot produce the expected result by chance.
    Page(S, u"two", 2);
    Page(S, u"zero", 0);
    Page(S, u"one", 1);
    EXPECT_EQ(TabCaptions(S), (TabCaptionList{u"zero", u"one", u"two"}));
    // With equal indexes the newcomer goes in front of the one already there.
    Page(S, u"also one", 1);
    EXPECT_EQ(TabCaptions(S), (TabCaptionList{u"zero", u"also one", u"one", u"two"})) << "the later one first";
    // A TQuickSheet joins the same strip as the TVectorSheets, and its index may leave a gap: 9
    // simply puts it last.
    auto& Plain = Page<TQuickSheet>(S, u"plain", 9);
    EXPECT_EQ(TabCaptions(S).back(), u"plain");
    Plain.SetCaption(u"renamed");
    EXPECT_EQ(TabCaptions(S).back(), u"renamed") << "the tab follows the caption";
    // Owner and parent differ on purpose. Deleting the sheet takes its tab along, while the strip
    // is what shows and lays out the button.
    EXPECT_EQ(S.GetTabBtn(4)->Owner(), &Plain);
    EXPECT_EQ(S.GetTabBtn(4)->Parent(), &S);
}

TEST_F(SheetSelector, OnlyTheActiveSheetShows)
{
    auto& S = Selector();
    auto& A = Page(S, u"a", 0);
    auto& B = Page(S, u"b", 1);
    auto& C = Page<TQuickSheet>(S, u"c", 2);
    EXPECT_EQ(S.ActiveSheet(), &A) << "joining keeps the first active";
    EXPECT_TRUE(A.Visible());
    EXPECT_FALSE(B.Visible());
    EXPECT_FALSE(C.Visible());

    // The handlers are attached after the pages have joined, so the counters start at the click.
    int32_t Changes = 0, ShowingChanges = 0;
    S.OnChange = [&](TObject&) { ++Changes; };
    A.OnVisibleChanged = [&](TObject&) { ++ShowingChanges; };
    Kit.Click(*S.GetTabBtn(2), {5, 5});
    // One change means that the page was hidden once, without being shown again on the way.
    EXPECT_EQ(ShowingChanges, 1) << "the page left";
    EXPECT_EQ(S.ActiveSheet(), &C);
    EXPECT_TRUE(C.Visible());
    EXPECT_FALSE(A.Visible());
    EXPECT_TRUE(S.GetTabBtn(2)->Down());
    EXPECT_FALSE(S.GetTabBtn(0)->Down());
    EXPECT_EQ(Changes, 1);

    // Minus one means no active sheet. It hides the current page and counts as a change like any
    // other.
    S.SetActiveSheetNum(-1);
    EXPECT_EQ(S.ActiveSheet(), nullptr);
    EXPECT_EQ(S.ActiveSheetNum(), -1);
    EXPECT_FALSE(C.Visible());
    EXPECT_EQ(Changes, 2);
}

TEST_F(SheetSelector, ADisabledSheetLosesItsTab)
{
    auto& S = Selector();
    auto& A = Page(S, u"a", 0);
    auto& B = Page(S, u"b", 1);
    auto& C = Page(S, u"c", 2);
    // B has to be active first, so that disabling it forces the strip to choose another sheet.
    S.SetActiveSheet(&B);
    B.SetEnabled(false);
    EXPECT_FALSE(B.Visible());
    EXPECT_FALSE(S.GetTabBtn(1)->Visible());
    EXPECT_EQ(S.ActiveSheet(), &C) << "the last enabled sheet";
    // The hidden tab leaves neither its width nor its gap: C's tab starts one pixel after A's, at
    // 21.
    EXPECT_EQ(S.GetTabBtn(2)->Left(), S.GetTabBtn(0)->Width() + 1) << "no room for the hidden tab";

    // Enabling brings back the tab but not the page, since C has become active in the meantime.
    B.SetEnabled(true);
    EXPECT_TRUE(S.GetTabBtn(1)->Visible());
    EXPECT_EQ(S.ActiveSheet(), &C) << "not reactivated";
    EXPECT_FALSE(B.Visible());
    (void)A;
}

TEST_F(SheetSelector, SteppingSkipsDisabledSheets)
{
    auto& S = Selector();
    // Stepping and the safe setter have to end at once on an empty strip, where a search for an
    // enabled sheet would find none.
    S.NextTab(1);
    S.SetActiveSheetNum_Safe(0);
    EXPECT_EQ(S.ActiveSheet(), nullptr) << "no sheets: nothing";

    auto& A = Page(S, u"a", 0);
    auto& B = Page(S, u"b", 1);
    auto& C = Page(S, u"c", 2);
    // With the middle sheet disabled, a step from 0 must pass over 1 and land on 2.
    B.SetEnabled(false);
    S.SetActiveSheet(&A);
    S.NextTab(1);
    EXPECT_EQ(S.ActiveSheet(), &C);
    S.NextTab(1);
    EXPECT_EQ(S.ActiveSheet(), &A) << "wraps around";
    S.NextTab(-1);
    EXPECT_EQ(S.ActiveSheet(), &C);
    // The safe setter looks onward from the index it is given: 1 is disabled, so it takes 2. An
    // index outside 0 to 2 starts the search at 0.
    S.SetActiveSheetNum_Safe(1);
    EXPECT_EQ(S.ActiveSheet(), &C) << "from the disabled one on";
    S.SetActiveSheetNum_Safe(7);
    EXPECT_EQ(S.ActiveSheet(), &A) << "outside: from the first";

    A.SetEnabled(false);
    C.SetEnabled(false);
    // Which sheet is active after the last one was disabled is not fixed here; the point is that
    // neither call below changes it.
    TQuickCustomControl* Before = S.ActiveSheet();
    S.NextTab(1);
    S.SetActiveSheetNum_Safe(0);
    EXPECT_EQ(S.ActiveSheet(), Before) << "no enabled sheet: nothing changes";
}

TEST_F(SheetSelector, OnChangingMayRefuseOrClear)
{
    auto& S = Selector();
    auto& A = Page(S, u"a", 0);
    auto& B = Page(S, u"b", 1);
    // The handler gets the coming sheet by reference and may replace it. Returning the current
    // page amounts to a refusal.
    S.OnChanging = [&](TObject&, TQuickCustomControl*& Value) { Value = &A; };
    S.SetActiveSheet(&B);
    EXPECT_EQ(S.ActiveSheet(), &A);
    // The old page is hidden before the handler's answer takes effect, so a refused change has to
    // show it again.
    EXPECT_TRUE(A.Visible()) << "hidden and shown again";
    EXPECT_FALSE(B.Visible());
    EXPECT_TRUE(S.GetTabBtn(0)->Down());

    // A null answer clears the selection: neither the old page nor the requested one stays
    // visible.
    S.OnChanging = [](TObject&, TQuickCustomControl*& Value) { Value = nullptr; };
    S.SetActiveSheet(&B);
    EXPECT_EQ(S.ActiveSheet(), nullptr);
    EXPECT_FALSE(A.Visible());
    EXPECT_FALSE(B.Visible());
}

TEST_F(SheetSelector, UpdatesFoldLayoutsIntoOne)
{
    auto& S = Selector();
    S.SetAlign(alTop); // keeps its width: no layout from a resize
    // OnArrange runs once for each layout, so this counts how often the tabs are placed.
    int32_t Layouts = 0;
    S.OnArrange = [&](TObject&) { ++Layouts; };
    // Two joins would ask for a layout each. Inside the bracket the requests are only remembered,
    // and EndUpdate carries them out as one.
    S.BeginUpdate();
    Page(S, u"a", 0);
    Page(S, u"b", 1);
    EXPECT_EQ(Layouts, 0);
    S.EndUpdate();
    EXPECT_EQ(Layouts, 1);
    EXPECT_EQ(S.GetTabBtn(1)->Left(), 21) << "a laid-out strip";
    // A bracket with no request inside must not lay out, as nothing has changed.
    S.BeginUpdate();
    S.EndUpdate();
    EXPECT_EQ(Layouts, 1) << "nothing asked for";
}

TEST_F(SheetSelector, AStoredActiveSheetShowsAfterLoading)
{
    // Root owns the strip and the pages and frees them at the end of the test body, before the
    // fixture's kit and its host go.
    TComponent Root(nullptr);
    auto* S = new TQuickSheetSelector(&Root);
    std::vector<TVectorSheet*> Pages;
    {
        // The components count as loading until this object leaves its block, so the checks stand
        // after the closing brace.
        TLoadingBracket Loading(Root);
        S->SetParent(&Kit.Host());
        S->SetBoundsRect(StripBounds);
        for (int32_t I = 0; I < 3; ++I) {
            auto* P = new TVectorSheet(&Root);
            P->SetParent(&Kit.Host());
            P->SetBoundsRect(PageBounds);
            P->SetCaption(std::u16string(1, char16_t(u'a' + I)));
            P->SetSheetIndex(I);
            P->SetSelector(S);
            Pages.push_back(P);
        }
        // Set while still loading, as a stored property would be. The choice has to survive until
        // loading ends and then override the first page.
        S->SetActiveSheet(Pages[1]);
    }
    EXPECT_EQ(S->ActiveSheet(), Pages[1]);
    EXPECT_FALSE(Pages[0]->Visible());
    EXPECT_TRUE(Pages[1]->Visible());
    EXPECT_FALSE(Pages[2]->Visible());
    EXPECT_TRUE(S->GetTabBtn(1)->Down());
    EXPECT_FALSE(S->GetTabBtn(0)->Down());
    EXPECT_EQ(Pages[1]->BorderStyle(), bsDouble);
    EXPECT_TRUE(Pages[1]->CaptionR().Right == Pages[1]->CaptionR().Left) << "no caption bar";
}

TEST_F(SheetSelector, EitherOrderOfDestructionLeavesNothingDangling)
{
    {
        // The selector first: the sheets stay, without tabs or selector.
        auto* S = new TQuickSheetSelector(nullptr);
        // Created without an owner, so the test decides when the strip is deleted.
        S->SetParent(&Kit.Host());
        auto& A = Page(*S, u"a", 0);
        auto& B = Page<TQuickSheet>(*S, u"b", 1);
        delete S;
        EXPECT_EQ(A.Selector(), nullptr);
        EXPECT_EQ(B.Selector(), nullptr);
        // The button pointers must be cleared as well. The caption change below would otherwise
        // write to a tab that has been destroyed.
        EXPECT_EQ(A.Props.FSelectBtn, nullptr);
        EXPECT_EQ(B.Props.FSelectBtn, nullptr);
        A.SetCaption(u"still here");
    }
    {
        // The sheets first: their tabs go with them.
        auto& S = Selector();
        // The pages have no owner here, so they can be deleted one by one while the strip lives
        // on.
        auto* A = new TVectorSheet(nullptr);
        A->SetParent(&Kit.Host());
        A->SetSelector(&S);
        auto* B = new TQuickSheet(nullptr);
        B->SetParent(&Kit.Host());
        B->SetSelector(&S);
        // B is made active so that deleting it also tests the choice of a successor: A is the one
        // left, and after A there is none.
        S.SetActiveSheet(B);
        delete B;
        EXPECT_EQ(S.Sheets().Count(), 1);
        EXPECT_EQ(S.ActiveSheet(), A) << "the first sheet left";
        delete A;
        EXPECT_EQ(S.Sheets().Count(), 0);
        EXPECT_EQ(S.ActiveSheet(), nullptr);
        // Since each sheet owns its button, the strip's child list has to be empty once both are
        // gone.
        EXPECT_EQ(S.ControlCount(), 0) << "no tab button left";
    }
}

// The slide

namespace {

// Three pages under a fading strip, each with a child whose Left reveals the offset of the
// contents.
class SheetSlide : public SheetSelector {
protected:
    SheetSlide()
    {
        S = &Selector(tsShowPressed | tsStayDown | tsFadeAnim);
        for (int32_t I = 0; I < 3; ++I) {
            auto& P = Kit.Place<TVectorSheet>(PageBounds, nullptr);
            Children.push_back(new TPageChild(P));
            P.SetCaption(std::u16string(1, char16_t(u'a' + I)));
            P.SetSheetIndex(I);
            P.SetSelector(S);
            Pages.push_back(&P);
        }
        // Lets any slide begun by joining run out, so that each test starts with the pages at
        // rest.
        Kit.Step(500);
    }
    TQuickSheetSelector* S = nullptr;
    std::vector<TVectorSheet*> Pages;
    std::vector<TPageChild*> Children;
};

} // namespace

TEST_F(SheetSlide, ALaterTabSlidesInFromTheRightOverTheFadingOldPage)
{
    S->SetActiveSheet(Pages[1]);
    TVectorSheet& New = *Pages[1];
    EXPECT_TRUE(New.Visible());
    EXPECT_FALSE(Pages[0]->Visible());
    // The snapshot changes hands and does not get copied: the new page now holds it and the old
    // page's pointer is null.
    ASSERT_NE(New.AnimSheetDIB, nullptr) << "the old page's snapshot moved over";
    EXPECT_EQ(Pages[0]->AnimSheetDIB, nullptr);
    EXPECT_EQ(New.AnimSheetDIB->GetWidth(), New.Width());
    EXPECT_TRUE(New.QuickControlStyle() & csPostPaint);

    std::vector<int32_t> Offsets, SnapshotOffsets, Alphas;
    // Until the offset rounds to 0 (the snapshot has faded out by then).
    for (int32_t Frame = 0; Frame < 12 && New.AnimOfs != 0; ++Frame) {
        Offsets.push_back(Children[1]->Left() - 10);
        SnapshotOffsets.push_back(New.AnimSheetOfs);
        Alphas.push_back(New.AnimSheetAlpha);
        // The alpha falls with the square of the remaining step, rounded to the nearest whole
        // number: a step of 1 gives 256, and 0.5 gives 0.25 x 256 = 64.
        EXPECT_EQ(New.AnimSheetAlpha, int32_t(std::lrint(double(New.AnimStep) * New.AnimStep * 256)));
        // The signs are opposite: an AnimOfs of -12 puts the child 12 to the right, at 22.
        EXPECT_EQ(Children[1]->Left() - 10, -New.AnimOfs) << "contents displaced by the offset";
        // Page 2 is at rest and has the same border, so the difference between the margins is the
        // slide's share alone.
        EXPECT_EQ(New.Margins().Left() - Pages[2]->Margins().Left(), -New.AnimOfs);
        Kit.Step(16, 16);
    }
    // An assertion and not an expectation, because front() and the comparisons below need entries
    // to work on.
    ASSERT_GE(Offsets.size(), 5u);
    EXPECT_LE(Offsets.front(), 12);
    EXPECT_GE(Offsets.front(), 10);
    // Neighbouring frames may be equal, since offsets are rounded to whole pixels; they must just
    // not turn back.
    for (size_t I = 1; I < Offsets.size(); ++I) {
        EXPECT_LE(Offsets[I], Offsets[I - 1]) << "towards its place";
        EXPECT_LE(SnapshotOffsets[I], SnapshotOffsets[I - 1]) << "the snapshot drifts left";
        EXPECT_LE(Alphas[I], Alphas[I - 1]) << "and fades";
    }
    // The snapshot drifts left by at most 12, about the distance the new page comes in from.
    EXPECT_GE(SnapshotOffsets.back(), -12);
    Kit.Step(200);
    EXPECT_EQ(New.AnimStep, 0);
    EXPECT_EQ(Children[1]->Left(), 10);
    EXPECT_EQ(New.Margins().Left(), Pages[2]->Margins().Left());
    EXPECT_EQ(New.AnimSheetDIB, nullptr) << "freed at the end";
    EXPECT_EQ(Children[0]->Left(), 10) << "the hidden page's contents back in place";
}

TEST_F(SheetSlide, AnEarlierTabComesInFromTheLeft)
{
    // Moves to the last page and lets that slide end, so the next switch is a clean one towards an
    // earlier tab.
    S->SetActiveSheet(Pages[2]);
    Kit.Step(500);
    S->SetActiveSheet(Pages[0]);
    Kit.Step(32, 16);
    // The directions are mirrored: the contents start left of their place and the old picture
    // moves right.
    EXPECT_LT(Children[0]->Left(), 10);
    EXPECT_GT(Pages[0]->AnimSheetOfs, 0) << "the snapshot drifts right";
    Kit.Step(500);
    EXPECT_EQ(Children[0]->Left(), 10);
}

TEST_F(SheetSlide, AClickMidSlideGoesOnFromTheCurrentOffset)
{
    S->SetActiveSheet(Pages[1]);
    // Stops partway, so page 0 is switched back to while it is still the page being left.
    Kit.Step(64, 16);
    S->SetActiveSheet(Pages[0]); // the page being hidden comes back
    // Read right after the switch and before time passes. One frame later the contents may have
    // moved by 3 at most, while a restart would jump to the far end.
    const int32_t Back = Children[0]->Left();
    Kit.Step(16, 16);
    EXPECT_LE(std::abs(Children[0]->Left() - Back), 3) << "no jump back to the start";
    Kit.Step(500);
    EXPECT_EQ(Children[0]->Left(), 10);
    EXPECT_EQ(Children[1]->Left(), 10);
    // Two slides have overlapped, so both pages are checked for a snapshot left behind.
    EXPECT_EQ(Pages[0]->AnimSheetDIB, nullptr);
    EXPECT_EQ(Pages[1]->AnimSheetDIB, nullptr);
}

TEST_F(SheetSlide, WithoutFancyAnimationsPagesSwitchAtOnce)
{
    // The strip still has tsFadeAnim, so the lowered level alone suppresses the slide. The
    // override puts the old level back at the end of the test.
    vntest::TScopedOverride<int32_t> Level(FancyAnimationsLevel, 1);
    S->SetActiveSheet(Pages[2]);
    EXPECT_TRUE(Pages[2]->Visible());
    EXPECT_FALSE(Pages[0]->Visible());
    // No time is stepped after the switch: there must be no snapshot, no running step and no
    // displacement from the start.
    EXPECT_EQ(Pages[2]->AnimSheetDIB, nullptr);
    EXPECT_EQ(Pages[2]->AnimStep, 0);
    EXPECT_EQ(Children[2]->Left(), 10);
}
