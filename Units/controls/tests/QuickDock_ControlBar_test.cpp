#include "Units/controls/QuickDock_ControlBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/QuickDock_FloatForm.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Menus.h"
#include "platform/win/MouseInput.h"

namespace {

using TEvents = std::vector<std::string>;

// A bar 400 wide at the host's top, rows of 26, with three tool bars docked in code: two in
// the first row, one in the second.
class QuickControlBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        T1 = Dock({0, 0, 100, 26});
        T2 = Dock({120, 0, 220, 26});
        T3 = Dock({0, 26, 150, 52});
        Kit.Pump();
    }
    TQuickToolBar* Dock(TRect Bounds)
    {
        // Children go with the bar.
        auto* T = new TQuickToolBar(nullptr);
        T->SetBoundsRect(Bounds);
        T->SetParent(&Bar);
        T->OnDragChanged = [this, T](TObject&) {
            Events.push_back(std::string(T == T2 ? "T2 " : "other ") + (T->IsDragged() ? "dragged" : "released"));
        };
        return T;
    }
    TControlKit Kit;
    TQuickControlBar& Bar = Kit.Place<TQuickControlBar>({0, 0, 400, 60}, nullptr);
    TQuickToolBar* T1 = nullptr;
    TQuickToolBar* T2 = nullptr;
    TQuickToolBar* T3 = nullptr;
    TEvents Events;
};

} // namespace

TEST_F(QuickControlBar, DockedBarsTakeTheirRowsAndTheBarTheirHeight)
{
    EXPECT_EQ(T1->BoundsRect(), (TRect{0, 0, 100, 26}));
    EXPECT_EQ(T2->BoundsRect(), (TRect{120, 0, 220, 26}));
    EXPECT_EQ(T3->BoundsRect(), (TRect{0, 26, 150, 52}));
    EXPECT_EQ(Bar.Height(), 52);
    ASSERT_EQ(Bar.Bands().size(), 3u);
    EXPECT_TRUE(Bar.Bands()[0]->Break);
    EXPECT_FALSE(Bar.Bands()[1]->Break);
    EXPECT_TRUE(Bar.Bands()[2]->Break);

    // Put past the right edge, it stays inside; the overlap insets every band.
    T2->SetLeft(350);
    Kit.Pump();
    EXPECT_EQ(T2->BoundsRect(), (TRect{300, 0, 400, 26}));
    Bar.Overlap = {2, 1};
    Bar.ResetDockItems();
    Bar.Realign();
    EXPECT_EQ(T1->BoundsRect(), (TRect{0, 0, 100, 25}));
    EXPECT_EQ(Bar.Bands()[0]->Width, 102);
}

TEST_F(QuickControlBar, NothingIsLaidOutWhileTheFormIsMinimizedOrWithoutBands)
{
    Kit.Host().SetWindowState(TWindowState::wsMinimized);
    Kit.Pump();
    TQuickToolBar* T4 = Dock({500, 500, 560, 526});
    Kit.Pump();
    EXPECT_EQ(T4->BoundsRect(), (TRect{500, 500, 560, 526}));
    Kit.Host().SetWindowState(TWindowState::wsNormal);
    Kit.Pump();
    Bar.Realign();
    // Its top lies below the rows: a row of its own.
    EXPECT_EQ(T4->BoundsRect(), (TRect{340, 52, 400, 78}));

    TQuickControlBar& Empty = Kit.Place<TQuickControlBar>({0, 100, 400, 160}, nullptr);
    Empty.Realign();
    EXPECT_EQ(Empty.Height(), 60);
    EXPECT_TRUE(Empty.Bands().empty());
}

