/*
 * Checks the mixer's track table by changing tracks and reading back what is derived from them:
 * gains, EQ filters, enabled and solo states, names, colours and decoded event IDs. The fixture
 * builds a fresh rig for each test, so changes to tracks do not carry over. The pan law is kept
 * outside the rig and has to be put back by hand. Tests that look at route items rebuild the
 * routing first, because that step makes the items from the sends.
 */
#include "MixerTrackRig.h"

#include "Units/audio/VolPan.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/ProgramPaths.h"
#include "engine/channels/ChannelColors.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/FXTrackNames.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace {

class MixerTrackTable : public ::testing::Test, public TMixerTrackRig {};

// The expected values follow (11^(V / 12800) - 1) / 10. At 12800 this is (11 - 1) / 10 = 1 and at
// 6400 about 0.232. Silence and unity are compared exactly, the values between and above only
// closely.
TEST(MixerTrackLevels, TheLevelLawHitsUnityExactly)
{
    EXPECT_EQ(FXVolumeGain(12800), 1.0f);
    EXPECT_EQ(FXVolumeGain(0), 0.0f);
    EXPECT_NEAR(FXVolumeGain(16000), (std::pow(11.0, 1.25) - 1) / 10, 1e-5);  // about 1.90
    EXPECT_NEAR(FXVolumeGain(6400), (std::sqrt(11.0) - 1) / 10, 1e-6);
}

TEST(MixerTrackLevels, VolumePanAndStereoGiveTheFourGains)
{
    // L and R are the direct gains, LR and RL the cross gains between the sides. In the centred
    // rows with separation, the direct gains equal 1 - Sep / 128 and the cross gains Sep / 128: 64
    // gives 0.5 and 0.5, -64 gives 1.5 and -0.5. Reversing the hard right row moves its gains from
    // R and RL to L and LR.
    struct TCase {
        const char* What;
        int32_t Vol, Pan, Sep;
        bool FlipY, Reverse;
        int32_t PanLaw;
        float L, R, LR, RL;
    } Cases[] = {
        {"unity", 12800, 0, 0, false, false, 0, 1, 1, 0, 0},
        {"unity flipped", 12800, 0, 0, true, false, 0, -1, -1, 0, 0},
        {"silent whatever the pan", 0, -3000, 20, false, false, 0, 0, 0, 0, 0},
        {"hard right, linear law", 12800, 6400, 0, false, false, 1, 0, 0.5f, 0, 0.5f},
        {"hard right, linear law, reversed", 12800, 6400, 0, false, true, 1, 0.5f, 0, 0.5f, 0},
        {"mono from full separation", 12800, 0, 64, false, false, 0, 0.5f, 0.5f, 0.5f, 0.5f},
        {"mono, linear law", 12800, 0, 64, false, false, 1, 0.5f, 0.5f, 0.5f, 0.5f},
        {"wider from negative separation", 12800, 0, -64, false, false, 0, 1.5f, 1.5f, -0.5f, -0.5f},
        {"louder centred keeps its gain", 16000, 0, 0, false, false, 0, FXVolumeGain(16000), FXVolumeGain(16000), 0, 0},
    };
    for (const TCase& C : Cases) {
        SetPanLaw(C.PanLaw);
        TFXTrack T;
        T.Vol = C.Vol, T.Pan = C.Pan, T.StereoSep = C.Sep, T.FlipY = C.FlipY, T.ReverseStereo = C.Reverse;
        // Works on a track that belongs to no table; only the fields set above and the pan law
        // vary between the rows.
        UpdateFXTrackLevels(T);
        EXPECT_NEAR(T.GoalVolT.LVol, C.L, 1e-5) << C.What;
        EXPECT_NEAR(T.GoalVolT.RVol, C.R, 1e-5) << C.What;
        EXPECT_NEAR(T.GoalVolT.LRVol, C.LR, 1e-5) << C.What;
        EXPECT_NEAR(T.GoalVolT.RLVol, C.RL, 1e-5) << C.What;
    }
    // The pan law outlives this test, so the value the other tests start from is restored.
    SetPanLaw(0);
}

