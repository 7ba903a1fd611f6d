/*
 * Runs the main window's refresh frame by frame and checks what each frame passes on to the
 * transport, the controllers, the lamps and the LEDs. A test posts a request or sets engine state,
 * calls Frame, and compares the calls that a recording set of links collected with the exact list
 * expected. The fixture installs those links before the window starts and removes them after it is
 * gone. Engine state is shared with the running window, so tests that change the song or the
 * transport put it back at their end.
 */
#include "engine/mainwindow/GUIRefresh.h"

#include "Units/gui/tests/VirtualAnimClock.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/EngineObjects.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/app/Transport.h"
#include "engine/mainwindow/GUIRefreshLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/MixRoutine.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Painting.h"

namespace gui_refresh_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Records what the refresh asks of the transport and the windows; the transport's play state
// follows its calls as the real one's would.
struct TRecordingRefreshLinks final : TGUIRefreshLinks {
    std::vector<std::string> Calls;
    TSongState* Song = nullptr;
    TVisualUpdates* Updates = nullptr;
    // Checked with a post-decrement: at 1 the first run reposts and the next does not, and at zero
    // or below nothing is reposted.
    int32_t RepostTempoTimes = 0;
    int32_t MRUPosts = -1;  // a kind posted by the recent-files action

    void Call(std::string S) { Calls.push_back(std::move(S)); }
    void SetTransportPlaying(int32_t State, int32_t Flags) override
    {
        Call("play " + std::to_string(State) + "," + std::to_string(Flags));
        // The refresh reads the play state from the song, so a link that only recorded the call
        // would leave it deciding on the old state.
        Song->PlayState = State;
    }
    void SetSongPos(double Ticks, int32_t Flags) override
    {
        Call("seek " + std::to_string(int32_t(Ticks)) + "," + std::to_string(Flags));
    }
    void NotifyControllersStateChanged() override { Call("controllers"); }
    void UpdateControllerBeat(int32_t Code) override { Call("beat " + std::to_string(Code)); }
    // Counted apart from Calls, so that the exact call lists the tests compare do not have to
    // include it.
    void UpdateControllerMeters() override { ++ControllerMeterFrames; }
    int32_t ControllerMeterFrames = 0;
    void TempoFollowUps() override
    {
        Call("tempo");
        if (RepostTempoTimes-- > 0)
            Updates->PostVisualUpdate(12);
    }
    void UpdateMRU() override
    {
        Call("mru");
        if (MRUPosts >= 0)
            Updates->PostVisualUpdate(MRUPosts);
    }
    void RefreshBrowser() override { Call("browser"); }
    void ChannelKey(int32_t Channel, int32_t Note, bool Down) override
    {
        Call("key " + std::to_string(Channel) + "," + std::to_string(Note) + (Down ? " down" : " up"));
    }
    void SetMixingRate(int32_t Rate) override { Call("rate " + std::to_string(Rate)); }
    void PanicReset() override { Call("panic"); }
    // Off by default: position and LED calls would otherwise turn up in the lists of tests that
    // are about something else.
    bool RecordPosition = false;
    void SetStepLEDs(int32_t Step) override
    {
        if (RecordPosition)
            Call("leds " + std::to_string(Step));
    }
    void ShowPlayPosition(int32_t Tick) override
    {
        if (RecordPosition)
            Call("pos " + std::to_string(Tick));
    }
    void FlushLivePlaylistRecording() override { Call("flush"); }
    void UpdateLiveTrackStates() override { Call("live"); }
};

class GUIRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the window is made, so that calls during the start land in the recorder
        // too; Song and Updates can be filled in only after it, once the engine objects are there.
        InstallGUIRefreshLinks(&Links);
        Start = std::make_unique<TMainWindowStart>();
        ASSERT_NE(Start->Main().Refresh, nullptr) << "the main window makes its refresh";
        Links.Song = &EngineObjects->Song();
        Links.Updates = &Updates();
        // The frame counts in the tests rest on 16 ms: a lamp then loses 0.08 a frame and a slow
        // step comes every 16 frames.
        Refresh().SetFrameInterval(16);
        Refresh().SetCPUBarVisible(false);
        // Drains the requests the start posted, and the next line drops their calls, so each test
        // begins with an empty record.
        Frame();  // what the start posted
        Links.Calls.clear();
    }
    void TearDown() override
    {
        // The window goes first, while the links it may still call are installed and alive.
        Start.reset();
        InstallGUIRefreshLinks(nullptr);
    }
    TGUIRefresh& Refresh() { return *Start->Main().Refresh; }
    TVisualUpdates& Updates() { return EngineObjects->VisualUpdates(); }
    void Frame() { Refresh().VisualTimerTimer(); }
    // Hands over the record and leaves it empty, so each comparison covers only the calls since
    // the one before.
    std::vector<std::string> TakeCalls() { return std::exchange(Links.Calls, {}); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the links and the links before the environment.
    TStartEnvironment Env;
    TRecordingRefreshLinks Links;
    std::unique_ptr<TMainWindowStart> Start;
};

using Calls = std::vector<std::string>;

TEST_F(GUIRefresh, RequestsOfAKindPendingCoalesceAndAnActionMayRepostItself)
{
    // A kind that is already pending is not queued again: a hundred posts before one frame give
    // one call.
    for (int32_t I = 0; I < 100; ++I)
        Updates().PostVisualUpdate(7);
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"controllers"});
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{});

    Links.RepostTempoTimes = 1;
    Updates().PostVisualUpdate(12);
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"tempo"}) << "the repost waits for the next drain";
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"tempo"});
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{});

    // Kind 15 posted while kind 4 runs.
    Links.MRUPosts = 15;
    // The post comes from inside the drain and is of another kind, yet it too waits for the next
    // frame, so an action cannot lengthen the drain it runs in.
    Updates().PostVisualUpdate(4);
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"mru"});
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"browser"});

    // None of these kinds reaches the links, and the numbers outside the range, such as -1, have
    // to be ignored without upsetting the frame.
    for (int32_t Kind : {0, 3, 17, -1, 25})
        Updates().PostVisualUpdate(Kind);
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(GUIRefresh, TheAnimationClockDrivesTheRefreshUntilTheWindowCloses)
{
    // The start took the font-cache library's clock: let it go so that the test's is taken.
    Refresh().EnableVisualTimer(false);
    // The refresh must be off the old clock before the connection is dropped, and the test's clock
    // must be in place before the timer is enabled again, since enabling is what connects it.
    DoneAnimClockConnection();
    TAnimClockScope Clock;
    Refresh().EnableVisualTimer(true);
    Updates().PostVisualUpdate(7);
    Clock.Clock.Tick(16);
    EXPECT_EQ(TakeCalls(), Calls{"controllers"});
    Refresh().EnableVisualTimer(false);
    // This request stays pending while the timer is off and through the refused enabling below; it
    // is the one that arrives as the single "controllers" after ShuttingDown is cleared.
    Updates().PostVisualUpdate(7);
    Clock.Clock.Tick(16);
    EXPECT_EQ(TakeCalls(), Calls{});
    Refresh().ShuttingDown = true;
    Refresh().EnableVisualTimer(true);
    Clock.Clock.Tick(16);
    EXPECT_EQ(TakeCalls(), Calls{}) << "no refresh once the shut-down began";
    Refresh().ShuttingDown = false;
    Refresh().EnableVisualTimer(true);
    Clock.Clock.Tick(16);
    EXPECT_EQ(TakeCalls(), Calls{"controllers"});
    // Closes the window while the test's clock still exists, so that its list of connections can
    // be looked at afterwards. The reset in TearDown then finds nothing left to do.
    Start.reset();
    EXPECT_TRUE(Clock.Clock.Connected.empty()) << "the closed window's refresh left the clock";
}

