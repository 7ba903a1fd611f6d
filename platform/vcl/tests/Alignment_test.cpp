/*
 * Checks how a windowed parent places its child controls: by align kind, by custom handlers, by
 * anchors when it is resized, and after a change of parent. The tests build small trees with
 * AddChild, trigger a layout by setting a property, resizing the parent or calling EnableAlign,
 * and then compare the resulting rectangles. Where children must keep their starting positions
 * until all exist, layout is held back with DisableAlign or a loading bracket, because otherwise
 * each change lays the parent out at once. TCountingPanel shows how many passes that takes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/WinControl.h"

namespace {

// Counts the layout passes.
class TCountingPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
    int32_t Passes = 0;
    void AlignControls(TControl* AControl, TRect& Rect) override
    {
        ++Passes;
        TWinControl::AlignControls(AControl, Rect);
    }
};

// The parent is also the owner, so callers keep a plain pointer and don't free it. Bounds go in
// before the align kind, because the starting position decides the stacking order and the starting
// size gives the thickness.
TControl* AddChild(TWinControl& Parent, TRect Bounds, TAlign Align = alNone)
{
    auto* C = new TControl(&Parent);
    C->SetBoundsRect(Bounds);
    C->SetParent(&Parent);
    C->SetAlign(Align);
    return C;
}

} // namespace

TEST(Alignment, SidesAndClientFillInwardsWithMarginsAndPadding)
{
    // Worked example for alRight with margins: the right edge is 190 - 3 = 187, the width stays 20
    // so the left is 167, the top is 10 + 2 = 12 and the bottom is 90 - 4 = 86.
    struct TCase {
        TAlign Align;
        bool WithMargins;
        TRect Expected;
    } Cases[] = {
        // Parent 200 x 100 with padding 10 on every side: the free area is (10, 10, 190, 90).
        {alTop, false, {10, 10, 190, 30}},
        {alBottom, false, {10, 70, 190, 90}},
        {alLeft, false, {10, 10, 30, 90}},
        {alRight, false, {170, 10, 190, 90}},
        {alClient, false, {10, 10, 190, 90}},
        // Margins 1, 2, 3, 4 (left, top, right, bottom) keep the control inside them.
        {alTop, true, {11, 12, 187, 32}},
        {alBottom, true, {11, 66, 187, 86}},
        {alLeft, true, {11, 12, 31, 86}},
        {alRight, true, {167, 12, 187, 86}},
        {alClient, true, {11, 12, 187, 86}},
    };
    for (const TCase& C : Cases) {
        TWinControl Parent(nullptr);
        Parent.SetBounds(0, 0, 200, 100);
        Parent.Padding().SetBounds(10, 10, 10, 10);
        // The child starts as 20 x 20, so a side-aligned result keeps 20 as its thickness and
        // takes the other dimension from the free area.
        TControl* Child = AddChild(Parent, {50, 50, 70, 70});
        // Margins are set in every case, so the rows without margins also prove that they are
        // ignored until SetAlignWithMargins turns them on.
        Child->Margins().SetBounds(1, 2, 3, 4);
        Child->SetAlignWithMargins(C.WithMargins);
        Child->SetAlign(C.Align);
        EXPECT_EQ(Child->BoundsRect(), C.Expected) << int(C.Align) << " margins " << C.WithMargins;
    }
}

TEST(Alignment, KindsGoInOrderAndEachSideStacksByPosition)
{
    TWinControl Parent(nullptr);
    Parent.SetBounds(0, 0, 300, 200);
    // Without this each AddChild would lay out at once and move the earlier children, and the tops
    // 5, 10 and 50 would no longer decide the order.
    Parent.DisableAlign();
    // Created first but expected to get only what is left over: the align kind decides the order,
    // not the order of creation.
    TControl* Client = AddChild(Parent, {0, 0, 10, 10}, alClient);
    TControl* Left = AddChild(Parent, {0, 0, 40, 10}, alLeft);
    TControl* Top2 = AddChild(Parent, {0, 50, 10, 70}, alTop); // below Top1: stacks after it
    TControl* Top1 = AddChild(Parent, {0, 5, 10, 25}, alTop);
    TControl* Bottom = AddChild(Parent, {0, 0, 10, 15}, alBottom);
    TControl* Right = AddChild(Parent, {0, 0, 25, 10}, alRight);
    // Its top of 10 lies between Top1's 5 and Top2's 50. While hidden it takes no room and keeps
    // that position.
    TControl* Hidden = AddChild(Parent, {0, 10, 10, 109}, alTop);
    Hidden->SetVisible(false);
    Parent.EnableAlign();
    EXPECT_EQ(Top1->BoundsRect(), (TRect{0, 0, 300, 20}));
    EXPECT_EQ(Top2->BoundsRect(), (TRect{0, 20, 300, 40}));
    EXPECT_EQ(Bottom->BoundsRect(), (TRect{0, 185, 300, 200}));
    // The two tops use up 0 to 40 and the bottom one starts at 200 - 15 = 185, so the left and
    // right controls get the height between them.
    EXPECT_EQ(Left->BoundsRect(), (TRect{0, 40, 40, 185}));
    EXPECT_EQ(Right->BoundsRect(), (TRect{275, 40, 300, 185}));
    EXPECT_EQ(Client->BoundsRect(), (TRect{40, 40, 275, 185}));

    // Shown, the hidden one goes between the two by its top, and the rest moves on.
    Hidden->SetVisible(true);
    EXPECT_EQ(Top1->Top(), 0);
    // Top1 now sits at 0 and Top2 at 20, so the kept top of 10 still sorts between them: 20 + 99 =
    // 119, where Top2 then starts.
    EXPECT_EQ(Hidden->BoundsRect(), (TRect{0, 20, 300, 119}));
    EXPECT_EQ(Top2->BoundsRect(), (TRect{0, 119, 300, 139}));
    EXPECT_EQ(Client->BoundsRect(), (TRect{40, 139, 275, 185}));
}

TEST(Alignment, CustomAlignmentOrdersByTagAndPlacesThroughTheHandler)
{
    // Bottom-row buttons of a dialog: tag 100 at the left of the free area, the others at its
    // right in tag order, one pixel above its top; other tags are left where they are.
    TWinControl Dialog(nullptr);
    Dialog.SetBounds(0, 0, 300, 200);
    std::vector<int32_t> PlacedTags;
    // True means C1 is placed before C2, which gives ascending tags.
    Dialog.OnAlignInsertBefore = [](TWinControl&, TControl& C1, TControl& C2) { return C1.Tag < C2.Tag; };
    // The New values arrive holding the control's present place and are changed by reference; a
    // handler that leaves them alone leaves the control where it is.
    Dialog.OnAlignPosition = [&](TWinControl&, TControl& C, int32_t& NewLeft, int32_t& NewTop, int32_t& NewWidth,
                                 int32_t&, TRect& AlignRect, const TAlignInfo&) {
        // Recorded before the range check, so the list also shows the controls that the handler
        // doesn't move.
        PlacedTags.push_back(int32_t(C.Tag));
        if (C.Tag < 100 || C.Tag > 130)
            return;
        NewTop = AlignRect.Top - 1;
        // The bar leaves the free area (0, 150, 300, 200), so tag 100 goes to left 0 and the
        // others to 300 - 60 = 240, all at top 149.
        NewLeft = C.Tag == 100 ? AlignRect.Left : AlignRect.Right - NewWidth;
    };
    Dialog.DisableAlign();
    // Laid out before the custom controls, so the handler sees a free area that already starts
    // below it.
    TControl* Bar = AddChild(Dialog, {0, 0, 10, 150}, alTop);
    // Listed out of tag order on purpose, so that the order of creation can't pass for the sorted
    // one.
    struct TButton {
        intptr_t Tag;
        TControl* Control;
    } Buttons[] = {{102, nullptr}, {131, nullptr}, {100, nullptr}, {101, nullptr}, {99, nullptr}};
    for (TButton& B : Buttons) {
        B.Control = AddChild(Dialog, {7, 170, 7 + 60, 170 + 20});
        B.Control->Tag = B.Tag;
        B.Control->SetAlign(alCustom);
    }
    Dialog.EnableAlign();
    EXPECT_EQ(Bar->Height(), 150);
    EXPECT_EQ(PlacedTags, (std::vector<int32_t>{99, 100, 101, 102, 131}));
    EXPECT_EQ(Buttons[2].Control->BoundsRect(), (TRect{0, 149, 60, 169}));   // 100
    EXPECT_EQ(Buttons[3].Control->BoundsRect(), (TRect{240, 149, 300, 169})); // 101
    // The same rectangle as 101: placing a custom control doesn't shrink the free area for the
    // next one.
    EXPECT_EQ(Buttons[0].Control->BoundsRect(), (TRect{240, 149, 300, 169})); // 102, after 101
    EXPECT_EQ(Buttons[1].Control->BoundsRect(), (TRect{7, 170, 67, 190}));    // 131 untouched
    EXPECT_EQ(Buttons[4].Control->BoundsRect(), (TRect{7, 170, 67, 190}));    // 99 untouched
}

TEST(Alignment, AnchorsKeepDistancesWhenTheParentResizes)
{
    // The parent doubles from 100 x 50 to 200 x 100. The child starts 40 from the right and 20
    // from the bottom, so a right anchor puts its right edge at 160 and a bottom anchor puts its
    // lower edge at 80. With neither side anchored, the centre moves from 40 of 100 to 80 of 200,
    // and the width of 40 gives 60 to 100.
    struct TCase {
        TAnchors Anchors;
        TRect Expected;
    } Cases[] = {
        {akLeft | akTop, {20, 10, 60, 30}},
        {akRight | akTop, {120, 10, 160, 30}},
        {akLeft | akRight | akTop, {20, 10, 160, 30}},
        {akLeft | akTop | akBottom, {20, 10, 60, 80}},
        {akRight | akBottom, {120, 60, 160, 80}},
        {akTop, {60, 10, 100, 30}}, // neither side: the centre keeps its place in proportion
    };
    for (const TCase& C : Cases) {
        TWinControl Parent(nullptr);
        Parent.SetBounds(0, 0, 100, 50);
        TControl* Child = AddChild(Parent, {20, 10, 60, 30});
        Child->SetAnchors(C.Anchors);
        Parent.SetBounds(0, 0, 200, 100);
        EXPECT_EQ(Child->BoundsRect(), C.Expected) << int(C.Anchors);
        // Back to the first size: back to the first place, with nothing lost on the way.
        Parent.SetBounds(0, 0, 100, 50);
        // Catches rounding or distances measured again from the enlarged parent, either of which
        // would make the child drift.
        EXPECT_EQ(Child->BoundsRect(), (TRect{20, 10, 60, 30})) << int(C.Anchors);
    }
}

TEST(Alignment, DisabledAlignmentRunsOnePassWhenEnabled)
{
    TCountingPanel Panel(nullptr);
    Panel.SetBounds(0, 0, 200, 100);
    // Sizing the panel may already have caused passes, so counting starts here.
    Panel.Passes = 0;
    Panel.DisableAlign();
    // The calls nest: two disables need two enables before a layout runs.
    Panel.DisableAlign();
    TControl* A = AddChild(Panel, {0, 0, 10, 10}, alTop);
    TControl* B = AddChild(Panel, {0, 0, 10, 10}, alLeft);
    A->SetHeight(30);
    Panel.SetBounds(0, 0, 300, 100);
    Panel.EnableAlign();
    // One disable is still in force, so the four kinds of change made above are still only
    // pending.
    EXPECT_EQ(Panel.Passes, 0);
    Panel.EnableAlign();
    EXPECT_EQ(Panel.Passes, 1);
    // The single pass uses the latest values: the height of 30 and the panel width of 300.
    EXPECT_EQ(A->BoundsRect(), (TRect{0, 0, 300, 30}));
    EXPECT_EQ(B->BoundsRect(), (TRect{0, 30, 10, 100}));
    // Nothing asked for: enabling again makes no pass.
    Panel.DisableAlign();
    Panel.EnableAlign();
    EXPECT_EQ(Panel.Passes, 1);
}

TEST(Alignment, ATreeBuiltWhileLoadingIsLaidOutOnlyOnceItIsComplete)
{
    TCountingPanel Dialog(nullptr);
    TControl* Bar = nullptr;
    TControl* Body = nullptr;
    {
        // Holds back layout until the closing brace destroys it.
        TLoadingBracket Bracket(Dialog);
        Dialog.SetBounds(0, 0, 200, 100);
        Body = AddChild(Dialog, {0, 0, 10, 10}, alClient);
        Bar = AddChild(Dialog, {0, 0, 10, 20}, alTop);
        // Leaves out the bottom anchor, yet the body must still fill down to 100 at the end:
        // alClient decides the bounds, not the anchors.
        Body->SetAnchors(akLeft | akTop | akRight);
        EXPECT_EQ(Dialog.Passes, 0);
        EXPECT_EQ(Body->BoundsRect(), (TRect{0, 0, 10, 10}));
    }
    // At least one, since the exact number of passes at the end of loading is not part of the
    // contract.
    EXPECT_GE(Dialog.Passes, 1);
    EXPECT_EQ(Bar->BoundsRect(), (TRect{0, 0, 200, 20}));
    EXPECT_EQ(Body->BoundsRect(), (TRect{0, 20, 200, 100}));
}

TEST(Alignment, ReparentingMovesAControlAndRefusesCycles)
{
    TWinControl Root(nullptr);
    Root.SetBounds(0, 0, 200, 100);
    auto* Panel = new TWinControl(&Root);
    Panel->SetParent(&Root);
    // Owned by Root but shown inside Panel: owner and parent are independent.
    auto* Inner = new TWinControl(&Root);
    Inner->SetParent(Panel);
    TControl* Bar = AddChild(*Inner, {0, 0, 10, 20}, alTop);
    Bar->SetParent(&Root); // from a grandchild's to the top: laid out there
    EXPECT_EQ(Bar->BoundsRect(), (TRect{0, 0, 200, 20}));
    EXPECT_EQ(Inner->ControlCount(), 0);
    // Panel already contains Inner, so this would close a loop. The refusal must come before
    // anything changes, as the parent check below shows.
    EXPECT_THROW(Panel->SetParent(Inner), EComponentError);
    EXPECT_THROW(Panel->SetParent(Panel), EComponentError);
    EXPECT_EQ(Panel->Parent(), &Root);
}