// Gives the filter's gain in dB at one frequency. Z stands for one sample of delay on the unit
// circle, and the polynomials are evaluated there, with the leading denominator coefficient taken
// as 1. A doubled amplitude reads as about 6 dB. Hz is meant to stay below half of Rate.
double MagnitudeDB(const TFilterExParams& F, double Hz, double Rate)
{
    const std::complex<double> Z = std::polar(1.0, -2 * M_PI * Hz / Rate);
    const std::complex<double> H = (F.b0 + F.b1 * Z + F.b2 * Z * Z) / (1.0 + F.a1 * Z + F.a2 * Z * Z);
    return 20 * std::log10(std::abs(H));
}

TEST_F(MixerTrackTable, EQBandsFollowTheFrequencyLawAndTheirKinds)
{
    struct TFreq {
        int32_t Pos;
        double Hz;
    } Freqs[] = {{0, 10}, {65536, 16000}, {5777, 90}, {33145, 1500}, {55825, 8000}};
    // Positions are whole numbers, so the frequencies are met only to within 1 Hz.
    for (const TFreq& F : Freqs)
        EXPECT_NEAR(FXEQFrequency(F.Pos), F.Hz, 1.0) << F.Pos;

    // 6 dB on each band at 1500 Hz: the peak at its centre, the shelves at their far end.
    TFXTrack& T = Mixer.Track(7);
    // Levels are in hundredths of a dB, so 600 asks for 6 dB.
    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        T.EQBandParams[B].Level = 600;
        T.EQBandParams[B].Freq = 33145;
        T.EQBandParams[B].BW = 32768;
        Mixer.UpdateFXEQBand(7, B);
        // A band with gain has no countdown, which -1 marks; the flat band at the end of this test
        // gets one.
        EXPECT_EQ(T.EQBandParams[B].TailLeft, -1);
    }
    const double Rate = 44100;
    EXPECT_EQ(T.EQBandParams[0].Filter.FType, FilterEx_LowShelf);
    // A low shelf has its full gain far below its corner and none far above it, so it is measured
    // at 1 Hz and at 20 kHz.
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[0].Filter, 1, Rate), 6, 0.05);
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[0].Filter, 20000, Rate), 0, 0.1);
    EXPECT_EQ(T.EQBandParams[1].Filter.FType, FilterEx_Peaking);
    // Measured at the exact centre the position gives and not at a round 1500 Hz, because the
    // tolerance is only 0.01 dB.
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[1].Filter, FXEQFrequency(33145), Rate), 6, 0.01);
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[1].Filter, 20, Rate), 0, 0.1);
    EXPECT_EQ(T.EQBandParams[2].Filter.FType, FilterEx_HighShelf);
    // 22049 Hz lies just under half the sample rate, the far end of the high shelf.
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[2].Filter, 22049, Rate), 6, 0.05);
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[2].Filter, 20, Rate), 0, 0.1);

    T.EQBandParams[1].Level = 0;
    Mixer.UpdateFXEQBand(7, 1);
    // 44100 / 5 is 8820 samples, a fifth of a second.
    EXPECT_EQ(T.EQBandParams[1].TailLeft, 44100 / 5);  // a band set flat still rings out
    EXPECT_NEAR(MagnitudeDB(T.EQBandParams[1].Filter, 1500, Rate), 0, 1e-6);
}

