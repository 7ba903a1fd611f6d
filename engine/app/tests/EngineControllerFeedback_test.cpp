// Controller feedback as the program drives it: a device that asks for meters gets them on each
// refresh until the devices end, and changes made in the program (a channel chosen by program
// change, a pattern's colour, a loaded project, a mixer track's change, a channel chosen in a
// window) mark the controllers' next refresh.
#include "engine/app/EngineLinkDialog.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EnginePluginFormLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/SongPatterns.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/midi/MIDIInDevice.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the meter and position calls and keeps each dirtied track in order, so a test can tell
// one notification from several and from none.
class TMeteredDevice final : public TMIDIInDevice {
public:
    void UpdateMeters() override { ++Meters; }
    void DirtyMixerTrack(int32_t Track) override { Dirtied.push_back(Track); }
    void UpdateSongPos() override { ++SongPositions; }
    int32_t Meters = 0, SongPositions = 0;
    std::vector<int32_t> Dirtied;
};

class EngineControllerFeedback : public ::testing::Test {
protected:
    void SetUp() override { Lists().InitializedMIDIDevices.push_back(&Device); }
    // Device is declared after E and so is destroyed first; emptying the list here keeps E's
    // destruction from meeting a pointer to a dead device.
    void TearDown() override { Lists().InitializedMIDIDevices.clear(); }
    TMIDIDeviceLists& Lists() { return E.MIDIDevices().Lists(); }
    TControllerNotifications& Controllers() { return E.MIDIDevices().Controllers(); }

    TEngineObjects E;
    TMeteredDevice Device;
};

TEST_F(EngineControllerFeedback, MetersGoOutFromADevicesRequestUntilTheDevicesEnd)
{
    Controllers().UpdateControllerMeters();
    EXPECT_EQ(Device.Meters, 0) << "nobody asked";
    Device.WantMeters();
    Controllers().UpdateControllerMeters();
    Controllers().UpdateControllerMeters();
    // One request serves both refreshes; the device does not have to ask again.
    EXPECT_EQ(Device.Meters, 2);
    Lists().DeInitMIDIDevices();
    // The device goes back on the list so that a count still at 2 shows the request is gone, not
    // merely the device.
    Lists().InitializedMIDIDevices.push_back(&Device);
    Controllers().UpdateControllerMeters();
    EXPECT_EQ(Device.Meters, 2) << "the request ends with the devices";
}

TEST_F(EngineControllerFeedback, ChangesInTheProgramMarkTheNextRefresh)
{
    TMIDIInDevice Port;
    // The flags are zeroed before each change, so what is checked afterwards comes from that
    // change alone.
    Controllers().ControllerRefreshFlags = 0;
    // 0xC0 is a program change on the first MIDI channel. Port is not in the device list; it just
    // feeds the event in.
    Port.ProcessMIDIEvent(0xC0, {}, PME_LiveInput | PME_System | PME_FromMIDI);
    EXPECT_EQ(Controllers().ControllerRefreshFlags, uint32_t(crfChannel)) << "a program change chose a channel";

    Controllers().ControllerRefreshFlags = 0;
    E.Patterns().SetPatternColor(1, 0x304050);
    EXPECT_EQ(Controllers().ControllerRefreshFlags, uint32_t(crfPatterns));

    vntest::TTempFolder Files;
    ASSERT_EQ(E.SaveProject(Files.Path16("feedback.vnp")), 0);
    // Zeroed after the save, so that the flags show what loading marks.
    Controllers().ControllerRefreshFlags = 0;
    ASSERT_EQ(E.LoadProject(Files.Path16("feedback.vnp")), 0);
    const uint32_t Everything = crfState | crfFXTrack | crfMixer | crfTracks | crfMappings;
    // Masked, because a load may mark more than these five; all five have to be there.
    EXPECT_EQ(Controllers().ControllerRefreshFlags & Everything, Everything);
    // Dirtied is not cleared in this test, so the single -1 also shows that the program change and
    // the pattern colour dirtied no track.
    EXPECT_EQ(Device.Dirtied, std::vector<int32_t>{-1}) << "every track";
}

TEST_F(EngineControllerFeedback, MixerTrackChangesAndChosenChannelsMarkTheNextRefresh)
{
    // Changes to tracks 3 and 2 are both reported as -1, not by number, while choosing a channel
    // dirties no track.
    const struct {
        const char* Change;
        std::function<void()> Make;
        uint32_t Flags;
        std::vector<int32_t> Dirtied;
    } Cases[] = {
        {"a track switched off", [this] { E.Mixer().SetFXTrackEnabled(3, 0); }, crfTracks, {-1}},
        {"a track renamed", [this] { E.Mixer().SetFXTrackName(2, u"Drums"); }, crfTracks, {-1}},
        {"the plugin window's next channel",
         [this] { E.PluginFormLinks().SelectNextChannel(*E.Rack().ChanList.GetChannel(0), 1); }, crfChannel, {}},
        {"the link dialog's channel", [this] { E.LinkDialog().SelectOnlyChannel(0); }, crfChannel, {}},
    };
    for (const auto& C : Cases) {
        Controllers().ControllerRefreshFlags = 0;
        Device.Dirtied.clear();
        C.Make();
        // Looks at these two flags alone: each change must set its own and leave the other clear,
        // whatever else it marks.
        EXPECT_EQ(Controllers().ControllerRefreshFlags & (crfTracks | crfChannel), C.Flags) << C.Change;
        EXPECT_EQ(Device.Dirtied, C.Dirtied) << C.Change;
    }
    // The last case chose channel 0, so the selection itself must have changed and not just the
    // flag.
    EXPECT_TRUE(E.Rack().ChanList.GetChannel(0)->Selected);
}

TEST_F(EngineControllerFeedback, TheSongPositionShownReachesTheDevicesDisplays)
{
    E.Song().UpdateTimeDisplayValues();
    EXPECT_EQ(Device.SongPositions, 1);
}

} // namespace
