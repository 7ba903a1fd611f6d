// The MIDI devices in the program: a start opens the enabled ports from the settings and pairs
// them, the system's device change reaches the check through the main window, and the close
// writes their settings.
#include "Units/base/QuickRegIniFile.h"
#include "Units/host/BrivoHost.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/vcl/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace main_form_test {
namespace {

using miditest::FakePort;

class MIDIDevicesStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        System->Ports = {FakePort("Launchpad", 20, "20:0", true, true), FakePort("Keys", 24, "24:0", true, false)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
        Ini.WriteBool(u"General", u"Enable MIDI output", true);
        Ini.WriteBool(u"General", u"Enable MIDI input", true);
        Ini.WriteBool(LaunchpadIn, u"Enabled", true);
        Start = std::make_unique<TMainWindowStart>();
    }
    void TearDown() override
    {
        Start.reset();
        UseMIDIBackend(nullptr);
    }
    TMIDIDeviceLists& Lists() { return EngineObjects->MIDIDevices().Lists(); }

    const std::u16string LaunchpadIn = u"Devices\\MIDI input\\Launchpad";
    TStartEnvironment Environment;
    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    std::unique_ptr<TMainWindowStart> Start;
};

TEST_F(MIDIDevicesStart, TheStartOpensAndPairsTheEnabledPorts)
{
    TMIDIDeviceLists& L = Lists();
    ASSERT_EQ(L.MIDIInDevices.size(), 2u);
    TMIDIInDevice& Launchpad = *L.MIDIInDevices[0];
    EXPECT_EQ(Launchpad.CtrlType(), 26);
    EXPECT_TRUE(Launchpad.DeviceOpen);
    EXPECT_FALSE(L.MIDIInDevices[1]->DeviceOpen);
    EXPECT_EQ(Launchpad.LinkedDevice(), L.MIDIOutDevices[1].get());
    EXPECT_EQ(L.InitializedMIDIDevices, std::vector<TMIDIInDevice*>{&Launchpad});
    EXPECT_EQ(EngineObjects->MIDI().Outputs(), TMIDIOutList{L.MIDIOutDevices[1].get()});

    // A plugin's MIDI to port 115 reaches the Launchpad through its script.
    BrivoPlugHost->MIDIOut(0, intptr_t(0x73403C90u));
    for (int Try = 0; Try < 500 && System->SentTo("20:0").empty(); ++Try)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(System->SentTo("20:0"), (std::vector<miditest::TBytes>{{0x90, 0x3C, 0x40}}));
}

TEST_F(MIDIDevicesStart, ADeviceChangeRescansOnceTheCheckRuns)
{
    {
        std::lock_guard Hold(System->Lock);
        System->Ports.push_back(FakePort("Launchpad Mk2", 28, "28:0", true, true));
    }
    TMIDIDeviceLists& L = Lists();
    TMIDIDeviceCheck& DeviceCheck = EngineObjects->MIDIDevices().DeviceCheck();
    // The system's notice reaches the main window through the relay thread, and the main window
    // schedules the checks. The animation clock's thread moves the test clock as well, so the
    // checks are awaited rather than counted.
    System->PortsChanged();
    for (int Try = 0; Try < 1000 && (L.MIDIInDevices.size() != 3 || DeviceCheck.MIDIRefreshCount != 0); ++Try) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        HeadlessBackend()->AdvanceClock(MIDIRefreshInterval);
        Application->ProcessMessages();
    }
    EXPECT_EQ(DeviceCheck.MIDIRefreshCount, 0);
    ASSERT_EQ(L.MIDIInDevices.size(), 3u);
    EXPECT_EQ(L.MIDIInDevices[2]->CtrlType(), 54);
    EXPECT_EQ(L.MIDIInDevices[2]->PortNum, 215);
    // The rescan kept the enabled Launchpad open and paired.
    EXPECT_TRUE(L.MIDIInDevices[0]->DeviceOpen);
    EXPECT_EQ(L.MIDIInDevices[0]->LinkedDevice(), L.MIDIOutDevices[1].get());
}

TEST_F(MIDIDevicesStart, TheCloseWritesEveryDevicesSettings)
{
    Start.reset();
    TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
    EXPECT_EQ(Ini.ReadInteger(LaunchpadIn, u"Port", 0), 115);
    EXPECT_EQ(Ini.ReadInteger(LaunchpadIn, u"Type", 0), 26);
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI input\\Keys", u"Port", 0), -1);
    EXPECT_EQ(Ini.ReadInteger(u"Devices\\MIDI output\\Launchpad", u"Port", 0), 115);
}

} // namespace
} // namespace main_form_test