TEST_F(GUIRefresh, AHostsPlayRequestReachesTheTransport)
{
    // Kind 9 does nothing when the requested state is negative or equals the current one.
    // Otherwise it sets the state, then seeks to the pause position if there is one, but not after
    // a stop: 1 to 2 with 96 gives "play 2,0" and "seek 96,3", while 1 to 0 gives only "play 0,0".
    // Kind 8 seeks to the requested song position, 384, instead.
    const struct {
        int32_t Kind, PlayState, Requested, PausePos;
        Calls Expected;
    } Cases[] = {
        {9, 1, 1, -1, {}},
        {9, 0, -1, -1, {}},
        {9, 1, 2, -1, {"play 2,0"}},
        {9, 1, 2, 96, {"play 2,0", "seek 96,3"}},
        {9, 1, 0, 96, {"play 0,0"}},
        // Kind 8 forgets the pause position and seeks unless it started a stopped transport.
        {8, 0, 1, 96, {"play 1,0"}},
        {8, 1, 1, 96, {"seek 384,7"}},
        {8, 1, 0, 96, {"play 0,0", "seek 384,7"}},
    };
    for (const auto& C : Cases) {
        // Packs the row into one number for the failure message: kind 9, state 1, request 2 and
        // pause 96 read 9216.
        SCOPED_TRACE(C.Kind * 1000 + C.PlayState * 100 + C.Requested * 10 + C.PausePos);
        EngineObjects->Song().PlayState = C.PlayState;
        Updates().RequestedPlayState = C.Requested;
        Updates().RequestedPausePos = C.PausePos;
        Updates().RequestedSongPos = 384;
        Updates().PostVisualUpdate(C.Kind);
        Frame();
        EXPECT_EQ(TakeCalls(), C.Expected);
        if (C.Kind == 8) {
            EXPECT_EQ(Updates().RequestedPausePos.load(), -1);
        }
    }
    EngineObjects->Song().PlayState = 0;
}

TEST_F(GUIRefresh, ADelayedHintFromAnotherThreadShowsItsLastText)
{
    std::vector<std::u16string>& Hints = Start->Posts().Hints;
    const size_t Before = Hints.size();
    // Joined before anything is checked, so the hint list is read with no other thread running,
    // and an entry found at that point could only have been added off the GUI thread.
    std::thread([&] {
        Updates().ShowHintMsgDelayed(u"Resynchronizing to 1");
        Updates().ShowHintMsgDelayed(u"Resynchronizing to 2");
    }).join();
    EXPECT_EQ(Hints.size(), Before) << "nothing shown off the GUI thread";
    Frame();
    // Asserted, since back() on an empty list is undefined. Two calls give one new hint because
    // the later text replaces the waiting one.
    ASSERT_EQ(Hints.size(), Before + 1);
    EXPECT_EQ(Hints.back(), u"Resynchronizing to 2");
}

TEST_F(GUIRefresh, AFullQueueLosesNoRefreshKind)
{
    TLFMsgHandler_MW& Queue = Updates().VisMsgQueue;
    EXPECT_GE(Queue.Capacity(), VisMsgQueueCapacity);
    // Ten more than the queue's nominal capacity, so the last pushes are bound to meet a full
    // queue. Kind 3 messages cause no recorded call, which keeps the drain below silent.
    for (int32_t I = 0; I < VisMsgQueueCapacity + 10; ++I)
        Updates().PushMsg(3, I, 0);
    EXPECT_EQ(Queue.Capacity(), Queue.MaxCapacity()) << "a full queue does not grow";
    Updates().PostVisualUpdate(13);
    // If the refused post had left its kind marked pending, later posts would be taken for
    // duplicates and the kind would never run again.
    EXPECT_FALSE(Updates().Pending(13)) << "the refused request stays postable";
    // Makes room in the queue; the refused request itself is lost, which is why it is posted again
    // afterwards.
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{});
    Updates().PostVisualUpdate(13);
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"panic"});
}

TEST_F(GUIRefresh, QueueMessagesAreActedOnByKind)
{
    const int32_t Rate = EngineObjects->Mix().MixSampleRate;
    // A message with the rate already in use is dropped, so only 48000 comes through; this needs
    // the mix to be running at another rate. These message kinds are numbered apart from the
    // refresh kinds: message 7 lights a pattern, refresh kind 7 calls the controllers.
    Updates().PushMsg(2, 0, Rate);
    Updates().PushMsg(3, 0, 0);
    Updates().PushMsg(2, 0, 48000);
    Updates().PushMsg(99, 0, 0);
    Frame();
    EXPECT_EQ(TakeCalls(), Calls{"rate 48000"});

    // A key: the low half the note, the high half's sign down or up.
    const int32_t Channels = EngineObjects->Rack().ChanList.Count();
    // The high half is read as signed: 1 above note 60 is down, while 0xFFFF there makes it -1 and
    // so up. Both messages stay in order within a frame and are not merged.
    Updates().PushMsg(1, 0, (1 << 16) | 60);
    Updates().PushMsg(1, 0, int32_t(0xFFFF0000u | 60));
    // The first index past the end of the list; with -1 on the next line both edges are covered.
    Updates().PushMsg(1, Channels, 60);
    Updates().PushMsg(1, -1, 60);
    Frame();
    EXPECT_EQ(TakeCalls(), (Calls{"key 0,60 down", "key 0,60 up"})) << "keys of channels outside the list are ignored";
}

