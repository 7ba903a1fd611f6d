/*
 * Hands triggers straight to the start routine and checks the voice that comes back, the channel
 * and engine counts, and what was left in the trigger queue. The mix tick stays at 0 except in the
 * arpeggio tests, which move it by hand and call the master's step themselves. Echoes are not
 * played here: starting the first note queues them, and the tests read them from the queue. A null
 * result covers a refused note, a slide of voices already sounding, and a layer whose children
 * started in its place.
 */
#include "VoiceRig.h"
#ifndef VN_PLUG_NAME
// Set ahead of the TestPlug.h include, and only when the build has not already given a name.
#define VN_PLUG_NAME "Fake"
#endif
#include "Units/host/tests/plugins/TestPlug.h"

#include <gtest/gtest.h>

namespace {

struct VoiceStartTest : ::testing::Test {
    TVoiceRig Rig;
    // Declared after Rig because it is initialised from it; members are built in declaration
    // order.
    TPublicChannel& C = Rig.AddSampler();

    TMixVoice* StartKey(int32_t Key, int32_t End = OpenNoteEnd, uint32_t Flags = 0)
    {
        // The note starts at the current mix tick, so it is due at once even after a test has
        // moved the tick.
        return Rig.Start(Rig.Note(C, Key, Rig.Engine.MixTick, End, Flags));
    }
};

TEST_F(VoiceStartTest, KeyRange)
{
    C.LayerMinKey = 48;
    C.LayerMaxKey = 72;
    const struct {
        int32_t Key;
        uint32_t Flags;
        bool Starts;
    } Cases[] = {{47, 0, false}, {48, 0, true}, {72, 0, true}, {73, 0, false}, {73, TF_NoKeyRange, true}};
    for (const auto& K : Cases)
        EXPECT_EQ(StartKey(K.Key, OpenNoteEnd, K.Flags) != nullptr, K.Starts) << K.Key;
}

TEST_F(VoiceStartTest, SlideTriggerSlidesTheGroupInstead)
{
    TMixVoice* V = StartKey(60);
    // The slide lasts End - Start = 4 ticks and takes one step more, 5. Going from 6000 to 6700 is
    // then 700 / 5 = 140 per step.
    TVoiceTrigger Slide = Rig.Note(C, 67, 0, 4);
    Slide.CutNum = SlideCutNum;
    EXPECT_EQ(Rig.Start(Slide), nullptr);
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 1);
    EXPECT_EQ(V->SlideStep, 5);
    EXPECT_FLOAT_EQ(V->SlideToLevels.Pitch, 6700);
    EXPECT_FLOAT_EQ(V->SlideSpeed.Pitch, 700.0f / 5);
}

TEST_F(VoiceStartTest, Gate)
{
    // With the tick at 0 the gate closes at 24. It only shortens: an end at 10 stays, while 100
    // and an open end both become 24. A porta note keeps its own end only while PortaNoGate is
    // set.
    C.GateTime = 1024;
    C.FinalGateTime = 24;
    const struct {
        int32_t End;
        uint32_t Flags;
        bool PortaNoGate;
        int32_t VoiceEnd;
    } Cases[] = {{100, 0, true, 24},
                 {10, 0, true, 10},
                 {OpenNoteEnd, 0, true, 24},
                 {100, TF_PortaToggle, true, 100},
                 {100, TF_PortaToggle, false, 24}};
    for (const auto& K : Cases) {
        C.PortaNoGate = K.PortaNoGate;
        EXPECT_EQ(StartKey(60, K.End, K.Flags)->EndPos, K.VoiceEnd) << K.End;
    }
}

