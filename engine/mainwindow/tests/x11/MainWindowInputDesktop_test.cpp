// The main window on a real X server: a project dropped by another program, media and
// transport keys from the server, and the desktop's layout after the server's size changed.
#include <gtest/gtest.h>

#include <functional>

#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/ProjectState.h"
#include "engine/app/MainForms.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/MainWindowLayout.h"
#include "engine/mainwindow/tests/x11/DesktopStart.h"
#include "engine/mixer/MixRoutine.h"
#include "platform/vcl/Application.h"
#include "platform/win/CodePage.h"
#include "platform/win/Focus.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace {

using namespace x11test;

bool Playing() { return EngineObjects->Song().PlayState == PlayState_Playing; }

TEST(MainWindowInputDesktop, AProjectDroppedByAnotherProgramOpens)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopStart Start;
    ASSERT_NE(Start.Instance, nullptr);
    TChanList& Channels = EngineObjects->Rack().ChanList;
    ASSERT_GT(Channels.Count(), 0);
    const std::string File = Start.Temp.Path("Dropped.vnp");
    Channels.GetChannel(0)->SetName(u"Dropped");
    ASSERT_EQ(EngineObjects->SaveProject(Utf8ToUtf16(File)), 0);
    Channels.GetChannel(0)->SetName(u"Before");
    EngineObjects->Project().SetProjectChanged(0); // nothing to save: the drop opens at once
    ASSERT_TRUE(PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Start.Main().Handle()); }));

    TOtherProgram Peer({"/usr/bin/python3", std::string(VN_TEST_DATA) + "/../../../../platform/x11/tests/data/drag_peer.py",
                        "1400", "100", "300", "300", "file://" + File});
    ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "ready"; })) << "the GTK 3 peer did not start";
    // The window's thread answers the drag while the pointer moves.
    EXPECT_TRUE(DragOutOfPeer("1500 200", "900 500", "640 400", [&] {
        return Channels.Count() > 0 && Channels.GetChannel(0)->GetValidName(0) == u"Dropped";
    }));
    EXPECT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "sent"; }));
}

TEST(MainWindowInputDesktop, TheMediaKeyAndSpaceTogglePlayback)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopStart Start;
    ASSERT_NE(Start.Instance, nullptr);
    const unsigned long Id = AwaitXWindow(Start.Main().Handle());
    ASSERT_NE(Id, 0u);
    ASSERT_TRUE(PumpUntil([&] { return X11->Backend->Settle(); }));
    RunOnDisplay("xdotool mousemove 640 400");
    RunOnWindow("xdotool windowfocus --sync", Id);

    RunOnDisplay("xdotool key XF86AudioPlay");
    EXPECT_TRUE(PumpUntil(Playing));
    RunOnDisplay("xdotool key space");
    EXPECT_TRUE(PumpUntil([] { return !Playing(); }));
    RunOnDisplay("xdotool key space");
    EXPECT_TRUE(PumpUntil(Playing));
    RunOnDisplay("xdotool key XF86AudioPlay");
    EXPECT_TRUE(PumpUntil([] { return !Playing(); }));
}

// On the two-monitor server: the right monitor is turned off and on, so the desktop's size changes
// under the program.
TEST(MainWindowScreens, AServerSizeChangeRestoresThatSizesLayout)
{
    VN_REQUIRE_X11_TWO_MONITORS();
    TDesktopStart Start;
    ASSERT_NE(Start.Instance, nullptr);
    TTamborelMainForm& Main = Start.Main();
    vntest::TScopedOverride<bool> NotHosted(Hosted, false);
    const auto SetRightMonitor = [X11](bool On) {
        RunOnDisplay(On ? "xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0" : "xrandr --output DUMMY1 --off");
        return PumpUntil([X11, On] { return X11->Backend->Monitors().size() == (On ? 2u : 1u); });
    };
    // The server is shared with the other two-monitor tests: put it back as it started.
    struct TRestore {
        std::function<bool(bool)> Set;
        ~TRestore() { Set(true); }
    } Restore{SetRightMonitor};

    // Both monitors keep the monitor bar at the top, one alone at the bottom.
    ASSERT_EQ(Main.MonitorToolBar->Parent(), Main.TopDockSite);
    SaveWindowLayout(Main, *AppSettingsFile);
    ASSERT_TRUE(SetRightMonitor(false));
    Application->ProcessMessages();
    Main.MonitorToolBar->ManualDock(Main.BottomDockSite, Main.MonitorToolBar->BoundsRect());
    SaveWindowLayout(Main, *AppSettingsFile);
    ASSERT_TRUE(SetRightMonitor(true));
    EXPECT_TRUE(PumpUntil([&] { return Main.MonitorToolBar->Parent() == Main.TopDockSite; }));
    ASSERT_TRUE(SetRightMonitor(false));
    EXPECT_TRUE(PumpUntil([&] { return Main.MonitorToolBar->Parent() == Main.BottomDockSite; }));
}

} // namespace
