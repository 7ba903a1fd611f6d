/*
 * Checks the automatic and manual delay compensation by its numbers and, for one routing, by real
 * audio. The fixture routes tracks 1 and 2 to the master, and the tests load a delay plugin whose
 * real delay equals the latency it reports, so a wrong compensation shows up as a misplaced
 * sample. Questions and typed input go through recording links that give a preset answer, while
 * warnings are read back as shown message boxes. Times are converted at 44100 samples a second.
 */
#include "MixerProcRig.h"

#include "engine/mixer/DelayCompensation.h"

#include <chrono>
#include <cmath>

namespace {

class TRecordingDelayLinks : public TDelayCompensationLinks {
public:
    int32_t WarningWithDontShow(const std::u16string& Text, const std::u16string& StoreName) override
    {
        // Eight characters are just "Warning|", so a test checks the caption and the store name
        // without depending on the message wording.
        Asked.push_back(Text.substr(0, 8) + u"@" + StoreName);
        return Answer;
    }
    bool EditDelayValue(const std::u16string& Caption, std::u16string& Text) override
    {
        // The text is recorded before it is overwritten, so Dialogs holds the value the dialog
        // proposed and not the one typed.
        Dialogs.push_back(Caption + u"=" + Text);
        Text = Typed;
        return true;
    }
    int32_t OutputBufferLength() override { return 512; }

    std::vector<std::u16string> Asked, Dialogs;
    int32_t Answer = IDOK;
    std::u16string Typed;
};

class DelayCompensation : public ::testing::Test, public TMixerProcRig {
protected:
    DelayCompensation()
    {
        ClearSends();
        Send(1, 0);
        Send(2, 0);
        Mixer.RebuildMixerRouting();
        for (int32_t T = 0; T < FXTrackCount; ++T)
            Mixer.ClearFXTrackState(T);
        TrackLinks.Targets = {1, 2};
        TrackLinks.Routed = {true, true};
        // Boxes from the set-up are discarded here, so a test sees its own.
        TakeShownMessageBoxes();
    }
    // The plugin's parameter 0 and the reported latency must stay equal: compensation is worked
    // out from the report, while the audio is delayed by the parameter.
    TPluginRack& OpenDelay(int32_t Track, int32_t Samples)
    {
        TPluginRack& Slot = OpenEffect(Track, 0, DelayFile);
        Slot.BrivoPlug->ProcessParam(0, Samples, REC_UpdateValue);
        Slot.Latency = Samples;  // what the plugin reports to the host
        return Slot;
    }
    std::vector<std::u16string> Shown()
    {
        std::vector<std::u16string> Texts;
        for (const TShownMessageBox& B : TakeShownMessageBoxes())
            Texts.push_back(B.Caption + u"|" + B.Message.substr(0, 24));
        return Texts;
    }