TEST_F(VoiceStartTest, MaxPolyOneQuickReleasesTheReleasedVoiceFirst)
{
    TEnvelope& VolEnv = C.WAVSample->Envelopes.VolEnv();
    VolEnv.Enabled = true;  // released voices fade out through it
    ComputeEnvelopeRates(VolEnv);
    C.MaxPoly = 1;
    TMixVoice* A = StartKey(60);
    TMixVoice* B = StartKey(62);
    EXPECT_EQ(A->MixState, MS_QuickRelease);  // the only one counted
    EXPECT_EQ(B->MixState, MS_Playing);
    // A is already in quick release and no longer counts, so B and D fill the limit of two. The
    // next start must take one of them, and the released B goes before the playing D.
    C.MaxPoly = 2;
    TMixVoice* D = StartKey(64);
    B->Release();
    EXPECT_EQ(B->MixState, MS_Released);
    StartKey(65);
    EXPECT_EQ(B->MixState, MS_QuickRelease);
    EXPECT_EQ(D->MixState, MS_Playing);
}

TEST_F(VoiceStartTest, MonophonicHeldNotesSlideTheFirstVoice)
{
    C.Monophonic = 1;
    C.FinalPortaTime = 12;
    TMixVoice* First = StartKey(60);
    TMixVoice* Second = StartKey(64);
    TMixVoice* Third = StartKey(67);
    EXPECT_EQ(First->ShortProcess, SP_Render);
    EXPECT_EQ(Second->ShortProcess, SP_MonoMember);
    EXPECT_EQ(Third->ShortProcess, SP_MonoMember);
    TColorParams& Group = C.ColorParams[0];
    EXPECT_EQ(Group.MonoVoice, First);
    EXPECT_EQ(Group.HeldVoices.size(), 3u);
    // A glide of 12 ticks takes 13 steps, the same extra step as for a slide trigger.
    EXPECT_EQ(First->SlideStep, 13);
    EXPECT_FLOAT_EQ(First->SlideToLevels.Pitch, 6700);

    // The newest key up: the first voice glides back to the one still held.
    Third->Release();
    EXPECT_EQ(Group.HeldVoices.size(), 2u);
    EXPECT_FLOAT_EQ(First->SlideToLevels.Pitch, 6400);
    // Its own key up while another is held: it keeps sounding for it.
    First->Release();
    EXPECT_EQ(First->MixState, MS_Playing);
    EXPECT_EQ(First->EndPos, HeldNoteEnd);
    Second->Release();
    EXPECT_TRUE(Group.HeldVoices.empty());
    EXPECT_EQ(First->MixState, MS_QuickRelease);  // its sample's volume envelope is off
}

TEST_F(VoiceStartTest, ArpeggioMasterSpawnsChildren)
{
    C.ArpDir = 1;
    C.FinalArpTime = 12;
    // Both notes carry the same flags, which puts them in one held set: the first becomes the
    // master and the second only lends its key.
    TMixVoice* Master = StartKey(60, OpenNoteEnd, 2);
    TMixVoice* Member = StartKey(64, OpenNoteEnd, 2);
    EXPECT_EQ(Master->ShortProcess, SP_ArpMaster);
    EXPECT_EQ(Master->IsArp, Arp_Master);
    EXPECT_EQ(Master->ArpMode, ArpMode_Spawn);
    EXPECT_TRUE(Master->Flags & TF_NoKeyRange);
    EXPECT_EQ(Member->ShortProcess, SP_ArpMember);
    EXPECT_EQ(Member->IsArp, Arp_Member);

    Master->ProcessArpStep();
    TMixVoice* Child = Master->ChildVoice;
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->Flags, Master->Flags | 0xB0000);
    EXPECT_EQ(Child->ShortProcess, SP_Render);
    EXPECT_EQ(Child->EndPos, HeldNoteEnd);
    EXPECT_FLOAT_EQ(Child->Levels.InitLevels.Pitch, 6000);
    // The first step ran at tick 0, so the next is due at 0 + 12. Calls before that tick leave the
    // child alone, which is why the test moves the tick to exactly 12.
    EXPECT_EQ(Master->ArpNextPos, 12);

    // The next step releases that child and starts one on the next held note.
    Rig.Engine.MixTick = 12;
    Master->ProcessArpStep();
    EXPECT_EQ(Child->MixState, MS_QuickRelease);
    ASSERT_NE(Master->ChildVoice, nullptr);
    EXPECT_FLOAT_EQ(Master->ChildVoice->Levels.InitLevels.Pitch, 6400);
}

