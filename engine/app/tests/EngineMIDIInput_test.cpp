// MIDI input as the program holds it: an open port's events reach its device with their
// arrival time and play the selected channel; each MIDI channel of a port picks its own selected
// channel, and its sustain holds that one or, in step edit, steps the position; host MIDI plays the
// channel its MIDI channel maps to, from any thread; a control reaches its project link's target; a
// port's program change selects a channel and its start and stop move the transport; plugins that
// want MIDI input see a port's messages first.
#include "engine/app/BrivoInstance.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineMIDIProcessLinks.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIInput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceTrigger.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/vcl/Synchronize.h"
#include "testing/ScopedOverride.h"

// Comes before the include of TestPlug.h, because a macro is seen only by the text after it.
#define VN_PLUG_NAME "PortListener"
#include "Units/host/tests/plugins/TestPlug.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Notes the time and the flags at the moment each event arrives, then passes the event on, so it
// still plays as on a plain device. The song's message time has to be read inside the call: it is
// set only while an event is being handled and is empty again afterwards.
class TTimedDevice : public TMIDIInDevice {
public:
    explicit TTimedDevice(TSongState& Song) : FSong(Song) {}
    void ProcessMIDIEvent(uint32_t Msg, const std::vector<uint8_t>& SysEx, TPMEFlags Flags) override
    {
        // 0xFFFFFFFF stands for an event that came without a time; the test checks that the first
        // event does not give it.
        Times.push_back(FSong.MIDIMessageTimeMS.value_or(0xFFFFFFFF));
        FlagsSeen.push_back(Flags);
        TMIDIInDevice::ProcessMIDIEvent(Msg, SysEx, Flags);
    }
    std::vector<uint32_t> Times;
    std::vector<TPMEFlags> FlagsSeen;

private:
    TSongState& FSong;
};

// Hears each message; turns it into a program change for channel 1, or consumes it.
class TPortListener final : public TTestPlug {
public:
    explicit TPortListener(bool SetConsume) : TTestPlug(nullptr, 0, 0), Consume(SetConsume) {}
    void MIDIIn(int32_t& Msg) override
    {
        // Recorded before the message is changed, so Heard holds what the program passed in.
        Heard.push_back(uint32_t(Msg));
        // Keeps the port in the top byte and replaces the rest with a program change to 1 on MIDI
        // channel 0: 0x03643C90 becomes 0x030001C0. The value -1 tells the program that the
        // message is consumed.
        Msg = Consume ? -1 : int32_t((uint32_t(Msg) & 0xFF000000) | 0xC0 | 1 << 8);
    }
    std::vector<uint32_t> Heard;

private:
    bool Consume;
};

// The settings' hold option switched on.
class THoldOptionOn final : public TMIDIProcessLinks {
public:
    bool HoldOption() override { return true; }
};

// The flags for messages that act as if they came from a port. Tests pass PME_FromHost instead for
// a host's messages, which are treated differently for notes, program changes and the transport.
constexpr TPMEFlags PortFlags = PME_LiveInput | PME_System | PME_PreviewNote | PME_FromMIDI;

// Builds an engine with a rack of two channels and one fake input port. Most tests skip the port
// and give packed messages straight to a device's ProcessMIDIEvent, with the status in the low
// byte and the data bytes above it. What would have sounded is read from the mixer's trigger
// queue, and other effects from the channels, the event values or the song.
class EngineMIDIInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        System->Ports = {miditest::FakePort("Keys", 20, "20:0", true, false)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        E = std::make_unique<TEngineObjects>();
        // Becomes channel 1 of the rack, next to the channel 0 the engine starts with. Several
        // tests rely on there being exactly two.
        Second = &InsertChannel(E->Rack(), InsertAtEnd, false);
        // Notes queue only while an output runs; none is opened here.
        E->Mix().OutputOpen = true;
    }
    void TearDown() override
    {
        // The engine goes first, while the fake backend is still installed.
        E.reset();
        UseMIDIBackend(nullptr);
    }
    TPublicChannel& Channel(int32_t I) { return *E->Rack().ChanList.GetChannel(I); }
    // Lists the channels of the queued notes in queue order. Reading takes nothing out, so the
    // tests' counts add up over a whole test.
    std::vector<TChannel*> QueuedChannels()
    {
        std::vector<TChannel*> Result;
        TBufList& Queue = *E->Mix().TriggerQueue;
        for (int32_t I = 0; I < Queue.Count(); ++I)
            Result.push_back(static_cast<TVoiceTrigger*>(Queue.Get(I))->Channel);
        return Result;
    }

    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    std::unique_ptr<TEngineObjects> E;
    TPublicChannel* Second = nullptr;
};

