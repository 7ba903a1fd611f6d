/*
 * Checks the mixer's routing on the track table itself, without a window. Tests set up sends, run
 * a command or RebuildMixerRouting, and then look at three results: the send flags, the processing
 * order, and the lines posted to the debug log. Track 0 is the master, 1 to 103 are the inserts,
 * and 104 can receive but not send. Sends must stay free of loops, because the order has to place
 * each track before those it feeds. The later tests check that selection commands, track moves and
 * permutations keep sends, channels and stored events pointing at the right tracks.
 */
#include "MixerTrackRig.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/mt19937.h"
#include "engine/channels/ChannelColors.h"
#include "engine/mixer/FXEventIDs.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Joins the test fixture with the rig, so each test starts with a table of its own and reaches
// Mixer, TrackLinks, Send and Order as its own members.
class MixerRouting : public ::testing::Test, public TMixerTrackRig {};

TEST_F(MixerRouting, WhichSendsAreAllowed)
{
    // The master may send nowhere and 104 may not send either, though it is a valid destination;
    // no track may send to itself.
    const struct {
        int32_t S, D;
        bool Allowed;
    } Cases[] = {{5, 5, false}, {0, 3, false}, {0, 0, false}, {104, 0, false}, {5, 0, true}, {5, 104, true}, {103, 1, true}};
    for (const auto& C : Cases)
        EXPECT_EQ(Mixer.CanRouteFXTrack(C.S, C.D), C.Allowed) << C.S << "->" << C.D;
    Send(5, 7);
    EXPECT_FALSE(Mixer.CanRouteFXTrack(7, 5));
    Send(7, 9, 0);  // a side-chain send is a route like any other
    EXPECT_FALSE(Mixer.CanRouteFXTrack(9, 5));
    // Reached through 7, not directly: the loop check follows whole chains, so 9 is refused a send
    // to 5.
    EXPECT_TRUE(Mixer.FXTrackReaches(5, 9));
    EXPECT_FALSE(Mixer.FXTrackReaches(9, 5));
}

TEST_F(MixerRouting, SetRouteToTogglesSetsAndRefuses)
{
    // The last argument -1 toggles and 1 switches on, even when already on. The result is the
    // send's new state, or -1 when the route is refused.
    EXPECT_EQ(Mixer.SetRouteTo(5, 7, -1), 1);
    EXPECT_EQ(Mixer.SetRouteTo(5, 7, -1), 0);
    EXPECT_EQ(Mixer.SetRouteTo(5, 7, 1), 1);
    EXPECT_EQ(Mixer.SetRouteTo(5, 7, 1), 1);
    // A rebuild posts a line to the debug log, so the log's size serves as a rebuild counter.
    const int32_t Rebuilds = int32_t(Rig.Posts.DebugLog.size());
    EXPECT_EQ(Mixer.SetRouteTo(7, 5, -1), -1);
    EXPECT_EQ(Mixer.SetRouteTo(7, 5, 1), -1);
    EXPECT_FALSE(Mixer.Track(7).RouteSends[5].Active);
    EXPECT_EQ(int32_t(Rig.Posts.DebugLog.size()), Rebuilds);  // refused: nothing rebuilt
    EXPECT_EQ(Mixer.SetRouteTo(5, 8, 3), 1);  // bit 1: the caller rebuilds
    EXPECT_EQ(int32_t(Rig.Posts.DebugLog.size()), Rebuilds);
    EXPECT_EQ(Mixer.Track(5).RouteItems.size(), 2u);  // 0 and 7, not yet 8
}

TEST_F(MixerRouting, DefaultRoutingSendsEveryInsertToTheMaster)
{
    for (int32_t T = 0; T < FXTrackCount; ++T)
        for (int32_t D = 0; D < FXTrackCount; ++D) {
            const TFXRouteSend& S = Mixer.Track(T).RouteSends[size_t(D)];
            EXPECT_EQ(bool(S.Active), D == 0 && T >= 1 && T <= 103) << T << "->" << D;
            // The levels are set even on inactive sends, so switching one on later starts from
            // 12800. Sends to 104 are the exception and start at 0.
            EXPECT_EQ(S.Vol_I, D < 104 ? 12800 : 0);
        }
    EXPECT_EQ(Mixer.Track(0).OutputChanNum, 0);
    EXPECT_EQ(Mixer.Track(50).OutputChanNum, -1);
    TrackLinks.DeviceKind = 2;  // the plugin device: each track to its own output
    Mixer.ResetFXTracks();
    EXPECT_EQ(Mixer.Track(50).OutputChanNum, 50);
}