TEST_F(GUIRefresh, FrameTimingFollowsTheFrameInterval)
{
    // The slow step matches 250 ms over the interval, rounded to nearest: 250/16 is 15.6, giving
    // 16, and 250/33 is 7.6, giving 8. The decay is the interval over 200 ms: 16/200 is 0.08. The
    // busy threshold shrinks as the frames get longer.
    const struct {
        int32_t Interval, Busy, Slow;
        float Decay;
    } Cases[] = {{16, 3, 16, 0.08f}, {8, 6, 31, 0.04f}, {33, 1, 8, 0.165f}};
    for (const auto& C : Cases) {
        Refresh().SetFrameInterval(C.Interval);
        EXPECT_EQ(Refresh().BusyThreshold, C.Busy) << C.Interval;
        EXPECT_EQ(Refresh().SlowStepReload, C.Slow) << C.Interval;
        EXPECT_FLOAT_EQ(Refresh().Decay, C.Decay) << C.Interval;
    }
}

TEST_F(GUIRefresh, MetersUpdateAtTheirSpeedAndStopWithTheCPUBar)
{
    // Hides the fixture's Updates() for the rest of this test.
    int32_t Updates = 0;
    Refresh().OnMeterUpdate = [&] { ++Updates; };
    Refresh().SetCPUMeterSpeed(2);  // "Быстро"
    Refresh().SetCPUBarVisible(true);
    std::vector<int32_t> Updated;
    const int32_t MeterFramesBefore = Links.ControllerMeterFrames;
    // Thirteen frames are just enough for a third update: one at frame 0, then every sixth frame,
    // at 6 and 12.
    for (int32_t F = 0; F < 13; ++F) {
        const int32_t Before = Updates;
        Frame();
        if (Updates != Before)
            Updated.push_back(F);
    }
    EXPECT_EQ(Updated, (std::vector<int32_t>{0, 6, 12})) << "five frames between updates";
    EXPECT_EQ(Links.ControllerMeterFrames - MeterFramesBefore, 13) << "the controllers' meters follow every frame";
    Refresh().SetCPUBarVisible(false);
    for (int32_t F = 0; F < 10; ++F)
        Frame();
    EXPECT_EQ(Updates, 3);
}

TEST_F(GUIRefresh, APulseLightsAPatternThatFadesOutIn200ms)
{
    // At 16 ms a frame takes 0.08 off: after 12 frames 0.04 is left, and the 13th brings it to
    // about -0.04. The level may therefore end below zero, and the checks ask for at most zero,
    // not for exactly zero.
    TActivity& Lamp = EngineObjects->Song().PatternTable[5].Activity;
    Updates().VisMsgQueue.PushUniqueMsg(7, 5);
    Frame();
    EXPECT_EQ(Lamp.Level_Vis, 1.0f);
    EXPECT_EQ(Refresh().PatternLamps.Count(), 1);
    for (int32_t F = 1; F <= 12; ++F)
        Frame();  // 192 ms
    EXPECT_GT(Lamp.Level_Vis, 0.0f);
    EXPECT_EQ(Refresh().PatternLamps.Count(), 1);
    Frame();
    EXPECT_LE(Lamp.Level_Vis, 0.0f);
    EXPECT_EQ(Refresh().PatternLamps.Count(), 0) << "its index leaves the list";

    // Two pulses of one track before a frame keep one entry.
    Updates().VisMsgQueue.PushMsg(8, 3, 0);
    // The list holds indexes of lit lamps, so a second entry for track 3 would make its lamp fade
    // twice a frame.
    Updates().VisMsgQueue.PushMsg(8, 3, 0);
    Frame();
    EXPECT_EQ(Refresh().TrackLamps.Count(), 1);
}

