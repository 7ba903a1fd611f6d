// The picker's window headless: one at a time, toggled, over the work area, its tiles drawn at
// their places, and the user's clicks reaching them.
#include "Units/host/engine/PlugListForm.h"

#include <gtest/gtest.h>

#include "Units/base/ProgramPaths.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/host/engine/tests/PlugListFixture.h"
#include "platform/vcl/Application.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "testing/ScopedOverride.h"

namespace {

// Runs the picker's window without a display and checks what a user would notice: its toggling,
// its pixels, its cursors and what a click loads. The links stand in for the host and record each
// file loaded, each hint, and the cursor in force at the time. Animations are off, so a picker is
// fully open when ShowPluginPicker returns and no clock is needed. Fed mouse input and released
// windows take effect when the messages are pumped.
struct TChoiceLinks : TPlugListLinks {
    std::vector<std::u16string> NewChannels;
    void LoadIntoNewChannel(const std::u16string& FileName, int32_t /*AddMode*/) override
    {
        NewChannels.push_back(FileName);
    }
    // Each hint with the cursor that stood while it showed.
    std::vector<std::pair<std::u16string, HCURSOR>> Hints;
    void ShowHint(const std::u16string& Text) override { Hints.push_back({Text, GetCursor()}); }
    HCURSOR ProjectReadUnder = 0;
    // One "All" tile with a picture is enough for a project picker; the last test hovers over it
    // as the list's first tile.
    TPlugItems ReadProjectTiles(TQuickFont*, float) override
    {
        ProjectReadUnder = GetCursor();
        TPlugItems All;
        All.push_back(std::make_unique<TPlugItem>());
        All.back()->ItemType = itAllCategory;
        All.back()->Bitmap = std::make_unique<TDIB>(60, 30, 32, true);
        return All;
    }
};

class PlugListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        FancyAnimationsLevel = 0;
        App = new TApplication(nullptr);
    }
    void TearDown() override
    {
        // The window is released by a message, so the pump has to come before the application is
        // deleted.
        HidePluginPicker();
        PumpWindowMessages();
        delete App;
    }
    // Zones are relative to the window while fed mouse input uses screen places, so the window's
    // position is added. An unknown title gives a default point without failing the test.
    TPoint ScreenCentreOf(const std::u16string& Title) const
    {
        for (const auto& I : PlugListForm->List.PlugItems)
            if (I->Title == Title)
                return {(I->ZoneR.Left + I->ZoneR.Right) / 2 + PlugListForm->Pos().Left,
                        (I->ZoneR.Top + I->ZoneR.Bottom) / 2 + PlugListForm->Pos().Top};
        return {};
    }

    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    TPlugListFixture DB{"Data/Patches/Plugin database/"};
    // Folder reads DB's root and Installed points at Links, so both have to be declared after
    // them.
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Utf8ToUtf16(DB.Root.Slashed())};
    TChoiceLinks Links;
    vntest::TScopedOverride<TPlugListLinks*> Installed{PlugListLinks, &Links};
    TApplication* App = nullptr;
};

} // namespace

TEST_F(PlugListWindow, ASecondCallClosesThePicker)
{
    ShowPluginPicker(0, -1, -10);
    ASSERT_TRUE(PlugListForm);
    // The second call clears PlugListForm, but the window itself stays readable through this
    // pointer until the messages are pumped.
    TPlugListForm* Form = PlugListForm;
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->Pos(), (TRect{0, 0, 1920, 1040})); // the work area
    EXPECT_TRUE(Form->List.Shown);
    ShowPluginPicker(0, -1, -10);
    EXPECT_EQ(PlugListForm, nullptr);
    EXPECT_FALSE(Form->Visible());
    PumpWindowMessages(); // the released window goes
    ShowPluginPicker(0, -1, -10);
    EXPECT_NE(PlugListForm, nullptr);
}

TEST_F(PlugListWindow, TheTilesAreDrawnWhereTheyStand)
{
    // List 0 opens the picker with generators alone.
    ShowPluginPicker(0, 0, -10);
    TPlugListForm& Form = *PlugListForm;
    const TPoint Deep = ScreenCentreOf(u"Deep");
    // The fixture's pictures are 0xFF336699, lightened by a tenth.
    const uint32_t Pixel = Form.DIB()->ReadPixel(Deep.X, Deep.Y);
    // A tenth lighter, red 0x33 (51) becomes 56, or 0x38, and blue 0x99 (153) becomes 168, or
    // 0xA8.
    EXPECT_NEAR(int32_t(Pixel >> 16 & 0xFF), 0x38, 2);
    EXPECT_NEAR(int32_t(Pixel & 0xFF), 0xA8, 2);
    // The background, premultiplied at its opacity, then darker and clearer in the bottom band.
    const uint32_t Background = Form.DIB()->ReadPixel(5, 200);
    EXPECT_NEAR(int32_t(Background >> 24), 236, 1);
    // Premultiplied green: 0x22 is 34, and 34 * 236 / 255 gives 31.
    EXPECT_NEAR(int32_t(Background >> 8 & 0xFF), 0x22 * 236 / 255, 1);
    const uint32_t Edge = Form.DIB()->ReadPixel(5, 1039);
    EXPECT_NEAR(int32_t(Edge >> 24), 216, 1); // 0.84375 of 256, at the very edge
    EXPECT_LE(int32_t(Edge >> 8 & 0xFF), 1);
}

