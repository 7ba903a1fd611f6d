// The picker's frames against their pictures on a small display: the opening at its start, a
// half and its end, the closing half-way, and the tip under a hovered tile with one and with
// several category lines.
#include <gtest/gtest.h>

#include "Units/base/ProgramPaths.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "Units/host/engine/PlugListForm.h"
#include "Units/host/engine/tests/PlugListFixture.h"
#include "platform/vcl/Application.h"
#include "testing/ScopedOverride.h"

namespace {

// Compares whole frames of the picker with stored pictures at chosen moments of its animation.
// SetUp opens a picker on a 640 x 400 display, Run moves the virtual clock on, and Expect redraws
// the window and compares it. Each test starts at 0 ms of the opening.
class PlugListFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessBackend()->SetMonitors({{{0, 0, 640, 400}, {0, 0, 640, 400}, 96, 96}});
        InitDispMetrics();
        App = new TApplication(nullptr);
        SetSharedAnimInterval(10);
        Clock.Clock.ClockInterval = 10;
        ShowPluginPicker(0, -1, -10);
        Form = PlugListForm;
    }
    void TearDown() override
    {
        HidePluginPicker();
        Run(500);
        delete App;
    }
    // Time passes in steps of at most 10 ms with messages pumped after each: 167 ms makes sixteen
    // full steps and one of 7.
    void Run(int32_t Ms)
    {
        for (; Ms > 0; Ms -= 10) {
            Clock.Clock.Tick(uint32_t(std::min(Ms, 10)));
            PumpWindowMessages();
        }
    }
    void Expect(const char* Name)
    {
        Form->RefreshNow();
        ExpectDIBGolden(*Form->DIB(), std::string(VN_TEST_DATA "/") + Name, 1);
    }
    void HoverOver(const std::u16string& Title)
    {
        for (const auto& I : Form->List.PlugItems)
            if (I->Title == Title)
                Form->MouseMove({}, I->ZoneR.Left + 3, I->ZoneR.Top + 3);
        // This ends the helper but not the calling test.
        ASSERT_GE(Form->List.SelItemNum, 0);
    }

    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    TAnimClockScope Clock;
    vntest::TScopedOverride<int32_t> Level{FancyAnimationsLevel, 2};
    TPlugListFixture DB{"Data/Patches/Plugin database/"};
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Utf8ToUtf16(DB.Root.Slashed())};
    TPlugListLinks Links;
    vntest::TScopedOverride<TPlugListLinks*> Installed{PlugListLinks, &Links};
    TApplication* App = nullptr;
    // Kept apart from PlugListForm, which HidePluginPicker clears while the closing frames are
    // still to be drawn.
    TPlugListForm* Form = nullptr;
};

} // namespace

TEST_F(PlugListFrames, TheOpeningAndTheClosing)
{
    Expect("PickerOpen0ms.png");
    // 167 ms is half of the opening and 333 ms its last moment; 225 ms is half of the 450 ms
    // closing.
    Run(167);
    Expect("PickerOpen167ms.png");
    Run(166);
    Expect("PickerOpen333ms.png");
    HidePluginPicker();
    Run(225);
    Expect("PickerClose225ms.png");
}

TEST_F(PlugListFrames, TheTipUnderAHoveredTile)
{
    // The opening has to be over before the tiles take the mouse at their final places.
    Run(400);
    HoverOver(u"Deep");
    Run(100);
    Expect("PickerTipOneCategory.png");
    // This preset lies in both Bass and Keys, so its tip has two category lines.
    HoverOver(u"Shared Pad");
    Run(100);
    Expect("PickerTipCategories.png");
}
