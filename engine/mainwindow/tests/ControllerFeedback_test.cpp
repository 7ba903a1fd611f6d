// The controller devices' feedback in the program: what changes between refresh ticks reaches
// each device as one refresh on the next idle tick.
#include <gtest/gtest.h>

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/Transport.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/midi/MIDIInDevice.h"

namespace controller_feedback_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

class TLightsScript : public TMIDIInDevice {
public:
    void Refresh(int32_t Flags) override { Refreshes.push_back(Flags); }
    void Idle() override { ++Idles; }
    void WaitingForInput() override { ++Waits; }
    std::vector<int32_t> Refreshes;
    int32_t Idles = 0, Waits = 0;
};

TEST(ControllerFeedback, APlayStartReachesTheDevicesOnTheNextIdleTick)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    std::vector<TMIDIInDevice*>& Devices = EngineObjects->MIDIDevices().Lists().InitializedMIDIDevices;
    TLightsScript Script;
    Devices.push_back(&Script);
    EngineObjects->MIDIDevices().Controllers().ControllerRefreshFlags = 0;  // what the start left

    EngineObjects->Transport().SetTransportPlaying(PlayState_Playing, 0);
    EngineObjects->Transport().SetTransportPlaying(PlayState_Stopped, 0);
    for (int32_t Frame = 0; Frame < 100 && Script.Idles == 0; ++Frame)
        Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Script.Refreshes, std::vector<int32_t>{int32_t(crfState)}) << "two changes, one refresh";
    EXPECT_EQ(Script.Idles, 1);

    for (int32_t Frame = 0; Frame < 100 && Script.Idles == 1; ++Frame)
        Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Script.Refreshes.size(), 1u) << "nothing changed since";
    Devices.pop_back();
}

} // namespace controller_feedback_test
