/*
 * Queues one note per tick, round robin over four sampler channels, and steps the rig until the
 * voices have ended. The checks wait until the audio-thread scope has closed; the last ones look
 * for anything a channel or its groups still hold.
 */
#include "VoiceRig.h"
#include "testing/RealtimeTrap.h"
#include "engine/mixer/VoiceBulkOps.h"

#include <gtest/gtest.h>

namespace {

// Ten thousand ticks of about two hundred voices on plain, echoing, arpeggiated and
// monophonic channels, with nothing allocated or locked on the audio thread, and every count
// back at zero once all has ended.
TEST(VoiceLoadTest, ManyVoicesStartAndEndWithoutAllocating)
{
    TVoiceRig Rig;
    // The pool is replaced before the scope opens, because building it allocates.
    Rig.Mix().Voices = std::make_unique<TVoicePool<TMixVoice>>(1024);
    Rig.Engine.SliceLength = 8;
    Rig.Engine.ResamplingQuality = 2;
    TPublicChannel& Plain = Rig.AddSampler();
    TPublicChannel& Echo = Rig.AddSampler();
    Echo.DelayFeed = 6400;
    Echo.DelayNum = 3;
    Echo.DelayTime = 24;
    Echo.DelayFlags = 2;
    TPublicChannel& Arp = Rig.AddSampler();
    Arp.ArpDir = 1;
    Arp.FinalArpTime = 6;
    TPublicChannel& Mono = Rig.AddSampler();
    Mono.Monophonic = 3;
    Mono.FinalPortaTime = 4;
    TPublicChannel* Channels[] = {&Plain, &Echo, &Arp, &Mono};

    int32_t MostVoices = 0;
    {
        vntest::AudioThreadScope Trap;
        for (int32_t Tick = 0; Tick < 10000; ++Tick) {
            if (Tick < 9000) {
                TPublicChannel& C = *Channels[Tick % 4];
                const int32_t Length = C.ArpDir ? 40 : 150;
                // A channel comes up every fourth tick, so Tick / 4 % 3 runs 0, 1, 2 over its
                // successive notes.
                TVoiceTrigger T = Rig.Note(C, 48 + Tick % 25, Tick, Tick + Length, uint32_t(Tick / 4 % 3));
                QueueVoiceTrigger(Rig.Engine, T);
            }
            Rig.Tick();
            MostVoices = std::max(MostVoices, Rig.Engine.ActiveVoiceCount());
        }
    }
    // A 150-tick note every 4 ticks keeps about 37 sounding on the plain channel and, with three
    // echoes each, about 150 on the echoing one.
    EXPECT_GE(MostVoices, 200);
    EXPECT_EQ(Rig.Mix().Voices->TakeDroppedCount(), 0);
    ReleaseAllVoices(Rig.Engine);
    for (int32_t Tick = 0; Tick < 200; ++Tick)
        Rig.Tick();
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 0);
    for (TPublicChannel* C : Channels) {
        EXPECT_EQ(C->VoiceCount(), 0);
        EXPECT_EQ(C->Activity.Ref.load(), 0);
        for (const TColorParams& Group : C->ColorParams) {
            EXPECT_TRUE(Group.HeldVoices.empty());
            EXPECT_EQ(Group.MonoVoice, nullptr);
        }
    }
}

} // namespace
