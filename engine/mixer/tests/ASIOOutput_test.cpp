/*
 * Runs the callback output against a fake ASIO driver and checks what is offered, what is
 * rendered, what is posted and which errors show. A test changes Setup or the mixer tracks first,
 * then calls Open, which makes the fake driver from Setup, and then Switch, which renders in the
 * test's own thread. Rendered sound is read back as raw bytes from the driver's two buffer halves,
 * at an entry looked up by channel. Fake is null until a driver has been made, so Switch and the
 * sample readers need a successful Open first.
 */
#include "Units/base/MessageBoxHook.h"
#include "engine/mixer/tests/ASIORig.h"
#include "platform/win/CodePage.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ASIOItemTexts(const std::vector<TOutputBoxItem>& Items)
{
    std::vector<std::string> Texts;
    for (const TOutputBoxItem& I : Items)
        Texts.push_back(I.Text);
    return Texts;
}

// The callback renders in the driver's thread: one thread, nothing to time.
struct TASIOCallbackRig : TASIORig {
    // Set in the constructor so that it is in place before Open; the mix then happens inside the
    // driver's switch, and the results can be read as soon as Switch returns.
    TASIOCallbackRig() { ASIO.ASIOMixInBufferSwitch = true; }
    // Buffers switches, each under the real-time trap.
    void Switch(int32_t Buffers)
    {
        // The scope is entered anew for each buffer, so the test's own code between calls may
        // allocate. A failed ASSERT leaves only this method, not the test that called it.
        for (int32_t B = 0; B < Buffers; ++B) {
            vntest::AudioThreadScope Audio;
            ASSERT_TRUE(Fake->Switch());
        }
    }
    // Details.Buffers holds inputs and outputs of the opened channels together, so a channel
    // number is not an index into it. The result is the index that Half and HalfSamples take, or
    // -1 when the channel was not opened.
    int32_t OutputEntry(int32_t Channel) const
    {
        for (size_t I = 0; I < ASIO.Details.Buffers.size(); ++I)
            if (!ASIO.Details.Buffers[I].isInput && ASIO.Details.Buffers[I].channelNum == Channel)
                return int32_t(I);
        return -1;
    }
    // Scans the whole list of posts, so it also finds those made before the step under test. A
    // case that expects no post therefore needs a rig of its own.
    bool PostedKind(int32_t Kind)
    {
        for (int32_t I = 0; I < Rack.SongRig.Posts.PostedCount(); ++I)
            if (Rack.SongRig.Posts.Posted(I).Id == -1 && Rack.SongRig.Posts.Posted(I).Value == Kind)
                return true;
        return false;
    }
};

} // namespace