TEST_F(QuickControlBar, AScriptedBandDragMovesTheBandWhenTheBarAllowsIt)
{
    for (const bool Allow : {false, true}) {
        Events.clear();
        Bar.OnBeginBandMove = [Allow](TObject&, TControl&, bool& AllowMove) { AllowMove = Allow; };
        Kit.Drag(*T2, {3, 10}, {53, 10}, 5);
        Kit.Pump();
        EXPECT_EQ(T2->Left(), Allow ? 170 : 120) << Allow;
        // A refused move leaves the bar as it was, not dragged.
        EXPECT_EQ(Events, Allow ? (TEvents{"T2 dragged", "T2 released"}) : TEvents{}) << Allow;
        EXPECT_FALSE(T2->IsDragged());
        Kit.Step(1000);
    }
    // Each step of the move is told.
    int32_t Moves = 0;
    Bar.OnBandMove = [&Moves](TObject&, TControl&, TRect&) { ++Moves; };
    Kit.Drag(*T2, {3, 10}, {13, 10}, 2);
    Kit.Pump();
    EXPECT_EQ(T2->Left(), 180);
    EXPECT_EQ(Moves, 2);
    Kit.Step(1000);
    // Where the bands are now is where they were put.
    for (const TBandRecord* B : Bar.Bands())
        EXPECT_EQ(B->RequestedPos, B->WorkPos);

    // Down a row: beside the third bar.
    Kit.Drag(*T2, {3, 10}, {23, 36}, 5);
    Kit.Pump();
    EXPECT_EQ(T2->BoundsRect(), (TRect{200, 26, 300, 52}));
    EXPECT_EQ(Bar.Height(), 52);
}

TEST_F(QuickControlBar, ABottomBarGrowingUpwardKeepsTheBandUnderThePointer)
{
    Bar.SetAlign(alBottom);
    Kit.Pump();
    const int32_t Top = Bar.Top();
    Kit.MouseDown(*T1, {3, 10});
    const TPoint Press = Kit.ScreenOf(*T1, {3, 10});
    // A third row appears: the bar grows upward by a row while the band is held.
    Dock({0, 52, 80, 78});
    Kit.Pump();
    ASSERT_EQ(Bar.Top(), Top - 26);
    FeedMouseMove({Press.X + 40, Press.Y});
    Kit.Pump();
    EXPECT_EQ(T1->Left(), 40);
    EXPECT_EQ(T1->Top(), 0);
    FeedMouseButton(VK_LBUTTON, false);
    Kit.Pump();
}

TEST_F(QuickControlBar, WidthResetsUpdatesScaleAndRefusedSizes)
{
    T1->SetOptions(qtbHSizable);
    T1->DefaultWidth = 80;
    Kit.Click(*T1, {96, 10});
    Kit.Click(*T1, {96, 10});
    EXPECT_EQ(T1->Width(), 80);
    EXPECT_TRUE(Bar.Bands().empty());
    Bar.Realign();
    ASSERT_EQ(Bar.Bands().size(), 3u);
    EXPECT_EQ(Bar.Bands()[0]->Width, 80);

    Bar.BeginUpdate();
    T2->Hide();
    Bar.EndUpdate();
    Kit.Pump();
    EXPECT_TRUE(T1->Visible());
    EXPECT_FALSE(T2->Visible());
    EXPECT_TRUE(T3->Visible());
    std::vector<TControl*> Order;
    for (const TBandRecord* B : Bar.Bands())
        Order.push_back(B->Control);
    EXPECT_EQ(Order, (std::vector<TControl*>{T1, T2, T3}));

    Bar.ChangeScale(3, 2);
    EXPECT_EQ(Bar.RowSize(), 39);

    Bar.OnCanResize = [](TObject&, int32_t&, int32_t&, bool& Resize) { Resize = false; };
    const TRect Before = Bar.BoundsRect();
    Bar.SetBounds(10, 10, 200, 30);
    EXPECT_EQ(Bar.BoundsRect(), Before);
}

