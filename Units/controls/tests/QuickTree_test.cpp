// The browser's tree on its scroller: the range it gives the scroller, gliding and hot rows,
// the Right key, texts from the node data, one row painted into a bitmap, and touch pans.
#include "Units/controls/QuickTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/controls/tests/TreeProbe.h"
#include "Units/base/Rounding.h"
#include "platform/win/Keyboard.h"

namespace {

constexpr TRect TreeBounds{10, 10, 210, 290}; // 200 x 280: fourteen rows of 20
constexpr TRect ScrollerBounds{220, 10, 240, 290};

// Each test gets a new fixture, and with it a Kit whose clock is stepped by hand, so glides and
// throws can be checked tick by tick.
class QuickTree : public ::testing::Test {
protected:
    TTreeProbe& PlaceTree(TRect Bounds = TreeBounds) { return Kit.Place<TTreeProbe>(Bounds); }
    TScrollerProbe& PlaceScroller()
    {
        auto& S = Kit.Place<TScrollerProbe>(ScrollerBounds, nbSlideKnob, trVertical);
        S.SetSmoothingTime(100);
        return S;
    }
    // Steps the clock until the scroller neither glides nor throws, at most three seconds.
    void Settle(TQuickScroller& S)
    {
        // A clock handler whose Object is the scroller means that it is still moving. The check
        // comes before the step, so a scroller at rest costs no time. After 188 steps of 16 ms the
        // loop gives up without failing, and the caller's own expectations must notice.
        for (int32_t Ms = 0; Ms < 3000; Ms += 16) {
            const auto& C = Kit.Clock().Connected;
            if (std::none_of(C.begin(), C.end(), [&](const TObjProc& P) { return P.Object == &S; }))
                return;
            Kit.Step(16);
        }
    }
    TControlKit Kit;
};

} // namespace

TEST_F(QuickTree, WithoutAScrollerOffsetWritesAreIgnoredAndPansStillHandled)
{
    auto& T = PlaceTree();
    FillRows(T, 100);
    T.SetOffsetY(-100);
    Kit.Wheel(T, {50, 50}, -120);
    EXPECT_EQ(T.OffsetY(), 0);
    EXPECT_EQ(T.GetDisplayRect(*T.GetFirstVisible(), TVirtualDrawTree::NoColumn, false).Top, 0);
    for (TInteractiveGestureFlags Flags : {TInteractiveGestureFlags(gfBegin), TInteractiveGestureFlags(0), TInteractiveGestureFlags(gfEnd)}) {
        bool Handled = false;
        T.DoGesture({igiPan, {50, 50}, Flags, 0, 0}, Handled);
        EXPECT_TRUE(Handled) << int(Flags);
    }
    bool Handled = false;
    T.DoGesture({igiZoom, {50, 50}, gfBegin, 0, 100}, Handled);
    EXPECT_FALSE(Handled) << "other gestures go on to the base";
}

TEST_F(QuickTree, AScrollerLinkedBeforeMovesTheTreeNoMore)
{
    auto& Old = PlaceScroller();
    auto& New = PlaceScroller();
    auto& T = PlaceTree();
    T.SetLinkedVNumBar(&Old);
    FillRows(T, 100);
    T.SetLinkedVNumBar(&New);
    // Old needs a range set by hand, since the tree now gives its range to New. Position 500 would
    // put the first row at -500 if the tree still followed Old.
    Old.SetMinMax(0, 1000);
    Old.UpdatePosition(500, true, 0); // still the tree's handler: it lets this pass
    T.SetLinkedVNumBar(nullptr);
    New.SetMinMax(0, 1000);
    New.UpdatePosition(300, true, 0);
    EXPECT_EQ(T.GetDisplayRect(*T.GetFirstVisible(), TVirtualDrawTree::NoColumn, false).Top, 0);
}