TEST_F(MixerRouting, ResettingOutputsAsksThenRestoresTheMasterRoutes)
{
    Mixer.Track(0).OutputChanNum = 3;
    Mixer.Track(9).OutputChanNum = 2;
    Mixer.Track(9).RouteSends[0].Active = false;
    Mixer.Track(9).Name = u"Out 3";
    SetMessageBoxHook([](const std::u16string&, const std::u16string&, uint32_t) { return 2; });  // Cancel
    Mixer.ResetOrAutoAssignIO(true, ResetIOTag, {});
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(Mixer.Track(9).OutputChanNum, 2);

    // The same call as the cancelled one, now accepted. The hooked box was not recorded, so one
    // box is expected and not two.
    Mixer.ResetOrAutoAssignIO(true, ResetIOTag, {});
    const auto Shown = TakeShownMessageBoxes();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, u"Внимание!");
    EXPECT_EQ(Shown[0].Message, u"Ваша конфигурация микшера будет изменена (не отменить).  ");
    EXPECT_EQ(Mixer.Track(0).OutputChanNum, 0);
    EXPECT_EQ(Mixer.Track(9).OutputChanNum, -1);
    EXPECT_TRUE(Mixer.Track(9).RouteSends[0].Active);
    EXPECT_TRUE(Mixer.Track(9).Name.empty());
    // Restoring the master routes must leave 104 out, as it may not send.
    EXPECT_FALSE(Mixer.Track(104).RouteSends[0].Active);
    EXPECT_EQ(TrackLinks.Calls.back(), "UpdateAll");
}

TEST_F(MixerRouting, AutoAssignGivesTracksFromTheCurrentOneTheirOwnInputs)
{
    Mixer.CurrentFXTrack = 101;
    // Each item gives an input number, a name, and whether a separator follows it. Tracks 101 and
    // 102 take the first two; the flag on "In 2" ends the run before 103.
    Mixer.ResetOrAutoAssignIO(false, AutoAssignIOTag,
                              {{0, u"In 1", false}, {1, u"In 2", true}, {2, u"In 3", false}});
    TakeShownMessageBoxes();
    EXPECT_EQ(Mixer.Track(101).InputChanNum, 0);
    EXPECT_EQ(Mixer.Track(102).InputChanNum, 1);
    EXPECT_EQ(Mixer.Track(103).InputChanNum, -1);  // stops after a separator
    EXPECT_EQ(Mixer.Track(102).Name, u"In 2");
    EXPECT_EQ(Mixer.Track(102).IconIndex, 33);
    EXPECT_FALSE(Mixer.Track(102).RouteSends[0].Active);
    // The device is taken again once for the whole command, not once per assigned track.
    EXPECT_EQ(std::count(TrackLinks.Calls.begin(), TrackLinks.Calls.end(), "ReacquireAudioDevice"), 1);
}

TEST_F(MixerRouting, AMasterOnlyProjectIsProcessedInTrackOrder)
{
    Mixer.RebuildMixerRouting();
    std::vector<int32_t> Expected;
    for (int32_t T = 1; T <= 103; ++T)
        Expected.push_back(T);
    Expected.push_back(0);
    EXPECT_EQ(Order(), Expected);
    std::string Line = "Mixer track map: ";
    for (size_t I = 0; I < Expected.size(); ++I)
        Line += (I ? "," : "") + std::to_string(Expected[I]);
    EXPECT_EQ(Rig.Posts.DebugLog.back(), Line + "\r---");
}

