/*
 * Drives a TAudioOutput through its life: listing devices, opening and closing one, suspending,
 * filling the ring, measuring load and ramping the main volume. A TOutputRig stands in for the
 * surroundings; its Open takes an index into AudioDeviceList, and its Null driver moves the play
 * cursor when a test calls Advance. With an open device the buffers are written on the DS thread,
 * so tests wait with WaitWritten before they look at ring offsets or contents. Error boxes, calls
 * and clip lights collect in OutputLinks, where the tests compare them.
 */
#include "Units/audio/AudioRenderer.h"
#include "engine/mixer/tests/OutputRig.h"

#include <gtest/gtest.h>

namespace {

// Reduces the box items to their captions, so that a whole list can be compared with one expected
// vector and a mismatch prints both lists.
std::vector<std::string> OutputItemTexts(const std::vector<TOutputBoxItem>& Items)
{
    std::vector<std::string> Texts;
    for (const TOutputBoxItem& I : Items)
        Texts.push_back(I.Text);
    return Texts;
}

} // namespace

TEST(AudioOutput, DeviceListEntriesMatchTheBoxItemsThatAreNoHeaders)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    O.EnumerateAudioDevices();
    const std::vector<std::string> Items = OutputItemTexts(O.DeviceBoxItems);
    // The subtraction in the next check is unsigned, so a list shorter than two would wrap round
    // to a huge index; the assertion stops the test before that.
    ASSERT_GE(Items.size(), 2u);
    EXPECT_EQ(Items[Items.size() - 2], "-");
    EXPECT_EQ(Items.back(), "(нет) ");
    // Looking for "-" at position 0 alone makes this a prefix test. It drops the bare "-"
    // separator as well as headings such as "-DirectSound devices", and keeps a device name that
    // has a hyphen further in.
    std::vector<std::string> Selectable;
    for (const std::string& T : Items)
        if (T.rfind("-", 0) != 0)
            Selectable.push_back(T);
    // Must hold before the loop, which uses one index for both lists. Equal order matters because
    // a device is chosen by its position in AudioDeviceList.
    ASSERT_EQ(Selectable.size(), O.AudioDeviceList.size());
    for (size_t I = 0; I < Selectable.size(); ++I)
        EXPECT_EQ(Selectable[I], O.AudioDeviceList[I].Name);
    EXPECT_EQ(O.AudioDeviceList.back().OutputType, OutputKind_None);
    // With nothing but the none entry in the list there is no device to head, so the heading is
    // checked only when at least one more entry exists.
    if (O.AudioDeviceList.size() > 1) {
        EXPECT_EQ(Items[0], "-DirectSound devices");
    }

    // Enumerating again must replace the earlier entries, not add to them. As a plugin the output
    // offers the host's audio alone, without a separator or a none entry.
    Rig.OutputLinks.Plugin = true;
    O.EnumerateAudioDevices();
    EXPECT_EQ(OutputItemTexts(O.DeviceBoxItems), (std::vector<std::string>{"-Plugin devices", "Host audio"}));
    ASSERT_EQ(O.AudioDeviceList.size(), 1u);
    EXPECT_EQ(O.AudioDeviceList[0].OutputType, OutputKind_Plugin);
}

TEST(AudioOutput, ChoosingNoneClosesTheDevice)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    // Entry 0 is the test device and entry 1 the none entry, the order in which the rig's list
    // holds them.
    Rig.Open(0);
    ASSERT_EQ(O.OutputDeviceKind, OutputKind_DirectSound);
    EXPECT_TRUE(O.Mix.OutputOpen) << "live notes queue";
    EXPECT_EQ(OutputItemTexts(O.MixOutItems), (std::vector<std::string>{"Test device", "-", "(нет) "}));
    EXPECT_EQ(O.MixOutItems[0].Hint, "^^External^DirectSound");
    EXPECT_EQ(O.PlaybackTrackingMode, 3) << "driver tracking with the simple output";

    Rig.Open(1);
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_None);
    EXPECT_FALSE(O.Mix.OutputOpen);
    // Both boxes fall back to the lone none item, so names from the closed device don't linger in
    // either of them.
    EXPECT_EQ(OutputItemTexts(O.MixOutItems), (std::vector<std::string>{"(нет) "}));
    EXPECT_EQ(OutputItemTexts(O.MixInItems), (std::vector<std::string>{"(нет) "}));
    EXPECT_FALSE(O.MixInEnabled);
    EXPECT_EQ(O.MixInHint, "|^d^^(none available)^Аудио вход        ");
    EXPECT_EQ(O.PlaybackTrackingMode, -1);
    EXPECT_FALSE(O.DS.Thread);
    // Choosing no device is a valid choice, not a failed open, so it must not raise a box.
    EXPECT_TRUE(Rig.OutputLinks.ErrorBoxes.empty());
}

