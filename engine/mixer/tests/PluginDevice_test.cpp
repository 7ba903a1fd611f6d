/*
 * Plays the host's part for the engine in plugin mode. The rig owns the host's output buffers, and
 * each block points the tracks at them, clears what goes unused and renders under the mix lock.
 * Opening the device settles the mix buffer length and the unused outputs, so it comes before the
 * first block. The tests check the block lengths, several tracks summed into one output, and the
 * failure outside plugin mode.
 */
#include "engine/mixer/tests/ASIORig.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

namespace {

// The engine instance's block render, as the host drives it: the host's buffers (one
// interleaved buffer per output pair, or two mono buffers), the tracks' write pointers set for
// each block, unused outputs silenced, and at most one mix buffer rendered per call.
struct TPluginHostRig : TASIORig {
    TPluginHostRig(int32_t Outputs, bool Interleaved, int32_t BlockLength)
    {
        OutputLinks.Plugin = true;  // plugin mode
        Plugin.HostOutputCount = Outputs;
        Plugin.HostInterleaved = Interleaved;
        Plugin.HostBlockLength = BlockLength;
        // Outputs counts stereo pairs: three give 3 interleaved buffers or 6 mono ones. A buffer's
        // 4096 floats hold 2048 interleaved frames, which bounds the block length.
        Host.assign(size_t(Interleaved ? Outputs : 2 * Outputs), std::vector<float>(size_t(4096), 0.0f));
        Output.AudioDeviceList = {{"Host audio", OutputKind_Plugin, {}, 0, 0, 0}};
    }
    // BufferNum counts mono channels. Channel 2 is in interleaved buffer 1, or in mono buffer 2
    // with its right side in buffer 3.
    float* HostBuffer(int32_t BufferNum)
    {
        return Host[size_t(Plugin.HostInterleaved ? BufferNum / 2 : BufferNum)].data();
    }
    void Block(int32_t Frames)
    {
        vntest::AudioThreadScope Audio;
        TPICriticalSectionLock Lock(Mix().MixLock);
        Output.OutputPos += Frames;
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            TFXTrack& Tr = Mixer.Track(T);
            // A negative number marks a track without a host buffer. A null second pointer goes
            // with interleaved output.
            if (Tr.AsioOutBufferNum >= 0)
                Tr.TempOutput = {HostBuffer(Tr.AsioOutBufferNum),
                                 Plugin.HostInterleaved ? nullptr : HostBuffer(Tr.AsioOutBufferNum + 1)};
        }
        const bool Active = Plugin.PluginOutputActive;
        for (int32_t B = 0; B < int32_t(Host.size()); ++B) {
            const int32_t Num = Plugin.HostInterleaved ? 2 * B : B;
            // Unused outputs are listed by their even channel; clearing the low bit maps channel 5
            // to 4, so both mono buffers of a pair are silenced.
            const bool Unused = std::find(Plugin.UnusedHostOutputs.begin(), Plugin.UnusedHostOutputs.end(), Num & ~1) !=
                                Plugin.UnusedHostOutputs.end();
            if (!Active || Unused)
                std::fill(Host[size_t(B)].begin(), Host[size_t(B)].end(), 0.0f);
        }
        if (!Active)
            return;
        const int32_t Render = std::min(Frames, Mix().MixBufferLength);
        LongestRender = std::max(LongestRender, Render);
        Routine.RenderMixToPos(Routine.MixPos + Render);
        float* Master = Mix().MixBlock.BlockStart();
        // The master isn't copied to the host here; it is emptied so that nothing carries over
        // into the next block.
        std::fill(Master, Master + 2 * Mix().MixBufferLength, 0.0f);
    }

    std::vector<std::vector<float>> Host;
    int32_t LongestRender = 0;
};

} // namespace

