/*
 * Tests borderless layered forms on the headless window core: how the visible rectangle and its
 * margin size the image and the window, what repaints and uploads, and how dragging and resizing
 * end. The fixture owns the application and makes the forms under it; a test then feeds mouse
 * input or calls a setter, pumps the queue so that the messages take effect, and compares the form
 * with what the window core reports. Tests that check uploads create a TUploadLog after the form
 * is shown, so the uploads of the first showing are not counted.
 */
#include "Units/gui/LayeredForms.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/AllTools_Geometry.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/LayeredUploadLog.h"
#include "Units/gui/tests/PlainTestWindow.h"
#include "platform/vcl/Application.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

// The top byte is alpha, here full, so a composed screen pixel can be compared with this value
// exactly.
constexpr uint32_t LayeredFormColour = 0xFF3060C0;

// Paints its visible rectangle opaque and its margin half transparent, counting the paints.
struct TPaintedLayeredForm : TLayeredForm {
    using TLayeredForm::TLayeredForm;
    void Paint() override
    {
        ++Paints;
        FDIB->FillRect(FDIB->GetRect(), 0x80000000, 256);
        // Drawn second, over the half transparent fill of the whole image. With margin {20, 10,
        // 20, 30} round a 100 x 50 form, the image is 140 x 90 and this fills {20, 10, 120, 60}.
        FDIB->FillRect({FNCBorder.Left, FNCBorder.Top, FDIB->Width() - FNCBorder.Right, FDIB->Height() - FNCBorder.Bottom},
                       LayeredFormColour, 256);
    }
    // Writes the field and nothing more, so the new multiplier reaches the desktop only with a
    // later call such as SetAlpha.
    void SetAlphaMul(int32_t Value) { FAlphaMul = Value; }
    const TRect& Pending() const { return UpdateR; }
    int32_t Paints = 0;
};

// Returns as soon as the queue is empty instead of waiting. Paint messages count as queued while a
// window has an update region, so an invalidated form is painted in here too.
void PumpLayeredForms()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

TRect LayeredFormWindowRect(HWND Wnd)
{
    TRect R;
    GetWindowRect(Wnd, R);
    return R;
}

// Only asks: the last argument keeps the background from being erased, and the update region stays
// as it was.
bool HasUpdate(HWND Wnd)
{
    TRect R;
    return GetUpdateRect(Wnd, &R, false);
}

class LayeredForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        App = new TApplication(nullptr);
    }
    void TearDown() override { delete App; }
    // App owns the form, so TearDown frees whatever a test leaves behind. Pass Shown as false to
    // set further properties before the first showing.
    TPaintedLayeredForm* NewForm(const TRect& Pos, const TRect& Margin, bool Shown = true)
    {
        auto* Form = new TPaintedLayeredForm(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetNCBorder(Margin);
        Form->Relocate(Pos, true);
        if (Shown) {
            Form->Show();
            PumpLayeredForms();
        }
        return Form;
    }
    TGuiServicesScope Services;
    TApplication* App = nullptr;
};

} // namespace

// An empty rectangle is widened to 1 x 1. The image then takes the larger of that and the minimum,
// held in Left and Top of the MinMax rectangle, plus both margins: 5 + 7 = 12 across and 6 + 8 =
// 14 down, so a 20 x 10 minimum gives 32 x 24.
TEST_F(LayeredForms, AnEmptyPlaceGivesOnePixelAndTheImageAtLeastTheMinimumPlusTheMargin)
{
    struct TCase {
        TRect MinMax;
        int32_t ImageW, ImageH;
    };
    for (const TCase& Case : {TCase{{0, 0, 8192, 8192}, 1 + 12, 1 + 14}, TCase{{20, 10, 8192, 8192}, 20 + 12, 10 + 14}}) {
        TPaintedLayeredForm* Form = NewForm({32, 32, 64, 64}, {5, 6, 7, 8}, false);
        Form->SetMinMax(Case.MinMax);
        int32_t Resizings = 0;
        // Set after the form has its first place, so only the move to the empty rectangle is
        // counted.
        Form->OnResizing = [&](TObject&) { ++Resizings; };
        Form->Relocate({100, 100, 100, 100}, true);
        EXPECT_EQ(Form->Pos(), (TRect{100, 100, 101, 101}));
        EXPECT_EQ(Form->DIB()->Width(), Case.ImageW);
        EXPECT_EQ(Form->DIB()->Height(), Case.ImageH);
        EXPECT_EQ(Resizings, 1);
        delete Form;
    }
}

