/*
 * Runs each bulk kill or release operation on the same mix of voices and queued triggers and
 * compares the outcome with a short string. BulkOpsFixture starts the voices and fills the queue,
 * a BulkCase names the operation and the expected letters, and VoiceEffects and QueueEffects turn
 * the engine's state into those letters afterwards. A new fixture is built for every case, so no
 * operation sees what another one left. Two separate tests cover counts and the release velocity,
 * which the letters don't show.
 */
#include "VoiceRig.h"
#include "engine/mixer/VoiceBulkOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Five voices and three queued triggers that each operation picks from differently.
struct BulkOpsFixture {
    // Must be declared before A and B, whose initialisers call into it.
    TVoiceRig Rig;
    TPublicChannel& A = Rig.AddSampler();
    TPublicChannel& B = Rig.AddSampler();
    std::vector<TMixVoice*> Voices;

    BulkOpsFixture()
    {
        struct TSetup {
            TChannel* Channel;
            TChannel* Layer;
            int32_t Source, CutBy, End;
            uint32_t Flags;
        };
        // The voices differ in channel, layer, source, cut number and end, so a wrong choice
        // changes the letters. Voice 1 plays to its sample end, and voice 4 plays on A but is
        // layered under B.
        const TSetup Setups[] = {
            {&A, nullptr, 1, 10, OpenNoteEnd, 0},  {&A, nullptr, 2, 11, SampleEnd, 0},
            {&B, nullptr, 1, 20, 500, 0},          {&B, nullptr, 3, 0, OpenNoteEnd, TF_PLClip},
            {&A, &B, 3, 12, OpenNoteEnd, TF_PLClip},
        };
        for (const TSetup& S : Setups) {
            TVoiceTrigger T = Rig.Note(*S.Channel, 60, 0, S.End, S.Flags);
            T.SourceID = S.Source;
            T.CutByNum = S.CutBy;
            T.LayerChannel = S.Layer;
            Voices.push_back(Rig.Start(T));
        }
        Voices[4]->DeclickerMem.DecPos = 0;  // already fading out
        struct TQueued {
            TChannel* Channel;
            TChannel* Layer;
            int32_t Source, CutBy;
        };
        // Sources 1, 2 and 3 occur once each, which lets QueueEffects find a trigger by its
        // source. They start at 60, 70 and 80 and end 100 ticks later, so an end equal to the
        // start can only come from the operation.
        const TQueued Queued[] = {{&A, nullptr, 1, 10}, {&B, nullptr, 2, 20}, {&A, &B, 3, 30}};
        int32_t Start = 50;
        for (const TQueued& Q : Queued) {
            Start += 10;
            TVoiceTrigger T = Rig.Note(*Q.Channel, 60, Start, Start + 100);
            T.SourceID = Q.Source;
            T.CutByNum = Q.CutBy;
            T.LayerChannel = Q.Layer;
            QueueVoiceTrigger(Rig.Engine, T);
        }
    }

    // Per voice: X removed, R released, V display off only, . untouched.
    std::string VoiceEffects()
    {
        std::string S;
        // The list lookup comes first: it only compares the pointer, so the fields of a removed
        // voice are never read. A released voice reads R even when its display is off too.
        for (TMixVoice* V : Voices)
            S += Rig.Mix().Voices->IndexOf(V) < 0 ? 'X'
                 : V->MixState > MS_Playing   ? 'R'
                 : V->VisualKeyNum == NoVisualKey ? 'V'
                                                 : '.';
        return S;
    }
    // Per queued trigger (by source): D deleted, S shortened, K kept.
    std::string QueueEffects()
    {
        std::string S;
        for (int32_t Source = 1; Source <= 3; ++Source) {
            // Stays D when no queued trigger has this source any more.
            char Effect = 'D';
            for (int32_t I = 0; I < Rig.Queue().Count(); ++I)
                if (Rig.Queued(I).SourceID == Source)
                    Effect = Rig.Queued(I).End == Rig.Queued(I).Start ? 'S' : 'K';
            S += Effect;
        }
        return S;
    }
};

// Voices has one letter per fixture voice in starting order, and Queue one per trigger for sources
// 1 to 3.
struct BulkCase {
    const char* Name;
    std::function<void(BulkOpsFixture&)> Run;
    const char* Voices;
    const char* Queue;
};