TEST_F(MixerRouting, TracksComeBeforeWhatTheyFeed)
{
    // The higher number feeds the lower one, so plain track order would be wrong here.
    Send(5, 3, 0);  // a side-chain send orders its tracks too
    Mixer.RebuildMixerRouting();
    EXPECT_LT(PositionIn(Order(), 5), PositionIn(Order(), 3));
    EXPECT_EQ(Order().back(), 0);

    ClearSends();
    Send(3, 7), Send(7, 0);
    Mixer.RebuildMixerRouting();
    EXPECT_LT(PositionIn(Order(), 3), PositionIn(Order(), 7));

    // Two destinations: before the earlier one, and before what it reaches through them.
    ClearSends();
    // Worked through with the insertion below: 9 goes in front of 4, then further forward to 2,
    // which it reaches through 40. Then 40 goes directly in front of 2, so the list begins 1, 9,
    // 40, 2, 3, 4.
    Send(2, 0), Send(4, 0), Send(9, 4), Send(9, 40), Send(40, 2);
    Mixer.RebuildMixerRouting();
    const auto O = Order();
    EXPECT_LT(PositionIn(O, 9), PositionIn(O, 4));
    EXPECT_LT(PositionIn(O, 9), PositionIn(O, 40));
    EXPECT_LT(PositionIn(O, 9), PositionIn(O, 2));
    EXPECT_LT(PositionIn(O, 40), PositionIn(O, 2));
}

// The insertion order as written out plainly, over a reach relation of its own.
std::vector<int32_t> PlainOrder(const bool (&Edge)[105][105], const bool (&Reach)[105][105])
{
    // The inserts go in one at a time by number, and the master is appended at the end. Track 104
    // does not appear in the order at all.
    std::vector<int32_t> L;
    for (int32_t J = 1; J <= 103; ++J) {
        size_t P = L.size();
        // There is no break, so P ends on the last direct destination in the list; with none it
        // stays at the end.
        for (size_t K = 0; K < L.size(); ++K)
            if (Edge[J][L[K]])
                P = K;
        // Walks from there to the front, so P ends on the earliest track that J reaches, directly
        // or through others. K is tested before it is decremented, so the unsigned index stops
        // cleanly at 0. The result is right only if Reach is complete.
        for (size_t K = P; K-- > 0;)
            if (Reach[J][L[K]])
                P = K;
        L.insert(L.begin() + std::ptrdiff_t(P), J);
    }
    L.push_back(0);
    return L;
}

TEST_F(MixerRouting, RandomAcyclicRoutingsOrderLikeThePlainInsertion)
{
    Tmt19937 Random(37);
    for (int32_t Round = 0; Round < 2000; ++Round) {
        ClearSends();
        // A random ranking of the inserts; sends go only to lower ranks, and the master.
        int32_t Rank[105];
        for (int32_t T = 0; T < 105; ++T)
            Rank[T] = T;
        // A shuffle of ranks 1 to 103: the partner is drawn from 1 to T, so tracks 0 and 104 keep
        // their own ranks and stay out of it.
        for (int32_t T = 103; T > 1; --T)
            std::swap(Rank[T], Rank[1 + int32_t(Random.val32() % uint32_t(T))]);
        // Static to keep two tables of 11025 entries off the stack. They keep their contents
        // between rounds, hence the fills.
        static bool Edge[105][105], Reach[105][105];
        std::fill(&Edge[0][0], &Edge[0][0] + 105 * 105, false);
        // Some 5253 pairs qualify by rank, so a round gets roughly 5 to 210 sends between inserts,
        // from nearly bare to well connected.
        const uint32_t Density = 1 + Random.val32() % 40;  // sends per 1000 pairs
        for (int32_t S = 1; S <= 103; ++S) {
            if (Random.val32() % 4 != 0)
                Edge[S][0] = true;
            // A send can only lead to a lower rank, so following sends never returns to the start
            // and no loop can arise.
            for (int32_t D = 1; D <= 103; ++D)
                if (Rank[D] < Rank[S] && Random.val32() % 1000 < Density)
                    Edge[S][D] = true;
        }
        // Reach by rank, lowest first: everything below is complete when a track is reached.
        std::vector<int32_t> ByRank(103);
        for (int32_t T = 1; T <= 103; ++T)
            ByRank[size_t(Rank[T] - 1)] = T;
        std::fill(&Reach[0][0], &Reach[0][0] + 105 * 105, false);
        for (int32_t S : ByRank)
            for (int32_t D = 0; D < 105; ++D)
                if (Edge[S][D]) {
                    Reach[S][D] = true;
                    for (int32_t X = 0; X < 105; ++X)
                        Reach[S][X] = Reach[S][X] || Reach[D][X];
                }
        for (int32_t S = 0; S < 105; ++S)
            for (int32_t D = 0; D < 105; ++D)
                if (Edge[S][D])
                    Send(S, D);
        Mixer.RebuildMixerRouting();
        const auto O = Order();
        // Asks for the exact order, not just a valid one, so a rewrite that orders the tracks
        // correctly but differently fails here.
        ASSERT_EQ(O, PlainOrder(Edge, Reach)) << "round " << Round;
        ASSERT_EQ(O.back(), 0);
        // Checked against the reach table on its own, so an error shared by PlainOrder and the
        // mixer would still show up.
        for (int32_t S = 1; S <= 103; ++S)
            for (int32_t D = 1; D <= 103; ++D)
                if (Reach[S][D]) {
                    ASSERT_LT(PositionIn(O, S), PositionIn(O, D)) << "round " << Round;
                }
    }
    // One line per rebuild. A dropped send would have logged another.
    EXPECT_EQ(Rig.Posts.DebugLog.size(), 2000u);  // no send dropped
}

