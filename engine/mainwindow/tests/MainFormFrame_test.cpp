// The main window's frame as its state changes.
#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"
#include "platform/win/WindowBackend.h"

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// In a normal window the side margins of the dock sites are minus the frame width, so a frame 4
// wide gives -4. Maximised, they must be exactly 0.
TEST(MainFormFrame, MaximisedTheDockSitesLeaveTheFrameAndTheButtonRestores)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    const int32_t Frame = Main.WindowBorder().Left;
    // A frame of 0 would make both expected margins equal, and the two window states could not be
    // told apart.
    ASSERT_GT(Frame, 0);
    const auto Expect = [&](const char16_t* Glyph, int32_t Margin) {
        EXPECT_EQ(Main.MaxBtn->Caption(), Glyph);
        for (TQuickControlBar* Site : Main.DockSites) {
            EXPECT_EQ(Site->Margins().Left(), Margin);
            EXPECT_EQ(Site->Margins().Right(), Margin);
        }
        const TRect Inner = Main.GetInnerRect();
        // The splitter can travel the inner width less its own width, so its limit has to be
        // worked out again after each change of size.
        EXPECT_EQ(Main.WorkSplitter->Max(), Inner.Right - Inner.Left - Main.WorkSplitter->Width());
    };
    Main.SetWindowState(TWindowState::wsNormal);
    Expect(u"o", -Frame);
    // The frame is the window's own colour on every side.
    Main.AbortFX_Show();
    Main.Repaint();
    Application->ProcessMessages();
    const auto Shown = HeadlessBackend()->Shown(Main.Handle());
    ASSERT_TRUE(Shown);
    // Pixels lie row after row, so the index is Y times the width plus X.
    const auto Pixel = [&](int32_t X, int32_t Y) { return Shown->Pixels[size_t(Y) * size_t(Shown->Width) + size_t(X)]; };
    const int32_t Middle = Shown->Height / 2;
    EXPECT_EQ(Pixel(0, Middle), 0xFF4C555Au);
    EXPECT_EQ(Pixel(Shown->Width - 1, Middle), 0xFF4C555Au);
    EXPECT_EQ(Pixel(Shown->Width / 2, Shown->Height - 1), 0xFF4C555Au);
    // A plain resize moves the splitter's limit but must leave glyph and margins alone.
    Main.SetBounds(100, 100, 1000, 700);
    Expect(u"o", -Frame);
    Main.SetWindowState(TWindowState::wsMaximized);
    Expect(u"p", 0);
}

} // namespace