// Test names carry the case's name rather than its bytes.
void PrintTo(const BulkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class VoiceBulkOpsTest : public ::testing::TestWithParam<BulkCase> {};

TEST_P(VoiceBulkOpsTest, ChangesTheVoicesAndTriggersItPicks)
{
    BulkOpsFixture F;
    GetParam().Run(F);
    EXPECT_EQ(F.VoiceEffects(), GetParam().Voices);
    EXPECT_EQ(F.QueueEffects(), GetParam().Queue);
}

TEST(VoiceBulkOpsCounts, KillingEverythingLeavesNoCountBehind)
{
    BulkOpsFixture F;
    KillAllVoices(F.Rig.Engine);
    EXPECT_EQ(F.Rig.Engine.ActiveVoiceCount(), 0);
    EXPECT_EQ(F.A.VoiceCount(), 0);
    EXPECT_EQ(F.B.VoiceCount(), 0);
    EXPECT_EQ(F.A.Activity.Ref.load(), 0);
    EXPECT_EQ(F.Rig.Queue().Count(), 0);
}

TEST(VoiceBulkOpsCounts, CutRangeSetsTheReleaseVelocity)
{
    BulkOpsFixture F;
    // The range includes both ends, so cut numbers 10, 11 and 12 pick voices 0, 1 and 4. Voice 1
    // takes the velocity too, although the same range only switches its display off. Voice 2, with
    // cut number 20, keeps 0.5.
    ReleaseVoicesInCutRange(F.Rig.Engine, 10, 12, 0.75f);
    for (int32_t I : {0, 1, 4})
        EXPECT_FLOAT_EQ(F.Voices[size_t(I)]->RelVelocity, 0.75f);
    EXPECT_FLOAT_EQ(F.Voices[2]->RelVelocity, 0.5f);
}

// Some pairs show where similar operations part. ReleaseAllOpen spares voice 1, which plays to its
// sample end, while ReleaseAll takes it. KillPlugin on B also removes voice 4 and the third
// trigger, which reach B only as their layer. KillPLClipsNotFading leaves voice 4 because it is
// already fading. The names become part of the test names, so they must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    All, VoiceBulkOpsTest,
    ::testing::Values(
        BulkCase{"KillAll", [](BulkOpsFixture& F) { KillAllVoices(F.Rig.Engine); }, "XXXXX", "DDD"},
        BulkCase{"KillSample", [](BulkOpsFixture& F) { KillSampleVoices(F.Rig.Engine, F.A.WAVSample.get()); },
                 "XX..X", "KKK"},
        BulkCase{"KillPlugin", [](BulkOpsFixture& F) { KillPluginVoices(F.Rig.Engine, &F.B); }, "..XXX", "KDD"},
        BulkCase{"KillPLClipsNotFading", [](BulkOpsFixture& F) { KillPLClipVoicesNotFading(F.Rig.Engine); },
                 "...X.", "KKK"},
        BulkCase{"ReleaseAll", [](BulkOpsFixture& F) { ReleaseAllVoices(F.Rig.Engine); }, "RRRRR", "DDD"},
        BulkCase{"ReleaseAllOpen", [](BulkOpsFixture& F) { ReleaseAllOpenVoices(F.Rig.Engine); }, "R.RRR", "DDD"},
        BulkCase{"ReleaseSource", [](BulkOpsFixture& F) { ReleaseSourceVoices(F.Rig.Engine, 1); }, "R.R..", "SKK"},
        BulkCase{"ReleaseVoicesInCutRange",
                 [](BulkOpsFixture& F) { ReleaseVoicesInCutRange(F.Rig.Engine, 10, 12, -1); }, "RV..R", "SKK"},
        BulkCase{"ReleaseCutRange", [](BulkOpsFixture& F) { ReleaseCutRange(F.Rig.Engine, 10, 20); }, "RRR.R",
                 "SSK"},
        BulkCase{"ReleaseChannel", [](BulkOpsFixture& F) { ReleaseChannelVoices(F.Rig.Engine, &F.A); }, "R...R",
                 "SKS"},
        BulkCase{"ReleasePLClips", [](BulkOpsFixture& F) { ReleasePLClipVoices(F.Rig.Engine); }, "...RR", "KKK"}),
    [](const ::testing::TestParamInfo<BulkCase>& Info) { return std::string(Info.param.Name); });

} // namespace