TEST_F(MixerRouting, EveryTrackSendingToEveryLaterOneStillRebuilds)
{
    // There are 5253 sends, and 2 to the power 101 different paths from track 1 to 103. A search
    // that followed each path separately would not finish, so tracks already visited must not be
    // walked again.
    for (int32_t S = 1; S <= 103; ++S)
        for (int32_t D = S + 1; D <= 103; ++D)
            Send(S, D);
    Mixer.RebuildMixerRouting();
    std::vector<int32_t> Expected;
    for (int32_t T = 1; T <= 103; ++T)
        Expected.push_back(T);
    Expected.push_back(0);
    EXPECT_EQ(Order(), Expected);
    EXPECT_FALSE(Mixer.CanRouteFXTrack(103, 1));
    EXPECT_TRUE(Mixer.IsFXTrackSoloed(1, false));  // it reaches every other track
}

TEST_F(MixerRouting, ALoopReadFromAFileIsBrokenAndLogged)
{
    // Send sets up the routes without the check that SetRouteTo makes, which is how a loop can get
    // into the table at all.
    Send(5, 7), Send(7, 5);
    Send(104, 3);
    Mixer.RebuildMixerRouting();
    // The first send of the loop in track order survives and the one that closes it is switched
    // off. The third log line is the usual order map.
    EXPECT_TRUE(Mixer.Track(5).RouteSends[7].Active);
    EXPECT_FALSE(Mixer.Track(7).RouteSends[5].Active);
    EXPECT_FALSE(Mixer.Track(104).RouteSends[3].Active);
    ASSERT_EQ(Rig.Posts.DebugLog.size(), 3u);
    EXPECT_EQ(Rig.Posts.DebugLog[0], "Mixer send from track 7 to track 5 switched off: it would close a loop");
    EXPECT_EQ(Rig.Posts.DebugLog[1], "Mixer send from track 104 to track 3 switched off: it would close a loop");
    EXPECT_LT(PositionIn(Order(), 5), PositionIn(Order(), 7));
}

TEST_F(MixerRouting, RebuildingGivesRouteItemsAndDefaultHooks)
{
    Send(6, 9, 6400);
    Send(6, 10, 0);
    Mixer.Track(6).MixTrackNum = 3;
    Mixer.RebuildMixerRouting();
    const auto& Items = Mixer.Track(6).RouteItems;
    ASSERT_EQ(Items.size(), 3u);
    EXPECT_EQ(Items[0].TrackNum, 0);
    EXPECT_EQ(Items[0].Vol, 1.0f);
    EXPECT_EQ(Items[1].TrackNum, 9);
    // 6400 is half of 12800, and (11 to the power 0.5, minus 1) / 10 is about 0.232. The same
    // curve gives 1 at 12800 and 0 at 0, as the other two items show.
    EXPECT_NEAR(Items[1].Vol, (std::sqrt(11.0) - 1) / 10, 1e-6);
    EXPECT_EQ(Items[1].LastVol, Items[1].Vol);
    EXPECT_EQ(Items[2].Vol, 0.0f);
    EXPECT_EQ(Mixer.Track(6).MixTrackNum, -1);
    EXPECT_TRUE(Mixer.RoutingBuilt);

    // The mix procedures work on the tracks' buffers, so the block has to be allocated first.
    Rig.Mix.MixBlock.Alloc(256, true, Rig.Mix.MixBufferBytes);
    Mixer.Track(0).MixProc(0);
    Mixer.Track(6).MixProc(6);
    // Both tracks ran their default procedure, but only the master's reached the main volume.
    ASSERT_EQ(TrackLinks.MainVolumeBuffers.size(), 1u);
    EXPECT_EQ(TrackLinks.MainVolumeBuffers[0], Rig.Mix.MixBlock.Tracks[0].Buffer);
}