TEST_F(EngineMIDIInput, AnOpenPortPlaysTheSelectedChannelWithEachEventsTime)
{
    // Leaves the second channel as the only one selected, so a note that went to channel 0
    // regardless would show.
    Channel(0).Selected = false;
    Second->Selected = true;
    TTimedDevice Keys(E->Song());
    Keys.DeviceIndex = 0;
    Keys.CreateDevice();
    ASSERT_TRUE(Keys.MIDIIn);
    Keys.StartDevice();
    System->Feed("20:0", {0x90, 60, 100});
    System->Feed("20:0", {0x80, 60, 0});
    // Both events are already waiting, and this one call delivers the two of them in order.
    E->MIDIDevices().MIDIInMIDIInput(*Keys.MIDIIn);
    ASSERT_EQ(Keys.Times.size(), 2u);
    EXPECT_NE(Keys.Times[0], 0xFFFFFFFFu);
    EXPECT_EQ(Keys.FlagsSeen, (std::vector<TPMEFlags>{43, 43}));
    EXPECT_FALSE(E->Song().MIDIMessageTimeMS.has_value());
    // One entry for two events: the note-off queues no trigger of its own.
    EXPECT_EQ(QueuedChannels(), (std::vector<TChannel*>{Second}));
    // An empty ring does nothing.
    E->MIDIDevices().MIDIInMIDIInput(*Keys.MIDIIn);
    EXPECT_EQ(Keys.Times.size(), 2u);
    Keys.DestroyDevice();
}

TEST_F(EngineMIDIInput, EachMIDIChannelOfAPortPlaysItsOwnSelectedChannel)
{
    TPublicChannel& Third = InsertChannel(E->Rack(), InsertAtEnd, false);
    Channel(0).Selected = true;
    Second->Selected = false;
    Third.Selected = true;
    TMIDIInDevice Keys;
    // The (MIDI channel + 1)-th selected channel, the last selected one past them.
    const struct {
        uint32_t MIDIChan;
        TChannel* Plays;
    } Cases[] = {{0, &Channel(0)}, {1, &Third}, {2, &Third}};
    // Channels 0 and 2 are selected. MIDI channel 0 takes the first of them and MIDI channel 1 the
    // second, which is Third; MIDI channel 2 has no third one to take and stays on Third.
    for (const auto& C : Cases) {
        Keys.ProcessMIDIEvent(0x90 | C.MIDIChan | 60 << 8 | 100 << 16, {}, PortFlags);
        EXPECT_EQ(QueuedChannels().back(), C.Plays) << "MIDI channel " << C.MIDIChan;
    }
    EXPECT_EQ(QueuedChannels().size(), 3u);

    // A MIDI channel the settings make the mute channel mutes instead: its first white key the first channel.
    E->NoteInput().Typed().Roles.MuteChanSelect = 3;
    Keys.ProcessMIDIEvent(0x93 | 48 << 8 | 100 << 16, {}, PortFlags);
    EXPECT_FALSE(Channel(0).ChanEnabled);
    EXPECT_EQ(QueuedChannels().size(), 3u);

    for (TPublicChannel* C : {&Channel(0), Second, &Third})
        C->Selected = false;
    Keys.ProcessMIDIEvent(0x90 | 62 << 8 | 100 << 16, {}, PortFlags);
    EXPECT_EQ(QueuedChannels().size(), 3u) << "none selected: none plays";
}