TEST_F(PlugListWindow, TheUsersClicksReachTheTiles)
{
    ShowPluginPicker(0, -1, -10);
    const TPoint Deep = ScreenCentreOf(u"Deep");
    // The button events carry no position, so the pointer has to be moved over the tile first.
    FeedMouseMove(Deep);
    FeedMouseButton(VK_RBUTTON, true);
    FeedMouseButton(VK_RBUTTON, false);
    PumpWindowMessages();
    EXPECT_EQ(PlugListForm, nullptr);
    ASSERT_EQ(Links.NewChannels.size(), 1u);
    // A right click loads the preset's own file, with its full path, and closes the picker.
    EXPECT_EQ(Links.NewChannels[0], DB.Generators + u"Bass/Deep.bst");
    PumpWindowMessages();
    ShowPluginPicker(0, -1, -10);
    // No tile lies here: the click closes the picker as well, but the count of loaded files stays
    // at 1.
    FeedMouseMove({10, 1000});
    FeedMouseButton(VK_RBUTTON, true);
    FeedMouseButton(VK_RBUTTON, false);
    PumpWindowMessages();
    EXPECT_EQ(PlugListForm, nullptr);
    EXPECT_EQ(Links.NewChannels.size(), 1u);
}

TEST_F(PlugListWindow, TheTilesAreBuiltUnderTheBusyCursorWithTheScanHints)
{
    // Starting and ending the busy state once shows which cursor it uses, for comparison with the
    // recorded ones.
    BeginBusyCursor();
    const HCURSOR Busy = GetCursor();
    EndBusyCursor();
    SetCursor(IDC_ARROW);
    // If the two cursors were equal, the checks below couldn't tell a busy scan from an idle one.
    ASSERT_NE(Busy, IDC_ARROW);
    using THints = std::vector<std::pair<std::u16string, HCURSOR>>;
    const std::u16string Generators = u"Scanning plugin database (generators)...";
    const std::u16string Effects = u"Scanning plugin database (effects)...";
    // List -1 scans both folders, generators first; 0 and 1 scan one each. The empty hint at the
    // end clears the text, still under the busy cursor.
    const struct {
        int32_t List;
        THints Hints;
    } Cases[] = {
        {-1, {{Generators, Busy}, {Effects, Busy}, {u"", Busy}}},
        {0, {{Generators, Busy}, {u"", Busy}}},
        {1, {{Effects, Busy}, {u"", Busy}}},
    };
    for (const auto& C : Cases) {
        Links.Hints.clear();
        ShowPluginPicker(0, C.List, -10);
        EXPECT_EQ(Links.Hints, C.Hints) << C.List;
        EXPECT_EQ(GetCursor(), IDC_ARROW);
        HidePluginPicker();
        PumpWindowMessages();
    }
    // A first argument of 1 takes the tiles from ReadProjectTiles, which notes the cursor it was
    // called under.
    ShowPluginPicker(1, -1, -10);
    EXPECT_EQ(Links.ProjectReadUnder, Busy);
    EXPECT_EQ(GetCursor(), IDC_ARROW);
}

TEST_F(PlugListWindow, TheItemCursorAndTheGlowFollowTilesThatStandMostlyVisible)
{
    ShowPluginPicker(0, -1, -10);
    TPlugListForm& Form = *PlugListForm;
    TPlugItem* Deep = nullptr;
    for (auto& I : Form.List.PlugItems)
        if (I->Title == u"Deep")
            Deep = I.get();
    ASSERT_NE(Deep, nullptr);
    const TRect Zone = Deep->ZoneR;
    Form.MouseMove({}, Zone.Left, Zone.Top + 1);
    EXPECT_EQ(Form.Cursor(), crDrag);
    const float Glow = Form.GlowPos;
    Form.MouseMove({}, 10, 1000); // between the tiles
    EXPECT_EQ(Form.Cursor(), crDefault);
    // Exactly half is already too faint: the tile no longer sets the cursor.
    Deep->AnimAlpha = 0.5f;       // half faded out, as a filtered tile fades
    // The far edge would move the glow if the tile still counted, so an unchanged value shows that
    // it was passed over.
    Form.MouseMove({}, Zone.Right - 1, Zone.Top + 1);
    EXPECT_EQ(Form.Cursor(), crDefault);
    EXPECT_EQ(Form.GlowPos, Glow);
    // Without this, the next ShowPluginPicker would close the open picker instead of opening a
    // project one. Deep is gone with its window from here on.
    HidePluginPicker();
    PumpWindowMessages();

    ShowPluginPicker(1, -1, -10);
    const TRect All = PlugListForm->List.PlugItems[0]->ZoneR;
    PlugListForm->MouseMove({}, All.Left + 1, All.Top + 1);
    EXPECT_EQ(PlugListForm->Cursor(), crHandPoint);
}