TEST_F(QuickControlBar, PaintsAFramedFillOrATiledWallpaper)
{
    // A bar without bands keeps its size.
    TQuickControlBar& Plain = Kit.Place<TQuickControlBar>({0, 100, 400, 160}, nullptr);
    struct TCase {
        TColor Color;
        uint32_t Frame, Fill;
    } Cases[] = {{clWhite, 0xFFC0C0C0, 0xFFFFFFFF}, {clBlack, 0xFF000000, 0xFF000000}};
    for (const TCase& C : Cases) {
        Plain.SetColor(C.Color);
        auto Shown = Kit.Shown(Plain);
        EXPECT_EQ(Shown->ReadPixel(0, 0), C.Frame);
        EXPECT_EQ(Shown->ReadPixel(Plain.Width() - 1, 20), C.Frame);
        EXPECT_EQ(Shown->ReadPixel(200, 10), C.Fill);
    }
    TDIB Tile(2, 1, 32, true);
    reinterpret_cast<uint32_t*>(Tile.GetScanLine(0))[0] = 0xFF102030;
    reinterpret_cast<uint32_t*>(Tile.GetScanLine(0))[1] = 0xFF405060;
    Plain.SetWallPaper(Tile);
    auto Shown = Kit.Shown(Plain);
    for (int32_t X : {0, 2, 200})
        EXPECT_EQ(Shown->ReadPixel(X, 5), 0xFF102030u) << X;
    for (int32_t X : {1, 3, 201})
        EXPECT_EQ(Shown->ReadPixel(X, 5), 0xFF405060u) << X;
}

TEST_F(QuickControlBar, ARightClickOnTheEmptyBarOpensItsMenuOnABarNot)
{
    TPopupMenu Menu(nullptr);
    int32_t Popped = 0;
    Menu.OnPopup = [&Popped](TObject&) { ++Popped; };
    Bar.SetPopupMenu(&Menu);
    // As a child's unhandled context menu reaches its parent.
    auto ContextMenu = [this](TPoint At) {
        SendMessage(Bar.Handle(), WM_CONTEXTMENU, WPARAM(Bar.Handle()), PointToLParam(Kit.ScreenOf(Bar, At)));
        Kit.Pump();
    };
    ContextMenu({300, 10});
    EXPECT_EQ(Popped, 1);
    ContextMenu({50, 10});
    EXPECT_EQ(Popped, 1);
    Bar.SetPopupMenu(nullptr);
}

TEST_F(QuickControlBar, ABarDraggedOutFloatsAndDraggedBackDocksIntoTheRowUnderThePointer)
{
    // Kept in the bar while OnBandDrag says so; a bar that does not dock takes nothing.
    Bar.OnBandDrag = [](TObject&, TControl&, bool& Drag) { Drag = false; };
    Kit.Drag(*T2, {3, 10}, {3, 500}, 6);
    Kit.Pump();
    EXPECT_EQ(T2->Parent(), &Bar);
    Bar.OnBandDrag = nullptr;
    Kit.Step(1000);

    // Out below the host.
    Kit.Drag(*T2, {3, 10}, {3, 500}, 6);
    Kit.Pump();
    auto* Window = dynamic_cast<TQuickDockForm*>(T2->HostDockSite());
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(Bar.Bands().size(), 2u);
    EXPECT_EQ(T1->BoundsRect(), (TRect{0, 0, 100, 26}));
    // Back over the second row, right of the third bar.
    const TPoint Target = Kit.ScreenOf(Bar, {253, 36});
    const TPoint Grip = Kit.ScreenOf(*T2, {3, 10});
    Kit.Drag(*T2, {3, 10}, {3 + Target.X - Grip.X, 10 + Target.Y - Grip.Y}, 6);
    Kit.Pump();
    EXPECT_EQ(T2->Parent(), &Bar);
    EXPECT_EQ(T2->BoundsRect(), (TRect{250, 26, 350, 52}));
    EXPECT_EQ(Bar.Bands().size(), 3u);
}
