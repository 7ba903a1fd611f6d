// The controller devices' feedback in the program: what changes between refresh ticks reaches
// each device as one refresh on the next idle tick.
#include <gtest/gtest.h>

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/Transport.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/midi/MIDIInDevice.h"
#include "Units/gui/QuickPopup.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"

namespace controller_feedback_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

class TLightsScript : public TMIDIInDevice {
public:
    void Refresh(int32_t Flags) override { Refreshes.push_back(Flags); }
    void Idle() override { ++Idles; }
    void WaitingForInput() override { ++Waits; }
    void SendTempMsg(const std::string& Msg, int32_t Duration) override
    {
        Texts.push_back(Msg + " for " + std::to_string(Duration));
    }
    std::vector<int32_t> Refreshes;
    std::vector<std::string> Texts;
    int32_t Idles = 0, Waits = 0;
};

TEST(ControllerFeedback, APlayStartReachesTheDevicesOnTheNextIdleTick)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    std::vector<TMIDIInDevice*>& Devices = EngineObjects->MIDIDevices().Lists().InitializedMIDIDevices;
    TLightsScript Script;
    // The list takes the address of a local object, so the closing pop_back must run before Script
    // goes out of scope, and it counts on Script still being the last entry.
    Devices.push_back(&Script);
    // Flags left over from the start would be merged into the first refresh, and the comparison
    // with crfState alone would fail.
    EngineObjects->MIDIDevices().Controllers().ControllerRefreshFlags = 0;  // what the start left

    EngineObjects->Transport().SetTransportPlaying(PlayState_Playing, 0);
    EngineObjects->Transport().SetTransportPlaying(PlayState_Stopped, 0);
    // A frame is not necessarily an idle tick, so frames run until Idle has been called once. The
    // limit of 100 turns a tick that does not come into a failed expectation instead of an endless
    // loop.
    for (int32_t Frame = 0; Frame < 100 && Script.Idles == 0; ++Frame)
        Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Script.Refreshes, std::vector<int32_t>{int32_t(crfState)}) << "two changes, one refresh";
    EXPECT_EQ(Script.Idles, 1);

    // Runs on to a second idle tick, since only a further tick can show that the flags were used
    // up by the first.
    for (int32_t Frame = 0; Frame < 100 && Script.Idles == 1; ++Frame)
        Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Script.Refreshes.size(), 1u) << "nothing changed since";
    Devices.pop_back();
}

TEST(ControllerFeedback, AHighlightedMenuItemIsNamedOnTheDisplays)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    std::vector<TMIDIInDevice*>& Devices = EngineObjects->MIDIDevices().Lists().InitializedMIDIDevices;
    TLightsScript Script;
    Devices.push_back(&Script);
    TMenuItem* Separator = nullptr;
    for (int32_t I = 0; I < Main.ViewTBMenu->Count() && !Separator; ++I)
        if (Main.ViewTBMenu->Items(I)->IsLine())
            Separator = Main.ViewTBMenu->Items(I);
    ASSERT_NE(Separator, nullptr);
    // Disabled before the table runs: its row expects no text, while the enabled item beside it,
    // OpenMenu, is named.
    Main.SaveMenu->Enabled = false;

    // The text is the parent's caption, a dash and the item's own caption, with " ~" closing those
    // that open a submenu. An item of the menu bar itself has "Menu" for its parent. The disabled
    // item, the separator and the null item send nothing.
    const struct {
        TMenuItem* Item;
        std::u16string Text;  // empty: nothing sent
    } Cases[] = {
        {Main.MainMenu->Items().Items(0), u"Menu - Файл ~"},
        {Main.ViewTBMenu, u"Вид - Панели ~"},
        {Main.TBHideMenu, u"Панели - Скрыть панели инструментов"},
        {Main.OpenMenu, u"Файл - Открыть..."},
        {Main.SaveMenu, u""},
        {Separator, u""},
        {Main.WPToPRMenu, u""},
        {nullptr, u""},
    };
    for (const auto& C : Cases) {
        Main.MainMenu->OnSelectItem(*Main.MainMenu, C.Item);
        // The devices get the text in the ANSI code page, so the expected UTF-16 is converted
        // before comparing; the 1000 is the duration passed along with it.
        const std::vector<std::string> Expected =
            C.Text.empty() ? std::vector<std::string>{} : std::vector<std::string>{UnicodeToAnsi(C.Text) + " for 1000"};
        EXPECT_EQ(Script.Texts, Expected) << Utf16ToUtf8(C.Text);
        // Emptied per row, or a row that expects nothing would still see the text of the row
        // before.
        Script.Texts.clear();
    }
    EXPECT_TRUE(Main.PluginMenu->OnSelectItem);
    Main.EEMenu->OnSelectItem(*Main.EEMenu, Main.OpenMenu);
    EXPECT_EQ(Script.Texts.size(), 1u) << "the editor menu names its items too";
    Devices.pop_back();
}

} // namespace controller_feedback_test