TEST_F(MixerTrackTable, ANewTableHasItsKindsSidesOutputsAndSlots)
{
    EXPECT_EQ(Mixer.Track(0).TrackType, FXTrackMaster);
    EXPECT_EQ(Mixer.Track(50).TrackType, FXTrackInsert);
    EXPECT_EQ(Mixer.Track(104).TrackType, FXTrackCurrentView);
    EXPECT_EQ(Mixer.Track(0).OutputChanNum, 0);
    EXPECT_EQ(Mixer.Track(1).OutputChanNum, -1);
    EXPECT_EQ(Mixer.Track(1).InputChanNum, -1);
    // Pairs of track and expected side, chosen around the borders: the inserts change from side 1
    // to side 2 between 99 and 100, while the master and the view track have side 0.
    const int32_t Sides[][2] = {{0, 0}, {1, 1}, {99, 1}, {100, 2}, {103, 2}, {104, 0}};
    for (const auto& S : Sides)
        EXPECT_EQ(Mixer.Track(S[0]).DockSide, S[1]) << S[0];
    EXPECT_TRUE(Mixer.Track(0).HasPlugins);
    EXPECT_FALSE(Mixer.Track(1).HasPlugins);
    EXPECT_EQ(Mixer.Track(1).UsedReset, 0);
    EXPECT_EQ(Mixer.Track(0).UsedReset, 1);
    TPluginRack* Slot = Mixer.Track(37).PluginsT[9];
    ASSERT_NE(Slot, nullptr);
    // A slot's base event ID carries its track and slot with item 0.
    EXPECT_EQ(Slot->RECEventID, FXEventID(37, 9, 0));
    // Comparing pointers shows that the track works directly in the shared mix block and has no
    // buffer of its own.
    EXPECT_EQ(Mixer.Track(5).Buffer(), Rig.Mix.MixBlock.Tracks[5].Buffer);
    // The project reset's EQ: 90, 1500 and 8000 Hz.
    EXPECT_EQ(Mixer.Track(3).EQBandParams[1].Freq, 33145);
    // Slots are numbered from 0, so an empty track offers the first.
    EXPECT_EQ(Mixer.FindFreeFXSlot(3), 0);
    EXPECT_EQ(GetFXTrackName(Hosting, 3, false), u"Канал: 3");
}

TEST_F(MixerTrackTable, SlotsThatProcessMakeATrackUsedAndWantAUnit)
{
    EXPECT_FALSE(Mixer.IsFXTrackUsed(9));
    EXPECT_FALSE(Mixer.FXTrackWantsUnit(9));
    TPluginRack* Slot = Mixer.Track(9).PluginsT[0];
    ASSERT_EQ(Slot->OpenPlugin(NativePluginID(RecorderFile, PlugClass_NativeEffect)), 0);
    EXPECT_EQ(Mixer.FindFreeFXSlot(9), 1);
    EXPECT_TRUE(Mixer.FXTrackWantsUnit(9));
    // Clearing WantTP is enough to lose the unit, although the effect stays open.
    Mixer.Track(9).WantTP = false;
    EXPECT_FALSE(Mixer.FXTrackWantsUnit(9));
    // Compared with the list and not with a fixed true, since the rule under test is that the
    // flag, the list and the used state agree.
    EXPECT_EQ(Mixer.Track(9).HasPlugins, !Mixer.Track(9).EnabledPluginsT.empty());
    EXPECT_EQ(Mixer.IsFXTrackUsed(9), Mixer.Track(9).HasPlugins);

    // Switching effects off empties the list of enabled ones. The reset below closes the plugin
    // and turns effects on again, while the slot object itself stays, so the pointer is still
    // usable.
    Mixer.SetFXTrackEffectsEnabled(9, false);
    EXPECT_TRUE(Mixer.Track(9).EnabledPluginsT.empty());
    EXPECT_FALSE(Mixer.Track(9).HasPlugins);
    Mixer.ResetFXTrack(9);
    EXPECT_FALSE(Slot->IsValid());
    EXPECT_TRUE(Mixer.Track(9).EnablePlugins);
}

TEST_F(MixerTrackTable, ATrackIsUsedByItsLookChannelsAndIncomingSends)
{
    // Two channels, one playing into the master and one into track 12.
    TrackLinks.Targets = {0, 12};
    EXPECT_TRUE(Mixer.IsFXTrackUsed(0));   // it has the master's processing, and sends
    EXPECT_TRUE(Mixer.IsFXTrackUsed(12));  // a channel plays into it
    EXPECT_FALSE(Mixer.IsFXTrackUsed(13));
    Mixer.Track(13).IconIndex = 4;
    EXPECT_TRUE(Mixer.IsFXTrackUsed(13));
    // The send flag alone makes track 14 used; no routing rebuild is needed for it.
    Send(20, 14);
    EXPECT_TRUE(Mixer.IsFXTrackUsed(14));
}