TEST_F(QuickTree, TheScrollersRangeIsTheContentLessTheClient)
{
    struct TCase {
        int32_t Rows, BottomSpace, BottomGap, ClientHeight;
        double Max;
    } Cases[] = {
        {5, 0, 0, 400, 0},          // shorter than the client
        {10'000, 0, 0, 400, 200'000 - 400},
        {10'000, 30, 5, 400, 200'000 + 30 - 5 - 400},
    };
    // Rows are 20 high, so 10,000 of them make 200,000, and the range ends at 199,600, or at
    // 199,625 with a space of 30 and a gap of 5. Five rows make 100, less than the client's 400,
    // and the range stays at 0 instead of going negative.
    for (const TCase& C : Cases) {
        auto& S = PlaceScroller();
        auto& T = PlaceTree({0, 0, 200, C.ClientHeight});
        T.SetLinkedVNumBar(&S);
        T.NodeBottomGap = C.BottomGap;
        T.SetBottomSpace(C.BottomSpace);
        FillRows(T, C.Rows);
        EXPECT_EQ(S.Min(), 0);
        EXPECT_EQ(S.Max(), C.Max) << C.Rows;
    }
}

TEST_F(QuickTree, AWriteBeyondTheRangeWhileUpdatingWidensItFirst)
{
    auto& S = PlaceScroller();
    auto& T = PlaceTree();
    T.SetLinkedVNumBar(&S);
    FillRows(T, 100); // range 2000 - 280
    T.BeginUpdate();
    // Offsets are negated positions: -3000 asks for position 3000, past the end at 1720. EndUpdate
    // works the range out from the rows again and brings the position back inside it.
    T.SetOffsetY(-3000);
    EXPECT_EQ(S.Max(), 3000);
    EXPECT_EQ(S.Position(), 3000);
    T.EndUpdate();
    EXPECT_EQ(S.Max(), 2000 - 280);
    EXPECT_EQ(S.Position(), 2000 - 280);
    // Outside an update the scroller keeps its range.
    T.SetOffsetY(-3000);
    EXPECT_EQ(S.Max(), 2000 - 280);
}

TEST_F(QuickTree, AWheelNotchGlidesAndTheRowUnderAStillPointerBecomesHotWhenItSettles)
{
    auto& S = PlaceScroller();
    auto& T = PlaceTree();
    T.SetLinkedVNumBar(&S);
    FillRows(T, 1000);
    struct TSeen {
        int32_t Drawn, Smoothed;
        bool Hot;
    };
    std::vector<TSeen> Seen;
    // Takes a snapshot at each scroll, to compare where the first row was drawn with the smoothed
    // position at that moment. The sign is turned because position 60 puts that row at -60.
    T.OnScroll = [&](TObject&) {
        Seen.push_back({T.GetDisplayRect(*T.GetFirstVisible(), TVirtualDrawTree::NoColumn, false).Top,
                        -int32_t(Round(S.GetSmoothedPosition())), T.HotNode() != nullptr});
    };
    Kit.Wheel(T, {50, 45}, -120);
    // The hot row is gone before the glide's first tick, so the one found at the end was set by
    // the scrolling.
    EXPECT_EQ(T.HotNode(), nullptr);
    EXPECT_EQ(T.OffsetY(), -3 * 20) << "the reader gives the target";
    Settle(S);
    ASSERT_GE(Seen.size(), 3u) << "a glide, not a jump";
    EXPECT_FALSE(Seen.front().Hot);
    for (size_t i = 0; i < Seen.size(); ++i) {
        EXPECT_EQ(Seen[i].Drawn, Seen[i].Smoothed) << i;
        EXPECT_EQ(Seen[i].Hot, Seen[i].Drawn == -60) << "hot again once the rows stand still: " << i;
    }
    EXPECT_EQ(Seen.back().Drawn, -60);
    // Client y 45 is 45 + 60 = 105 in the content, and 105 / 20 gives row 5, which now covers 40
    // to 60 of the client.
    EXPECT_EQ(T.HotNode(), T.RootNode().Children[(45 + 60) / 20].get());
    // The content moved in pixels: the shown rows are the ones now under the client.
    EXPECT_EQ(T.TopNode(), T.RootNode().Children[3].get());
}