TEST_F(VoiceStartTest, ArpeggioOfOneHeldNoteKeepsItsChild)
{
    C.ArpDir = 1;
    C.FinalArpTime = 12;
    TMixVoice* Master = StartKey(60);
    Master->ProcessArpStep();
    TMixVoice* Child = Master->ChildVoice;
    // Ticks 12, 24, 36 and 48 are each due for a step. With a single held note the step keeps the
    // sounding child rather than restarting it, so the count stays at master plus child.
    for (Rig.Engine.MixTick = 1; Rig.Engine.MixTick < 50; ++Rig.Engine.MixTick)
        Master->ProcessArpStep();
    EXPECT_EQ(Master->ChildVoice, Child);
    EXPECT_EQ(Child->MixState, MS_Playing);
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 2);
}

TEST_F(VoiceStartTest, LayersStartEveryChildOrOneChosenAtRandom)
{
    TPublicChannel& Layer = Rig.Rack.Add(ChanType_Layer);
    TPublicChannel& Other = Rig.AddSampler();
    Layer.LayerList = {&C, &Other};
    // Starting on a layer returns null even though its children start, so the voices are looked up
    // in the engine.
    EXPECT_EQ(Rig.Start(Rig.Note(Layer, 60)), nullptr);
    ASSERT_EQ(Rig.Engine.ActiveVoiceCount(), 2);
    EXPECT_EQ(Rig.Engine.Voice(0)->ParentChannel, &C);
    EXPECT_EQ(Rig.Engine.Voice(1)->ParentChannel, &Other);
    EXPECT_EQ(Rig.Engine.Voice(1)->LayerChannel, &Layer);
    EXPECT_EQ(Rig.Engine.Voice(1)->LayerIndex, 1);

    Layer.LayerFlags = 1;
    // Seeded like the rig's generator, this one foretells each choice. That holds only if starting
    // all children above drew no number and each random start draws exactly one.
    Tmt19937 Same(20261216);
    for (int32_t I = 0; I < 8; ++I) {
        const int32_t Before = Rig.Engine.ActiveVoiceCount();
        Rig.Start(Rig.Note(Layer, 60));
        ASSERT_EQ(Rig.Engine.ActiveVoiceCount(), Before + 1);
        EXPECT_EQ(Rig.Engine.Voice(Before)->ParentChannel, Layer.LayerList[size_t(Same.Random(2))]);
    }
}

struct EchoTest : VoiceStartTest {
    std::vector<TVoiceTrigger> Echoes()
    {
        std::vector<TVoiceTrigger> List;
        // The queue keeps the latest trigger first, so walking it from the end gives the echoes in
        // the order they will sound.
        for (int32_t I = Rig.Queue().Count() - 1; I >= 0; --I)
            List.push_back(Rig.Queued(I));
        return List;
    }
};

TEST_F(EchoTest, CutNumbersPitchAndFilterStep)
{
    C.DelayFeed = 6400;
    C.DelayNum = 3;
    C.DelayTime = 48;
    C.DelayPitch = 100;
    C.DelayFCut = 64;
    TVoiceTrigger T = Rig.Note(C, 60, 0, 10);
    T.CutNum = T.CutByNum = 32;
    ASSERT_NE(Rig.Start(T), nullptr);
    const auto List = Echoes();
    ASSERT_EQ(List.size(), 3u);
    float Vol = 1, FCut = 0;
    for (int32_t I = 0; I < 3; ++I) {
        const TVoiceTrigger& E = List[size_t(I)];
        // Volume halves each time: 0.5, 0.25, 0.125. The cutoff is scaled by its distance from -1,
        // giving -0.5, -0.75, -0.875. Cut numbers count up from the note's 32 to 33, 34, 35, and
        // each echo keeps the note's length of 10 ticks.
        Vol *= 0.5f;
        FCut = (FCut + 1) * 0.5f - 1;
        EXPECT_EQ(E.CutNum, 33 + I);
        EXPECT_EQ(E.CutByNum, 33 + I);
        EXPECT_EQ(E.Start, 24 * (I + 1));
        EXPECT_EQ(E.End, E.Start + 10);
        EXPECT_FLOAT_EQ(E.Levels.Vol, Vol);
        EXPECT_FLOAT_EQ(E.Levels.Pitch, 6000 + 100 * (I + 1));
        EXPECT_FLOAT_EQ(E.Levels.FCut, FCut);
        EXPECT_EQ(E.Flags & 0x50000, 0x50000u);
    }
}

