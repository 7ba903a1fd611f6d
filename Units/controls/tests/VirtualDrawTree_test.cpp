// The virtual tree base: children made on first expand, heights, sorting, update counting,
// and its own keys and clicks.
#include "Units/controls/VirtualDrawTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/TreeProbe.h"
#include "platform/win/Keyboard.h"

namespace {

// Drives a virtual tree, placed in a control kit, and checks its state after expanding, sorting,
// nested updates, key presses and clicks. Each test places a fresh tree and fills it with
// top-level rows, 20 high unless changed, so expected positions are row counts times 20. Nodes are
// reached by position through the root's children or by a reference taken earlier; that reference
// stays with its node when sorting moves it. Visible rows, heights and hit tests all depend on
// which folders are open.
constexpr TRect BaseTreeBounds{10, 10, 210, 290}; // fourteen rows of 20

// gtest builds a new fixture for each test, so no tree or focus carries over through Kit.
class VirtualDrawTree : public ::testing::Test {
protected:
    TTreeProbe& PlaceTree() { return Kit.Place<TTreeProbe>(BaseTreeBounds); }
    static TVirtualNode& Row(TVirtualDrawTree& T, size_t I) { return *T.RootNode().Children[I]; }
    static std::u16string TextOf(TVirtualDrawTree& T, TVirtualNode* Node)
    {
        // Stays empty for a null Node, so a lookup that finds nothing fails the text comparison
        // instead of crashing the test.
        std::u16string S;
        if (Node)
            T.DoGetText(*Node, 0, ttNormal, S);
        return S;
    }
    TControlKit Kit;
};

} // namespace

TEST_F(VirtualDrawTree, ChildrenAreMadeOnTheFirstExpandAndCountInTheHeights)
{
    auto& T = PlaceTree();
    FillRows(T, 3);
    TVirtualNode& Folder = Row(T, 0);
    TVirtualNode& Empty = Row(T, 1);
    T.SetHasChildren(Folder, true);
    T.SetHasChildren(Empty, true);
    int32_t Asked = 0;
    T.OnInitChildren = [&](TVirtualDrawTree& Sender, TVirtualNode& Node) {
        ++Asked;
        // Only Folder gets children; Empty is asked too but receives none.
        if (&Node == &Folder)
            for (auto* Text : {u"a", u"b"})
                Sender.AddChild(&Node, NodeText(Text));
    };
    EXPECT_EQ(T.RangeY(), 60);
    T.SetExpanded(Folder, true);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(T.RangeY(), 100);
    // Row 0, a, b and row 1 lie above: 4 * 20 = 80.
    EXPECT_EQ(T.GetDisplayRect(Row(T, 2), 0, false).Top, 80) << "below the open folder's rows";
    T.ToggleNode(Folder);
    EXPECT_EQ(T.RangeY(), 60);
    T.ToggleNode(Folder);
    EXPECT_EQ(Asked, 1) << "made once";
    EXPECT_EQ(Folder.Children.size(), 2u);

    // A folder that turns out empty is a leaf from then on.
    T.SetExpanded(Empty, true);
    EXPECT_EQ(Asked, 2);
    EXPECT_FALSE(Empty.States & vsHasChildren);
    EXPECT_FALSE(T.Expanded(Empty));

    // Rows in display order, through the open folder.
    std::vector<std::u16string> Rows;
    for (TVirtualNode* N = T.GetFirstVisible(); N; N = T.GetNextVisible(*N))
        Rows.push_back(TextOf(T, N));
    EXPECT_EQ(Rows, (std::vector<std::u16string>{u"row 0", u"a", u"b", u"row 1", u"row 2"}));
    EXPECT_EQ(T.GetPreviousVisible(Row(T, 1)), Folder.Children[1].get());
    // y 45 falls in the third shown row, 40 to 60.
    EXPECT_EQ(TextOf(T, T.GetNodeAt(5, 45)), u"b");
    EXPECT_EQ(TVirtualDrawTree::GetNodeLevel(*Folder.Children[0]), 1);
    // Growing b from 20 to 50 adds 30 to the range, 100 to 130, and moves row 1 from 60 to 90.
    T.SetNodeHeight(*Folder.Children[1], 50);
    EXPECT_EQ(T.RangeY(), 130);
    EXPECT_EQ(T.GetDisplayRect(Row(T, 1), 0, false).Top, 90);
}