TEST(ASIOOutput, EightOutputsOfferFourStereoPairsAndTheInputsAMonoListToo)
{
    TASIOCallbackRig Rig;
    Rig.Output.EnumerateAudioDevices();
    const std::vector<std::string> Devices = ASIOItemTexts(Rig.Output.DeviceBoxItems);
    // Headings in these lists start with "-", and the entries of a group follow their heading,
    // hence the look at Header + 1.
    const auto Header = std::find(Devices.begin(), Devices.end(), "-ASIO devices");
    ASSERT_NE(Header, Devices.end());
    EXPECT_EQ(*(Header + 1), "Fake driver");
    const auto Entry = std::find_if(Rig.Output.AudioDeviceList.begin(), Rig.Output.AudioDeviceList.end(),
                                    [](const TOutputInfo& I) { return I.Name == "Fake driver"; });
    ASSERT_NE(Entry, Rig.Output.AudioDeviceList.end());
    EXPECT_EQ(Entry->OutputType, OutputKind_ASIO);
    EXPECT_TRUE(Entry->GUID == FakeASIODriverID);

    Rig.Output.AudioDeviceList = {{"Fake driver", OutputKind_ASIO, FakeASIODriverID, 0, 0, 0}};
    Rig.Open(0);
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO);
    EXPECT_EQ(ASIOItemTexts(Rig.Output.MixOutItems),
              (std::vector<std::string>{"-Fake driver - stereo", "Out 1 - Out 2", "Out 3 - Out 4", "Out 5 - Out 6",
                                        "Out 7 - Out 8", "-", "(нет) "}));
    EXPECT_EQ(Rig.Output.MixOutItems[0].Hint, "Stereo channel pairs");
    // The group in the hint comes from the rig's set-up, where outputs 1 to 4 are in group 0 and 5
    // to 8 in group 1; item 4 is "Out 7 - Out 8".
    EXPECT_EQ(Rig.Output.MixOutItems[1].Hint, "^^Float32LSB format^ASIO - Channel group 0");
    EXPECT_EQ(Rig.Output.MixOutItems[4].Hint, "^^Float32LSB format^ASIO - Channel group 1");
    EXPECT_EQ(ASIOItemTexts(Rig.Output.MixInItems),
              (std::vector<std::string>{"-Fake driver - stereo", "In 1 - In 2", "In 3 - In 4", "-Fake driver - mono",
                                        "In 1", "In 2", "In 3", "In 4", "-", "(нет) "}));
    EXPECT_EQ(Rig.Output.MixInItems[3].Hint, "Mono channels");
    EXPECT_EQ(Rig.Output.MixInItems[4].Hint, "^^Int24LSB format^ASIO - Channel group 0");
    EXPECT_TRUE(Rig.Output.MixInEnabled);
    // Index is the zero-based first channel, so the fourth pair starts at 6. Inputs list the two
    // stereo pairs first and then the four mono channels: six entries, the last being channel 3
    // alone. Tracks choose by position in these lists, not by channel.
    ASSERT_EQ(Rig.ASIO.ValidAsioOutputs.size(), 4u);
    EXPECT_EQ(Rig.ASIO.ValidAsioOutputs[3].Index, 6);
    ASSERT_EQ(Rig.ASIO.ValidAsioInputs.size(), 6u);
    EXPECT_EQ(Rig.ASIO.ValidAsioInputs[1].NumChans, 2);
    EXPECT_EQ(Rig.ASIO.ValidAsioInputs[5].Index, 3);
    EXPECT_EQ(Rig.ASIO.ValidAsioInputs[5].NumChans, 1);
    EXPECT_EQ(Rig.Mix().MixBufferLength, 512) << "the driver's preferred size";
    ASSERT_FALSE(Rig.Rack.SongRig.Posts.DebugLog.empty());
    // The frames in the time-out line follow from the milliseconds: 21 ms at 44100 Hz is 926.1,
    // shown as 926.
    EXPECT_EQ(Rig.Rack.SongRig.Posts.DebugLog.back(),
              "Opening ASIO driver: Fake driver version 3\rBuffer length: 512 frames\rIn/out latency: 0/0 frames\r"
              "Time out: 21ms (926 frames)\r---");

    // A pair of two sample types is not offered.
    Rig.Setup.Outputs[7].Type = ASIOSTInt16LSB;
    // Opening again makes a new driver from the changed Setup. Only the pair of channels 6 and 7
    // mixes two types, so three of the four remain.
    Rig.Open(0);
    EXPECT_EQ(Rig.ASIO.ValidAsioOutputs.size(), 3u);
}

TEST(ASIOOutput, TracksOfOnePairAreSummedAndTheLastInOrderWritesThem)
{
    TASIOCallbackRig Rig;
    // 2 is a position in the list of pairs, so both tracks go to channels 4 and 5, the ones looked
    // up below.
    Rig.Mixer.Track(2).OutputChanNum = 2;
    Rig.Mixer.Track(5).OutputChanNum = 2;
    Rig.FeedTracks({{2, 0.125f}, {5, 0.25f}});
    Rig.Open(0);
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO);
    EXPECT_EQ(Rig.Mixer.Track(5).MixTrackNum, 2) << "5 comes after 2 and writes the sum";
    EXPECT_EQ(Rig.Mixer.Track(2).MixTrackNum, -1);
    const int32_t Left = Rig.OutputEntry(4), Right = Rig.OutputEntry(5);
    ASSERT_GE(Left, 0);
    EXPECT_EQ(Right, Left + 1);
    EXPECT_EQ(Rig.Mixer.Track(5).AsioOutBufferNum, Left);

    // Past the tracks' first level ramp.
    Rig.Switch(4);
    // Reads the half of the last switch, since the other one holds an earlier buffer. The sum is
    // 0.125 + 0.25 = 0.375, which a float holds exactly.
    const int32_t Half = Rig.Fake->LastIndex();
    for (const int32_t Entry : {Left, Right})
        for (float S : Rig.HalfSamples(Entry, Half))
            ASSERT_FLOAT_EQ(S, 0.375f);
    EXPECT_EQ(Rig.Output.GetUnderrunCount(), 0);
}

