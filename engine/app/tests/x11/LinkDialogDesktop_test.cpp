// The remote-control link dialog in a real window, as the server shows it once settled,
// against its reviewed picture.
#include <gtest/gtest.h>

#include "Units/controls/ControlsStartup.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "engine/midi/MIDIInputForm.h"
#include "engine/midi/RemoteControlLists.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

class TNamedParameters final : public TRemoteControlDialogLinks {
public:
    bool EventIDName(int32_t, std::u16string& Name, std::u16string& Owner) override
    {
        Name = u"Volume";
        Owner = u"Lead";
        return true;
    }
    std::vector<TInternalController> AutomationClips() override { return {{u"Filter sweep", 0x00020000}}; }
};

TEST(LinkDialogDesktop, TheOpenDialogLooksAsReviewed)
{
    VN_REQUIRE_X11("xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    InitQuickControls();
    {
        TRemoteControlLinks EngineLinks;
        TRemoteControlLists Lists(EngineLinks);
        TNamedParameters Links;
        TMIDIInputForm F(Application, Lists, Links, nullptr);
        ASSERT_TRUE(F.Open({0x00000005}));
        F.FormulaMenu->Items().Items(3)->Click(); // "Лог шкалы"
        F.SetBounds(40, 40, F.Width(), F.Height());
        F.Show();
        // The final, active look at once, whether or not the server gave it the focus.
        F.AbortFX_Show();
        F.AbortFX_Active();
        F.ForceShowActive(true);
        const TRect Area{F.Left(), F.Top(), F.Left() + F.Width(), F.Top() + F.Height()};
        std::vector<uint32_t> Screen;
        // Settled once the server shows the same picture three times running.
        int32_t Same = 0;
        EXPECT_TRUE(x11test::PumpUntil([&] {
            if (!X11->Backend->Settle() || !X11->Backend->XWindowOf(F.Handle()))
                return false;
            std::vector<uint32_t> Now = x11test::Screenshot(Area);
            Same = Now == Screen ? Same + 1 : 0;
            Screen = std::move(Now);
            return Same >= 2;
        }));
        const int32_t W = Area.Right - Area.Left, H = Area.Bottom - Area.Top;
        TDIBmp Shot(W, H, 32, true);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                Shot.DrawPixel_32(x, y, Screen[size_t(y) * size_t(W) + size_t(x)] | 0xFF000000);
        ExpectDIBGolden(Shot, VN_APP_TEST_DATA "/LinkDialog.png", 1);
    }
    Application->ProcessMessages();
    DoneQuickControls();
}

} // namespace