TEST_F(GUIRefresh, ASoundingChannelRestsAtHalf)
{
    TChanList& Channels = EngineObjects->Rack().ChanList;
    ASSERT_GT(Channels.Count(), 0);
    TActivity& Lamp = Channels.GetChannel(0)->Activity;
    // A nonzero Ref keeps the lamp from fading out. Twenty frames at 0.08 would take off 1.6, more
    // than the full level, so the 0.5 found afterwards is a floor and not a value on the way down.
    Lamp.Ref = 1;
    Lamp.Level = 1.0f;
    for (int32_t F = 0; F < 20; ++F)
        Frame();
    EXPECT_EQ(Lamp.Level_Vis, 0.5f);
    Lamp.Ref = 0;
    for (int32_t F = 0; F < 20; ++F)
        Frame();
    EXPECT_LE(Lamp.Level_Vis, 0.0f);
}

TEST_F(GUIRefresh, TheMIDIInputLEDGoesDarkWhenItsCountdownRunsOutAndTheSyncLEDFollowsTheSyncState)
{
    TControl* InputLED = Refresh().MIDIInputLED;
    TControl* SyncLED = Refresh().MIDISyncLED;
    ASSERT_TRUE(InputLED && SyncLED) << "the window hands its LEDs to the refresh";
    EXPECT_EQ(SyncLED->Tag, -1);
    InputLED->Tag = 1;
    // The frame that brings the countdown to zero darkens the LED: 2 to 1 leaves it lit, 1 to 0
    // sets its Tag to 0.
    Refresh().MIDIInputLEDCountdown = 2;
    Frame();
    EXPECT_EQ(InputLED->Tag, 1);
    Frame();
    EXPECT_EQ(InputLED->Tag, 0);
    InputLED->Tag = 1;
    Frame();
    EXPECT_EQ(InputLED->Tag, 1) << "a spent countdown leaves the LED alone";

    // Another thread only stores the state; the LED itself changes in the next frame, on the GUI
    // thread.
    std::thread([this] { Refresh().SyncState.store(2); }).join();
    Frame();
    EXPECT_EQ(SyncLED->Tag, 2);
}

TEST_F(GUIRefresh, TheControllersHearOfEachChangeOfTheBeatState)
{
    // The rows build on each other, as a call is made only when the state differs from the last
    // frame's: the second 4 is silent. State 4 sends 2, state 0 sends 1, and states 3 and 1 send
    // 0.
    const struct {
        int32_t State;
        Calls Expected;
    } Cases[] = {{0, {}}, {4, {"beat 2"}}, {4, {}}, {3, {"beat 0"}}, {0, {"beat 1"}}, {1, {"beat 0"}}};
    for (const auto& C : Cases) {
        Refresh().BeatState.store(C.State);
        Frame();
        EXPECT_EQ(TakeCalls(), C.Expected) << C.State;
    }
}

TEST_F(GUIRefresh, AnIdleFrameHandlesTheWaitingPaints)
{
    const HWND Main = Start->Main().Handle();
    // A threshold this high makes the frame count as busy, and the zero set below makes it count
    // as idle, whatever the speed of the machine.
    Refresh().BusyThreshold = 1 << 20;
    InvalidateRect(Main, nullptr, false);
    Frame();
    // GetUpdateRect only asks here: with no erase requested it leaves the update region as it is,
    // so the check does not disturb the paint it looks for.
    EXPECT_TRUE(GetUpdateRect(Main, nullptr, false)) << "a busy frame leaves the paints waiting";
    Refresh().BusyThreshold = 0;
    Frame();
    EXPECT_FALSE(GetUpdateRect(Main, nullptr, false));
}