TEST_F(MixerTrackTable, NextTrackOnSideSkipsOtherPanels)
{
    // Track 5 leaves side 1, so steps from 4 and 6 pass over it in both directions.
    Mixer.Track(5).DockSide = 2;
    EXPECT_EQ(Mixer.NextFXTrackOnSide(4, 1), 6);
    EXPECT_EQ(Mixer.NextFXTrackOnSide(6, -1), 4);
    EXPECT_EQ(Mixer.NextFXTrackOnSide(99, 1), 104);  // 100..103 are on the right: off the end
    // The walk also stops at the ends of the table when the track there is on another side: tracks
    // 0 and 104 have side 0, tracks 1 and 99 side 1.
    EXPECT_EQ(Mixer.NextFXTrackOnSide(1, -1), 0);
}

TEST_F(MixerTrackTable, SoloKeepsWhatTheTrackReachesAndOptionallyItsSources)
{
    Send(5, 7);  // 5 -> 7 -> master, 6 -> master
    // Switched off beforehand so the last check can show that neither solo nor its removal changes
    // the view track.
    Mixer.Track(104).Enabled = false;
    // The master sends to no other track, so without its sources it is left playing alone.
    Mixer.SoloFXTrack(0, 1, false);
    EXPECT_TRUE(Mixer.Track(0).Enabled);
    EXPECT_FALSE(Mixer.Track(5).Enabled);
    EXPECT_FALSE(Mixer.Track(103).Enabled);
    EXPECT_TRUE(Mixer.IsFXTrackSoloed(0, false));

    // All inserts lead to the master in the end, so counting its sources turns them all on.
    Mixer.SoloFXTrack(0, 1, true);
    for (int32_t T = 0; T <= 103; ++T)
        EXPECT_TRUE(Mixer.Track(T).Enabled) << T;

    Mixer.SoloFXTrack(7, 1, false);
    EXPECT_TRUE(Mixer.Track(7).Enabled && Mixer.Track(0).Enabled);
    EXPECT_FALSE(Mixer.Track(5).Enabled);
    // Track 5 feeds 7 and comes on with it; 6 goes straight to the master and stays off.
    Mixer.SoloFXTrack(7, 1, true);
    EXPECT_TRUE(Mixer.Track(5).Enabled);
    EXPECT_FALSE(Mixer.Track(6).Enabled);

    // -1: the selection together with the current track.
    Mixer.Track(3).Selected = true;
    Mixer.CurrentFXTrack = 5;
    Mixer.SoloFXTrack(-1, 1, false);
    // Track 3 reaches the master, and 5 reaches it through 7, so 7 plays although it is not
    // selected.
    for (int32_t T : {0, 3, 5, 7})
        EXPECT_TRUE(Mixer.Track(T).Enabled) << T;
    EXPECT_FALSE(Mixer.Track(4).Enabled);
    EXPECT_TRUE(Mixer.IsFXTrackSoloed(-1, false));

    // Track 9 is now reachable from 3 but still off. The solo test compares the enabled tracks
    // with what the present routing would keep, so it fails until solo is applied again.
    Send(3, 9);  // the solo no longer matches the routing
    EXPECT_FALSE(Mixer.IsFXTrackSoloed(-1, false));
    Mixer.SetFXTrackSolo(-1, -1, false);  // toggles: not soloed, so solo again
    EXPECT_TRUE(Mixer.Track(9).Enabled);
    // A state of 0 ends the solo, which brings back tracks that were outside it, such as 4.
    Mixer.SetFXTrackSolo(-1, 0, false);
    EXPECT_TRUE(Mixer.Track(4).Enabled);
    EXPECT_FALSE(Mixer.Track(104).Enabled);  // never touched
}