TEST(ASIOOutput, WithNothingRoutedTheMasterPlaysOnTheFirstPair)
{
    TASIOCallbackRig Rig;
    // No other track is given an output here, so opening has to put the master back on pair 0, or
    // nothing would play.
    Rig.Mixer.Track(MasterFXTrack).OutputChanNum = -1;
    Rig.Open(0);
    EXPECT_EQ(Rig.Mixer.Track(MasterFXTrack).OutputChanNum, 0);
    EXPECT_EQ(Rig.Mixer.Track(MasterFXTrack).OldOutputChanNum, 0);
    EXPECT_EQ(Rig.ASIO.ASIOOutputTracks, (std::vector<int32_t>{0}));
    // Eight buffers of 512 frames give the song 4096 frames to become audible. The check then asks
    // only for one sample above 0.01, as the exact waveform doesn't matter.
    Rig.Switch(8);
    bool Sound = false;
    for (float S : Rig.HalfSamples(Rig.OutputEntry(0), Rig.Fake->LastIndex()))
        Sound = Sound || std::fabs(S) > 0.01f;
    EXPECT_TRUE(Sound) << "the song reaches the first pair";
}

TEST(ASIOOutput, IntegerOutputsSaturateAtFullScale)
{
    TASIOCallbackRig Rig;
    for (TFakeASIOChannel& C : Rig.Setup.Outputs)
        C.Type = ASIOSTInt32LSB;
    Rig.Mixer.Track(3).OutputChanNum = 1;
    Rig.Mixer.Track(4).OutputChanNum = 2;
    // One track sits exactly at full scale and the other above it; both must end at the same
    // integer. Without a limit, 1.2 would not fit in 32 bits.
    Rig.FeedTracks({{3, 1.0f}, {4, 1.2f}});
    Rig.Open(0);
    Rig.Switch(4);
    for (const int32_t Channel : {2, 4}) {
        const int32_t Entry = Rig.OutputEntry(Channel);
        ASSERT_GE(Entry, 0);
        int32_t Last;
        // Takes frame 511, the last of 512, at four bytes a sample, where the level ramp is over.
        // The expected value is 100 below the largest int32_t.
        std::memcpy(&Last, Rig.Fake->Half(Entry, Rig.Fake->LastIndex()) + 4 * 511, 4);
        EXPECT_EQ(Last, 2147483547) << "channel " << Channel;
    }
}