TEST_F(QuickTree, RightOpensALeafByAClickAndExpandsAFolderOnce)
{
    auto& T = PlaceTree();
    FillRows(T, 5);
    TVirtualNode& Folder = *T.RootNode().Children[1];
    // The folder claims children while it has none. OnInitChildren adds one when it opens, so a
    // single child also shows that it was filled once.
    T.SetHasChildren(Folder, true);
    T.OnInitChildren = [](TVirtualDrawTree& Sender, TVirtualNode& Node) {
        Sender.AddChild(&Node, NodeText(u"inside"));
    };
    std::vector<TPoint> Presses;
    T.OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t X, int32_t Y) { Presses.push_back({X, Y}); };
    std::vector<uint16_t> KeysSeen;
    // Records 0 for a key the tree has used: the tree clears Key before this handler sees it.
    T.OnKeyDown = [&](TObject&, uint16_t& Key, TShiftState) { KeysSeen.push_back(Key); };
    Kit.Focus(T);

    TVirtualNode& Leaf = *T.RootNode().Children[3];
    T.SetFocusedNode(&Leaf);
    const TRect R = T.GetDisplayRect(Leaf, TVirtualDrawTree::NoColumn, false);
    // Held: the repeats are consumed and do nothing.
    Kit.Key(VK_RIGHT, true);
    Kit.Key(VK_RIGHT, true);
    Kit.Key(VK_RIGHT, true);
    Kit.Key(VK_RIGHT, false);
    // Three key-downs give one press, at the top left corner of the leaf's row, so the repeats
    // added none.
    EXPECT_EQ(Presses, (std::vector<TPoint>{{R.Left, R.Top}}));
    EXPECT_EQ(KeysSeen, (std::vector<uint16_t>{0, 0, 0}));

    T.SetFocusedNode(&Folder);
    Kit.Press(VK_RIGHT);
    EXPECT_TRUE(T.Expanded(Folder));
    ASSERT_EQ(Folder.Children.size(), 1u);
    Kit.Press(VK_RIGHT);
    EXPECT_TRUE(T.Expanded(Folder)) << "an open folder stays open";
    EXPECT_EQ(T.FocusedNode(), &Folder);
    EXPECT_EQ(Presses.size(), 1u);
}

TEST_F(QuickTree, TextsComeFromTheNodeDataEvenWithAnOnGetTextHandler)
{
    auto& T = PlaceTree();
    FillRows(T, 3);
    int32_t Asked = 0;
    T.OnGetText = [&](TVirtualDrawTree&, TVirtualNode&, int32_t, TVSTTextType, std::u16string& Text) {
        ++Asked;
        Text = u"handler";
    };
    std::u16string Text;
    T.DoGetText(*T.RootNode().Children[2], 0, ttNormal, Text);
    EXPECT_EQ(Text, u"row 2");
    EXPECT_EQ(T.RangeX(), 0) << "no horizontal range";
    Kit.Shown(T);
    // Without a paint, a count of 0 below would prove nothing about painting.
    EXPECT_GT(T.Paints, 0);
    EXPECT_EQ(Asked, 0);
}

TEST_F(QuickTree, PaintItemToPaintsOneRowIntoTheGivenBitmap)
{
    auto& T = PlaceTree();
    FillRows(T, 3);
    TDIB Picture(50, 20, 32, true);
    Picture.FillRect({0, 0, 50, 20}, 0, 256);
    T.PaintItemTo(Picture, *T.RootNode().Children[0], {0, 0, 50, 20}); // no handler: nothing
    EXPECT_EQ(Picture.ReadPixel(5, 5), 0u);

    // Starts false and is set only in the handler, so the check after the call also proves that
    // the handler ran.
    bool CameFalse = false;
    T.OnBeforeItemPaint = [&](TVirtualDrawTree&, TQuickControlCanvasEx& Canvas, TVirtualNode& Node, const TRect& R,
                              bool& CustomDraw) {
        CameFalse = !CustomDraw;
        EXPECT_EQ(&Node, T.RootNode().Children[1].get());
        Canvas.FDIB->FillRect(R, 0xFF112233, 256);
    };
    T.PaintItemTo(Picture, *T.RootNode().Children[1], {10, 0, 30, 20});
    EXPECT_TRUE(CameFalse);
    EXPECT_EQ(Picture.ReadPixel(5, 5), 0u);
    EXPECT_EQ(Picture.ReadPixel(15, 5), 0xFF112233u);
    EXPECT_EQ(T.QuickCanvas().FDIB, nullptr) << "the canvas lets go of the bitmap";
}

