/*
 * Checks where a bordered control's frame comes from and how it answers mouse messages. A control
 * that paints itself has a frame in the window's non-client area, so its client area shrinks and a
 * new style needs a new window. On the vector path nothing is reserved and the window stays. The
 * container tests show the opposite answer to hit tests: its empty area lets clicks through to the
 * parent.
 */
#include "Units/controls/CommonQuickControls_Bordered.h"

#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Container.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/BorderStyles.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"

namespace {

// Counts the windows made for it.
class TCountingBordered : public TQuickBorderedControl {
public:
    // OwnPainter chooses between the two paths that the tests compare.
    explicit TCountingBordered(bool OwnPainter) : TQuickBorderedControl(nullptr)
    {
        if (OwnPainter) // paints itself: the frame is the window system's
            SetPaintParent(*this, true);
    }
    int32_t Creates = 0;

protected:
    void CreateWnd() override
    {
        // Counted before the base class makes the window, so each time the window is made anew
        // adds one.
        ++Creates;
        TQuickBorderedControl::CreateWnd();
    }
};

// A windowed child that records its presses.
class TClickWindow : public TQuickCustomControl {
public:
    TClickWindow() : TQuickCustomControl(nullptr) {}
    std::vector<TPoint> Downs;

protected:
    void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override { Downs.push_back({X, Y}); }
};

// The client area as the window system sees it, starting at 0, 0; what is missing from the full
// size is the frame.
TRect ClientOf(TWinControl& C)
{
    TRect R;
    GetClientRect(C.Handle(), R);
    return R;
}

// Tells whether a pixel lies in the outer ring of the given width: for 100 across and a width of 2
// these are the columns 0, 1, 98 and 99.
bool IsFrame(int32_t X, int32_t Y, int32_t W, int32_t H, int32_t Width)
{
    return X < Width || Y < Width || X >= W - Width || Y >= H - Width;
}

} // namespace

TEST(QuickBorderedControl, TakesItsShadeFromTheParentOnceParented)
{
    TControlKit Kit;
    TQuickBorderedControl Loose(nullptr);
    // Without a parent there is no background to derive the shades from, so they all stay 0
    // although the bevel depth already has its default.
    EXPECT_EQ(Loose.BorderStyle(), bsNone);
    EXPECT_EQ(Loose.BevelDepth(), 86);
    EXPECT_EQ(Loose.BorderCol().Color, 0u);
    EXPECT_EQ(Loose.BorderCol().TLColor, 0u);
    EXPECT_EQ(Loose.BorderCol().BRColor, 0u);
    EXPECT_EQ(Loose.BorderCol().Lightness, 0.0f);
    auto& B = Kit.Place<TQuickBorderedControl>({10, 10, 110, 60}, nullptr);
    EXPECT_EQ(B.BorderCol().Color, ColorToRGB(GetParentBackColor(B)));
    EXPECT_NE(B.BorderCol().TLColor, B.BorderCol().BRColor);
}

TEST(QuickBorderedControl, ANewStyleMakesTheWindowAnewOnlyOffTheVectorPath)
{
    TControlKit Kit;
    auto& Own = Kit.Place<TCountingBordered>({10, 10, 110, 60}, true);
    auto& Vector = Kit.Place<TCountingBordered>({10, 70, 110, 120}, false);
    // Both windows must exist before the counts are taken, or their first creation would be
    // mistaken for an effect of the style.
    for (TCountingBordered* B : {&Own, &Vector})
        B->HandleNeeded();
    const int32_t OwnBefore = Own.Creates, VectorBefore = Vector.Creates;
    // The second round sets the style that is already there and must not make the window again,
    // hence one creation and not two.
    for (int i = 0; i < 2; ++i) {
        Own.SetBorderStyle(bsDouble);
        Vector.SetBorderStyle(bsDouble);
    }
    EXPECT_EQ(Own.Creates, OwnBefore + 1);
    EXPECT_EQ(Vector.Creates, VectorBefore);
    EXPECT_EQ(ClientOf(Vector), (TRect{0, 0, 100, 50})); // the vector path reserves nothing
}

TEST(QuickBorderedControl, ReservesTheStylesWidthInDevicePixels)
{
    for (uint32_t Ppi : {96u, 192u}) {
        TControlKit Kit(TKitFonts::Recording, Ppi);
        auto& B = Kit.Place<TCountingBordered>({10, 10, 110, 60}, true);
        // The widths are the same at both resolutions, as they are not scaled: a double border
        // leaves 96 x 46 of 100 x 50 at 96 and at 192 PPI.
        for (auto [Style, W] : {std::pair{bsRaised, 0}, std::pair{bsRounded, 1}, std::pair{bsDouble, 2}}) {
            B.SetBorderStyle(Style);
            EXPECT_EQ(ClientOf(B), (TRect{0, 0, 100 - 2 * W, 50 - 2 * W})) << Ppi << " " << int(Style);
            EXPECT_EQ(B.InnerRect(), ClientOf(B));
        }
    }
}