TEST(AudioOutput, AFailedOpenLeavesTheEngineSilentButResponsive)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    Rig.ConnectFailures = 2;  // the chosen device and the default one
    Rig.Open(0);
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_None);
    EXPECT_FALSE(O.Mix.OutputOpen);
    // Two connects failed but the user sees one box: the first failure leads quietly to the
    // default device, and the message comes when that fails too.
    EXPECT_EQ(Rig.OutputLinks.ErrorBoxes, (std::vector<std::string>{"Error|Couldn't create the DirectSound main object."}));
    EXPECT_FALSE(O.DS.Thread);
    // Callers suspend and resume without asking whether a device is open, so the pair has to
    // balance back to 0 here as well.
    O.SuspendAudioOutput();
    O.ResumeAudioOutput();
    EXPECT_EQ(O.OutputSuspendCount, 0);
    Rig.Buffer(512);  // the lock is free

    Rig.OutputLinks.ErrorBoxes.clear();
    // The first attempt used up both failures, so the same choice now succeeds; a failed open must
    // leave nothing behind that blocks a later one.
    Rig.Open(0);
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_DirectSound);
    EXPECT_TRUE(Rig.OutputLinks.ErrorBoxes.empty());
    EXPECT_TRUE(O.DS.Thread);

    // A failed ASIO open the same way.
    O.AudioDeviceList.push_back({"ASIO driver", OutputKind_ASIO, {}, 0, 0, 0});
    // The list held the test device at 0 and the none entry at 1, so the entry just appended is
    // number 2.
    Rig.Open(2);
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_None);
    EXPECT_EQ(Rig.OutputLinks.ErrorBoxes, (std::vector<std::string>{"Error|Couldn't open the ASIO driver."}));
    Rig.Open(0);
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_DirectSound);
}

TEST(AudioOutput, TheDefaultDeviceStandsInForOneThatCannotBeOpened)
{
    TOutputRig Rig;
    Rig.ConnectFailures = 1;
    Rig.Open(0);
    EXPECT_EQ(Rig.Output.OutputDeviceKind, OutputKind_DirectSound);
    EXPECT_TRUE(Rig.OutputLinks.ErrorBoxes.empty());
}

TEST(AudioOutput, NestedSuspendsStopAndStartTheDeviceOnce)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    Rig.Open(0);
    ASSERT_TRUE(Rig.Null);
    EXPECT_EQ(Rig.Null->StartCount, 1);
    // The first suspend stops the device and the second just deepens the nesting, which is why
    // StopCount stays at 1 after both.
    O.SuspendAudioOutput();
    O.SuspendAudioOutput();
    EXPECT_EQ(Rig.Null->StopCount, 1);
    EXPECT_FALSE(Rig.Ring().Playing());
    // Plants a mark in the stopped ring. It must be gone after the outermost resume, or old sound
    // would be heard when the device starts again.
    Rig.Ring().Data()[5] = 77;
    O.ResumeAudioOutput();
    // One suspend is still outstanding after the first resume, so the start count remains at the 1
    // from opening.
    EXPECT_EQ(Rig.Null->StartCount, 1);
    O.ResumeAudioOutput();
    EXPECT_EQ(Rig.Null->StopCount, 1);
    EXPECT_EQ(Rig.Null->StartCount, 2);
    EXPECT_TRUE(Rig.Ring().Playing());
    EXPECT_EQ(Rig.Ring().PlayCursor(), Rig.Ring().HalfBytes()) << "it starts again from the second half";
    EXPECT_EQ(Rig.Ring().Data()[5], 0) << "the ring was cleared";
}