TEST_F(LayeredForms, InvalidatingWhatWaitsAlreadyAsksForNoNewPaint)
{
    TPaintedLayeredForm* Form = NewForm({200, 200, 300, 260}, {4, 4, 4, 4});
    TUploadLog Uploads;
    Form->InvalidateRect({0, 0, 10, 10});
    EXPECT_TRUE(HasUpdate(Form->Handle()));
    // Clears the window's update region but not the form's own pending rectangle, so the next
    // HasUpdate tells whether the form asked for a paint anew.
    ValidateRect(Form->Handle(), nullptr);
    Form->InvalidateRect({2, 2, 5, 5});
    EXPECT_FALSE(HasUpdate(Form->Handle()));
    // Reaches past the pending {0, 0, 10, 10}, so a paint is asked for again and the two are
    // joined to {0, 0, 20, 20}.
    Form->InvalidateRect({8, 8, 20, 20});
    EXPECT_TRUE(HasUpdate(Form->Handle()));
    EXPECT_EQ(Form->Pending(), (TRect{0, 0, 20, 20}));

    const int32_t Paints = Form->Paints;
    PumpLayeredForms();
    EXPECT_EQ(Form->Paints, Paints + 1);
    ASSERT_EQ(Uploads.Seen.size(), 1u);
    EXPECT_EQ(Uploads.Seen[0].Dirty, (TRect{0, 0, 20, 20})); // only what changed goes to the desktop
    EXPECT_TRUE(RectIsEmpty(Form->Pending()));

    // Regression: a request reaching beyond the image made the core refuse the whole upload.
    const uint32_t Presents = HeadlessBackend()->Shown(Form->Handle())->Presents;
    // The image is 108 x 68, the 100 x 60 form plus 4 on each side, and the request is cut to
    // that.
    Form->InvalidateRect({-5, -5, 1000, 1000});
    PumpLayeredForms();
    EXPECT_EQ(Uploads.Seen.back().Dirty, Form->DIB()->GetRect());
    EXPECT_EQ(HeadlessBackend()->Shown(Form->Handle())->Presents, Presents + 1);
}

TEST_F(LayeredForms, TheMarginLetsClicksThroughToTheWindowBelowHereAndOnTheDesktop)
{
    std::vector<UINT> Got;
    vntest::TScopedOverride<std::vector<UINT>*> Logging(TPlainWindow::Log, &Got);
    TPlainWindow Below(WS_POPUP | WS_VISIBLE, {300, 300, 600, 600});
    TPaintedLayeredForm* Form = NewForm({400, 400, 500, 450}, {20, 10, 20, 30});
    // The window is the form's place grown by the margin: 400 - 20, 400 - 10, 500 + 20 and 450 +
    // 30.
    EXPECT_EQ(LayeredFormWindowRect(Form->Handle()), (TRect{380, 390, 520, 480}));
    EXPECT_EQ(WindowFromPoint({450, 420}), Form->Handle());
    // One point each in the left and top margins, the bottom-right corner and the bottom margin.
    for (TPoint Margin : {TPoint{385, 420}, TPoint{450, 395}, TPoint{515, 470}, TPoint{450, 455}})
        EXPECT_EQ(WindowFromPoint(Margin), Below.Wnd) << Margin.X << "," << Margin.Y;
    // The same visible rectangle counted from the window's corner at (380, 390).
    EXPECT_EQ(HeadlessBackend()->Shown(Form->Handle())->InputShape, (std::vector<TRect>{{20, 10, 120, 60}}));

    Got.clear();
    FeedMouseMove({385, 420});
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseButton(VK_LBUTTON, false);
    PumpLayeredForms();
    EXPECT_NE(std::find(Got.begin(), Got.end(), WM_LBUTTONDOWN), Got.end());
    EXPECT_EQ(Form->Pos(), (TRect{400, 400, 500, 450})); // no drag began
}

TEST_F(LayeredForms, TheConstantAlphaIsAlphaTimesTheMultiplierAndUploadedOnlyOnChange)
{
    TPaintedLayeredForm* Form = NewForm({200, 200, 300, 260}, {4, 4, 4, 4});
    TUploadLog Uploads;
    Form->SetAlphaMul(128);
    Form->SetAlpha(128);
    ASSERT_EQ(Uploads.Seen.size(), 1u);
    // 128 * 128 / 256 = 64.
    EXPECT_EQ(Uploads.Seen[0].Alpha, 64);
    EXPECT_EQ(HeadlessBackend()->Shown(Form->Handle())->Alpha, 64);
    Form->SetAlpha(128);
    EXPECT_EQ(Uploads.Seen.size(), 1u);
}