TEST(ASIOOutput, InputsReachTheirTracksMonoOnBothSides)
{
    TASIOCallbackRig Rig;
    Rig.Mixer.Track(3).InputChanNum = 2;  // the mono "In 1"
    Rig.Mixer.Track(3).OutputChanNum = 1;
    Rig.Mixer.Track(4).InputChanNum = 1;  // the stereo "In 3 - In 4"
    Rig.Mixer.Track(4).OutputChanNum = 2;
    Rig.Open(0);
    EXPECT_EQ(Rig.ASIO.ASIOInputTracks, (std::vector<int32_t>{3, 4}));
    ASSERT_EQ(Rig.Mixer.Track(3).AsioInBufferNum.size(), 1u);
    ASSERT_EQ(Rig.Mixer.Track(4).AsioInBufferNum.size(), 2u);
    // 24-bit samples of 0.5 on "In 1", 0.25 and -0.25 on "In 3" and "In 4", in both halves.
    const std::pair<int32_t, int32_t> Levels[] = {{0, 4194304}, {2, 2097152}, {3, -2097152}};
    // Full scale is 2^23, so 0.5 is 4194304. Copying the low three bytes of the little-endian int
    // keeps the sign of the negative level, because the third byte carries the top bit. Both
    // halves are filled so that it doesn't matter which one a switch reads.
    for (const auto& [Channel, Value] : Levels)
        for (size_t E = 0; E < Rig.Fake->Created.size(); ++E)
            if (Rig.Fake->Created[E].isInput && Rig.Fake->Created[E].channelNum == Channel)
                for (int32_t Half = 0; Half < 2; ++Half)
                    for (int32_t F = 0; F < Rig.Fake->BufferSize; ++F)
                        std::memcpy(Rig.Fake->Half(int32_t(E), Half) + 3 * F, &Value, 3);
    Rig.Switch(4);
    const int32_t Half = Rig.Fake->LastIndex();
    // Channels 2 and 3 are the two sides of pair 1 and must both carry the mono input, while 4 and
    // 5 keep the stereo sides apart. Only the last sample is compared, well past the ramp.
    const std::pair<int32_t, float> Expected[] = {{2, 0.5f}, {3, 0.5f}, {4, 0.25f}, {5, -0.25f}};
    for (const auto& [Channel, Level] : Expected)
        EXPECT_FLOAT_EQ(Rig.HalfSamples(Rig.OutputEntry(Channel), Half).back(), Level) << "output " << Channel;
}

TEST(ASIOOutput, TimeoutIsOneAndThreeQuarterOrTwoBuffersPlusOneMillisecond)
{
    struct TCase {
        int32_t Length;
        double DriverRate;  // 0: the driver answers none, the mixing rate counts
        bool Triple;
        uint32_t Timeout;
    };
    // The product is rounded to the nearest millisecond before one is added: 256 frames at 48000
    // Hz last 5.33 ms, twice that is 10.67, rounded to 11, giving 12. With no driver rate, 441
    // frames at 44100 Hz last 10 ms; 17.5 rounds to 18, giving 19.
    const TCase Cases[] = {
        {512, 44100, false, 21}, {512, 44100, true, 24}, {256, 48000, false, 10},
        {256, 48000, true, 12},  {441, 0, false, 19},    {441, 0, true, 21},
    };
    for (const TCase& C : Cases) {
        TASIOCallbackRig Rig;
        Rig.Setup.SampleRate = C.DriverRate;
        // Opening supplies the driver whose rate is asked for. Length and buffering are
        // overwritten only afterwards and no longer match the real buffers, so no switch may
        // follow.
        Rig.Open(0);
        ASSERT_TRUE(Rig.ASIO.IsOpen());
        Rig.ASIO.ASIOBufferLength = C.Length;
        Rig.ASIO.ASIOTripleBuffered = C.Triple;
        Rig.ASIO.ComputeASIOTimeout();
        EXPECT_EQ(Rig.ASIO.ASIOTimeout, C.Timeout) << C.Length << " frames at " << C.DriverRate;
        // A driver at 48000 Hz brings up the rate warning; taking the boxes here keeps them out of
        // later cases and tests.
        TakeShownMessageBoxes();
    }
}

TEST(ASIOOutput, DriverMessagesAreAnsweredAndAskForRefreshes)
{
    struct TCase {
        int32_t Selector, Value, Answer, Refresh;  // -1: nothing posted
    };
    // With selector 1, Value names the selector being asked about: 2 and 8 are answered with 1,
    // while 1 and 9 get 0.
    const TCase Cases[] = {
        {1, 2, 1, -1}, {1, 8, 1, -1}, {1, 1, 0, -1}, {1, 9, 0, -1}, {2, 0, 2, -1}, {3, 0, 1, 6},
        {4, 0, 1, 6},  {5, 0, 1, 6},  {6, 0, 1, 23}, {7, 0, 1, -1}, {8, 0, 0, -1}, {42, 0, 0, -1},
    };
    // The driver is never opened here, as the answers don't need one. Both refresh kinds are
    // checked in each case, so a row with -1 proves that neither was posted.
    for (const TCase& C : Cases) {
        TASIOCallbackRig Rig;
        EXPECT_EQ(Rig.ASIO.asioMessage(C.Selector, C.Value), C.Answer) << "selector " << C.Selector;
        EXPECT_EQ(Rig.PostedKind(6), C.Refresh == 6) << "selector " << C.Selector;
        EXPECT_EQ(Rig.PostedKind(23), C.Refresh == 23) << "selector " << C.Selector;
    }
}