TEST(AudioOutput, DeviceBufferLengthsAreWholeSixteensOfAtLeast128)
{
    // Settings go to the nearest multiple of 16, with ties to the even multiple: 1000 / 16 = 62.5
    // becomes 62, giving 992, while 1016 / 16 = 63.5 becomes 64, giving 1024. 100 is raised to the
    // minimum of 128.
    const std::pair<int32_t, int32_t> Cases[] = {{100, 128}, {1000, 992}, {4096, 4096}, {1016, 1024}};
    for (auto [Setting, Frames] : Cases) {
        TOutputRig Rig;
        Rig.Output.DS.DSBufferLength = Setting;
        Rig.Open(0);
        EXPECT_EQ(Rig.Mix().MixBufferLength, Frames) << Setting;
        EXPECT_EQ(Rig.Ring().HalfFrames(), Frames) << Setting;
        // A frame of 16-bit stereo takes 4 bytes, so 992 frames make a half of 3968 bytes.
        EXPECT_EQ(Rig.Output.DS.DSHalfBytes, Frames * 4) << Setting;
    }
}

TEST(AudioOutput, NotificationPositionsSitTheOffsetPastEachHalf)
{
    // The percentage is taken of the whole ring of 8192 bytes, not of one half: 25 % is 2048, and
    // 60 % is 4915.2, cut to 4915, which lies beyond the first half.
    struct TCase {
        int32_t Percent;
        int32_t Offset;          // bytes
        int32_t FirstWriteHalf;  // the half the first notification asks for
    };
    // 1024 frames of 16-bit stereo: halves of 4096 bytes.
    const TCase Cases[] = {{0, 0, 0}, {25, 2048, 0}, {60, 4915, 1}};
    for (const TCase& C : Cases) {
        TOutputRig Rig;
        TDSOutput& DS = Rig.Output.DS;
        DS.DSPollMode = false;
        DS.DSBufferLength = 1024;
        DS.DSOffsetPercent = C.Percent;
        Rig.Open(0);
        ASSERT_TRUE(Rig.OutputLinks.ErrorBoxes.empty()) << C.Percent << ": positions refused";
        EXPECT_EQ(DS.DSOffsetBytes, C.Offset);
        // The play cursor starts at the second half; a notification there (offset 0) asks for
        // the first half at once, else the device must play on to one.
        if (C.Offset != 0)
            Rig.Null->Advance(1024);
        ASSERT_TRUE(Rig.WaitWritten(1)) << C.Percent;
        // A position belongs to the half it is counted from and asks for the other one. At 25 %
        // the cursor, starting at 4096, first meets 4096 + 2048 = 6144 and asks for the first
        // half. At 60 % it meets 4915, counted from the start of the ring, and asks for the
        // second.
        EXPECT_EQ(DS.DSWriteOffset, C.FirstWriteHalf * DS.DSHalfBytes) << C.Percent;
    }
}

TEST(AudioOutput, SixteenBitOutputSetsClipBitsAndFloatOutputNever)
{
    for (bool Float : {false, true}) {
        TOutputRig Rig;
        // A left sample of 1.2 at the start of every slice of the master.
        Rig.RoutineLinks.OnBassSynth = [&Rig](int32_t) { Rig.Mix().MixBlock.Tracks[0].Buffer[0] = 1.2f; };
        Rig.Output.DS.DS32BitBuffer = Float;
        Rig.Open(0);
        ASSERT_TRUE(Rig.WaitWritten(1));
        // Enabled after the first buffer is written, so the clip light counted below comes from
        // the second one.
        Rig.Mix().MasterMonitor.Enabled = true;  // opening configured the monitor afresh
        Rig.Null->Advance(Rig.Ring().HalfFrames());
        ASSERT_TRUE(Rig.WaitWritten(2));
        // The device is closed before the ring is read, so that no further buffer replaces the
        // half at DSWriteOffset during the checks.
        Rig.Output.CloseAudioDevice();
        EXPECT_EQ(Rig.OutputLinks.ClipLights, Float ? 0 : 1) << Float;
        const uint8_t* Written = Rig.Ring().Data() + Rig.Output.DS.DSWriteOffset;
        if (Float) {
            EXPECT_GT(reinterpret_cast<const float*>(Written)[0], 1.0f) << "float frames pass unclipped";
        } else {
            // 1.2 lies beyond the 16-bit range and must stop at the largest value; without the
            // clamp it could wrap round to a negative sample.
            EXPECT_EQ(reinterpret_cast<const int16_t*>(Written)[0], 32767);
        }
    }
}

