/*
 * Checks how change notifications travel to the controller devices. Two recording devices write
 * their calls into one shared log, so the tests can compare the order across devices as well as
 * the content. Changes gather as flags until an idle tick or a flush sends them, while beat, live
 * mode, waiting and text messages go out at once.
 */
#include "engine/midi/ControllerNotifications.h"

#include <gtest/gtest.h>

#include "engine/midi/MIDIInDevice.h"

namespace {

// Overrides the device callbacks to log them under the device's name; the log is held by reference
// and must outlive the device.
class TFeedbackScript : public TMIDIInDevice {
public:
    explicit TFeedbackScript(std::vector<std::string>& Log, const char* Name) : Log(Log), Name(Name) {}
    void DirtyMixerTrack(int32_t Track) override { Note("dirty " + std::to_string(Track)); }
    void Refresh(int32_t Flags) override { Note("refresh " + std::to_string(Flags)); }
    void Idle() override { Note("idle"); }
    void UpdateBeatIndicator(int32_t Value) override { Note("beat " + std::to_string(Value)); }
    void UpdateLiveMode(int32_t First, int32_t Last) override
    {
        Note("live " + std::to_string(First) + "-" + std::to_string(Last));
    }
    void SendTempMsg(const std::string& Msg, int32_t Duration) override { Note(Msg + " " + std::to_string(Duration)); }
    void WaitingForInput() override { Note("waiting"); }

private:
    void Note(const std::string& What) { Log.push_back(Name + ": " + What); }
    std::vector<std::string>& Log;
    std::string Name;
};

struct ControllerNotificationsTest : testing::Test {
    // Declaration order matters: the log is built before the devices that refer to it, and the
    // device list before the notifier.
    std::vector<std::string> Log;
    TFeedbackScript A{Log, "a"}, B{Log, "b"};
    std::vector<TMIDIInDevice*> Devices{&A, &B};
    TControllerNotifications N{Devices};
};

TEST_F(ControllerNotificationsTest, ChangesBetweenTwoTicksReachEachDeviceAsOneRefresh)
{
    N.NotifyControllersChannelChanged();
    N.NotifyControllersStateChanged();
    N.NotifyControllersStateChanged();
    N.IdleControllerDevices();
    // 288 is 256 + 32, the combined flags of both kinds of change; notifying the state twice adds
    // nothing. Both devices are refreshed before either is idled.
    EXPECT_EQ(Log, (std::vector<std::string>{"a: refresh 288", "b: refresh 288", "a: idle", "b: idle"}));
    Log.clear();
    // The first tick cleared the flags, so this one sends no refresh.
    N.IdleControllerDevices();  // nothing changed since
    EXPECT_EQ(Log, (std::vector<std::string>{"a: idle", "b: idle"}));
}

TEST_F(ControllerNotificationsTest, AllChangedDirtiesEveryTrackAndMarksTheMixer)
{
    N.NotifyControllersAllChanged();
    // The dirty call arrives immediately with -1 for all tracks, whereas the refresh flags stay
    // pending.
    EXPECT_EQ(Log, (std::vector<std::string>{"a: dirty -1", "b: dirty -1"}));
    EXPECT_EQ(N.ControllerRefreshFlags, crfFXTrack | crfMixer | crfTracks);
    N.NotifyControllersMappingChanged();
    N.FlushControllerRefresh();
    // 23 is 16 + 4 + 2 + 1: the mapping change joins the flags already waiting and all leave in
    // one refresh.
    EXPECT_EQ(Log.back(), "b: refresh 23");
    EXPECT_EQ(N.ControllerRefreshFlags, 0u);
}

TEST_F(ControllerNotificationsTest, BroadcastsGoToEveryDeviceInOrder)
{
    N.UpdateControllerBeat(2);
    N.UpdateControllerLiveMode(1, 199);
    N.NotifyControllersWaiting();
    // The call passes no duration, yet the devices receive 1000.
    N.SendControllerText("Saved");
    EXPECT_EQ(Log, (std::vector<std::string>{"a: beat 2", "b: beat 2", "a: live 1-199", "b: live 1-199", "a: waiting",
                                              "b: waiting", "a: Saved 1000", "b: Saved 1000"}));
    // Emptying the fixture's vector also empties the notifier's view of it, so no device is
    // called, but the track flag is still recorded.
    Devices.clear();
    Log.clear();
    N.NotifyControllersTrackChanged(3);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(N.ControllerRefreshFlags, crfTracks);
}

} // namespace