TEST_F(EchoTest, PingPongTurnsBackAtTheEdge)
{
    C.DelayFeed = 6400;
    C.DelayNum = 4;
    C.DelayFlags = 2;
    C.DelayPan = 12800 + 6400;  // a step of 1
    TVoiceTrigger T = Rig.Note(C, 60);
    T.Levels.Pan = 0.5f;
    Rig.Start(T);
    std::vector<float> Pans;
    for (const TVoiceTrigger& E : Echoes())
        Pans.push_back(E.Levels.Pan);
    // From 0.5 a step of 1 would reach 1.5, so the first echo stops at 1 and the direction turns.
    // The next two go to 0 and -1, where it turns again.
    EXPECT_EQ(Pans, (std::vector<float>{1, 0, -1, 0}));
}

TEST_F(EchoTest, FatModeSplitsTheVolume)
{
    C.DelayFeed = 12800;
    C.DelayNum = 3;
    C.DelayFlags = 4;
    C.DelayPan = 12800 + 3200;
    TMixVoice* V = Rig.Start(Rig.Note(C, 60));
    const float Feedback = 1.0f / 11;
    // The voice and its six echoes share a volume of 1.5: each echo gets 1 / 11, and the voice
    // keeps 1.5 - 6 / 11, about 0.95. Three echoes become six because this mode makes two passes.
    EXPECT_FLOAT_EQ(V->Levels.InitLevels.Vol, 1.5f - Feedback * 6);
    const auto List = Echoes();
    ASSERT_EQ(List.size(), 6u);
    for (const TVoiceTrigger& E : List)
        EXPECT_FLOAT_EQ(E.Levels.Vol, Feedback);
    // The second pass mirrors the first.
    EXPECT_FLOAT_EQ(List[0].Levels.Pan + List[1].Levels.Pan, 0);
}

TEST_F(VoiceStartTest, EmptySampleStartsNothingAndCountsNothing)
{
    C.WAVSample->FreeWAVP(true);
    C.WAVSample->SolidLength = 0;
    EXPECT_EQ(StartKey(60), nullptr);
    // The refused start must also leave the channel's voice count at zero, or the channel would
    // seem to be sounding for good.
    EXPECT_EQ(C.VoiceCount(), 0);
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 0);
}

// Answers a trigger with whatever Handle the test has set, and keeps the pitch it was passed. A
// handle of -1 refuses the voice.
class VoiceStartPlug : public TTestPlug {
public:
    VoiceStartPlug() : TTestPlug(nullptr, 0, 0x200000) {}  // the new voice parameters
    intptr_t TriggerVoice(PVoiceParams Params, intptr_t) override
    {
        LastPitch = Params->InitLevels.Pitch;
        return Handle;
    }
    intptr_t Handle = -1;
    float LastPitch = 0;
};

TEST_F(VoiceStartTest, PluginVoiceHandle)
{
    VoiceStartPlug Plug;
    C.BrivoPlug = &Plug;
    C.PluginType = PluginType_Native;
    C.GenType = GenType_OwnVoices;
    EXPECT_EQ(StartKey(60), nullptr);
    EXPECT_EQ(C.VoiceCount(), 0);
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 0);
    Plug.Handle = 7;
    TMixVoice* V = StartKey(62);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->VoiceHandle, 7);
    EXPECT_EQ(V->ShortProcess, SP_NotRendered);
    EXPECT_FLOAT_EQ(Plug.LastPitch, 6200);
    // The voice is removed and the plugin detached while Plug still exists; it is local to the
    // test, and the channel in the fixture outlives it.
    KillAndRemove(Rig.Engine, 0);
    C.PluginType = PluginType_None;
    C.BrivoPlug = nullptr;
}

} // namespace