TEST(AudioOutput, SafeOverloadDropsOneBufferToNormalPriority)
{
    // The load is busy time over the period: 960 / 1000 = 0.96 passes the 0.95 threshold and 940 /
    // 1000 = 0.94 does not. In the third case a load of 2.0 stays far below the threshold of 1000
    // that stands for the option being off.
    struct TCase {
        bool SafeOverload;
        int64_t Busy;  // of 1000 counts between buffer starts
        TThreadPriority Next;
    };
    const TCase Cases[] = {{true, 960, TThreadPriority::tpNormal}, {true, 940, TThreadPriority::tpHighest}, {false, 2000, TThreadPriority::tpHighest}};
    for (const TCase& C : Cases) {
        TOutputRig Rig;
        TAudioOutput& O = Rig.Output;
        int64_t Counter = 0;
        // The counter is read through this pointer, so the test sets the time by assigning to
        // Counter and the loads come out exact.
        Rig.OutputLinks.FakeCounter = &Counter;
        O.MixerPrioritySetting = TThreadPriority::tpHighest;
        O.SafeOverloadThreshold = C.SafeOverload ? 0.95f : 1000.0f;
        O.BeginCPUMeasure();  // the previous buffer, at 0
        Counter = 1000;
        O.BeginCPUMeasure();
        Counter += C.Busy;
        O.EndCPUMeasure();
        EXPECT_NEAR(O.MixerLoad, C.Busy / 1000.0, 1e-6);
        EXPECT_EQ(O.MixerThreadPriority.load(), C.Next) << C.Busy;
        // The next buffer is light again: back to the chosen priority.
        Counter = 2000;
        O.BeginCPUMeasure();
        Counter += 100;
        O.EndCPUMeasure();
        EXPECT_EQ(O.MixerThreadPriority.load(), TThreadPriority::tpHighest);
        int64_t Period = 0, Busy = 0;
        O.ReadLoadTotals(Period, Busy);
        // Periods run from one start to the next: 1000 - 0 and 2000 - 1000 make 2000, and the
        // first start at 0 adds nothing. The end of the busy time plays no part, so the case that
        // is busy until 3000 gives the same sum.
        EXPECT_EQ(Period, 2000);
        EXPECT_EQ(Busy, C.Busy + 100);
    }
}

TEST(AudioOutput, AZeroPeriodCountsAsFullLoad)
{
    TOutputRig Rig;
    int64_t Counter = 500;
    Rig.OutputLinks.FakeCounter = &Counter;
    // Both starts read 500, so the period is 0 and the load can't be had by division; it is set to
    // 1.0, which also lowers the priority.
    Rig.Output.BeginCPUMeasure();
    Rig.Output.BeginCPUMeasure();
    Rig.Output.EndCPUMeasure();
    EXPECT_EQ(Rig.Output.MixerLoad, 1.0f);
    EXPECT_EQ(Rig.Output.MixerThreadPriority.load(), TThreadPriority::tpNormal);
}

TEST(AudioOutput, ReleaseWithTheOutputOffOnlyPausesAndReacquireResumes)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    Rig.Open(0);
    Rig.OutputLinks.AudioOn = false;
    // Opening may have logged calls of its own; clearing here leaves just the pause and resume to
    // compare.
    Rig.OutputLinks.Calls.clear();
    O.ReleaseAudioDevice();
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_DirectSound);
    O.ReacquireAudioDevice();
    EXPECT_EQ(Rig.OutputLinks.Calls, (std::vector<std::string>{"PauseForDeviceChange", "ResumeAfterDeviceChange"}));

    Rig.OutputLinks.AudioOn = true;
    O.ReleaseAudioDevice();
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_None);
    // Reacquiring has no argument to name a device, so the kept selection is what brings the same
    // one back.
    EXPECT_EQ(O.SelectedAudioDevice, 0) << "the choice is kept";
    O.ReacquireAudioDevice();
    EXPECT_EQ(O.OutputDeviceKind, OutputKind_DirectSound);
}