    TRecordingDelayLinks DelayLinks;
    // Declared after DelayLinks because members are destroyed in reverse order, so the links
    // outlive the object built on them.
    TDelayCompensation PDC{Mixer, DelayLinks};
};

TEST_F(DelayCompensation, AutoSetupAlignsAnImpulseThroughTwoInsertsOnTheMaster)
{
    OpenDelay(1, 1024);
    PDC.AutoSetupPDC(true, true);
    EXPECT_EQ(DelayLinks.Asked, std::vector<std::u16string>{u"Warning|@Assisted PDC"});
    EXPECT_EQ(Mixer.Track(1).DelayMS, 0);
    EXPECT_EQ(Mixer.Track(0).DelayMS, 0);
    // Track 2 has no latency of its own and must wait for track 1: 1024 samples * 1000 / 44100 =
    // 23.22 ms.
    EXPECT_NEAR(Mixer.Track(2).DelayMS, 23.22, 0.005);
    EXPECT_EQ(Mixer.Track(2).FinalDelayS, 1024);
    EXPECT_NEAR(PDC.MasterLatencyMS, 1024 * 1000.0 / 44100, 1e-4);
    EXPECT_EQ(PDC.TotalOutputLatency, 1024 + 512);
    EXPECT_TRUE(Shown().empty());

    std::vector<float> Master;
    // Eight blocks of 256 frames make 2048, enough for a peak at frame 1024, the first frame of
    // the fifth block.
    for (int32_t S = 0; S < 8; ++S) {
        if (S == 0) {
            Mixer.Track(1).Buffer()[0] = Mixer.Track(2).Buffer()[0] = 1.0f;
            Mixer.Track(1).Used = Mixer.Track(2).Used = 2;
        }
        Proc.ProcessMixerTracks();
        const std::vector<float> Out = Samples(0);
        // Samples are interleaved left and right; taking every second one keeps the left channel
        // and makes an index in Master a frame number.
        for (size_t I = 0; I < Out.size(); I += 2)
            Master.push_back(Out[I]);
        // Without this, a block's output would still be in the master buffer when the next one is
        // mixed.
        ClearStereoBuffer(Mixer.Track(0).Buffer(), 256);
    }
    std::vector<size_t> Hits;
    for (size_t I = 0; I < Master.size(); ++I)
        if (std::fabs(Master[I]) > 1e-4f)
            Hits.push_back(I);
    // A single hit proves the alignment: uncompensated, track 2's impulse would arrive at frame 0
    // and give a second one.
    ASSERT_EQ(Hits, std::vector<size_t>{1024});
    // Two unit impulses add up, each scaled by its insert's volume and then by the master's. Track
    // 1's volume stands for both.
    EXPECT_NEAR(Master[1024], 2 * Mixer.Track(0).GoalVolT.LVol * Mixer.Track(1).GoalVolT.LVol, 1e-5);

    // Not interactive: the log line; the delays are set up anew.
    Rig.Posts.DebugLog.clear();
    // Track 2 still carries its 23.22 ms from the first run. The same figure coming out shows that
    // an existing compensation is not counted as latency.
    PDC.AutoSetupPDC(false, false);
    ASSERT_EQ(Rig.Posts.DebugLog.size(), 1u);
    EXPECT_EQ(Rig.Posts.DebugLog[0], "PDC updated. Latency on master: 23.22ms.");
}

TEST_F(DelayCompensation, AutoSetupWarnsWhenThereIsNothingToCompensateOrWhenRefused)
{
    Mixer.Track(3).DelayMS = 5;
    DelayLinks.Answer = 2;
    PDC.AutoSetupPDC(true, true);
    EXPECT_EQ(Mixer.Track(3).DelayMS, 5);  // closed without OK: nothing changes
    DelayLinks.Answer = IDOK;
    PDC.AutoSetupPDC(true, true);
    // The manual 5 ms is cleared even though no latency was found, and the user is told so by the
    // warning.
    EXPECT_EQ(Mixer.Track(3).DelayMS, 0);
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"Warning|Could not find any laten"});

    Mixer.Options.AutoPDC = false;
    Mixer.Track(3).DelayMS = 5;
    // The same arguments do update the delays in the impulse test, where this option keeps its
    // default.
    PDC.AutoSetupPDC(false, false);
    EXPECT_EQ(Mixer.Track(3).DelayMS, 5);  // automatic set-up off
}

TEST_F(DelayCompensation, GeneratorsOfDifferentLatenciesOnOneTrackAreFlagged)
{
    TTestChannel A(Hosting), B(Hosting);
    ASSERT_EQ(A.OpenPlugin(NativePluginID(ToneFile)), 0);
    A.Target = B.Target = 1;
    // A reports 64 samples and B none, yet both play into track 1, so one track delay cannot align
    // them. The track counts with the larger value, 64 * 1000 / 44100 = 1.45 ms.
    A.Latency = 64;
    Links.Channels = {&A, &B};
    Rig.Posts.DebugLog.clear();
    EXPECT_NEAR(PDC.FXTrackLatency(1, true), 64 * 1000.0 / 44100, 1e-9);
    PDC.AutoSetupPDC(false, true);
    ASSERT_EQ(Rig.Posts.DebugLog.size(), 1u);
    EXPECT_EQ(Rig.Posts.DebugLog[0], "PDC updated (with problems, please revert to manual PDC). Latency on master: 1.45ms.");
    PDC.AutoSetupPDC(true, true);
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"Warning|Generators of different "});
    // The list points at locals of this test, so it is emptied before they are destroyed.
    Links.Channels.clear();
}

TEST_F(DelayCompensation, DelaysAreLimitedAndDelayLinesFollowThem)
{
    PDC.SetFXTrackDelay(4, 1500);
    EXPECT_EQ(Mixer.Track(4).DelayMS, 1000);
    EXPECT_EQ(Mixer.Track(4).FinalDelayS, 44100);
    ASSERT_TRUE(Mixer.Track(4).DelayLine);
    EXPECT_EQ(Mixer.Track(4).DelayLine->GetBufferLength(), 44100);
    PDC.SetFXTrackDelay(4, -3);
    EXPECT_EQ(Mixer.Track(4).DelayMS, 0);
    EXPECT_FALSE(Mixer.Track(4).DelayLine);
    PDC.SetFXTrackDelay(4, 0.02);  // rounds to one sample
    // 0.02 ms is 0.882 samples; cutting off the fraction would give 0 and no delay line.
    EXPECT_EQ(Mixer.Track(4).FinalDelayS, 1);
    EXPECT_TRUE(Mixer.Track(4).DelayLine);

    Mixer.CurrentFXTrack = 4;
    // Takes no track argument and works on the current one, hence the assignment above.
    PDC.DelayPostChanged(false);
    EXPECT_EQ(PDC.PreDelayTracks, std::vector<TFXTrack*>{&Mixer.Track(4)});
    PDC.SetFXTrackDelay(4, 1000.0 * 3 / 44100);  // 3 samples, before the effects
    float* B = Mixer.Track(4).Buffer();
    B[0] = 1;
    PDC.RunPreDelayLines(256);
    EXPECT_EQ(B[0], 0);
    // Interleaved stereo: index 6 is the left sample of frame 3.
    EXPECT_EQ(B[6], 1);
    PDC.DelayPostChanged(true);
    EXPECT_TRUE(PDC.PreDelayTracks.empty());
}