// A state of -1 inverts the present one, while 0 sets it outright.
TEST_F(MixerTrackTable, EnablingToggles)
{
    Mixer.SetFXTrackEnabled(4, -1);
    EXPECT_FALSE(Mixer.Track(4).Enabled);
    Mixer.SetFXTrackEnabled(4, -1);
    EXPECT_TRUE(Mixer.Track(4).Enabled);
    Mixer.SetFXTrackEnabled(4, 0);
    EXPECT_FALSE(Mixer.Track(4).Enabled);
    EXPECT_GT(Rig.Posts.ProjectChangedCount.load(), 0);
}

// The controllers hear of the new tracks once, when every track has its slots.
TEST(MixerTrackCreation, ControllersHearOfTheNewTracksOnceWithEveryTrackMade)
{
    // Counts the finished tracks from inside the notification, so it captures the table at the
    // moment the controllers are told. A track counts only with a renderer and its last slot in
    // place.
    struct TCountingLinks : TMixerTrackLinks {
        void TracksChangedOnControllers() override
        {
            ++Notices;
            TracksMade = 0;
            for (int32_t I = 0; I < FXTrackCount; ++I)
                TracksMade += Mixer->Track(I).Renderer && Mixer->Track(I).PluginsT[FXSlotCount - 1];
        }
        // Filled in after construction, because the table needs the links first. It must be set
        // before CreateFXTracks, whose notification reads through it.
        TMixerTracks* Mixer = nullptr;
        int32_t Notices = 0, TracksMade = 0;
    };
    TPluginSlotRig Slots;
    TCountingLinks TrackLinks;
    TMixerTracks Mixer{Slots.Hosting, TrackLinks};
    TrackLinks.Mixer = &Mixer;
    Mixer.CreateFXTracks();
    EXPECT_EQ(TrackLinks.Notices, 1);
    EXPECT_EQ(TrackLinks.TracksMade, FXTrackCount);
}

TEST_F(MixerTrackTable, RenamingATrackUpdatesItsSlotCaptionsPluginsAndControllers)
{
    TPluginRack& Slot = *Mixer.Track(4).PluginsT[3];
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID(RecorderFile, PlugClass_NativeEffect)), 0);
    // The editor is opened so that there is a window whose caption the rename can change.
    Slot.ShowEditor(1);
    TCallLog* Log = RecorderLog(Slot);
    // Opening the plugin and its editor may have logged calls; emptying both logs leaves only
    // those of the rename.
    Log->Count = 0;
    TrackLinks.Calls.clear();
    Mixer.SetFXTrackName(4, u"Drums");
    EXPECT_EQ(Links.LastWindow->Caption, u"Recorder\uE5A0 (Drums)\uE5FF");
    ASSERT_EQ(Log->Count, 1);
    EXPECT_EQ(Log->Calls[0].Args[0], 25);
    EXPECT_EQ(TrackLinks.Calls, std::vector<std::string>{"TracksChangedOnControllers"});
}

TEST_F(MixerTrackTable, TheRenameDialogNamesOneTrackOrTheSelection)
{
    const std::u16string Presets = ProgramFolder + u"System/Config/NamePresets_MixerTrack.txt";
    EXPECT_FALSE(Mixer.PromptFXTrackName(5, 10, 20, 0));  // cancelled
    EXPECT_EQ(Links.Renames.back(), u"Канал: 5 Имя ||" + Presets + u"|4");
    EXPECT_EQ(Mixer.Track(5).Color, DefaultFXTrackColor);

    Links.NewName = u"Keys";
    EXPECT_TRUE(Mixer.PromptFXTrackName(5, 10, 20, 0));
    EXPECT_EQ(Mixer.Track(5).Name, u"Keys");
    EXPECT_EQ(Mixer.Track(5).Color, NormalizeChannelColor(0x123456));
    EXPECT_EQ(Mixer.Track(5).IconIndex, 7);

    // Track < 0: the current track is edited, the selected ones follow where they have nothing.
    Mixer.CurrentFXTrack = 8;
    // Three selected tracks plus the current one, which is not selected itself, make the 4 in the
    // expected title.
    Mixer.Track(5).Selected = Mixer.Track(6).Selected = Mixer.Track(7).Selected = true;
    Mixer.Track(6).Name = u"Snare";
    Mixer.Track(6).IconIndex = 3;
    Mixer.Track(8).Name = u"Old";
    Links.NewName = u"Drums";
    EXPECT_TRUE(Mixer.PromptFXTrackName(-1, 10, 20, 1));
    EXPECT_EQ(Links.Renames.back(), u"Rename 4 tracks|Old|" + Presets + u"|5");
    // The edited track takes the new name over its old one. Of the others only 7 had no name, so 5
    // and 6 keep theirs.
    EXPECT_EQ(Mixer.Track(8).Name, u"Drums");
    EXPECT_EQ(Mixer.Track(5).Name, u"Keys");  // kept its own
    EXPECT_EQ(Mixer.Track(6).Name, u"Snare");
    EXPECT_EQ(Mixer.Track(6).IconIndex, 3);
    EXPECT_EQ(Mixer.Track(7).Name, u"Drums");
    EXPECT_EQ(Mixer.Track(7).IconIndex, 7);
    for (int32_t T : {5, 6, 7, 8})
        EXPECT_EQ(Mixer.Track(T).Color, NormalizeChannelColor(0x123456)) << T;
}