TEST(AudioOutput, ResettingUnderrunsRefreshesTheLabel)
{
    TOutputRig Rig;
    Rig.Output.UnderrunCount = 5;
    Rig.Output.ResetUnderrunCount();
    EXPECT_EQ(Rig.Output.GetUnderrunCount(), 0);
    const TRecordingGUIPosts& Posts = Rig.Rack.SongRig.Posts;
    // The next line reads the last post by index, which needs at least one; earlier posts of other
    // kinds do no harm.
    ASSERT_GE(Posts.PostedCount(), 1);
    EXPECT_EQ(Posts.Posted(Posts.PostedCount() - 1).Value, UnderrunRefreshKind);
}

TEST(AudioOutput, MainVolumeRampsAtMostOneStepPerFrame)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    std::vector<float> Buffer(2 * 100, 1.0f);
    // The gain begins at 1.0. The first frame gets that gain unchanged and the step comes after
    // it, so frame 99 has taken 99 steps; its right sample is at 2 * 99 + 1.
    O.StartMainVolumeRamp(0.5f, 100);  // too far for one slice: the largest step
    O.ApplyMainVolumeRamp(Buffer.data());
    EXPECT_FLOAT_EQ(Buffer[0], 1.0f);
    EXPECT_NEAR(Buffer[2 * 99 + 1], 1.0f - 99 * MixRampRes, 1e-5);
    std::fill(Buffer.begin(), Buffer.end(), 1.0f);
    O.StartMainVolumeRamp(0.85f, 100);  // within reach: it ends on the goal
    O.ApplyMainVolumeRamp(Buffer.data());
    // Starting again with the goal already reached gives a flat slice, which shows that the ramp
    // before it ended exactly on 0.85 and did not overshoot.
    O.StartMainVolumeRamp(0.85f, 100);
    std::fill(Buffer.begin(), Buffer.end(), 1.0f);
    O.ApplyMainVolumeRamp(Buffer.data());
    EXPECT_FLOAT_EQ(Buffer[0], 0.85f);
    EXPECT_FLOAT_EQ(Buffer[199], 0.85f);
}

TEST(AudioOutput, SnappedGainsStandAtTheirSetValues)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    Rig.Routine.MainVolume = 0.25f;
    TVolTable& Track = Rig.Mixer.Track(CurrentFXTrackView).GoalVolT;
    Track.LVol = 0.5f;
    Track.LastLVol = 0;
    O.SnapGainRamps();
    // Snapping copies the goal into the last-used gain, so the track has no distance left to ramp
    // over.
    EXPECT_EQ(Track.LastLVol, 0.5f);
    std::vector<float> Buffer(2 * 100, 1.0f);
    O.StartMainVolumeRamp(0.25f, 100);
    O.ApplyMainVolumeRamp(Buffer.data());
    // The very first frame already has the set volume. Without the snap it would still carry the
    // starting gain of 1.0 and slide down from there.
    EXPECT_EQ(Buffer.front(), 0.25f);
    EXPECT_EQ(Buffer.back(), 0.25f);
}

TEST(AudioOutput, EveryOutputPairGetsTheSameRampOverTheSameFrames)
{
    TOutputRig Rig;
    TAudioOutput& O = Rig.Output;
    std::vector<float> Master(2 * 100, 1.0f), Second(2 * 100, 1.0f);
    for (const float Goal : {0.5f, 0.5f, 1.0f}) {
        std::fill(Master.begin(), Master.end(), 1.0f);
        std::fill(Second.begin(), Second.end(), 1.0f);
        O.StartMainVolumeRamp(Goal, 100);
        O.ApplyMainVolumeRamp(Master.data());
        O.ApplyMainVolumeRamp(Second.data());
        EXPECT_EQ(Second, Master) << Goal;
    }
    // Master still holds the third pass, whose first frame shows the gain after two slices of 100
    // steps. Applying the ramp to a second buffer must not move the gain on, or 400 steps would
    // have been taken.
    EXPECT_NEAR(Master[0], 1.0f - 200 * MixRampRes, 1e-5);
}
