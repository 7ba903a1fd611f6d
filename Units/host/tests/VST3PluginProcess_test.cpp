// The VST3 host's blocks on the fake's module: what reaches the processor as notes, MIDI,
// parameter points and transport, activation and set-up, and the values going back to the
// controller at idle time.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/VST3ComponentHandler.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/VST3FakeModule.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

namespace {

using namespace vst3test;

// The calls since the last look that start with one of Prefixes ("Component.note").
TFakeCallList TakeCallsOf(std::initializer_list<std::string_view> Prefixes)
{
    // TakeCalls empties the whole record, so calls that match no prefix are lost as well. To look
    // at several kinds from one block, pass all their prefixes in a single call.
    TFakeCallList Kept;
    for (const std::string& Call : TakeCalls())
        if (std::any_of(Prefixes.begin(), Prefixes.end(), [&](std::string_view P) { return Call.starts_with(P); }))
            Kept.push_back(Call);
    return Kept;
}
TFakeCallList TakeCallsOf(std::string_view Prefix) { return TakeCallsOf({Prefix}); }

// A block's parameters and what the controller was told.
TFakeCallList TakeParamCalls() { return TakeCallsOf({"Component.param", "Controller"}); }

// Kept outside the fixture because the plugin's clock is a plain function pointer, which cannot
// carry an object with it.
uint32_t TestMilliseconds = 0;
uint32_t TestClock() { return TestMilliseconds; }

// Runs an active plugin against the fake with a clock the test sets. The member order matters:
// clock, module and host exist before the plugin is made and outlive it, so calls made during its
// destruction still find them.
class VST3Processing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Plugin->IsValid) << Plugin->LastErrorMessage();
        // Set before activation, from which the plugin counts its processing time; a test that
        // moves the clock to 1250 then expects 250 ms.
        TestMilliseconds = 1000;
        Plugin->SetActive(true);
        // Drops the calls of loading and activation, so each test starts with an empty record.
        TakeCalls();
    }
    // One block of 256 frames on two inputs and three outputs.
    void ProcessBlock()
    {
        float* In[2] = {Buffer[0], Buffer[1]};
        float* Out[3] = {Buffer[2], Buffer[3], Buffer[4]};
        Plugin->ProcessSeparated(In, Out, 256);
    }

    vntest::TScopedOverride<uint32_t (*)()> Clock{TVST3Plugin::SystemMilliseconds, TestClock};
    TFakeModule Fake;
    TVST3TestHost Host;
    std::unique_ptr<TVST3Plugin> Plugin = MakePlugin(&Host, FakeInfo(FakeComponentClass));
    float Buffer[5][256] = {};
};

} // namespace

TEST_F(VST3Processing, NotesReachTheProcessorRoundedWithTheirTuning)
{
    // A message packs its status into the lowest byte, then the two data bytes above it. Velocity
    // is divided by 128: 100 gives 0.78125 and 64 gives 0.5. A note-on with velocity 0 is passed
    // on as a note-on, not turned into a note-off.
    Plugin->ProcessMidiEvent(0, 0x90 | 60 << 8 | 100 << 16, 50);
    Plugin->ProcessMidiEvent(0, 0x93 | 61 << 8 | 0 << 16, 0);
    Plugin->ProcessMidiEvent(0, 0x80 | 60 << 8 | 64 << 16, 20);
    ProcessBlock();
    EXPECT_EQ(TakeCallsOf("Component.note"), (TFakeCallList{"Component.note on 0 0 60 0 0.78125 0",
                                                            "Component.note on 0 3 61 0 0 0",
                                                            "Component.note off 0 0 60 0.5"}));

    // Expected pitches and tunings from Python's round(), which also rounds half to even.
    const struct {
        // The pitch is rounded to a key and the rest becomes tuning in cents: 60.7 is key 61 at
        // about -30. Halves go to the even key, so 60.5 stays at 60 with +50 while 61.5 becomes 62
        // with -50. Pitches beyond the keys, 130 and -3, are held at 127 and 0 without tuning, but
        // 127.4 still rounds to 127 and keeps its 40 cents.
        float Pitch;
        const char* Call;
    } Cases[] = {
        {60.3f, "Component.note on 7 1 60 29.9999 0.5 1"}, {60.7f, "Component.note on 7 1 61 -29.9999 0.5 1"},
        {60.5f, "Component.note on 7 1 60 50 0.5 1"},      {61.5f, "Component.note on 7 1 62 -50 0.5 1"},
        {130.f, "Component.note on 7 1 127 0 0.5 1"},      {-3.f, "Component.note on 7 1 0 0 0.5 1"},
        {127.4f, "Component.note on 7 1 127 40.0002 0.5 1"},
    };
    for (const auto& C : Cases) {
        Plugin->ProcessNoteOn(0, 5, 0, C.Pitch, 64, 1, -10, nfIsRealtime, 7, nullptr);
        ProcessBlock();
        EXPECT_EQ(TakeCallsOf("Component.note"), TFakeCallList{C.Call}) << C.Pitch;
    }
}