// Moves keep 16 scaled pixels of the visible rectangle on the work area, even with the window
// limits off.
TEST_F(LayeredForms, ADragToTheCornerKeepsSixteenScaledPixelsOnTheDesktop)
{
    struct TCase {
        uint32_t Limits;
        int32_t PPI, Kept;
    };
    // The kept strip scales with the PPI: 16 * 192 / 96 = 32.
    for (const TCase& Case : {TCase{3, 96, 16}, TCase{0, 96, 16}, TCase{0, 192, 32}}) {
        SCOPED_TRACE(testing::Message() << Case.Limits << " " << Case.PPI);
        vntest::TScopedOverride<uint32_t> Limits(WindowLimits, Case.Limits);
        MainDispMetrics->SetPPI(Case.PPI);
        TPaintedLayeredForm* Form = NewForm({100, 100, 300, 200}, {8, 8, 8, 8});
        FeedMouseMove({110, 110});
        FeedMouseButton(VK_LBUTTON, true);
        PumpLayeredForms();
        EXPECT_EQ(Form->HitWhere(), -2);
        // The form is held 10 pixels in from its corner, so following the mouse freely would put
        // it at (1909, 1069). The expected place is counted back from the work area's right and
        // bottom edges instead.
        FeedMouseMove({1919, 1079});
        PumpLayeredForms();
        FeedMouseButton(VK_LBUTTON, false);
        PumpLayeredForms();
        const TRect& V = VirtualWorkArea();
        EXPECT_EQ(Form->Pos(), (TRect{V.Right - Case.Kept, V.Bottom - Case.Kept, V.Right - Case.Kept + 200,
                                      V.Bottom - Case.Kept + 100}));
        EXPECT_EQ(LayeredFormWindowRect(Form->Handle()).Left, Form->Pos().Left - 8);
        EXPECT_EQ(Form->HitWhere(), 0);
        delete Form;
    }
}

// The inner border resizes: the bottom-right corner, squared while Shift is held.
TEST_F(LayeredForms, TheInnerBorderResizesAndShiftSquaresACorner)
{
    TPaintedLayeredForm* Form = NewForm({100, 100, 300, 200}, {8, 8, 8, 8});
    Form->SetInnerBorder({5, 5, 5, 5});
    // Two pixels inside the right and bottom edges, hence within the 5 pixel inner border of both.
    // The drag keeps that distance: the mouse at (338, 218) puts the corner at (340, 220).
    FeedMouseMove({298, 198});
    FeedMouseButton(VK_LBUTTON, true);
    PumpLayeredForms();
    EXPECT_EQ(Form->HitWhere(), 8);
    FeedMouseMove({338, 218});
    PumpLayeredForms();
    EXPECT_EQ(Form->Pos(), (TRect{100, 100, 340, 220}));
    EXPECT_EQ(Form->DIB()->Width(), 240 + 16);
    // The window stays at (92, 92) while the right and bottom edges move.
    SendMessage(Form->Handle(), WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, PointToLParam({318 - 92, 218 - 92}));
    FeedMouseButton(VK_LBUTTON, false);
    PumpLayeredForms();
    // The mouse at (318, 218) alone would give 220 x 120; squaring takes the longer side, so the
    // height becomes 220 too.
    EXPECT_EQ(Form->Pos(), (TRect{100, 100, 320, 320}));
}

TEST_F(LayeredForms, AboveAlpha255TheFormIsAnOrdinaryWindowShowingItsImage)
{
    TPaintedLayeredForm* Form = NewForm({200, 200, 260, 240}, {4, 4, 4, 4}, false);
    // Set before Show, so the window is already an ordinary one when it first appears.
    Form->SetAlpha(256);
    Form->Show();
    PumpLayeredForms();
    EXPECT_FALSE(GetWindowLongPtr(Form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(LayeredFormWindowRect(Form->Handle()), (TRect{196, 196, 264, 244}));
    EXPECT_EQ(HeadlessBackend()->ComposeScreen({220, 220, 221, 221})[0], LayeredFormColour);
    Form->Relocate({300, 200, 360, 250}, true);
    // The margin of 4 is still added round the form's place although the window is not layered.
    EXPECT_EQ(LayeredFormWindowRect(Form->Handle()), (TRect{296, 196, 364, 254}));
}