TEST_F(QuickTree, APanMovesTheContentWithTheFingerAndThrowsOnRelease)
{
    auto& S = PlaceScroller();
    S.SetInertiaTime(1500);
    auto& T = PlaceTree();
    T.SetLinkedVNumBar(&S);
    FillRows(T, 1000);
    const int32_t Releases = S.Releases;
    Kit.Touch(T, {{1, {50, 250}, TOUCHEVENTF_DOWN}});
    EXPECT_EQ(S.Releases, Releases + 1) << "the gesture's notice ends a move under way";
    // Seven moves of 20 pixels, 16 ms apart, take the finger from 250 up to 110.
    for (int32_t Y = 230; Y >= 110; Y -= 20) {
        Kit.Step(16);
        Kit.Touch(T, {{1, {50, Y}, TOUCHEVENTF_MOVE}});
    }
    const double Followed = S.Position();
    // The finger travels 140 pixels. The content may fall behind by less than 40, which leaves
    // room for movement made before the touch counts as a pan, but it must not run ahead.
    EXPECT_GT(Followed, 100);
    EXPECT_LE(Followed, 140);
    Kit.Step(16);
    Kit.Touch(T, {{1, {50, 110}, TOUCHEVENTF_UP}});
    EXPECT_EQ(S.Releases, Releases + 2) << "and the pan's end lets the throw go";
    Settle(S);
    EXPECT_GT(S.Position(), Followed + 20) << "thrown on";
    EXPECT_EQ(T.GetDisplayRect(*T.GetFirstVisible(), TVirtualDrawTree::NoColumn, false).Top,
              -int32_t(Round(S.Position())));
}

TEST_F(QuickTree, ScrolledPixelsAndNewlyDrawnRowsMakeTheSamePictureAsARepaint)
{
    auto& S = PlaceScroller();
    auto& T = PlaceTree();
    T.SetLinkedVNumBar(&S);
    FillRows(T, 200, 7); // rows that do not fit the client a whole number of times
    int32_t RowsDrawn = 0;
    T.OnBeforeItemPaint = [&](TVirtualDrawTree&, TQuickControlCanvasEx& Canvas, TVirtualNode& Node, const TRect& R,
                              bool& CustomDraw) {
        ++RowsDrawn;
        // Shades run from 48 to 239 and repeat only after 192 rows, as 37 and 192 share no factor.
        // Row 1 gets 48 + 37 = 85, row 6 gets 48 + 222 % 192 = 78, so pixels left from a
        // neighbouring row show.
        const uint32_t Shade = 0x30 + (Node.Index * 37) % 0xC0;
        Canvas.FDIB->FillRect(R, 0xFF000000 | Shade << 16 | (255 - Shade), 256);
        // The thin white line reveals a shift of even one pixel inside a row of one colour.
        Canvas.FDIB->FillRect({2, R.Top + 2, 40, R.Top + 3}, 0xFFFFFFFF, 256);
        CustomDraw = true;
    };
    Kit.Shown(T);
    for (int32_t Delta : {-120, -120, 120, -360}) {
        Kit.Wheel(T, {50, 50}, Delta);
        // Zeroed after the wheel, so the count holds just what this step and its picture draw.
        RowsDrawn = 0;
        Kit.Step(16);
        Kit.Shown(T);
        EXPECT_LT(RowsDrawn, 280 / 7 / 2) << "a tick draws only the rows it uncovers: " << Delta;
    }
    Settle(S);
    const auto Scrolled = Kit.Shown(T);
    T.Invalidate();
    const auto Repainted = Kit.Shown(T);
    // ASSERT ends the test at the first differing pixel instead of reporting up to 56,000 of them.
    for (int32_t y = 0; y < T.Height(); ++y)
        for (int32_t x = 0; x < T.Width(); ++x)
            ASSERT_EQ(Scrolled->ReadPixel(x, y), Repainted->ReadPixel(x, y)) << x << "," << y;
}
