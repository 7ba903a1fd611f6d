// The MIDI clock thread over the fake system, one pass at a time: clocks on their ticks and in
// order, the start and stop bytes, time code that a separate decoder reads back as the song
// time, plugin MIDI held for its tick and flushed at the stop.
#include "engine/midi/MIDIClock.h"
#include "engine/midi/MIDIOutDevice.h"
#include "engine/midi/tests/MIDIRig.h"
#include "engine/midi/tests/SteppedPacer.h"
#include "Units/base/VistaUtil.h"
#include "testing/OutsideTools.h"
#include "testing/RealtimeTrap.h"
#include "testing/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using miditest::TBytes;

namespace {

// Runs a TMIDIClock over the fake MIDI system and compares the bytes that reach two outputs. A
// test sets the song position in the links, lets the thread make one pass through the pacer, and
// then reads what arrived at "24:0", which gets the sync bytes, or at "28:0", which gets plugin
// MIDI only. The position must be set before the step that is to see it. Time code takes one more
// path: its data bytes are written to a file, and a Python script turns them back into text to
// compare.
constexpr int32_t ClockTestRate = 48000;

// Gives the clock the song position the test has set. The test thread writes the positions while
// the clock thread reads them, hence the atomics.
class TSteppedLinks final : public TMIDIClockLinks {
public:
    int32_t PlayPosTicks() override { return Ticks.load(); }
    int64_t HeardSamplePos() override { return Samples.load(); }
    int32_t SampleRate() override { return ClockTestRate; }
    // Calls back into the clock with the status in the low byte and both data bytes 0, which goes
    // out as F2 00 00.
    void SendMIDISongPos() override { Clock->SendSongPos(0x0000F2); }
    std::atomic<int32_t> Ticks{0};
    std::atomic<int64_t> Samples{0};
    // Not owned. SetUp must fill it before a thread starts, since SendMIDISongPos uses it without
    // a check.
    TMIDIClock* Clock = nullptr;
};

class MIDIClock : public miditest::MIDIRig {
protected:
    void SetUp() override
    {
        MIDIRig::SetUp();
        InitRWLock(OutLock);
        Sync = OpenOutput(0, 1);   // "24:0"
        Plain = OpenOutput(1, 2);  // "28:0"
        // The lists hold bare pointers; the fixture owns the outputs. Only Sync is in the clock's
        // list, while both are in the list for plugin MIDI.
        SyncList = {Sync.get()};
        OutList = {Sync.get(), Plain.get()};
        Links.Clock = &Clock;
    }
    void TearDown() override
    {
        // The pacer is opened before the stop, so that the thread is not held at a step while it
        // is being ended.
        Pacer.Open();
        Clock.StopMIDIThread();
        // The lists are emptied before the outputs they point to are freed, and the lock goes only
        // after the thread has stopped.
        SyncList.clear();
        OutList.clear();
        Sync.reset();
        Plain.reset();
        DoneRWLock(OutLock);
        MIDIRig::TearDown();
    }
    std::unique_ptr<TMIDIOutDevice> OpenOutput(int32_t Index, int32_t Port)
    {
        auto Out = std::make_unique<TMIDIOutDevice>();
        Out->PortNum = Port;
        Out->MIDIOut = std::make_unique<TMidiOutput>();
        Out->MIDIOut->SetDeviceID(Index);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(Out->MIDIOut->Open(), 0);
        return Out;
    }
    void Stop()
    {
        Pacer.Open();
        Clock.StopMIDIThread();
        // Closed again, so that a thread started later in the same test is stepped too.
        Pacer.Close();
    }
    std::vector<TBytes> SyncSent() { return System->SentTo("24:0"); }
    size_t ClocksSent()
    {
        const std::vector<TBytes> Sent = SyncSent();
        return size_t(std::count(Sent.begin(), Sent.end(), TBytes{0xF8}));
    }