TEST_F(VST3Processing, MappedControllersAndPitchBendQueueTheirParameters)
{
    Plugin->ProcessMidiEvent(0, 0xB0 | 7 << 8 | 100 << 16, 3); // not mapped
    ProcessBlock();
    EXPECT_EQ(TakeCallsOf("Component.param"), TFakeCallList{});

    // A controller value of 127 gives exactly 1. Pitch bend has its low seven bits first, so 0 and
    // 64 make 64 * 128 = 8192, the middle, which is 0.5. Both keep their offsets, 3 and 5.
    Plugin->ProcessMidiEvent(0, 0xB0 | FakeMappedController << 8 | 127 << 16, 3);
    Plugin->ProcessMidiEvent(0, 0xE0 | 0 << 8 | 64 << 16, 5);
    ProcessBlock();
    EXPECT_EQ(TakeCallsOf("Component.param"), (TFakeCallList{"Component.param 100 3=1", "Component.param 200 5=0.5"}));

    // The parameter is 0.5 plus the cents over twice the range in cents. With a range of 2, 200
    // cents give 0.5 + 200/400 = 1; with 12, 600 cents give 0.5 + 600/2400 = 0.75.
    const struct {
        int32_t Range, Cents;
        const char* Call;
    } Bends[] = {
        {2, 200, "Component.param 200 0=1"},
        {2, -200, "Component.param 200 0=0"},
        {0, 100, "Component.param 200 0=0.75"}, // a range of 0 is 2
        {12, 600, "Component.param 200 0=0.75"},
    };
    for (const auto& B : Bends) {
        Plugin->SetPitchBendRange(B.Range);
        Plugin->SetPitchBend(0, 0, B.Cents, 0);
        ProcessBlock();
        EXPECT_EQ(TakeCallsOf("Component.param"), TFakeCallList{B.Call}) << B.Range << " " << B.Cents;
    }

    // Without a mapping no controller reaches the plugin.
    Plugin->MidiMapping->release();
    // The plugin's reference was just given up, so the pointer is cleared to keep the plugin from
    // using or releasing it again.
    Plugin->MidiMapping = nullptr;
    Plugin->ProcessMidiEvent(0, 0xB0 | FakeMappedController << 8 | 127 << 16, 3);
    Plugin->SetPitchBend(0, 0, 200, 0);
    ProcessBlock();
    EXPECT_EQ(TakeCallsOf("Component.param"), TFakeCallList{});
}

TEST_F(VST3Processing, PointsOfABlockAreSortedByOffsetAndByTheIDsText)
{
    // Offset 12 is queued before 9 to show that points are sorted within their queue. The queues
    // follow the IDs as text, so 30 comes after 200.
    Plugin->QueueParamChange(200, -1, 12, 0.25, true);
    Plugin->QueueParamChange(200, -1, 9, 0.75, true);
    Plugin->QueueParamChange(100, -1, 0, 0.1, true);
    Plugin->QueueParamChange(100, -1, 0, 0.2, true); // the later value at one offset
    Plugin->QueueParamChange(30, -1, 1, 0.3, true);  // a hidden parameter still goes to the processor
    Plugin->QueueParamChange(-1, 5, 1, 0.3, true);   // neither ID nor index: dropped
    ProcessBlock();
    EXPECT_EQ(TakeCallsOf("Component.param"), (TFakeCallList{"Component.param 100 0=0.2",
                                                             "Component.param 200 9=0.75 12=0.25",
                                                             "Component.param 30 1=0.3"}));
    // A block uses up the queued points; the next one gets none.
    ProcessBlock();
    EXPECT_EQ(TakeCallsOf("Component.param"), TFakeCallList{});
}