TEST_F(DelayCompensation, DelayMenuSetsFromASourceAndInUnits)
{
    OpenDelay(1, 441);  // 10 ms
    PDC.DelayMenuPopup(2);
    ASSERT_EQ(PDC.DelaySources.size(), 2u);  // track 1 and the master
    EXPECT_EQ(PDC.DelaySources[0].Track, 0);
    EXPECT_EQ(PDC.DelaySources[1].Track, 1);
    EXPECT_EQ(PDC.DelaySources[1].Hint, u"|10.00ms");
    EXPECT_FALSE(PDC.DelayResetEnabled());
    PDC.DelayFromSource(1);
    EXPECT_NEAR(Mixer.Track(2).DelayMS, 10, 1e-4);
    EXPECT_TRUE(PDC.DelayResetEnabled());

    PDC.DelayMenuPopup(1);
    PDC.DelayFromSource(3);  // track 1 would need a negative delay
    EXPECT_EQ(Mixer.Track(1).DelayMS, 0);
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"Warning|The delay introduced by "});

    // Every case starts from 30 ms, so Shown is that delay in the case's unit: 30 * 44.1 = 1323
    // samples, or 0.07 beats at 140 beats a minute, where a beat lasts 428.57 ms. Text that is not
    // a number sets 0.
    struct TCase {
        int32_t Tag;
        std::u16string Typed, Shown;
        double MS;
    } Cases[] = {
        {DelayInMSTag, u"12.5", u"Delay (ms)=30.00", 12.5},
        {DelayInSamplesTag, u"4410", u"Delay (samples)=1323", 100},
        {DelayInBeatsTag, u"0.5", u"Delay (beats)=0.070000", 30000.0 / 140 > 1000 ? 1000 : 30000.0 / 140},
        {DelayInMSTag, u"abc", u"Delay (ms)=30.00", 0},
    };
    for (const TCase& C : Cases) {
        PDC.SetFXTrackDelay(2, 30);
        // DelaySetInUnits is given no track; the popup decides it, and the previous popup was for
        // track 1.
        PDC.DelayMenuPopup(2);
        DelayLinks.Dialogs.clear();
        DelayLinks.Typed = C.Typed;
        PDC.DelaySetInUnits(C.Tag);
        EXPECT_EQ(DelayLinks.Dialogs, std::vector<std::u16string>{C.Shown});
        EXPECT_NEAR(Mixer.Track(2).DelayMS, C.MS, 1e-3) << C.Tag;
    }
    PDC.DelayReset();
    EXPECT_EQ(Mixer.Track(2).DelayMS, 0);
}

TEST_F(DelayCompensation, DenseRoutingSetsUpPromptly)
{
    // Every insert sends to every later one: a dense DAG over 103 tracks.
    ClearSends();
    // The paths to the master double with each earlier track, so a search that walked every path
    // would never finish. Latencies have to be worked out once per track and reused.
    for (int32_t S = 1; S <= LastInsertFXTrack; ++S) {
        for (int32_t D = S + 1; D <= LastInsertFXTrack; ++D)
            Send(S, D);
        Send(S, 0);
    }
    Mixer.RebuildMixerRouting();
    OpenDelay(50, 100);
    const auto Start = std::chrono::steady_clock::now();
    PDC.AutoSetupPDC(false, true);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
    // Track 50's latency reaches the master through every later track: nothing needs delaying
    // downstream of it, while tracks fed only from before it make up its 100 samples.
    EXPECT_NEAR(PDC.MasterLatencyMS, 100 * 1000.0 / 44100, 1e-4);
    EXPECT_EQ(Mixer.Track(51).DelayMS, 0);
    EXPECT_NEAR(PDC.FXTrackLatency(103, true), PDC.MasterLatencyMS, 1e-4);
}

} // namespace