TEST_F(MixerRouting, RouteTablesStartWithTheTrackAndReachThePlugins)
{
    TPluginRack* Slot = Mixer.Track(2).PluginsT[0];
    ASSERT_EQ(Slot->OpenPlugin(NativePluginID(RecorderFile, PlugClass_NativeEffect)), 0);
    Send(4, 9);
    Mixer.RebuildMixerRouting();
    TCallLog* Log = RecorderLog(*Slot);
    // Clears the calls logged while the plugin opened and the routing was rebuilt, so the count
    // below is the refresh's own.
    Log->Count = 0;
    Mixer.RefreshRouteTables();
    // A track's own number comes first, then its destinations in ascending order. The master's
    // input table therefore has 104 entries: itself and the 103 inserts.
    EXPECT_EQ(Mixer.Track(4).RouteOutTracks, (std::vector<int32_t>{4, 0, 9}));
    EXPECT_EQ(Mixer.Track(9).RouteInTracks, (std::vector<int32_t>{9, 4}));
    EXPECT_EQ(Mixer.Track(104).RouteInTracks, (std::vector<int32_t>{104}));
    EXPECT_EQ(Mixer.Track(0).RouteInTracks.size(), 104u);
    ASSERT_EQ(Log->Count, 1);
    EXPECT_EQ(Log->Calls[0].Args[0], 25);
}

TEST_F(MixerRouting, RoutingCommandsOfTheSelection)
{
    Mixer.CurrentFXTrack = 20;
    Mixer.Track(11).Selected = Mixer.Track(12).Selected = true;
    Send(11, 30);
    Mixer.RouteSelToThis(SideChainTag);
    EXPECT_TRUE(Mixer.Track(11).RouteSends[20].Active);
    EXPECT_EQ(Mixer.Track(11).RouteSends[20].Vol_I, 0);
    EXPECT_TRUE(Mixer.Track(11).RouteSends[30].Active);  // kept: not an "only" command
    // The "only" form also raises the existing side-chain send from 0 to full level, besides
    // dropping the sends to 30 and the master.
    Mixer.RouteSelToThis(RouteOnlyTag);
    EXPECT_EQ(Mixer.Track(11).RouteSends[20].Vol_I, 12800);
    EXPECT_FALSE(Mixer.Track(11).RouteSends[30].Active);
    EXPECT_FALSE(Mixer.Track(11).RouteSends[0].Active);
    EXPECT_LT(PositionIn(Order(), 11), PositionIn(Order(), 20));

    Mixer.CurrentFXTrack = 50;
    Mixer.RouteThisToSel(RouteOnlyTag);  // 50 to 11 and 12 only
    EXPECT_TRUE(Mixer.Track(50).RouteSends[11].Active && Mixer.Track(50).RouteSends[12].Active);
    EXPECT_FALSE(Mixer.Track(50).RouteSends[0].Active);

    // With Shift the selected tracks and the current one all send; the plain click that follows
    // takes the current track 50 alone.
    Mixer.SendButtonClick(60, true, false, true);  // Shift: side-chain from the selection
    EXPECT_TRUE(Mixer.Track(11).RouteSends[60].Active && Mixer.Track(50).RouteSends[60].Active);
    EXPECT_EQ(Mixer.Track(50).RouteSends[60].Vol_I, 0);
    Mixer.SendButtonClick(61, false, false, true);
    EXPECT_TRUE(Mixer.Track(50).RouteSends[61].Active);
    EXPECT_FALSE(Mixer.Track(11).RouteSends[61].Active);
}