// The same fixture with a song that counts as playing but stands still: the audio device is
// closed, so the position moves only when a test moves it through FrameAt.
class GUIRefreshPlaying : public GUIRefresh {
protected:
    void SetUp() override
    {
        GUIRefresh::SetUp();
        // The mix would move or stop the song it finds playing past its end: it waits.
        EngineObjects->Output().CloseAudioDevice();
        Song().PlayState = 1;
        Links.RecordPosition = true;
        // No jump waits to be heard: the playlist's clip times are the heard times.
        Song().ClearPositionChanges();
        Song().HeardTickOffset = 0;
    }
    void TearDown() override
    {
        // Put back before the base closes the window, so that the closing does not meet a song
        // that is still marked as playing.
        Song().PlayState = 0;
        Song().LastSetPos = 0;
        GUIRefresh::TearDown();
    }
    TSongState& Song() { return EngineObjects->Song(); }
    // A tick the output will not have played in a test's time, a multiple of 16 steps; the
    // position heard is never before the last one set.
    static constexpr int32_t FarTick = 100000 * 384;
    // Sets the lower bound of the heard position, which with the output closed becomes the
    // position itself. FarTick is 38,400,000, a multiple of 384 ticks or 16 steps of 24, so adding
    // it to a tick leaves the step within a 16-step pattern unchanged.
    void FrameAt(int32_t Tick)
    {
        Song().LastSetPos = Tick;
        Frame();
    }
    // Keeps only the LED calls, as a frame also reports the position; the other calls are dropped
    // with the record.
    std::vector<std::string> TakeLEDs()
    {
        std::vector<std::string> LEDs;
        for (std::string& Call : TakeCalls())
            if (Call.rfind("leds", 0) == 0)
                LEDs.push_back(Call);
        return LEDs;
    }
};

TEST_F(GUIRefreshPlaying, TheStepLEDsFollowTheHeardStepWithTheSwingAndThePlaylistsClip)
{
    TPatInfo& Pattern = Song().PatternTable[size_t(Song().CurPatNum)];
    Pattern.SSLength = 16;
    Pattern.SSLoop = true;
    // A step is 24 ticks: tick 72 is step 3, and 80 is still step 3, so nothing is sent. With a
    // swing of 6, step 1 begins at 30, so 28 shows 0 and 32 shows 1. Tick 456 is step 19, which
    // loops to 3. In song mode the clip's start is taken off first: 432 less 384 gives step 2. The
    // LEDs are sent only on a change, so each row relies on the one before it.
    const struct {
        bool SongMode;
        int32_t ClipStart, Swing, Filter, Tick;
        const char* LEDs;  // nullptr: unchanged
    } Cases[] = {
        {false, 0, 0, 0, 72, "leds 3"},
        {false, 0, 0, 0, 80, nullptr},
        {false, 0, 6, 0, 28, "leds 0"},  // an odd step plays late by the swing
        {false, 0, 6, 0, 32, "leds 1"},
        {false, 0, 0, 0, 16 * 24 + 72, "leds 3"},  // the steps loop
        {true, NoReadStartTickPos, 0, 0, 48, "leds -1"},
        {true, 384, 0, 0, 384 + 48, "leds 2"},
        {true, 384, 0, 0, 384 + 96, "leds -1"},  // past the pattern's end
        {true, 384, 0, 2, 384 + 96, "leds 4"},   // unless notes are recorded into it
        {true, NoReadStartTickPos, 0, 2, 384 + 120, "leds -1"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Tick);
        Song().SongMode = C.SongMode;
        // In song mode the pattern is 4 steps long, so that a tick 96 past the clip's start lies
        // beyond its end; in pattern mode the length is too great to be reached.
        Pattern.PatLength = C.SongMode ? 96 : INT32_MAX / 2;
        // The value for "no clip" must stay exact to be recognised, so only real starts are moved
        // by FarTick.
        Pattern.ReadStartTickPos = C.ClipStart == NoReadStartTickPos ? C.ClipStart : FarTick + C.ClipStart;
        Song().SwingTicks = C.Swing;
        EngineObjects->Transport().ActiveRecordFilter = C.Filter;
        FrameAt(FarTick + C.Tick);
        EXPECT_EQ(TakeLEDs(), C.LEDs ? Calls{C.LEDs} : Calls{});
    }
    Song().SongMode = false;
    Song().SwingTicks = 0;
    Pattern.SSLoop = false;
    Pattern.PatLength = 0;
    Pattern.ReadStartTickPos = NoReadStartTickPos;
    EngineObjects->Transport().ActiveRecordFilter = 0;
}