TEST(MixerEventIDs, DecodeTable)
{
    // Item numbers are split into ranges. A send is 0x1F40 plus its destination, 0 to 104, so 105
    // decodes to nothing. An EQ item is 0x1FD0 + 8 * parameter + band: 0x1FD0 + 8 + 1 is parameter
    // 1 of band 1, and + 3 fails because there are three bands. Slot 10 and track 105 lie just
    // past the last valid ones.
    struct TCase {
        int32_t Track, Slot, Item;
        TFXEventKind Kind;
        int32_t Index, EQParam, Min, Max;
    } Cases[] = {
        {3, 2, 0x1F00, TFXEventKind::SlotEnable, 0, 0, 0, 1},
        {3, 9, 0x1F01, TFXEventKind::SlotMixLevel, 0, 0, 0, 12800},
        {3, 0, 0x1F40 + 0, TFXEventKind::Send, 0, 0, 0, 16000},
        {3, 0, 0x1F40 + 104, TFXEventKind::Send, 104, 0, 0, 16000},
        {104, 0, 0x1FC0, TFXEventKind::Vol, 0, 0, 0, 16000},
        {0, 0, 0x1FC1, TFXEventKind::Pan, 0, 0, -6400, 6400},
        {0, 0, 0x1FC2, TFXEventKind::StereoSep, 0, 0, -64, 64},
        {5, 0, 0x1FD0 + 2, TFXEventKind::EQ, 2, 0, -1800, 1800},
        {5, 0, 0x1FD0 + 8 + 1, TFXEventKind::EQ, 1, 1, 0, 65536},
        {5, 0, 0x1FD0 + 16 + 0, TFXEventKind::EQ, 0, 2, 0, 65536},
        {5, 4, 0x8000 + 17, TFXEventKind::PluginParam, 17, 0, 0, 0},
        {5, 0, 0x1F40 + 105, TFXEventKind::None, 0, 0, 0, 0},
        {5, 0, 0x1FD0 + 3, TFXEventKind::None, 0, 0, 0, 0},
        {5, 10, 0x1F00, TFXEventKind::None, 0, 0, 0, 0},
        {105, 0, 0x1FC0, TFXEventKind::None, 0, 0, 0, 0},
    };
    for (const TCase& C : Cases) {
        const TFXEventItem I = DecodeFXEventID(FXEventID(C.Track, C.Slot, C.Item));
        EXPECT_EQ(I.Kind, C.Kind) << std::hex << C.Item;
        // For an ID that means nothing only the kind is compared, so the table makes no promise
        // about the other fields.
        if (C.Kind == TFXEventKind::None)
            continue;
        EXPECT_EQ(I.Track, C.Track);
        EXPECT_EQ(I.Index, C.Index) << std::hex << C.Item;
        EXPECT_EQ(I.EQParam, C.EQParam) << std::hex << C.Item;
        EXPECT_EQ(I.Min, C.Min);
        EXPECT_EQ(I.Max, C.Max);
    }
    EXPECT_EQ(DecodeFXEventID((3 << 16) + 8).Kind, TFXEventKind::None);  // a channel's
}