    TRWLockRecord OutLock;
    std::unique_ptr<TMIDIOutDevice> Sync, Plain;
    TMIDIOutList SyncList, OutList;
    TSteppedLinks Links;
    miditest::TSteppedPacer Pacer;
    // Declared last because it keeps working with the five members handed to it; it is built after
    // them and destroyed before them.
    TMIDIClock Clock{OutLock, SyncList, OutList, Links, Pacer};
};

TEST_F(MIDIClock, StartSendsStartStopTheSongPositionTwiceAndContinueBeforeTheFirstClock)
{
    // Before tick 0 the pass sends the start, the stop and two song positions but no clock.
    // Continue and the first clock wait until the position reaches 0.
    Links.Ticks = -5;  // the output has not reached the song yet
    Clock.StartMIDIThread({});
    Pacer.Step();
    const std::vector<TBytes> Waiting = {{0xFA}, {0xFC}, {0xF2, 0, 0}, {0xF2, 0, 0}};
    EXPECT_EQ(SyncSent(), Waiting);
    Links.Ticks = 0;
    Pacer.Step();
    std::vector<TBytes> Playing = Waiting;
    Playing.insert(Playing.end(), {{0xFB}, {0xF8}});
    EXPECT_EQ(SyncSent(), Playing);
    EXPECT_TRUE(System->SentTo("28:0").empty());
}

TEST_F(MIDIClock, AClockGoesOnEveryTickThatIsAMultipleOfTheTicksPerClock)
{
    const struct {
        int32_t TicksPerClock, TicksPerQuarter, Every;
    } Cases[] = {{4, 96, 4}, {40, 960, 40}, {0, 24, 1}};  // 0: a step shorter than 6 ticks
    // With 96 ticks a quarter note and 4 a clock, 24 clocks fall on each quarter, so two quarters
    // give 48. A value of 0 must act as one clock a tick, which is again 24 at 24 ticks a quarter.
    for (const auto& C : Cases) {
        TMIDIClockStart Start;
        Start.TicksPerClock = C.TicksPerClock;
        Links.Ticks = 0;
        Clock.StartMIDIThread(Start);
        // Waits until the start's own pass is over, so that its bytes, the clock on tick 0 among
        // them, are counted in Before.
        Pacer.AwaitSleep();
        const size_t Before = ClocksSent();
        for (int32_t Tick = 1; Tick <= 2 * C.TicksPerQuarter; ++Tick) {
            Links.Ticks = Tick;
            Pacer.Step();
            // Whole division: at 4 ticks a clock, tick 7 still expects one clock and tick 8 the
            // second.
            ASSERT_EQ(ClocksSent() - Before, size_t(Tick / C.Every)) << "tick " << Tick;
        }
        EXPECT_EQ(ClocksSent() - Before, 48u) << "24 a quarter note at " << C.TicksPerQuarter;
        Stop();
    }
}

TEST_F(MIDIClock, TicksMissedWhileAsleepAreCaughtUpInOnePassAndAJumpBackIsFollowed)
{
    Links.Ticks = 0;
    Clock.StartMIDIThread({});
    Pacer.AwaitSleep();
    const size_t Start = SyncSent().size();
    // Ticks 4 and 8 lie between 0 and 10, so this one pass owes two clocks.
    Links.Ticks = 10;
    Pacer.Step();
    const std::vector<TBytes> Sent = SyncSent();
    EXPECT_EQ(std::vector<TBytes>(Sent.begin() + long(Start), Sent.end()), (std::vector<TBytes>{{0xF8}, {0xF8}}));
    // A loop back to 0: the position's jump moves the last tick handled with it.
    Clock.ShiftLastTick(-10);
    Links.Ticks = 4;
    Pacer.Step();
    // The shift took the last tick from 10 back to 0, so tick 4 brings one clock more. Without it
    // the last tick handled would lie ahead of the new position.
    EXPECT_EQ(SyncSent().size(), Start + 3);
}

TEST_F(MIDIClock, BeatAndSyncLightFollowTheHalfBeatsAndStopResetsThem)
{
    TMIDIClockStart Start;
    Start.BeatOffset = 96;  // a song played from a start marker at 96
    Links.Ticks = 96;
    Start.StartTick = 96;
    Clock.StartMIDIThread(Start);
    Pacer.AwaitSleep();
    const struct {
        int32_t Tick, Beat;
    } Cases[] = {{96, 0}, {143, 0}, {144, 1}, {96 + 7 * 48, 7}, {96 + 8 * 48, 0}};
    // A half beat is 48 ticks, counted from the offset: 143 is 47 ticks in and still 0, 144 is 1,
    // and after eight half beats the count wraps from 7 to 0.
    for (const auto& C : Cases) {
        Links.Ticks = C.Tick;
        Pacer.Step();
        EXPECT_EQ(Clock.BeatValue.load(), C.Beat) << C.Tick;
        EXPECT_EQ(Clock.SyncLight.load(), C.Beat) << C.Tick;
    }
    const size_t Sent = SyncSent().size();
    Stop();
    // The stop adds a single FC byte. The two values do not go back to 0: the beat rests at 1 and
    // the light at -1.
    EXPECT_EQ(SyncSent().size(), Sent + 1);
    EXPECT_EQ(SyncSent().back(), TBytes{0xFC});
    EXPECT_EQ(Clock.BeatValue.load(), 1);
    EXPECT_EQ(Clock.SyncLight.load(), -1);
    EXPECT_FALSE(Clock.Running());
}

TEST_F(MIDIClock, NoThreadStartsWithoutOutputsOrWhileRendering)
{
    TMIDIClockStart Rendering;
    Rendering.Rendering = true;
    Clock.StartMIDIThread(Rendering);
    EXPECT_FALSE(Clock.Running());
    SyncList.clear();
    OutList.clear();
    Clock.StartMIDIThread({});
    EXPECT_FALSE(Clock.Running());
    // Without a running thread the message is refused, and the caller learns it from the result.
    EXPECT_FALSE(Clock.QueueMIDIOut(0, 0x01403C90));
    EXPECT_TRUE(SyncSent().empty());
    // Plugin MIDI alone starts it, without sync bytes.
    OutList = {Plain.get()};
    // One filled list is enough to start the thread. As the clock's own list is empty, no start,
    // stop or clock byte goes out.
    Clock.StartMIDIThread({});
    EXPECT_TRUE(Clock.Running());
    Stop();
    EXPECT_TRUE(SyncSent().empty());
}

TEST_F(MIDIClock, PluginMIDIGoesOutOnItsTickAndTheStopFlushesTheRest)
{
    TMIDIClockStart Start;
    Start.SongMIDIOut = true;
    Links.Ticks = 0;
    Clock.StartMIDIThread(Start);
    Pacer.AwaitSleep();
    const struct {
        int32_t Tick;
        uint32_t Msg;  // port 2, a note on
    } Queued[] = {{3, 0x02403C90}, {9, 0x02403E90}, {15, 0x02404090}, {18, 0x02404190}};
    // The messages are queued from a thread of their own inside an AudioThreadScope, as they would
    // come from audio processing. The join makes sure that all four are waiting before the first
    // step.
    std::thread([&] {
        vntest::AudioThreadScope Audio;
        for (const auto& Q : Queued)
            EXPECT_TRUE(Clock.QueueMIDIOut(Q.Tick, Q.Msg));
    }).join();
    const struct {
        int32_t Tick;
        size_t Sent;
    } Cases[] = {{2, 0}, {3, 1}, {8, 1}, {10, 2}};
    // A message goes out on the first pass at or after its tick: the one for 9 is still held at 8
    // and leaves on the pass at 10.
    for (const auto& C : Cases) {
        Links.Ticks = C.Tick;
        Pacer.Step();
        EXPECT_EQ(System->SentTo("28:0").size(), C.Sent) << C.Tick;
    }
    Stop();
    // The messages for 15 and 18 were never reached; the stop sends them at once and in order. The
    // top byte of each queued value chose port 2 and is not sent: 0x02403C90 becomes 90 3C 40.
    EXPECT_EQ(System->SentTo("28:0"), (std::vector<TBytes>{
                                          {0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x40}, {0x90, 0x40, 0x40}, {0x90, 0x41, 0x40}}));
    EXPECT_FALSE(Clock.QueueMIDIOut(0, 0x02403C90));
}

// The quarter frames' data bytes sent so far.
std::vector<uint8_t> QuarterFrameData(const std::vector<TBytes>& Sent)
{
    // Keeps only two-byte F1 messages, so start, stop and other sync bytes in between do not
    // disturb the decoding.
    std::vector<uint8_t> Data;
    for (const TBytes& M : Sent)
        if (M.size() == 2 && M[0] == 0xF1)
            Data.push_back(M[1]);
    return Data;
}

// What the separate decoder reads from the bytes: one "hh:mm:ss:ff rate" line a cycle.
std::vector<std::string> Decoded(const std::vector<uint8_t>& Data)
{
    vntest::TTempFolder Folder;
    const std::string Path = Folder.Path("quarter_frames.txt");
    {
        // The inner scope closes the file, and so writes it out, before the decoder opens it. The
        // cast to int prints each byte as a hex number; a uint8_t would go out as a character.
        std::ofstream Out(Path);
        for (const uint8_t Byte : Data)
            Out << std::hex << int(Byte) << '\n';
    }
    std::istringstream Lines(vntest::ToolOutput("python3 " + std::string(VN_TEST_DATA) + "/mtc_reassemble.py " + Path));
    std::vector<std::string> Result;
    for (std::string Line; std::getline(Lines, Line);)
        Result.push_back(Line);
    return Result;
}

std::string TimeCodeText(int32_t Seconds, int32_t Frames, int32_t Rate)
{
    char Text[32];
    // Hours wrap at 24. TimeCodeText(3600, 0, 1) gives "01:00:00:00 1".
    std::snprintf(Text, sizeof Text, "%02d:%02d:%02d:%02d %d", Seconds / 3600 % 24, Seconds / 60 % 60, Seconds % 60,
                  Frames, Rate);
    return Text;
}

TEST_F(MIDIClock, TimeCodeAt25FramesSendsAHundredQuarterFramesASecondThatDecodeToTheSongTime)
{
    VN_REQUIRE_TOOLS("python3");
    TMIDIClockStart Start;
    Start.SyncType = 2;
    // Two seconds in 10 ms passes, each half a quarter frame past its start; the start's own
    // pass is the first.
    constexpr int32_t SamplesPerQuarterFrame = ClockTestRate / 100;
    std::vector<std::string> Expected;
    for (int32_t Pass = 0; Pass < 200; ++Pass) {
        // Half a quarter frame past the boundary, so that rounding cannot move a pass into its
        // neighbour. It is set before the thread starts, because the start's own pass already
        // reads it.
        Links.Samples = int64_t(Pass) * SamplesPerQuarterFrame + SamplesPerQuarterFrame / 2;
        if (Pass == 0) {
            Clock.StartMIDIThread(Start);
            Pacer.AwaitSleep();
        } else {
            Pacer.Step();
        }
        // A full time code takes eight quarter frames, so one line is expected for every eighth
        // pass. Pass 104 is 1 second and 4 quarter frames in, which is frame 1: "00:00:01:01 1".
        if (Pass % 8 == 0)
            Expected.push_back(TimeCodeText(Pass / 100, Pass % 100 / 4, 1));
    }
    const std::vector<uint8_t> Data = QuarterFrameData(SyncSent());
    ASSERT_EQ(Data.size(), 200u);
    EXPECT_EQ(Decoded(Data), Expected);
    // A pass within the same quarter frame sends nothing.
    Pacer.Step();
    EXPECT_EQ(QuarterFrameData(SyncSent()).size(), 200u);
}

TEST_F(MIDIClock, AnHourOfOffsetAtSongTimeZeroCarriesHourOneWithEachModesRateCode)
{
    VN_REQUIRE_TOOLS("python3");
    const struct {
        int32_t SyncType, Fps, Rate;
    } Cases[] = {{1, 24, 0}, {2, 25, 1}, {3, 30, 2}, {4, 30, 3}, {5, 30, 2}, {6, 30, 3}};
    for (const auto& C : Cases) {
        {
            // The fake system outlives each case; without clearing it, the quarter frames of
            // earlier cases would be decoded again. The lock guards the list it shares with the
            // backend.
            std::lock_guard Hold(System->Lock);
            System->Sent.clear();
        }
        TMIDIClockStart Start;
        Start.SyncType = C.SyncType;
        Start.MTCOffset = 3600;
        Links.Samples = -1000;  // before the song: time 0
        Clock.StartMIDIThread(Start);
        Pacer.AwaitSleep();
        // This divides evenly for each rate: 500 samples at 24 frames, 480 at 25 and 400 at 30.
        const int32_t SamplesPerQuarterFrame = ClockTestRate / (4 * C.Fps);
        // Seven passes and the start's own make eight quarter frames, just enough for one decoded
        // line.
        for (int32_t Pass = 1; Pass < 8; ++Pass) {
            Links.Samples = int64_t(Pass) * SamplesPerQuarterFrame + SamplesPerQuarterFrame / 2;
            Pacer.Step();
        }
        EXPECT_EQ(Decoded(QuarterFrameData(SyncSent())), std::vector<std::string>{TimeCodeText(3600, 0, C.Rate)})
            << "sync type " << C.SyncType;
        Stop();
    }
}

} // namespace