TEST_F(MixerRouting, CreatingASubmixNamesAndFramesTheGroup)
{
    Mixer.CurrentFXTrack = 8;
    Mixer.Track(5).Selected = Mixer.Track(6).Selected = Mixer.Track(7).Selected = true;
    Mixer.Track(6).Name = u"Snare";
    Links.NewName = u"Drums";
    Mixer.RouteSelToThis(CreateSubmixTag);
    // The typed name goes to the group's unnamed tracks and, with "master" added, to the current
    // one; "Snare" was already named and stays.
    EXPECT_EQ(Mixer.Track(8).Name, u"Drums master");
    EXPECT_EQ(Mixer.Track(5).Name, u"Drums");
    EXPECT_EQ(Mixer.Track(6).Name, u"Snare");
    EXPECT_EQ(Mixer.Track(7).Color, NormalizeChannelColor(0x123456));
    // The framed run is 5 to 8, so the separators stand on its first track and on the first one
    // after it.
    EXPECT_TRUE(Mixer.Track(5).Separator);
    EXPECT_TRUE(Mixer.Track(9).Separator);  // the run took in the current track
    EXPECT_FALSE(Mixer.Track(8).Separator);
    EXPECT_TRUE(Mixer.Track(5).RouteSends[8].Active);
    EXPECT_FALSE(Mixer.Track(5).RouteSends[0].Active);
}

TEST_F(MixerRouting, ChannelsGoToTheSelectedTracksInTurn)
{
    TrackLinks.Targets = {0, 0, 0, 0};
    TrackLinks.Routed = {true, true, false, true};
    TrackLinks.ChannelSel = {true, true, true, true};
    Mixer.CurrentFXTrack = 9;
    Mixer.Track(4).Selected = true;
    Mixer.RouteSelectedChannels(LinkToNextSelectedTag);
    // Channel 2 is not routed to the mixer and is skipped without using up a track. Channels 0 and
    // 1 take 4 and 9, and channel 3 stays on 9 because the tracks do not start over.
    EXPECT_EQ(TrackLinks.Targets, (std::vector<int32_t>{4, 9, 0, 9}));
    Mixer.RouteSelectedChannels(LinkToNextTrackTag);
    // Counting starts at 4, the lowest selected track, although the current one is 9.
    EXPECT_EQ(TrackLinks.Targets, (std::vector<int32_t>{4, 5, 0, 6}));

    Mixer.Track(4).Selected = false;
    Mixer.CurrentFXTrack = 5;
    Mixer.SelectLinkedChannels();
    EXPECT_EQ(TrackLinks.ChannelSel, (std::vector<bool>{false, true, false, false}));
}

TEST_F(MixerRouting, DirectInputsArmUnlessTheAudioEditorRecords)
{
    Mixer.CurrentFXTrack = 3;
    Mixer.SelectInput(1);
    EXPECT_EQ(Mixer.Track(3).InputChanNum, 1);
    EXPECT_NE(std::find(TrackLinks.Calls.begin(), TrackLinks.Calls.end(), "Arm 3"), TrackLinks.Calls.end());
    EXPECT_NE(std::find(TrackLinks.Calls.begin(), TrackLinks.Calls.end(), "ReacquireAudioDevice"), TrackLinks.Calls.end());
    Mixer.SelectInput(-1);
    EXPECT_EQ(TrackLinks.Calls[TrackLinks.Calls.size() - 2], "Disarm 3");
    EXPECT_TRUE(Mixer.OutputItemSelectable(0));
    EXPECT_FALSE(Mixer.OutputItemSelectable(3));
    TrackLinks.DeviceKind = 1;
    EXPECT_TRUE(Mixer.OutputItemSelectable(3));
    EXPECT_TRUE(Mixer.AutoAssignOffered(true, 0));
    EXPECT_FALSE(Mixer.AutoAssignOffered(false, 1));
}