TEST_F(VST3Processing, TheContextTellsClockSignatureBarAndPlaying)
{
    // The clock is the distance to the next one: position 1000 is 118 samples past 882, leaving
    // 764. A position exactly on a clock gives the full 882, but position 0 gives 0, as does a
    // clock length of 0. The bar start is the beat position taken down to a whole number of bars:
    // 16/4 steps are 4 beats, so 9.5 gives 8, and 14/4 are 3.5 beats, so 7.25 gives 7, though the
    // signature reads 4/4.
    const struct {
        int32_t Position;
        uint32_t ClockSamples;
        int32_t StepsPerBar, StepsPerBeat;
        double Ppq;
        bool Playing;
        const char* Call;
    } Cases[] = {
        {0, 882, 16, 4, 0, false, "Component.context 2BF00 clock 0 sig 4/4 bar 0 time 250000000"},
        {1000, 882, 16, 4, 9.5, true, "Component.context 2BF06 clock 764 sig 4/4 bar 8 time 250000000"},
        {1000, 0, 14, 4, 7.25, false, "Component.context 2BF00 clock 0 sig 4/4 bar 7 time 250000000"},
        {882, 882, 12, 4, 2.9, false, "Component.context 2BF00 clock 882 sig 3/4 bar 0 time 250000000"},
    };
    TestMilliseconds = 1250; // a quarter of a second after processing began
    for (const auto& C : Cases) {
        Plugin->SongPosition = C.Position;
        Plugin->IsPlaying = C.Playing;
        Plugin->TimeSignature = {C.StepsPerBar, C.StepsPerBeat, 96};
        Host.Time.clockSamples = C.ClockSamples;
        Host.Time.ppqPos = C.Ppq;
        ProcessBlock();
        EXPECT_EQ(TakeCallsOf("Component.context"), TFakeCallList{C.Call}) << C.Position;
    }
}

TEST_F(VST3Processing, ChangingTheRateWhileActiveSwitchesOffSetsUpAndOn)
{
    // Set-up happens only while the component is inactive, so processing stops first, then the
    // component, and both return in the opposite order.
    Plugin->SetSampleRate(48000);
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setProcessing 0", "Component.setActive 0",
                                          "Component.setupProcessing 0 512 48000", "Component.setActive 1",
                                          "Component.setProcessing 1"}));
    Plugin->SetActive(false);
    TakeCalls();
    // An inactive plugin needs only the set-up call; nothing is switched on as a side effect.
    Plugin->SetProcessingMode(16);
    EXPECT_EQ(TakeCalls(), TFakeCallList{"Component.setupProcessing 2 512 48000"});

    // From here the fake refuses set-up. The owner gets a hint, but the plugin is still switched
    // on again and remains active.
    TFakeConfig Refusing;
    Refusing.SetupResult = kResultFalse;
    Fake.Configure(Refusing);
    Plugin->SetActive(true);
    TakeCalls();
    Host.Events.clear();
    Plugin->SetBlockSize(128);
    EXPECT_EQ(Host.Events, std::vector<std::string>{"Hint setup processing failed! 0"});
    EXPECT_EQ(TakeCalls().back(), "Component.setProcessing 1");
    EXPECT_TRUE(Plugin->IsActive);
}

TEST_F(VST3Processing, TheProcessorsOwnChangesReachTheControllerAtIdleNotTheHost)
{
    Plugin->QueueParamChange(FakeEchoedParam, -1, 4, 0.25, true);
    Plugin->Idle(); // the controller hears of the queued value itself
    ProcessBlock(); // the processor answers with Pan
    ProcessBlock(); // its answer is gathered for idle time
    TakeCalls();
    Host.Events.clear();
    Plugin->Idle();
    EXPECT_EQ(TakeCalls(), TFakeCallList{"Controller.setParamNormalized 200 0.25"});
    // The change came from the processor, so only the controller is told; the host gets no event
    // as it would for an editor move.
    EXPECT_EQ(Host.Events, std::vector<std::string>{});
    Plugin->Idle();
    EXPECT_EQ(TakeCalls(), TFakeCallList{"Controller.setParamNormalized 200 0.25"}); // still the gathered list
    // A block without a new answer replaces the gathered list with an empty one, so the next idle
    // has nothing to pass on.
    ProcessBlock();
    Plugin->Idle();
    EXPECT_EQ(TakeCallsOf("Controller"), TFakeCallList{});
}