TEST_F(GUIRefreshPlaying, ThePositionShowsEachFrameTheLiveRecordingJoinsTheSongEveryQuarterSecond)
{
    FrameAt(FarTick + 200);
    EXPECT_EQ(Refresh().SongTick, FarTick + 200);
    EXPECT_EQ(TakeCalls(), Calls{"pos " + std::to_string(FarTick + 200)});

    EngineObjects->Transport().ActiveRecordFilter = 8;
    int32_t Flushes = 0;
    // Two reloads of the slow step, 32 frames or 512 ms, hold exactly two flushes wherever the
    // step's countdown happens to stand at the beginning.
    for (int32_t F = 0; F < 2 * Refresh().SlowStepReload; ++F) {
        FrameAt(FarTick + 200);
        for (const std::string& Call : TakeCalls())
            Flushes += Call == "flush";
    }
    EXPECT_EQ(Flushes, 2);
    Song().PlayState = 0;
    // The record filter is still set here, so this also shows that the flush depends on the song
    // playing.
    for (int32_t F = 0; F < 2 * Refresh().SlowStepReload; ++F)
        Frame();
    EXPECT_EQ(TakeCalls(), Calls{}) << "nothing moves while stopped";
    EngineObjects->Transport().ActiveRecordFilter = 0;
}

TEST_F(GUIRefreshPlaying, TheLiveTracksAdvanceWhileThePerformanceSongPlaysBeyondItsLiveZone)
{
    TTransport& T = EngineObjects->Transport();
    T.PerformanceMode = true;
    // FarTick lies well past this start, which puts the song beyond its live zone. Of the
    // conditions set up here, the test then changes only the button, so the missing "live" call is
    // due to that alone.
    T.PerformanceStart = 384;
    Song().SongMode = true;
    Start->Main().StartBtn->SetChecked(true);
    FrameAt(FarTick);
    // The live tracks are advanced after the position has been shown, so their call is the last of
    // the frame.
    EXPECT_EQ(TakeCalls().back(), "live");
    Start->Main().StartBtn->SetChecked(false);
    FrameAt(FarTick);
    EXPECT_EQ(TakeCalls(), Calls{"pos " + std::to_string(FarTick)});
    T.PerformanceMode = false;
    T.PerformanceStart = 0;
    Song().SongMode = false;
}

TEST_F(GUIRefresh, TheCountInShowsItsBeatsUpToMinusOne)
{
    TSongState& Song = EngineObjects->Song();
    EngineObjects->Transport().PrecountBars = 1;
    Song.PlayState = 2;
    // A beat is 96 ticks and the count is minus the whole beats left, less one: 288/96 is 3,
    // giving -4, 287 gives -3, and 95 down to 0 gives -1. The last row would give -53, but is held
    // at the four beats of the one bar set above.
    const struct {
        int32_t TicksLeft, Beat;
    } Cases[] = {{383, -4}, {288, -4}, {287, -3}, {95, -1}, {0, -1}, {5000, -4}};
    for (const auto& C : Cases) {
        EngineObjects->Routine().PrecountTicksLeft = C.TicksLeft;
        Frame();
        EXPECT_EQ(Refresh().CountInBeat, C.Beat) << C.TicksLeft;
    }
    Song.PlayState = 0;
    EngineObjects->Routine().PrecountTicksLeft = -1;
}

TEST_F(GUIRefresh, FastRefreshAsksTheIdleHandlerForAFrameEachFrame)
{
    // The field has three states: -1 for off, 0 for on with nothing asked, and 1 for a frame asked
    // of the idle handler. A frame raises 0 to 1 but leaves -1 alone, so the mode cannot switch
    // itself on.
    EXPECT_EQ(Refresh().FastRefreshRequest, -1) << "off at start";
    Frame();
    EXPECT_EQ(Refresh().FastRefreshRequest, -1);
    Refresh().FastRefreshRequest = 0;
    Frame();
    EXPECT_EQ(Refresh().FastRefreshRequest, 1);
    Start->Main().AppIdle();
    EXPECT_EQ(Refresh().FastRefreshRequest, 0) << "the idle handler served it";
}

} // namespace gui_refresh_test