TEST_F(VirtualDrawTree, SortingFollowsTheCompareEventAndKeepsTheFocusedNode)
{
    auto& T = PlaceTree();
    FillRows(T, 4);
    TVirtualNode& Folder = Row(T, 2);
    for (auto* Text : {u"x", u"y"})
        T.AddChild(&Folder, NodeText(Text));
    TVirtualNode* Focused = &Row(T, 1);
    T.SetFocusedNode(Focused);
    // Descending by text.
    T.OnCompareNodes = [&](TVirtualDrawTree& Sender, TVirtualNode& A, TVirtualNode& B, int32_t, int32_t& Result) {
        // Comparing B with A reverses the order: the result is negative when A's text is the
        // greater, which puts A first.
        Result = TextOf(Sender, &B).compare(TextOf(Sender, &A));
    };
    T.Sort(nullptr);
    EXPECT_EQ(TextOf(T, &Row(T, 0)), u"row 3");
    EXPECT_EQ(TextOf(T, Folder.Children[0].get()), u"x") << "Sort takes one level";
    T.SortTree();
    EXPECT_EQ(TextOf(T, Folder.Children[0].get()), u"y");
    EXPECT_EQ(T.FocusedNode(), Focused);
    // Descending order is row 3, 2, 1, 0, so row 1 moves from index 1 to 2.
    EXPECT_EQ(Focused->Index, 2u);
    T.SetExpanded(Folder, true);
    EXPECT_EQ(T.GetNodeAt(5, 25), &Folder) << "the sorted order is the shown order";
}

TEST_F(VirtualDrawTree, AnUpdateRepaintsOnceWhenItEnds)
{
    auto& T = PlaceTree();
    FillRows(T, 5);
    Kit.Shown(T);
    // The baseline is taken after the first showing, so only later paints count.
    const int32_t Paints = T.Paints;
    T.BeginUpdate();
    T.BeginUpdate();
    for (int32_t i = 0; i < 50; ++i)
        T.AddChild(&Row(T, 0), NodeText(u"child"));
    T.SetExpanded(Row(T, 0), true);
    T.EndUpdate();
    EXPECT_TRUE(T.TreeStates() & TVirtualDrawTree::tsUpdating) << "nested";
    Kit.Shown(T);
    EXPECT_EQ(T.Paints, Paints);
    T.EndUpdate();
    EXPECT_FALSE(T.TreeStates() & TVirtualDrawTree::tsUpdating);
    // 5 top-level rows and 50 children in the open folder.
    EXPECT_EQ(T.RangeY(), 55 * 20);
    Kit.Shown(T);
    EXPECT_EQ(T.Paints, Paints + 1);
}

TEST_F(VirtualDrawTree, KeysMoveTheFocusAndLeftCollapses)
{
    auto& S = Kit.Place<TQuickScroller>({220, 10, 240, 290}, nullptr);
    auto& T = PlaceTree();
    T.SetLinkedVNumBar(&S);
    FillRows(T, 30);
    Kit.Focus(T);
    struct TCase {
        uint16_t Key;
        // Expected index when starting from row 5. A page is the 14 rows that fit: 5 + 14 = 19
        // down, while 5 - 14 is held at 0.
        size_t Focused;
    } Cases[] = {{VK_DOWN, 6}, {VK_UP, 4}, {VK_HOME, 0}, {VK_END, 29}, {VK_NEXT, 19}, {VK_PRIOR, 0}};
    for (const TCase& C : Cases) {
        // Each key starts from row 5 again, so the cases don't depend on their order.
        T.SetFocusedNode(&Row(T, 5));
        Kit.Press(C.Key);
        EXPECT_EQ(T.FocusedNode(), &Row(T, C.Focused)) << C.Key;
    }
    // The focused row is scrolled into view, through the offset.
    Kit.Press(VK_END);
    // 600 of rows less the 280 shown gives 320; the tree's offset is the same distance, negative.
    EXPECT_EQ(S.Position(), 30 * 20 - 280);
    EXPECT_EQ(T.OffsetY(), 280 - 30 * 20);

    TVirtualNode& Folder = Row(T, 29);
    TVirtualNode* Child = T.AddChild(&Folder, NodeText(u"child"));
    T.SetExpanded(Folder, true);
    T.SetFocusedNode(Child);
    Kit.Press(VK_LEFT);
    EXPECT_EQ(T.FocusedNode(), &Folder) << "from a child to its folder";
    // The folder is now focused and open, so the same key closes it instead of moving up.
    Kit.Press(VK_LEFT);
    EXPECT_FALSE(T.Expanded(Folder));
}

TEST_F(VirtualDrawTree, AClickFocusesTheRowAndTheExpandBoxToggles)
{
    auto& T = PlaceTree();
    FillRows(T, 3);
    TVirtualNode& Folder = Row(T, 1);
    T.AddChild(&Folder, NodeText(u"child"));
    Kit.Click(T, {60, 5});
    EXPECT_EQ(T.FocusedNode(), &Row(T, 0));
    EXPECT_TRUE(T.Focused());
    Kit.Click(T, {9, 30}); // the box in the first level's indent
    EXPECT_TRUE(T.Expanded(Folder));
    // Toggling by the box leaves the focus on row 0, though the click was on row 1.
    EXPECT_EQ(T.FocusedNode(), &Row(T, 0));
    Kit.Click(T, {9, 30});
    EXPECT_FALSE(T.Expanded(Folder));
    // The hot row follows the pointer and goes when it leaves.
    Kit.MouseMove(T, {60, 45});
    // With the folder closed again, row 2 is back at 40 to 60.
    EXPECT_EQ(T.HotNode(), &Row(T, 2));
    Kit.MouseMove(T, {60, 100});
    // The three rows end at 60, so y 100 is inside the tree but on no row.
    EXPECT_EQ(T.HotNode(), nullptr);
}
