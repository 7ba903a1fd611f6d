#include "Units/gui/CustomWPForm.h"

#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Monitors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/MoveSizeLoop.h"
#include "platform/win/WindowBackend.h"

namespace {

void PumpWPForms()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

const std::vector<TMonitorDesc> TwoWPMonitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96},
                                              {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}, 96, 96}};

class CustomWPForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
    }
    void TearDown() override
    {
        delete App;
        HeadlessBackend()->SetMonitors({TwoWPMonitors[0]});
    }
    TCustomWPForm* NewForm(TRect Bounds)
    {
        auto* Form = new TCustomWPForm(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBoundsRect(Bounds);
        Form->Show();
        PumpWPForms();
        return Form;
    }
    TRect Sizing(TCustomWPForm& Form, WPARAM Edge, TRect R)
    {
        SendMessage(Form.Handle(), WM_SIZING, Edge, reinterpret_cast<LPARAM>(&R));
        return R;
    }
    TApplication* App = nullptr;
};

} // namespace

TEST_F(CustomWPForm, MinMaxIsLimitedAndSetsTheCaptionSize)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({100, 50, 10000, 9000});
    EXPECT_EQ(Form->MinMax(), (TRect{100, 50, 8192, 8192}));
    EXPECT_EQ(Form->CaptionSize().X, 100);
    EXPECT_EQ(Form->CaptionSize().Y, 50);
    EXPECT_EQ(Form->CheckWidth(123), 123);
    EXPECT_EQ(Form->CheckWidth(20), 100);
}

// Regression: a zero step divided by zero in every size check.
TEST_F(CustomWPForm, ZeroStepCountsAsFreeSizing)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMaxSteps({100, 60, 800, 800}, {0, 0});
    EXPECT_EQ(Form->CheckWidth(123), 123);
    EXPECT_EQ(Form->CheckHeight(77), 77);
    EXPECT_EQ(Sizing(*Form, WMSZ_BOTTOMRIGHT, {100, 100, 223, 177}), (TRect{100, 100, 223, 177}));
}

TEST_F(CustomWPForm, BorderIsNonClientAndKeepsTheClientSize)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({50, 50, 1000, 1000});
    Form->SetWindowBorder({4, 4, 4, 4});
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->ClientHeight(), 200);
    EXPECT_EQ(Form->BoundsRect(), (TRect{96, 96, 404, 304}));

    auto HitAt = [&](int32_t X, int32_t Y) {
        return SendMessage(Form->Handle(), WM_NCHITTEST, 0, PointToLParam({96 + X, 96 + Y}));
    };
    EXPECT_EQ(HitAt(1, 1), HTTOPLEFT);
    EXPECT_EQ(HitAt(150, 1), HTTOP);
    EXPECT_EQ(HitAt(306, 150), HTRIGHT);
    EXPECT_EQ(HitAt(300, 206), HTBOTTOMRIGHT);
    EXPECT_EQ(HitAt(150, 150), HTCLIENT);
    Form->SetNoResize();
    EXPECT_EQ(HitAt(1, 1), HTCLIENT);
}

TEST_F(CustomWPForm, SizingStepsAndSnapsToOtherFormsUnlessAltIsHeld)
{
    TCustomWPForm* Other = NewForm({500, 300, 800, 600});
    TCustomWPForm* Form = NewForm({100, 100, 300, 300});
    Other->ScreenSnap = Form->ScreenSnap = true;
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 320, 497, 500}), (TRect{100, 320, 500, 500}));

    FeedKey(VK_MENU, true);
    PumpWPForms();
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 320, 497, 500}), (TRect{100, 320, 497, 500}));
    FeedKey(VK_MENU, false);
    PumpWPForms();

    Form->SetMinMaxSteps({100, 60, 8192, 8192}, {16, 16});
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 100, 223, 180}), (TRect{100, 100, 216, 180}));
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 100, 225, 180}), (TRect{100, 100, 232, 180}));
}

TEST_F(CustomWPForm, MovesKeepTheFormReachable)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetBounds(-5000, 100, 300, 200);
    EXPECT_EQ(Form->Left(), -268);
    WindowLimits = 2;
    Form->SetBounds(-5000, 100, 300, 200);
    WindowLimits = 3;
    EXPECT_EQ(Form->Left(), -5000);

    ApplicationShuttingDown = true;
    Form->SetBounds(-4000, 100, 300, 200);
    ApplicationShuttingDown = false;
    EXPECT_EQ(Form->Left(), -4000);
}

TEST_F(CustomWPForm, MaximizedCoversItsMonitorsWorkAreaWithoutBorder)
{
    HeadlessBackend()->SetMonitors(TwoWPMonitors);
    // The desktop limits were taken once, from the first display layout of this process.
    WindowLimits = 2;
    TCustomWPForm* Form = NewForm({2100, 200, 2500, 500});
    Form->SetWindowBorder({3, 3, 3, 3});
    Form->SetMaximized(true);
    PumpWPForms();
    EXPECT_EQ(Form->BoundsRect(), (TRect{1920, 30, 3200, 1024}));
    EXPECT_FALSE(Form->HasWindowBorder);
    EXPECT_EQ(Form->ClientWidth(), 1280);
    EXPECT_EQ(Form->ClientHeight(), 994);

    Form->SetMaximized(false);
    PumpWPForms();
    EXPECT_TRUE(Form->HasWindowBorder);
    EXPECT_EQ(Form->BoundsRect(), (TRect{2097, 197, 2503, 503}));
    EXPECT_EQ(Form->ClientWidth(), 400);
    WindowLimits = 3;
}

TEST_F(CustomWPForm, CollapsesToItsCaptionAndBack)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({100, 60, 1000, 1000});
    Form->SetCaptionSize({100, 20});
    Form->SetCaptionized(true);
    EXPECT_TRUE(Form->GetCaptionized());
    EXPECT_EQ(Form->ClientHeight(), 20);
    // A new size while collapsed is remembered for later.
    Form->SetClientBounds_Safe(INT_MAX, INT_MAX, 350, 250);
    EXPECT_EQ(Form->ClientHeight(), 20);
    Form->SetCaptionized(false);
    EXPECT_EQ(Form->ClientWidth(), 350);
    EXPECT_EQ(Form->ClientHeight(), 250);
}

TEST_F(CustomWPForm, RescalingScalesLimitsBorderCaptionAndSnapDistance)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({100, 60, 1000, 800});
    Form->SetCaptionSize({90, 20});
    Form->SetWindowBorder({2, 4, 2, 4});
    Form->ChangeScale(3, 2);
    EXPECT_EQ(Form->MinMax(), (TRect{150, 90, 1500, 1200}));
    EXPECT_EQ(Form->WindowBorder(), (TRect{3, 6, 3, 6}));
    EXPECT_EQ(Form->NCBorder(), (TRect{3, 6, 3, 6}));
    EXPECT_EQ(Form->CaptionSize().X, 135);
    EXPECT_EQ(Form->CaptionSize().Y, 30);
    EXPECT_EQ(Form->SnapBuffer, 12);
}