TEST(ASIOOutput, FailedOpensSayWhyAndLeaveNoDevice)
{
    struct TCase {
        const char* Why;
        std::function<void(TASIORig&)> Break;
        const char* Text;
    };
    // Each Break must run before Open. The first changes the listed id so that the rig's
    // CreateDriver returns null; the others change the Setup from which the driver is made.
    const TCase Cases[] = {
        {"no such driver", [](TASIORig& R) { R.Output.AudioDeviceList[0].GUID = {}; }, "Couldn't open the ASIO driver."},
        {"init refused", [](TASIORig& R) { R.Setup.InitResult = ASE_NotPresent; }, "Couldn't init the ASIO driver."},
        {"one output", [](TASIORig& R) { R.Setup.Outputs.resize(1); },
         "Not enough ASIO output channels available. At least 2 channels are needed."},
        {"driver throws", [](TASIORig& R) { R.Setup.ThrowOnChannelInfo = true; }, "Error while accessing the ASIO driver."},
    };
    for (const TCase& C : Cases) {
        TASIOCallbackRig Rig;
        C.Break(Rig);
        Rig.Open(0);
        EXPECT_EQ(Rig.OutputLinks.ErrorBoxes, (std::vector<std::string>{std::string("Error|") + C.Text})) << C.Why;
        EXPECT_EQ(Rig.Output.OutputDeviceKind, OutputKind_None) << C.Why;
        EXPECT_FALSE(Rig.ASIO.IsOpen()) << C.Why;
    }
}

TEST(ASIOOutput, ARefusedRateWarnsAndTheDriverKeepsItsOwn)
{
    TASIOCallbackRig Rig;
    Rig.Setup.SampleRate = 48000;
    Rig.Open(0);
    EXPECT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO);
    // Taking the boxes also empties the list, so the later check sees only what the second open
    // shows.
    const std::vector<TShownMessageBox> Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(Boxes[0].Caption), "Warning");
    EXPECT_EQ(Utf16ToUtf8(Boxes[0].Message),
              "The needed sample rate (44100Hz) couldn't be set or is not supported by the ASIO driver.\rPlease try another sample rate.");

    // A driver that cannot change modes is not warned about.
    Rig.Setup.RateRefusal = ASE_InvalidMode;
    Rig.Open(0);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(ASIOOutput, ABufferSizeMessageReopensWithTheNewSize)
{
    TASIOCallbackRig Rig;
    Rig.Open(0);
    Rig.Switch(2);
    Rig.Setup.PreferredSize = 1024;
    // The message is only answered and posted; the driver stays as it is until OpenAudioDevice is
    // called, as the settings window would do.
    EXPECT_EQ(Rig.Fake->SendMessage(kAsioBufferSizeChange, 1024), 1);
    ASSERT_TRUE(Rig.PostedKind(ASIOReopenRefreshKind));
    // The settings window re-selects the device.
    Rig.Output.OpenAudioDevice();
    EXPECT_EQ(Rig.DriversMade, 2);
    EXPECT_EQ(Rig.Fake->BufferSize, 1024);
    EXPECT_EQ(Rig.Mix().MixBufferLength, 1024);
    Rig.Switch(2);
    // The count is 2 and not 4 because Fake now points to the second driver, which starts counting
    // afresh.
    EXPECT_EQ(Rig.Fake->Switches, 2);
}
