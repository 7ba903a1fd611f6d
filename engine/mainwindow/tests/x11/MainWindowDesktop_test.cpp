#include <gtest/gtest.h>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBGolden.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

namespace {

struct TTestHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

} // namespace

// The main window as a start shows it on a real X server: tool bars, menu bar and the
// procedural wallpaper, as reviewed once and kept.
TEST(MainWindowDesktop, AStartShowsTheMainWindow)
{
    VN_REQUIRE_X11();
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    InstallMainWindow();
    TTestHost Host;
    Host.Flags = hfHosted;
    TBrivoComInstance* Instance = nullptr;
    ASSERT_EQ(StartBrivoInstance(&Host, &Instance), 0);
    auto& Main = *dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm));
    Main.SetBounds(0, 0, 1280, 720);
    Instance->ShowMainWindow(1);
    // The final look at once: no show sweep or activation fade on the real clock.
    Main.AbortFX_Show();
    Main.AbortFX_Active();
    Main.ForceShowActive(true);

    const TRect Area{0, 0, 1280, 720};
    std::vector<uint32_t> Screen;
    // Settled once the server shows the same picture three times running.
    int32_t Same = 0;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        if (!X11->Backend->Settle())
            return false;
        std::vector<uint32_t> Now = x11test::Screenshot(Area);
        Same = Now == Screen ? Same + 1 : 0;
        Screen = std::move(Now);
        return Same >= 2;
    }));
    TDIBmp Shot(1280, 720, 32, true);
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 0; x < 1280; ++x)
            Shot.DrawPixel_32(x, y, Screen[size_t(y) * 1280 + size_t(x)] | 0xFF000000);
    ExpectDIBGolden(Shot, VN_TEST_DATA "/MainWindowStart.png", 1);
    Instance->DestroyObject();
    SetAppFormMaker(TAppForm::MainForm, nullptr);
    SetAppFormMaker(TAppForm::HintBar, nullptr);
}