TEST_F(MixerTrackTable, SettingThroughEventIDsUpdatesWhatFollows)
{
    // Creates the route items that the send level is written through to below.
    Mixer.RebuildMixerRouting();
    EXPECT_TRUE(SetFXEventValue(Mixer, FXEventID(6, 0, FXItemSend + 0), 6400));
    // The new level reaches the existing item without another rebuild.
    EXPECT_NEAR(Mixer.Track(6).RouteItems.at(0).Vol, FXVolumeGain(6400), 1e-7);
    EXPECT_TRUE(SetFXEventValue(Mixer, FXEventID(6, 0, FXItemVol), 0));
    EXPECT_EQ(Mixer.Track(6).GoalVolT.LVol, 0);
    EXPECT_TRUE(SetFXEventValue(Mixer, FXEventID(6, 0, FXItemPan), 99999));  // limited to its range
    EXPECT_EQ(Mixer.Track(6).Pan, 6400);
    EXPECT_TRUE(SetFXEventValue(Mixer, FXEventID(6, 0, FXItemEQ + 1), 900));
    EXPECT_EQ(Mixer.Track(6).EQBandParams[1].TailLeft, -1);
    // 900 hundredths of a dB arrive in the filter as 9 dB.
    EXPECT_NEAR(Mixer.Track(6).EQBandParams[1].Filter.Gain, 9, 1e-6);
    EXPECT_TRUE(SetFXEventValue(Mixer, FXEventID(6, 2, FXItemSlotMixLevel), 3200));
    EXPECT_EQ(Mixer.Track(6).PluginsT[2]->MixVol, 3200);
    // The goal is 1 - 3200 / 12800 = 0.75, so a higher stored level gives a lower goal.
    EXPECT_FLOAT_EQ(Mixer.Track(6).PluginsT[2]->GoalMixVol, 0.75f);
    EXPECT_FALSE(SetFXEventValue(Mixer, FXEventID(6, 2, FXItemPluginParam + 1), 5));
}

TEST_F(MixerTrackTable, ClearingStateSnapsRampsAndSilencesTheEQ)
{
    TFXTrack& T = Mixer.Track(8);
    T.GoalVolT.LVol = 0.25f;
    T.EQBandParams[0].TailLeft = 500;
    T.EQBandParams[0].Filter.State[FX_y1L] = 0.3;
    // Route items have to exist before the level of the first one can be set.
    Mixer.RebuildMixerRouting();
    T.RouteItems[0].Vol = 0.5f;
    Mixer.ClearFXTrackState(8);
    // With the last value equal to the goal, the next slice starts at the new gain and does not
    // ramp towards it.
    EXPECT_EQ(T.GoalVolT.LastLVol, 0.25f);
    EXPECT_EQ(T.RouteItems[0].LastVol, 0.5f);
    // Both the countdown and the stored samples are cleared, so nothing of the earlier sound rings
    // on.
    EXPECT_EQ(T.EQBandParams[0].TailLeft, 0);
    EXPECT_EQ(T.EQBandParams[0].Filter.State[FX_y1L], 0);
}

TEST_F(MixerTrackTable, StripColourIsDimmedAndLimited)
{
    Mixer.Options.ColorfulMixer = 1;
    // Red sits in the lowest byte of this colour format.
    const uint32_t C = Mixer.FXTrackStripColor(0x0000FF);  // pure red
    EXPECT_EQ(C >> 24, 0xFFu);
    const uint32_t Expected = HSLToColor(0, 0.1f, 0.4f);
    // Each colour channel loses 40 and stops at 0: 100 would become 60, and 30 would become 0.
    for (int32_t Shift = 0; Shift < 24; Shift += 8)
        EXPECT_EQ((C >> Shift) & 0xFF, uint32_t(std::max(int32_t((Expected >> Shift) & 0xFF) - 40, 0)));
}

} // namespace