TEST(QuickBorderedControl, PaintsItsDoubleFrameAsTheBitmapPainterDoes)
{
    TControlKit Kit;
    auto& B = Kit.Place<TCountingBordered>({10, 10, 110, 60}, true);
    B.SetBorderStyle(bsDouble);
    const auto Shown = Kit.Shown(B);
    TDIB Expected(100, 50, 32, true);
    // Drawn with the control's own colours, so that any difference comes from the painting and not
    // from the shade.
    DrawQuickBorderDIB(bsDouble, Expected, {0, 0, 100, 50}, B.BorderCol());
    int32_t Differ = 0;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x)
            if (IsFrame(x, y, 100, 50, 2) && Shown->ReadPixel(x, y) != Expected.ReadPixel(x, y))
                ++Differ;
    EXPECT_EQ(Differ, 0);

    // A new shade, painted only for an update region that reaches the frame.
    const uint32_t Before = Shown->ReadPixel(0, 0);
    B.SetBevelDepth(200);
    const int32_t Taken = WindowDCsTaken();
    const TPoint O = B.ClientToScreen({0, 0});
    // WM_NCPAINT takes its region in screen coordinates. This one starts 5 pixels inside the
    // client area and so misses the frame, which must keep its old shade.
    HRGN Inside = CreateRectRgn(O.X + 5, O.Y + 5, O.X + 20, O.Y + 20); // the sender's
    SendMessage(B.Handle(), WM_NCPAINT, WPARAM(Inside), 0);
    DeleteObject(Inside);
    EXPECT_EQ(WindowDCsTaken(), Taken);
    EXPECT_EQ(Kit.Shown(B, false)->ReadPixel(0, 0), Before);
    // A region value of 1 stands for the whole window, so now the frame takes on the new shade.
    SendMessage(B.Handle(), WM_NCPAINT, 1, 0);
    EXPECT_EQ(WindowDCsTaken(), Taken);
    EXPECT_NE(Kit.Shown(B, false)->ReadPixel(0, 0), Before);
}

TEST(QuickBorderedControl, AnswersHitTestsAsClientEvenWhenNotSolid)
{
    TControlKit Kit;
    auto& B = Kit.Place<TQuickBorderedControl>({10, 10, 110, 60}, nullptr);
    // Even with csSolid taken away the bordered control claims the point as client area, while the
    // container below answers that it is transparent there.
    B.SetQuickControlStyle(B.QuickControlStyle() & ~csSolid);
    const TPoint At = B.ClientToScreen({5, 5});
    EXPECT_EQ(SendMessage(B.Handle(), WM_NCHITTEST, 0, PointToLParam(At)), HTCLIENT);
    auto& Group = Kit.Place<TQuickContainer>({150, 10, 250, 60}, nullptr);
    const TPoint G = Group.ClientToScreen({5, 5});
    EXPECT_EQ(SendMessage(Group.Handle(), WM_NCHITTEST, 0, PointToLParam(G)), HTTRANSPARENT);
}

TEST(QuickContainer, ClicksOnItsEmptyAreaReachTheWindowBelow)
{
    TControlKit Kit;
    auto& Group = Kit.Place<TQuickContainer>({50, 50, 250, 200}, nullptr);
    auto& Child = *new TClickWindow;
    Child.SetParent(&Group);
    Child.SetBounds(10, 10, 50, 30);
    Kit.Pump();
    std::vector<TPoint> HostDowns;
    Kit.Host().OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        HostDowns.push_back({X, Y});
    };
    Kit.Click(Group, {150, 100});
    // The point 150, 100 in the group, which stands at 50, 50, arrives as 200, 150 in the host's
    // coordinates.
    EXPECT_EQ(HostDowns, (std::vector<TPoint>{{200, 150}}));
    Kit.Step(1000);
    Kit.Click(Child, {5, 5});
    // The child is a window of its own and keeps its click, in its own coordinates; the host's
    // count stays at one.
    EXPECT_EQ(Child.Downs, (std::vector<TPoint>{{5, 5}}));
    EXPECT_EQ(HostDowns.size(), 1u);
    EXPECT_TRUE(Group.ParentColor());
}
