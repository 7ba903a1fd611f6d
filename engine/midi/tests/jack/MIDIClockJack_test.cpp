// The clock thread on a JACK server of the test's own: two seconds of play at 140 BPM, the
// position running with the monotonic clock as a real-time output's does, reach jack_midi_dump
// as one clock byte for every fourth tick played.
#include "engine/midi/MIDIClock.h"
#include "engine/midi/MIDIClockPacer.h"
#include "engine/midi/MIDIOutDevice.h"
#include "Units/base/VistaUtil.h"
#include "platform/midi/tests/JackMIDIRig.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A song whose position depends only on the time since its construction, so the clock thread meets
// an advancing position without any audio output.
class TPlayingSong final : public TMIDIClockLinks {
public:
    int32_t PlayPosTicks() override
    {
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart).count();
        // 140 beats of 96 ticks a minute are 224 ticks a second, so two seconds give 448 ticks.
        const int32_t Ticks = int32_t(Seconds * 140 * 96 / 60);
        Last.store(Ticks);
        return Ticks;
    }
    int64_t HeardSamplePos() override { return 0; }
    int32_t SampleRate() override { return 48000; }
    void SendMIDISongPos() override {}
    // Written on the clock thread and read by the test, hence atomic. It keeps the last position
    // the clock asked for, which the expected count is derived from instead of from the nominal
    // two seconds.
    std::atomic<int32_t> Last{-1};

private:
    const std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

TEST(MIDIClockJack, TwoSecondsOfPlaySendAClockForEveryFourthTick)
{
    VN_REQUIRE_TOOLS("jackd", "jack_midi_dump");
    miditest::TJackMIDIRig Rig;
    ASSERT_TRUE(Rig.Probe) << "the JACK server did not start";
    miditest::TMIDIDump Dump(Rig);
    ASSERT_GE(Dump.Output, 0) << "jack_midi_dump's port is not listed";
    TMIDIOutDevice Out;
    Out.MIDIOut = std::make_unique<TMidiOutput>();
    Out.MIDIOut->SetDeviceID(Dump.Output);
    ASSERT_EQ(Out.MIDIOut->Open(), 0);
    TRWLockRecord OutLock;
    InitRWLock(OutLock);
    const TMIDIOutList Sync{&Out};
    TPlayingSong Song;
    TMillisecondPacer Pacer;
    {
        // The clock works on the lock, the device list, the song and the pacer declared above, so
        // its scope ends before the device and the lock are torn down.
        TMIDIClock Clock(OutLock, Sync, Sync, Song, Pacer);
        Clock.StartMIDIThread({});
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Clock.StopMIDIThread();
    }
    // Tick 0 counts too: a last position of 448 gives 448 / 4 + 1 = 113 clocks.
    const size_t Played = size_t(Song.Last.load() / 4 + 1);
    const auto Dumped = Dump.AwaitMessages(Played + 3);
    const size_t Clocks = size_t(std::count(Dumped.begin(), Dumped.end(), std::vector<uint8_t>{0xF8}));
    // One clock either way is allowed at the edges of the run: 113 played accepts 112 to 114
    // dumped.
    EXPECT_GE(Clocks + 1, Played);
    EXPECT_LE(Clocks, Played + 1);
    EXPECT_GT(Played, 100u) << "two seconds at 140 BPM are 112 clocks";
    Out.DestroyMIDI();
    DoneRWLock(OutLock);
}

} // namespace
