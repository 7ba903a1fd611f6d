// The MIDI clock in the program: the transport's start and stop reach the sync outputs, and a
// plugin's MIDI waits in the clock's queue while the song plays and goes at once otherwise.
#include "engine/app/AppSettings.h"
#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/tests/PlainMIDIOutput.h"
#include "engine/channels/SongState.h"
#include "engine/midi/MIDIOutDevice.h"
#include "Units/base/VistaUtil.h"
#include "Units/host/BrivoHost.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using miditest::TBytes;

namespace {

// Two fake output ports stand for the two roles: the first takes the clock stream, the second
// plain MIDI. Tests start and stop the engine's transport, or send plugin MIDI from a thread
// marked as an audio thread, and then read what each port was sent. The engine's lists hold plain
// pointers to the fixture's Outputs, so the lists must be emptied before those devices are
// destroyed.
class EngineMIDIClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        System->Ports = {miditest::FakePort("Drums", 24, "24:0", false, true),
                         miditest::FakePort("Synth", 28, "28:0", false, true)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        Engine = std::make_unique<TEngineObjects>();
        // The port number is one more than the device index, so the plain output is device 1 and
        // port 2, the port the plugin messages name.
        for (int32_t I = 0; I < 2; ++I) {
            Outputs[I].PortNum = I + 1;
            Outputs[I].MIDIOut = std::make_unique<TMidiOutput>();
            Outputs[I].MIDIOut->SetDeviceID(I);
            ASSERT_EQ(Outputs[I].MIDIOut->Open(), 0);
        }
        Outputs[0].Sync = true;
        SetLists({&Outputs[0]}, {&Outputs[1]});
    }
    void TearDown() override
    {
        // The order counts: the clock stops first, then the lists let go of the outputs, then the
        // engine goes, and only after that are the outputs and the backend removed.
        Engine->Stop();
        SetLists({}, {});
        Engine.reset();
        for (TMIDIOutDevice& Out : Outputs)
            Out.DestroyMIDI();
        UseMIDIBackend(nullptr);
    }
    void SetLists(const TMIDIOutList& Sync, const TMIDIOutList& Plain)
    {
        // Both lists change under one hold of the write lock, so a reader that takes the lock
        // cannot see one list new and the other old.
        LockBeginWrite(Engine->MIDIOutLock());
        Engine->MIDIDevices().Lists().MIDIClockOutputs = Sync;
        Engine->MIDI().Outputs() = Plain;
        LockEndWrite(Engine->MIDIOutLock());
    }
    // What the plain output heard besides the All Notes Off that a move of the position sends.
    std::vector<TBytes> PlainHeard(size_t Count = 0)
    {
        // Looks again every 2 ms until Count messages are there, for about a second at most, and
        // then returns what it has, so a missing message fails the comparison instead of hanging.
        // With Count 0 it looks once. The list is rebuilt on each try, as SentTo is read from its
        // start again.
        std::vector<TBytes> Heard;
        for (int Try = 0; Try < 500; ++Try) {
            Heard.clear();
            for (const TBytes& M : System->SentTo("28:0"))
                if (!IsAllNotesOff(M))
                    Heard.push_back(M);
            if (Heard.size() >= Count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Heard;
    }
    static void PluginMIDIOut(uint32_t Msg)
    {
        // Marks the calling thread as an audio thread for the length of the call. The tests call
        // this from a thread of their own, so the main thread is never marked.
        vntest::AudioThreadScope Audio;
        // The low byte is the status and the top byte the port: 0x02403C90 is 90 3C 40 for port 2.
        BrivoPlugHost->MIDIOut_Delayed(0, intptr_t(Msg));
    }
    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    std::unique_ptr<TEngineObjects> Engine;
    TMIDIOutDevice Outputs[2];
};

TEST_F(EngineMIDIClock, PlayAndStopFrameTheClockStreamOnTheSyncOutput)
{
    Engine->Play(false);
    EXPECT_TRUE(Engine->MIDIClock().Clock().Running());
    const std::vector<TBytes> Started = System->SentTo("24:0");
    ASSERT_GE(Started.size(), 3u);
    // Start, stop and song position 0. Only the first three are compared, since the clock's thread
    // may already have added more.
    EXPECT_EQ(std::vector<TBytes>(Started.begin(), Started.begin() + 3),
              (std::vector<TBytes>{{0xFA}, {0xFC}, {0xF2, 0, 0}}));
    Engine->Stop();
    EXPECT_FALSE(Engine->MIDIClock().Clock().Running());
    const std::vector<TBytes> Sent = System->SentTo("24:0");
    EXPECT_EQ(Sent.back(), TBytes{0xFC});
    // Between them only the thread's own: the position again, continue, clocks.
    for (size_t I = 3; I + 1 < Sent.size(); ++I)
        EXPECT_TRUE(Sent[I] == TBytes({0xF2, 0, 0}) || Sent[I] == TBytes{0xFB} || Sent[I] == TBytes{0xF8}) << I;
    EXPECT_TRUE(PlainHeard().empty()) << "the sync stream goes to the sync outputs alone";
    EXPECT_EQ(Engine->MIDIClock().Clock().SyncLight.load(), -1);
}

TEST_F(EngineMIDIClock, PluginMIDIWaitsInTheQueueWhilePlayingAndGoesAtOnceWhenStopped)
{
    Engine->Play(false);
    // Joined at once, so the message has been handed over before the plain output is looked at.
    std::thread([] { PluginMIDIOut(0x02403C90); }).join();
    EXPECT_TRUE(PlainHeard().empty()) << "queued: song MIDI output is off, so only the stop sends it";
    Engine->Stop();
    EXPECT_EQ(PlainHeard(), (std::vector<TBytes>{{0x90, 0x3C, 0x40}}));
    std::thread([] { PluginMIDIOut(0x02403E90); }).join();
    // Asks for two messages and so allows the second some time to arrive.
    EXPECT_EQ(PlainHeard(2), (std::vector<TBytes>{{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x40}}));
}

TEST_F(EngineMIDIClock, TheStartTakesTheTimeBaseAndTheSettings)
{
    TAppSettings Settings;
    vntest::TScopedOverride<TAppSettings*> Installed(AppSettings, &Settings);
    // There are 24 MIDI clocks to a beat: 96 / 24 = 4 and 960 / 24 = 40, while 4 / 24 rounds down
    // to 0. Half a beat is PPQ / 2, so 4 gives 2. The stored sync types 2 and 6 are kept; 7 and -1
    // become 0.
    const struct {
        int32_t PPQ, StoredSyncType, TicksPerClock, TicksPerHalfBeat, SyncType;
    } Cases[] = {{96, 2, 4, 48, 2}, {960, 6, 40, 480, 6}, {96, 7, 4, 48, 0}, {96, -1, 4, 48, 0}, {4, 0, 0, 2, 0}};
    for (const auto& C : Cases) {
        ASSERT_TRUE(Engine->Song().SetProjectPPQ(C.PPQ));
        Settings.SyncType = C.StoredSyncType;
        Settings.MTCOffset = 3600;
        const TMIDIClockStart Start = Engine->MIDIClock().ClockStart();
        EXPECT_EQ(Start.TicksPerClock, C.TicksPerClock) << C.PPQ;
        EXPECT_EQ(Start.TicksPerHalfBeat, C.TicksPerHalfBeat) << C.PPQ;
        EXPECT_EQ(Start.SyncType, C.SyncType) << "stored " << C.StoredSyncType;
        EXPECT_EQ(Start.MTCOffset, 3600);
    }
}

TEST_F(EngineMIDIClock, NoOutputsStartNoThread)
{
    // Empties the lists SetUp filled, so the transport starts with nothing to send a clock to.
    SetLists({}, {});
    Engine->Play(false);
    EXPECT_FALSE(Engine->MIDIClock().Clock().Running());
}

} // namespace