TEST_F(VST3Processing, AnEditorMoveReachesProcessorAndControllerEvenWithoutAutomation)
{
    for (bool Automate : {true, false}) {
        Host.Automate = Automate;
        Host.Events.clear();
        // The editor names the parameter by its ID, 200, while the host hears its index, 1. A host
        // that disallows automation is not told, yet the value is queued for both sides all the
        // same.
        EXPECT_EQ(Plugin->ComponentHandler->performEdit(200, 0.75), kResultOk);
        EXPECT_EQ(Host.Events, Automate ? std::vector<std::string>{"ParamChanged 1 0.750000"} : std::vector<std::string>{});
        ProcessBlock();
        Plugin->Idle();
        EXPECT_EQ(TakeParamCalls(), (TFakeCallList{"Component.param 200 0=0.75",
                                                  "Controller.setParamNormalized 200 0.75"}))
            << Automate;
    }
}

TEST_F(VST3Processing, OwnerMovesAndReadsGoThroughTheQueuesAndTheController)
{
    // The owner uses the index, so 0 stands for ID 100 in the calls below. The processor gets the
    // value in the block, the controller at idle.
    Plugin->SetParamValue(0, 0.125f, true, false);
    ProcessBlock();
    Plugin->Idle();
    EXPECT_EQ(TakeParamCalls(), (TFakeCallList{"Component.param 100 0=0.125",
                                              "Controller.setParamNormalized 100 0.125"}));
    EXPECT_EQ(Plugin->GetParamName(1), "Pan");
    EXPECT_EQ(Plugin->GetParamName(5), "");
    // The value read is 0.5 although 0.125 was just set, so a read does not simply return what was
    // last queued.
    EXPECT_FLOAT_EQ(Plugin->GetParamValue(0, false), 0.5f);
    EXPECT_EQ(Plugin->GetParamValueStr(0, false), u""); // the fake gives no text
}

TEST_F(VST3Processing, BlocksAfterWarmUpNeitherAllocateNorLock)
{
    // The first blocks may still make buffers grow, so they run before the trap is set.
    for (int32_t Block = 0; Block < 2; ++Block) { // warm-up
        Plugin->ProcessMidiEvent(0, 0x90 | 60 << 8 | 100 << 16, 0);
        Plugin->QueueParamChange(100, -1, 3, 0.5, true);
        ProcessBlock();
    }
    // Recording a call adds a string to a vector, which allocates, so the fake is made quiet
    // first, outside the guarded scope.
    TFakeConfig Quiet;
    Quiet.QuietProcess = true;
    Fake.Configure(Quiet);
    {
        // The inner scope covers the blocks alone; the plugin and module are taken down after it
        // has ended.
        vntest::AudioThreadScope Audio;
        for (int32_t Block = 0; Block < 4; ++Block) {
            // Each block holds more than the warm-up did: eight notes, a controller, a bend and a
            // note-off against one note and one parameter. Room for them must therefore not depend
            // on what the warm-up happened to use.
            for (int32_t Note = 0; Note < 8; ++Note)
                Plugin->ProcessMidiEvent(0, 0x90 | (60 + Note) << 8 | 100 << 16, Note);
            Plugin->ProcessMidiEvent(0, 0xB0 | FakeMappedController << 8 | 64 << 16, 9);
            Plugin->SetPitchBend(0, 0, 100, 11);
            Plugin->ProcessNoteOff(0, 1, 60, 0, 0, 0, 30);
            ProcessBlock();
        }
    }
}

TEST_F(VST3Processing, BusesSwitchOnlyWhenTheirStateChangesAndAFlushRestartsTheComponent)
{
    // The first argument is false for outputs and true for inputs. Four requests lead to one call:
    // the second repeats a state already reached, and an index past the buses is ignored.
    Plugin->ActivateIO(false, 1, true);
    Plugin->ActivateIO(false, 1, true);
    Plugin->ActivateIO(true, 0, true); // already on
    Plugin->ActivateIO(true, 5, false); // no such bus
    EXPECT_EQ(TakeCalls(), TFakeCallList{"Component.activateBus 0 1 1 1"});
    EXPECT_TRUE(Plugin->OutputSettings[1].IsActive);

    // A flush switches the component off and on without touching setProcessing. On an inactive
    // plugin it must do nothing, as switching on would leave the component active against the
    // owner's wish.
    Plugin->Flush();
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setActive 0", "Component.setActive 1"}));
    Plugin->SetActive(false);
    TakeCalls();
    Plugin->Flush();
    EXPECT_EQ(TakeCalls(), TFakeCallList{});
}
