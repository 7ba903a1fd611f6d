/*
 * Checks how tracks are sorted into layers of units, by rebuilding the map under different
 * routings and options and reading FXLayers back. Rebuild refreshes the routing, empties the debug
 * log and only then rebuilds the map, so the log holds just the lines of that last step. A test
 * changes tracks first and calls Rebuild afterwards.
 */
#include "MixerProcRig.h"

#include <set>
#include <string>

namespace {

class MixerThreadingMap : public ::testing::Test, public TMixerProcRig {
protected:
    void Rebuild()
    {
        Mixer.RebuildMixerRouting();
        Rig.Posts.DebugLog.clear();
        Proc.RebuildMixerThreadingMap();
    }
    // Returns the first layer that holds the track, or -1 when no unit has it.
    int32_t LayerOf(int32_t Track) const
    {
        for (size_t L = 0; L < Proc.FXLayers.size(); ++L)
            for (const TFXTPUnit& U : Proc.FXLayers[L].Units)
                for (int32_t T : U.TrackNumT)
                    if (T == Track)
                        return int32_t(L);
        return -1;
    }
};

TEST_F(MixerThreadingMap, OptionOffGivesNoMap)
{
    Hosting.Settings.MultithreadedMixer = false;
    Rebuild();
    EXPECT_TRUE(Proc.FXLayers.empty());
    EXPECT_TRUE(Rig.Posts.DebugLog.empty());
    EXPECT_EQ(Mixer.Track(5).Renderer, &Rig.Mix.MainRenderer);
}

TEST_F(MixerThreadingMap, InsertsToTheMasterMakeTwoLayersAndTheLogListsThem)
{
    OpenEffect(7, 0, GainFile);
    OpenEffect(9, 0, GainFile);
    Mixer.Track(9).WantTP = false;
    Rebuild();
    ASSERT_EQ(Proc.FXLayers.size(), 2u);
    ASSERT_EQ(Proc.FXLayers[1].Units.size(), 1u);
    EXPECT_EQ(Proc.FXLayers[1].Units[0].TrackNumT, std::vector<int32_t>{0});
    // Track 7 (effects, wanting a unit of its own) starts a unit; 9 does not.
    const std::vector<TFXTPUnit>& Units = Proc.FXLayers[0].Units;
    ASSERT_EQ(Units.size(), 2u);
    EXPECT_EQ(Units[1].TrackNumT.front(), 7);

    const std::vector<int32_t> Order = this->Order();
    std::string Unit1, Unit2;
    // The expected text follows the process order: tracks before 7 belong to unit 1, track 7 and
    // those after it to unit 2. An order starting 1, 2, 7, 8 would give "1,2" and "7,8". The loop
    // leaves out the master, which has a layer to itself.
    for (int32_t K = 0; K < LastInsertFXTrack; ++K) {
        std::string& Into = K < PositionIn(Order, 7) ? Unit1 : Unit2;
        Into += (Into.empty() ? "" : ",") + std::to_string(Order[size_t(K)]);
    }
    ASSERT_EQ(Rig.Posts.DebugLog.size(), 1u);
    EXPECT_EQ(Rig.Posts.DebugLog[0], "Mixer threading map rebuilt: 2 layer(s)\r   Layer 1: 2 unit(s)\r      Unit 1: track(s) " +
                                         Unit1 + "\r      Unit 2: track(s) " + Unit2 +
                                         "\r   Layer 2: 1 unit(s)\r      Unit 1: track(s) 0\r---");
}

TEST_F(MixerThreadingMap, ChainsAndSharedOutputsSplitLayers)
{
    ClearSends();
    Send(1, 2);
    Send(2, 3);
    Send(3, 0);
    Rebuild();
    // Each link of 1 -> 2 -> 3 -> 0 needs the one before it finished, hence four layers.
    EXPECT_EQ(Proc.FXLayers.size(), 4u);
    EXPECT_LT(LayerOf(1), LayerOf(2));
    EXPECT_LT(LayerOf(2), LayerOf(3));
    EXPECT_LT(LayerOf(3), LayerOf(0));

    // Resetting drops the chain, so only the shared output can part tracks 5 and 6.
    Mixer.ResetFXTracks();
    Mixer.Track(5).OutputChanNum = 7;
    Mixer.Track(6).OutputChanNum = 7;
    Rebuild();
    EXPECT_NE(LayerOf(5), LayerOf(6));
    // A missing track would give -1 and pass the comparison above, so track 5 is checked to be in
    // the map.
    EXPECT_NE(LayerOf(5), -1);
    std::set<int32_t> Seen;
    for (const TFXTPLayer& L : Proc.FXLayers)
        for (const TFXTPUnit& U : L.Units)
            Seen.insert(U.TrackNumT.begin(), U.TrackNumT.end());
    EXPECT_EQ(Seen.size(), size_t(MixOrderLength));  // every track exactly once
}

} // namespace
