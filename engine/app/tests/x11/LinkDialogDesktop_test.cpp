// The link windows in a real window, as the server shows it once settled,
// against its reviewed picture.
#include <gtest/gtest.h>

#include "Units/controls/ControlsStartup.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "engine/midi/GenericLinkForm.h"
#include "engine/midi/GenericLinkWindowLinks.h"
#include "engine/midi/GenericMappings.h"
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

// The form shown in its final, active look, compared once the server settled.
void ExpectShownFormAsReviewed(x11test::TSession& Session, TVNBaseVectorForm& F, const char* Golden)
{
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
        if (!Session.Backend->Settle() || !Session.Backend->XWindowOf(F.Handle()))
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
    ExpectDIBGolden(Shot, Golden, 1);
}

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
        ExpectShownFormAsReviewed(*X11, F, VN_APP_TEST_DATA "/LinkDialog.png");
    }
    Application->ProcessMessages();
    DoneQuickControls();
}

// Two parameters on a mapping without files.
class TGenericWindowProgram final : public TGenericLinkWindowLinks, public TGenericMappingLinks {
public:
    bool EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner) override
    {
        Name = ID == 0x00030007 ? u"Cutoff" : u"Volume";
        Owner = u"Lead";
        return true;
    }
    TGenericMappings& Mappings() override { return Holder; }
    TGenericMappingLinks& MappingLinks() override { return *this; }
    void LoadGenericMappings(bool AllPorts) override { Holder.LoadGenericMappings(u"", AllPorts, {}); }

    TGenericMappings Holder{*this};
};

TEST(LinkDialogDesktop, TheGenericLinkWindowLooksAsReviewed)
{
    VN_REQUIRE_X11("xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    InitQuickControls();
    {
        TGenericWindowProgram Links;
        TMIDIInputForm_Generic F(Application, Links, nullptr);
        ASSERT_TRUE(F.Open({0x00030007, 0x00000005}));
        F.FormulaMenu->Items().Items(5)->Click(); // "Переключатель"
        ExpectShownFormAsReviewed(*X11, F, VN_APP_TEST_DATA "/GenericLinkWindow.png");
    }
    Application->ProcessMessages();
    DoneQuickControls();
}

} // namespace