TEST_F(MixerRouting, MovingRightFromTheLastInsertWrapsToTheFirst)
{
    Mixer.Track(103).Selected = true;
    Mixer.Track(103).Name = u"Last";
    Mixer.Track(1).Name = u"First";
    Send(103, 1);
    EXPECT_TRUE(Mixer.MoveFXTracks(1));
    EXPECT_EQ(Mixer.Track(1).Name, u"Last");
    EXPECT_TRUE(Mixer.Track(1).Selected);
    EXPECT_EQ(Mixer.Track(103).Name, u"First");
    // Both ends of the send moved: the source from 103 to 1 and the destination from 1 to 103.
    EXPECT_TRUE(Mixer.Track(1).RouteSends[103].Active);  // its send followed the other track
    EXPECT_TRUE(Mixer.MoveFXTracks(-1));
    EXPECT_EQ(Mixer.Track(103).Name, u"Last");
    EXPECT_TRUE(Mixer.Track(103).RouteSends[1].Active);

    // A selected block moves as one, the current track with it; the master and the view stay.
    Mixer.Track(103).Selected = false;
    Mixer.CurrentFXTrack = 6;
    Mixer.Track(5).Selected = true;
    Mixer.Track(5).Name = u"A", Mixer.Track(6).Name = u"B";
    Mixer.MoveFXTracks(1);
    EXPECT_EQ(Mixer.Track(6).Name, u"A");
    EXPECT_EQ(Mixer.Track(7).Name, u"B");
    EXPECT_EQ(Mixer.CurrentFXTrack, 7);
    EXPECT_TRUE(Mixer.Track(6).Selected && !Mixer.Track(5).Selected);
    EXPECT_EQ(Mixer.Track(0).TrackType, FXTrackMaster);
}

TEST_F(MixerRouting, APermutationRemapsEveryReference)
{
    TFXTrackPerm Perm;
    // Perm is indexed by the new position and holds the old track. Starting from the identity
    // keeps it a full permutation, with each track appearing exactly once.
    for (int32_t I = 0; I < FXTrackCount; ++I)
        Perm[size_t(I)] = I;
    std::swap(Perm[3], Perm[8]);  // new 3 = old 8 and back
    Send(3, 20);
    Send(20, 8);
    TPluginRack* Slot = Mixer.Track(8).PluginsT[4];
    TrackLinks.Targets = {3, 8, 104};
    TrackLinks.VoiceTracks = {8, 0};
    // A track number can sit in three places: in the event's own ID, in the destination part of a
    // send item, or in the value. The last two rows tell the value case apart: under item 8 the 3
    // is a track and becomes 8, under item 9 it is left alone.
    TrackLinks.StoredEvents = {
        {FXEventID(8, 4, FXItemPluginParam + 2), 5},
        {FXEventID(20, 0, FXItemSend + 8), 900},
        {FXEventID(3, 0, FXItemVol), 100},
        {(2 << 16) + 8, 3},  // a channel's mixer track
        {(2 << 16) + 9, 3},
    };
    Mixer.ApplyFXTrackPermutation(Perm);
    EXPECT_EQ(Mixer.Track(3).PluginsT[4], Slot);
    EXPECT_EQ(Slot->RECEventID, FXEventID(3, 4, 0));
    EXPECT_TRUE(Mixer.Track(8).RouteSends[20].Active);  // the old 3
    EXPECT_TRUE(Mixer.Track(20).RouteSends[3].Active);
    EXPECT_FALSE(Mixer.Track(20).RouteSends[8].Active);
    EXPECT_EQ(TrackLinks.Targets, (std::vector<int32_t>{8, 3, 104}));
    EXPECT_EQ(TrackLinks.VoiceTracks, (std::vector<int32_t>{3, 0}));
    const std::vector<std::pair<int32_t, int32_t>> Renumbered = {
        {FXEventID(3, 4, FXItemPluginParam + 2), 5},
        {FXEventID(20, 0, FXItemSend + 3), 900},
        {FXEventID(8, 0, FXItemVol), 100},
        {(2 << 16) + 8, 8},
        {(2 << 16) + 9, 3},
    };
    EXPECT_EQ(TrackLinks.StoredEvents, Renumbered);
    // Track 20 used to feed 8, which is now 3, so 20 has to come before 3 against the track
    // numbers.
    EXPECT_LT(PositionIn(Order(), 20), PositionIn(Order(), 3));  // routing rebuilt
}

} // namespace