TEST_F(EngineMIDIInput, SustainHoldsTheMIDIChannelsSelectedChannelOrStepsThePositionInStepEdit)
{
    // A local object that the engine keeps a pointer to, so the test takes it out again at its
    // end.
    THoldOptionOn HoldOption;
    E->MIDIProcess().InstallWindowPart(&HoldOption);
    Channel(0).Selected = true;
    Second->Selected = true;
    TMIDIInDevice Keys;
    // Controller 64 is the sustain pedal, here on MIDI channel 1. Both channels are selected, so
    // it belongs to the second of them and channel 0 must stay untouched.
    Keys.ProcessMIDIEvent(0xB1 | 64 << 8 | 127 << 16, {}, PortFlags);
    EXPECT_EQ(Channel(0).IsHolding, 0);
    EXPECT_EQ(Second->IsHolding, 1);
    Keys.ProcessMIDIEvent(0xB1 | 64 << 8 | 0 << 16, {}, PortFlags);
    EXPECT_EQ(Second->IsHolding, 0);

    // From here on the same pedal moves the song position and no longer holds notes.
    E->NoteInput().Positions().SetStepEditMode(true);
    // Switched on so that the step can also be seen in the trigger queue, as a note on the
    // metronome's channel.
    E->Routine().MetronomeOn = true;
    const int32_t Step = E->Song().TicksPerStep;
    Keys.ProcessMIDIEvent(0xB0 | 64 << 8 | 127 << 16, {}, PortFlags);
    EXPECT_EQ(E->Song().GetSongPosTicksInt(), Step) << "a press steps";
    EXPECT_EQ(QueuedChannels(), (std::vector<TChannel*>{&E->MetronomeChannel()})) << "with the metronome's tick";
    Keys.ProcessMIDIEvent(0xB0 | 64 << 8 | 0 << 16, {}, PortFlags);
    EXPECT_EQ(E->Song().GetSongPosTicksInt(), Step) << "a release does not";
    EXPECT_EQ(Channel(0).IsHolding, 0) << "nothing holds in step edit";
    E->MIDIProcess().InstallWindowPart(nullptr);
}

TEST_F(EngineMIDIInput, HostMIDIPlaysTheMappedChannelAndControlsReachTheirLinks)
{
    TMIDIInDevice Host;
    // A host's note goes to the channel with the number of its MIDI channel, whatever is selected:
    // 1 is Second. The next one names channel 5, which a rack of two does not have, so it queues
    // nothing.
    Host.ProcessMIDIEvent(0x90 | 1 | 62 << 8 | 90 << 16, {}, PME_FromHost);
    Host.ProcessMIDIEvent(0x90 | 5 | 62 << 8 | 90 << 16, {}, PME_FromHost); // no channel 5
    EXPECT_EQ(QueuedChannels(), (std::vector<TChannel*>{Second}));

    TRemoteControlLists& Lists = E->MIDI().RemoteControlLists();
    auto Link = NewRemoteControl(RC_MIDILink);
    // The MIDI channel is in the upper half and the controller in the lower, so this matches the
    // 0xB3 messages with controller 7 below. The event ID is built the same way, from rack channel
    // 1 and its volume.
    Link->ControlID = 3 * 65536 + 7;
    Link->EventID = 1 * 65536 + CI_Vol;
    Lists.Add(0, std::move(Link));
    Lists.Sort();
    // The lowest value goes first, so the 1.0 after the second message has to come from that
    // message.
    Host.ProcessMIDIEvent(0xB3 | 7 << 8 | 0 << 16, {}, PME_FromHost);
    EXPECT_EQ(InstalledEventValues()->GetEventValue(1 * 65536 + CI_Vol), 0.0);
    Host.ProcessMIDIEvent(0xB3 | 7 << 8 | 127 << 16, {}, PME_FromHost);
    EXPECT_EQ(InstalledEventValues()->GetEventValue(1 * 65536 + CI_Vol), 1.0);
}

