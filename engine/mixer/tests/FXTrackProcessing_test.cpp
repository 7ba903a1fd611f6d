/*
 * Runs the mixer's track processing one slice at a time and compares samples, counters and
 * recorded plugin calls with values worked out beforehand. The fixture leaves a single send, track
 * 1 into track 0; a mixer test then feeds track 1, processes it and reads the buffers or the
 * track's state. Silence counters, EQ tails and volume ramps carry over from one slice to the
 * next, so the order of feeding, processing and clearing matters. The last test needs no mixer and
 * checks the sample converters alone.
 */
#include "MixerProcRig.h"

#include "Units/base/ParallelFileStream.h"
#include "engine/mixer/FXRecordFormats.h"

#include <cstdio>
#include <filesystem>

namespace {

class FXTrackProcessing : public ::testing::Test, public TMixerProcRig {
protected:
    FXTrackProcessing()
    {
        Rig.Posts.DebugLog.clear();
        ClearSends();
        Send(1, 0);
        Mixer.RebuildMixerRouting();
        for (int32_t T = 0; T < FXTrackCount; ++T)
            Mixer.ClearFXTrackState(T);  // no EQ tails left from the reset, gains at their goals
    }
    // Eff_Render calls of the recorder slot during one processing of track 1.
    int32_t RenderCalls(TPluginRack& Slot, float Input)
    {
        TCallLog* Log = RecorderLog(Slot);
        // The log keeps growing across calls, so it restarts here and the result covers this one
        // slice.
        Log->Count = 0;
        if (Input != 0)
            Feed(1, Input);
        else
            Mixer.Track(1).Used = 2;  // a producer rendered silence
        Process(1);
        // Process leaves its result in the buffer; without this a later call with Input 0 would
        // find the old signal instead of silence.
        ClearStereoBuffer(Mixer.Track(1).Buffer(), Proc.Slice.SliceLength);
        int32_t Calls = 0;
        for (int32_t I = 0; I < Log->Count; ++I)
            Calls += Log->Calls[I].Slot == 7;
        return Calls;
    }
};

TEST_F(FXTrackProcessing, SmartDisabledSlotSleepsAfterFourSecondsOfSilenceAndWakesAtOnce)
{
    TPluginRack& Slot = OpenEffect(1, 0, RecorderFile);
    Slot.IsSD = true;
    Slot.SDCounter = 0;
    ASSERT_EQ(Mixer.Track(1).EnabledPluginsT.size(), 1u);
    // Rounded up to whole slices of 256 frames: a threshold of 1000 samples would take 4 slices,
    // as 3 cover only 768. The slot is still called in the slice that reaches the threshold and is
    // first skipped in the next.
    const int32_t Silent = (Rig.Mix.SmartDisableSamples + 255) / 256;
    for (int32_t S = 0; S < Silent; ++S)
        ASSERT_EQ(RenderCalls(Slot, 0), 1) << S;
    EXPECT_EQ(RenderCalls(Slot, 0), 0);
    EXPECT_EQ(RenderCalls(Slot, 0), 0);
    EXPECT_EQ(RenderCalls(Slot, 0.5f), 1);
    EXPECT_EQ(Slot.SDCounter.load(), 0);
    Slot.IsSD = false;
    // The counter stands at the threshold, where a smart-disabled slot would be skipped, so a call
    // here shows that IsSD decides.
    Slot.SDCounter = Rig.Mix.SmartDisableSamples;
    EXPECT_EQ(RenderCalls(Slot, 0), 1);  // without smart disable always called
}

TEST_F(FXTrackProcessing, ActiveEQBandKeepsTheTrackProcessedForItsTail)
{
    TFXTrack& T = Mixer.Track(1);
    T.EQBandParams[0].Level = 600;
    Mixer.UpdateFXEQBand(1, 0);
    T.DelayMS = 0;
    T.FinalDelayS = 300;
    Feed(1, 0.25f);
    Process(1);
    // Input sets the counter to the full tail, EQ ringing plus the track's delay in samples, and
    // this slice takes nothing off it yet.
    EXPECT_EQ(T.EQActive, Rig.Mix.EQTailSamples + 300);
    int32_t Slices = 0;
    // Nothing more is fed, so the counter falls by 256 a slice; the cap ends the loop should it
    // stop falling.
    while (T.EQActive > 0 && Slices < 10000) {
        Process(1);
        ++Slices;
    }
    // Rounded up: an EQ tail of 1000 plus the delay of 300 would need 6 slices, since 5 cover only
    // 1280.
    EXPECT_EQ(Slices, (Rig.Mix.EQTailSamples + 300 + 255) / 256);

    // A band switched off keeps filtering for the EQ tail, then its memory is cleared.
    T.EQBandParams[0].Level = 0;
    Mixer.UpdateFXEQBand(1, 0);
    Feed(1, 0.25f);
    Process(1);
    // The band's own countdown includes the slice just processed, hence the 256 already gone.
    EXPECT_EQ(T.EQBandParams[0].TailLeft, Rig.Mix.EQTailSamples - 256);
    while (T.EQActive > 0)
        Process(1);
    EXPECT_EQ(T.EQBandParams[0].TailLeft, 0);
    for (double V : T.EQBandParams[0].Filter.State)
        EXPECT_EQ(V, 0.0);
}

TEST_F(FXTrackProcessing, DrySlotRunsInPlaceAndWetDryMixRamps)
{
    TPluginRack& Slot = OpenEffect(1, 0, RecorderFile);
    TCallLog* Log = RecorderLog(Slot);
    Log->Count = 0;
    Feed(1, 0.5f);
    Process(1);
    ASSERT_GE(Log->Count, 1);
    const TRecordedCall& Call = Log->Calls[Log->Count - 1];
    ASSERT_EQ(Call.Slot, 7);
    // The log holds arguments as doubles, so the pointer is converted as well; a user-space
    // address fits into the 53 bits a double keeps exactly.
    const double Buffer = double(reinterpret_cast<uintptr_t>(Mixer.Track(1).Buffer()));
    EXPECT_EQ(Call.Args[0], Buffer);
    EXPECT_EQ(Call.Args[1], Buffer);  // in place: no temporary buffer

    // A gain slot at half: dry 0.5 steady mixes half of the input with half the plugin output.
    Slot.ClosePlugin();
    TPluginRack& Gain = OpenEffect(1, 0, GainFile);
    Gain.BrivoPlug->ProcessParam(0, 0, REC_UpdateValue);  // the plugin outputs silence
    ClearStereoBuffer(Mixer.Track(1).Buffer(), 256);
    // Equal last and goal values mean no ramp, so the first sample already shows the steady mix.
    Gain.LastMixVol = Gain.GoalMixVol = 0.5f;
    Mixer.SnapFXTrackRamps(1);
    Feed(1, 1.0f);
    Process(1);
    // After the slot both channels hold 0.5; the left output is its own share plus what crosses
    // over from the right.
    EXPECT_FLOAT_EQ(Samples(1)[0], 0.5f * Mixer.Track(1).GoalVolT.LVol + 0.5f * Mixer.Track(1).GoalVolT.LRVol);

    // Ramping from dry 0 to 1: the first frame is all wet (0), then steps of 0.001 per frame.
    ClearStereoBuffer(Mixer.Track(1).Buffer(), 256);
    TVolTable& G = Mixer.Track(1).GoalVolT;
    // The track volume becomes the identity, with no crossfeed and no ramp, so the samples show
    // the slot's mix gain directly.
    G.LVol = G.RVol = G.LastLVol = G.LastRVol = 1;
    G.LRVol = G.RLVol = G.LastLRVol = G.LastRLVol = 0;
    Gain.LastMixVol = 0;
    Gain.GoalMixVol = 1;
    Feed(1, 1.0f);
    Process(1);
    const std::vector<float> Out = Samples(1);
    EXPECT_NEAR(Out[0], 0.0f, 1e-6);
    // Samples are interleaved, so index 200 is the left sample of frame 100: 100 steps of 0.001
    // give 0.1.
    EXPECT_NEAR(Out[2 * 100], 0.1f, 1e-5);
    // The ramp stops where the slice ends, 256 steps of 0.001, and would go on from there in the
    // next one.
    EXPECT_NEAR(Gain.LastMixVol, 0.256f, 1e-5);
}

TEST_F(FXTrackProcessing, DisabledTrackOutputsSilenceAndSnapsItsRampsWhileSilent)
{
    TFXTrack& T = Mixer.Track(1);
    std::vector<int32_t> Processed;
    T.MixProc = [&](int32_t N) { Processed.push_back(N); };
    T.Enabled = false;
    Feed(1, 0.5f);
    Process(1);
    // MixProc is still called once for a disabled track, though its output is silence.
    EXPECT_EQ(Processed, std::vector<int32_t>{1});
    EXPECT_FALSE(T.Filled);
    for (float V : Samples(1))
        ASSERT_EQ(V, 0.0f);
    EXPECT_TRUE(IsBufferSilent(Mixer.Track(0).Buffer(), 512, 0));  // nothing sent

    T.Enabled = true;
    // Both values are moved off their goals so that the jump back can be seen.
    T.GoalVolT.LastLVol = 0.1f;
    T.RouteItems[0].LastVol = 0.2f;
    Process(1);  // silent: not processed, ramps jump to their goals
    EXPECT_EQ(T.GoalVolT.LastLVol, T.GoalVolT.LVol);
    EXPECT_EQ(T.RouteItems[0].LastVol, T.RouteItems[0].Vol);
}

TEST_F(FXTrackProcessing, SendsAddIntoTheTargetAndMarkItUsed)
{
    Feed(1, 0.5f);
    Process(1);
    EXPECT_EQ(Mixer.Track(0).Used, 2);
    const float L = Samples(1)[0];
    // Without this the comparison below would also pass on two silent buffers.
    EXPECT_NE(L, 0.0f);
    EXPECT_FLOAT_EQ(Samples(0)[0], L);
}

TEST_F(FXTrackProcessing, MirrorTrackIsProcessedRightAfterItsSource)
{
    std::vector<int32_t> Order;
    for (int32_t T : {1, 0, CurrentFXTrackView})
        Mixer.Track(T).MixProc = [&Order](int32_t N) { Order.push_back(N); };
    Mixer.MirroredFXTrack = 1;
    Feed(1, 0.5f);
    Proc.ProcessMixerTracks();
    ASSERT_GE(Order.size(), 3u);
    // The view track's MixProc call comes before that of track 1, which it mirrors; track 0, the
    // target of the send, comes last.
    EXPECT_EQ(Order[0], CurrentFXTrackView);
    EXPECT_EQ(Order[1], 1);
    EXPECT_EQ(Order.back(), 0);
    EXPECT_TRUE(IsBufferSilent(Mixer.Track(1).Buffer(), 512, 0));  // inserts cleared after
}

TEST_F(FXTrackProcessing, RecordingSkipsThePrecountAndWritesTheRest)
{
    const std::filesystem::path File = std::filesystem::temp_directory_path() / "vn_fxrec_test.raw";
    struct TCase {
        int32_t Format, FrameSize;
    } Cases[] = {{RecordFormatInt16, 4}, {RecordFormatInt24, 6}, {RecordFormatInt32, 8}, {2, 8}};
    for (const TCase& C : Cases) {
        auto Stream = std::make_unique<TParallelFileStream>(File.u16string(), fmCreate);
        TFXTrack& T = Mixer.Track(1);
        T.WAVStream = Stream.get();
        T.WAVFormat = C.Format;
        T.WFFrameSize = C.FrameSize;
        T.RecStartTime = -1;
        T.RecPrecount = 300;
        T.RecDataRoom = 1 << 20;
        Proc.Slice = {256, 96, false, 1, 2, false};
        Feed(1, 0.5f);
        Process(1);  // no tick starts here: nothing written, start time not set
        EXPECT_EQ(T.RecStartTime, -1);
        Proc.Slice.StartsTick = true;
        // The slice without a tick took nothing off the precount. Of the 300 frames the first
        // slice here skips 256 and the second 44, which leaves 212 to write, and the third writes
        // 256: 468 frames, or 2808 bytes at 6 bytes a frame.
        for (int32_t S = 0; S < 3; ++S) {
            Feed(1, 0.5f);
            Process(1);
            if (S == 0) {
                EXPECT_EQ(Stream->Seek(0, TSeekOrigin::soEnd), 0);
            }
        }
        EXPECT_EQ(T.RecStartTime, 96);
        EXPECT_EQ(Stream->Seek(0, TSeekOrigin::soEnd), int64_t(212 + 256) * C.FrameSize) << C.Format;
        // Stream owns the object and destroys it at the end of this pass, so the track must not
        // keep the pointer.
        T.WAVStream = nullptr;
        Stream->Close();
    }
    std::filesystem::remove(File);
}

TEST(FXRecordFormats, IntegerFormatsRoundAndSaturate)
{
    const float Src[8] = {1.0f, -1.0f, 0.5f, -2.0f, 1e-9f, 1.5f, -0.25f, 0};
    uint8_t P24[24];
    FloatToInt24Packed(Src, P24, 4);
    // Puts three little-endian bytes together; the top one goes through int8_t so that negative
    // values keep their sign.
    auto At24 = [&](int I) { return int32_t(uint32_t(P24[I * 3]) | uint32_t(P24[I * 3 + 1]) << 8 | uint32_t(int8_t(P24[I * 3 + 2])) << 16); };
    const int32_t Want24[8] = {8388607, -8388608, 4194304, -8388608, 0, 8388607, -2097152, 0};
    int32_t P32[8];
    FloatToInt32Full(Src, P32, 4);
    // The 32-bit values follow a scale of 2147483647: -1.0 stops one above the minimum, which -2.0
    // reaches by clipping, and 1e-9 still gives 2. In 24 bits -1.0 is the minimum itself.
    const int32_t Want32[8] = {2147483647, -2147483647, 1073741824, int32_t(-2147483648LL), 2, 2147483647, -536870912, 0};
    for (int I = 0; I < 8; ++I) {
        EXPECT_EQ(At24(I), Want24[I]) << I;
        EXPECT_EQ(P32[I], Want32[I]) << I;
    }
}

} // namespace