TEST(PluginDevice, AHostBlockOf128GivesAMixBufferOf256)
{
    TPluginHostRig Rig(2, true, 128);
    Rig.Open(0);
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_Plugin);
    EXPECT_TRUE(Rig.Plugin.PluginOutputActive);
    EXPECT_EQ(Rig.Mix().MixBufferLength, 256);
    const int32_t From = Rig.Routine.MixPos;
    for (int32_t B = 0; B < 4; ++B)
        Rig.Block(128);
    // Four blocks of 128 move the mix by 512 frames: the longer mix buffer limits a render but
    // doesn't stretch it.
    EXPECT_EQ(Rig.Routine.MixPos - From, 512);
    EXPECT_LE(Rig.LongestRender, 256);
    EXPECT_EQ(Rig.Output.MixOutItems[0].Text, "VN 1");
    EXPECT_EQ(Rig.Output.MixOutItems[1].Text, "VN 2");
    EXPECT_EQ(Rig.Output.MixOutItems[1].Hint, "^^External^Plugin - channel 2");

    // A longer host block keeps its own length.
    TPluginHostRig Long(1, true, 1000);
    Long.Open(0);
    EXPECT_EQ(Long.Mix().MixBufferLength, 1000);
}

TEST(PluginDevice, ThreeTracksOnOneOutputAreSummedOnceWithTheMainVolume)
{
    for (const bool Interleaved : {true, false}) {
        SCOPED_TRACE(Interleaved ? "interleaved" : "split");
        TPluginHostRig Rig(3, Interleaved, 256);
        for (int32_t T : {2, 4, 6})
            Rig.Mixer.Track(T).OutputChanNum = 1;
        Rig.FeedTracks({{2, 0.125f}, {4, 0.25f}, {6, 0.0625f}});
        int32_t SumRamps = 0;
        // Stands for a main volume of one half, and counts the calls made on track 2's sum buffer,
        // leaving out those for other buffers.
        Rig.TrackLinks.OnMainVolume = [&](float* Buffer) {
            for (int32_t I = 0; I < 2 * Rig.Routine.SliceLength; ++I)
                Buffer[I] *= 0.5f;
            SumRamps += Buffer == Rig.Mixer.Track(2).SumBuffer();
        };
        Rig.Open(0);
        // The lowest of the three tracks collects the sum, so 4 and 6 mix into 2.
        EXPECT_EQ(Rig.Mixer.Track(6).MixTrackNum, 2);
        EXPECT_EQ(Rig.Mixer.Track(4).MixTrackNum, 2);
        // Channels 4 and 5, the third output, have no track.
        EXPECT_EQ(Rig.Plugin.UnusedHostOutputs, (std::vector<int32_t>{4}));
        for (int32_t B = 0; B < 8; ++B)
            Rig.Block(256);
        // Filled with a value that isn't silence, so the zeros found later must come from the
        // measured block.
        std::fill(Rig.Host.back().begin(), Rig.Host.back().end(), 9.0f);
        const int32_t SlicesBefore = Rig.RoutineLinks.Slices.Count;
        SumRamps = 0;
        Rig.Block(256);
        EXPECT_EQ(SumRamps, Rig.RoutineLinks.Slices.Count - SlicesBefore) << "once per slice";
        const float* Out = Rig.HostBuffer(2);
        for (int32_t F = 0; F < 256; ++F) {
            const float L = Interleaved ? Out[2 * F] : Out[F];
            const float R = Interleaved ? Out[2 * F + 1] : Rig.HostBuffer(3)[F];
            // The sum 0.125 + 0.25 + 0.0625 = 0.4375 is halved once; a second ramp would give
            // 0.109375.
            ASSERT_FLOAT_EQ(L, 0.21875f) << "frame " << F;
            ASSERT_FLOAT_EQ(R, 0.21875f) << "frame " << F;
        }
        for (float S : Rig.Host.back())
            ASSERT_EQ(S, 0.0f) << "the unused output is silent";
    }
}

TEST(PluginDevice, OutsidePluginModeTheLinkFails)
{
    TPluginHostRig Rig(2, true, 256);
    Rig.OutputLinks.Plugin = false;
    Rig.Open(0);
    EXPECT_EQ(Rig.OutputLinks.ErrorBoxes, (std::vector<std::string>{"Error|Couldn't link to the plugin."}));
    // After the failed link the kind is none, not the plugin kind that was asked for.
    EXPECT_EQ(Rig.Output.OutputDeviceKind, OutputKind_None);
}