TEST_F(EngineMIDIInput, AHostsMIDIPlaysItsMappedChannelFromAnyThread)
{
    // The instance is given no engine of its own, so the fixture's engine is put in the global for
    // the length of this test.
    vntest::TScopedOverride<TEngineObjects*> Engine(EngineObjects, E.get());
    TBrivoInstanceW Instance;
    vntest::TScopedOverride<TBrivoInstanceW*> Installed(BrivoInstanceW, &Instance);
    Instance.MIDIOut(0x90 | 60 << 8 | 100 << 16); // no device lists yet: dropped
    E->MIDIDevices().Lists().EnumerateMIDIDevices();
    // Entry 0 is for MIDI channel 0, which now plays rack channel 1.
    Instance.MIDIChanMap[0] = 1;
    Instance.MIDIOut(0x90 | 60 << 8 | 100 << 16);
    EXPECT_EQ(QueuedChannels(), (std::vector<TChannel*>{Second}));
    Instance.MIDIChanMap[0] = 0;
    // On another thread the note is only handed over: after the join the queue still has one
    // entry. CheckSynchronize then runs it on the main thread, and the count becomes 2.
    std::thread Host([&Instance] { Instance.MIDIOut(0x90 | 61 << 8 | 100 << 16); });
    Host.join();
    EXPECT_EQ(QueuedChannels().size(), 1u);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(QueuedChannels().size(), 2u);

    // The host's program change picks the channel its MIDI channel plays; past the rack, none.
    Instance.MIDIOut(0xC0 | 1 << 8);
    EXPECT_EQ(Instance.MIDIChanMap[0], 1);
    Instance.MIDIOut(0x90 | 62 << 8 | 100 << 16);
    EXPECT_EQ(QueuedChannels().back(), Second);
    // 99 is past the rack, so MIDI channel 0 has no channel left to play. The count of 3 below
    // comes from the two notes before and note 62; note 63 adds nothing.
    Instance.MIDIOut(0xC0 | 99 << 8);
    Instance.MIDIOut(0x90 | 63 << 8 | 100 << 16);
    EXPECT_EQ(QueuedChannels().size(), 3u);
}

TEST_F(EngineMIDIInput, PortProgramChangesSelectAChannelAlone)
{
    TMIDIInDevice Keys;
    // 3 % 2 = 1, so the second channel is selected and channel 0 loses its selection.
    Keys.ProcessMIDIEvent(0xC0 | 3 << 8, {}, PortFlags); // 3 modulo 2 channels
    EXPECT_FALSE(Channel(0).Selected);
    EXPECT_TRUE(Second->Selected);
    // Program 0 would move the selection to channel 0 if a host's program change were treated like
    // a port's.
    Keys.ProcessMIDIEvent(0xC0 | 0 << 8, {}, PME_FromHost);
    EXPECT_TRUE(Second->Selected);
}

TEST_F(EngineMIDIInput, PortStartAndStopMoveTheTransportAndHostOnesDoNot)
{
    TMIDIInDevice Keys;
    // The host's start comes first, while the song is not playing, so a transport that wrongly
    // obeyed it would show at once.
    Keys.ProcessMIDIEvent(0xFA, {}, PME_FromHost);
    EXPECT_NE(E->Song().PlayState, PlayState_Playing);
    Keys.ProcessMIDIEvent(0xFA, {}, PortFlags);
    EXPECT_EQ(E->Song().PlayState, PlayState_Playing);
    Keys.ProcessMIDIEvent(0xFC, {}, PortFlags);
    EXPECT_NE(E->Song().PlayState, PlayState_Playing);
}

TEST_F(EngineMIDIInput, PluginsWantingMIDIInputRewriteOrConsumeAPortsMessages)
{
    TMIDIInDevice Keys;
    // Shows up as the top byte of what the plugin hears: 0x03643C90 is port 3, velocity 100, note
    // 60, note-on.
    Keys.PortNum = 3;
    for (const bool Consume : {false, true}) {
        SCOPED_TRACE(Consume);
        // Resets the selection on each pass, since the first pass ends with Second selected and
        // the second must find it unselected.
        SelectChannelAlone(E->Rack(), Channel(0));
        TPortListener Listener(Consume);
        // Listener lives for one pass only, so it is attached to Second as a plain pointer and
        // detached again before the pass ends.
        Second->BrivoPlug = &Listener;
        E->Hosting().MIDIInPluginList.Add(Second);
        Keys.ProcessMIDIEvent(0x90 | 60 << 8 | 100 << 16, {}, PortFlags);
        // Taken off the list while its plugin is still attached, so no listed channel is left
        // without one.
        E->Hosting().MIDIInPluginList.Remove(Second);
        Second->BrivoPlug = nullptr;
        EXPECT_EQ(Listener.Heard, (std::vector<uint32_t>{0x03643C90u})) << "the port in the top byte";
        // Rewritten, the note became a program change; consumed, nothing played.
        EXPECT_EQ(Second->Selected, !Consume);
        EXPECT_TRUE(QueuedChannels().empty());
    }
}

} // namespace
