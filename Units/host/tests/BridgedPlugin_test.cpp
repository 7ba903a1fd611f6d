// The bridged plugin through the real bridge program: the VST2 test plugins and a real one
// against themselves in process, the events both ways, state, files that start nothing, and
// the faults a bridge program may have while a second bridged plugin plays on.
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/SysTools.h"
#include "Units/host/VSTPlug.h"
#include "Units/host/tests/BridgedPluginKit.h"
#include "Units/host/tests/plugins/VST2Faults.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace {

using namespace vntest;

// Long enough that a loaded machine never misses it where a test does not mean it to.
constexpr uint32_t RelaxedDeadline = 5000;

// A stereo block through a plugin, separated, on the audio thread.
struct TStereo {
    // Parentheses give 256 zeros, where braces would make a one-element list. A new block is
    // therefore silent until something writes to it.
    std::vector<float> L = std::vector<float>(BridgedBlock), R = std::vector<float>(BridgedBlock);
    bool operator==(const TStereo&) const = default;
    // Compares exactly, without a threshold: the smallest nonzero sample counts as sound, while
    // -0.0f still counts as silence.
    bool IsSilent() const
    {
        for (size_t I = 0; I < L.size(); ++I)
            if (L[I] != 0.0f || R[I] != 0.0f)
                return false;
        return true;
    }
};

// Out is allocated before the audio scope opens, so the trap covers the plugin's call and not this
// helper's own vectors. Out starts as zeros, so a plugin that leaves its outputs alone reads as
// silent here. Trapped is false for the in-process plugin that serves as the reference.
TStereo RunBlock(TBaseAudioPlugin& Plugin, const TStereo& In, bool Trapped = true)
{
    TStereo Out;
    // ProcessSeparated takes non-const pointers. The tests compare In with the output afterwards,
    // so the plugin must not write to its inputs.
    float* Inputs[2] = {const_cast<float*>(In.L.data()), const_cast<float*>(In.R.data())};
    float* Outputs[2] = {Out.L.data(), Out.R.data()};
    if (Trapped) {
        AudioThreadScope Audio;
        Plugin.ProcessSeparated(Inputs, Outputs, BridgedBlock);
    } else {
        Plugin.ProcessSeparated(Inputs, Outputs, BridgedBlock);
    }
    return Out;
}

// Noise from a fixed seed, block after block.
class TNoise {
public:
    // Left and right take turns drawing from one sequence, so the channels differ and a swap would
    // show. Two plugins to be compared must share one returned block, since a second call moves
    // the sequence on by 512 draws.
    TStereo Next()
    {
        TStereo S;
        for (int32_t I = 0; I < BridgedBlock; ++I) {
            S.L[size_t(I)] = Draw();
            S.R[size_t(I)] = Draw();
        }
        return S;
    }

private:
    float Draw()
    {
        // A linear congruential step that relies on unsigned wrap-around at 2^32. From the seed
        // 12345 it yields 87628868, which the division by 2^31 turns into about 0.041; results lie
        // between -1 and 1.
        FState = FState * 1664525u + 1013904223u;
        return float(int32_t(FState)) / 2147483648.0f;
    }
    uint32_t FState = 12345;
};

// A 1 kHz tone at half of full scale, the same in both channels. The phase comes from the absolute
// sample number, so block 1 starts at sample 256 and joins block 0 without a step. The rate must
// stay that of BridgedBlockProps.
TStereo Sine(int32_t Block)
{
    TStereo S;
    for (int32_t I = 0; I < BridgedBlock; ++I)
        S.L[size_t(I)] = S.R[size_t(I)] =
            float(0.5 * std::sin(2 * M_PI * 1000 * double(Block * BridgedBlock + I) / 44100));
    return S;
}

// The expected output of a plain gain, computed in single precision so that it can be compared
// with the plugin's samples for exact equality.
TStereo Scaled(const TStereo& In, float Gain)
{
    TStereo S = In;
    for (size_t I = 0; I < S.L.size(); ++I) {
        S.L[I] *= Gain;
        S.R[I] *= Gain;
    }
    return S;
}

// The tests create their plugins in their own bodies, so these are destroyed before the fixture's
// members: Host outlives the plugins that report to it, and the deadline and folder stay in force
// until they are gone.
class BridgedPlugin : public ::testing::Test {
protected:
    TUseBridgeFolder Folder;
    TScopedOverride<uint32_t> Deadline{BridgedProcessDeadline, RelaxedDeadline};
    TBridgedHost Host;
};

} // namespace

TEST_F(BridgedPlugin, AGainRendersAsTheSamePluginInProcess)
{
    // Both load the same library with the same properties, so a difference in the samples can come
    // from the way across the bridge. Local has no host, and what Host records comes from Bridged.
    TBridgedPlugin Bridged(&Host, TestVSTInfo("Effect"), BridgedBlockProps());
    TVSTPlugin Local(nullptr, TestVSTInfo("Effect"), BridgedBlockProps(), 0);
    ASSERT_TRUE(Bridged.IsValid);
    ASSERT_TRUE(Local.IsValid);
    EXPECT_EQ(Bridged.Name, "Effect");
    EXPECT_EQ(Bridged.VendorName(), "Testbench");
    EXPECT_EQ(Bridged.NumParams, 3);
    EXPECT_EQ(Bridged.NumInputChannels, 2);
    EXPECT_EQ(Bridged.NumOutputChannels, 2);
    EXPECT_EQ(Bridged.GetParamName(2), "Param 2");
    for (TBaseAudioPlugin* P : {static_cast<TBaseAudioPlugin*>(&Bridged), static_cast<TBaseAudioPlugin*>(&Local)}) {
        P->SetParamValue(0, 0.7f, false, false);
        P->SetSampleRate(44100);
        P->SetActive(true);
    }
    TNoise Noise;
    // Ten seconds.
    for (int32_t Block = 0; Block < 10 * 44100 / BridgedBlock; ++Block) {
        const TStereo In = Noise.Next();
        const TStereo Out = RunBlock(Bridged, In);
        // The in-process plugin computes with this thread's floating-point state. It is set anew
        // before each local render because the comparison below allows no rounding difference.
        ResetFPU();
        ResetMXCSR();
        // Bit for bit over 1722 blocks (441000 / 256, rounded down). The assertion stops at the
        // first difference, since a plugin with memory could differ in the blocks that follow too.
        ASSERT_TRUE(Out == RunBlock(Local, In, false)) << "block " << Block;
    }
    // Rules out that a block was missed while the machine was busy.
    EXPECT_EQ(Host.Disabled[BridgedReasonStalled], 0);
}

TEST_F(BridgedPlugin, ChangesThePluginReportsDuringASetAreToldOnceEachAfterTheReply)
{
    TBridgedPlugin Bridged(&Host, TestVSTInfo("Linked"), BridgedBlockProps());
    ASSERT_TRUE(Bridged.IsValid);
    ASSERT_EQ(Bridged.NumParams, 8);
    Bridged.SetParamValue(0, 0.8f, false, false);
    // Read right after the set without pumping messages, so the reports must have reached the host
    // by the time SetParamValue returns. Exactly two are expected: parameter 0, which the host set
    // itself, is not echoed.
    const std::vector<TBridgedHost::TParam> Told = Host.Params();
    ASSERT_EQ(Told.size(), 2u);
    EXPECT_EQ(Told[0].Index, 3);
    EXPECT_FLOAT_EQ(Told[0].Value, 0.4f);
    EXPECT_EQ(Told[1].Index, 7);
    EXPECT_FLOAT_EQ(Told[1].Value, 0.2f);
    // The reported value can also be read from the plugin, with no RetrieveParamInfo in between.
    EXPECT_FLOAT_EQ(Bridged.GetParamValue(7, false), 0.2f);
}

TEST_F(BridgedPlugin, EventsGoToTheNextBlockInTheirWireForm)
{
    // No program: the events stay in the plugin's buffer, as the next block would take them.
    TBridgedPlugin Plugin(&Host, TestVSTInfo("Effect"), BridgedBlockProps(), {}, {}, true);
    Plugin.SetPitchBend(0, 3, -2000, 7);
    // The note's ID is wider than 32 bits on purpose: the wire form keeps the low half, so
    // 0x100000005 arrives as 5. The fractional pitch 60.5 travels as NoteFreq, not the whole note
    // number 60.
    Plugin.ProcessNoteOn(1, 0x100000005, 60, 60.5f, 90, 2, 480, nfIsRealtime, 9, nullptr);
    Plugin.ProcessNoteOff(0, 5, 61, 30, 2, 0, 11);
    Plugin.ProcessMidiEvent(0, 0x00403C91, 3);
    Plugin.SetPitchBendRange(12);
    // Hands the events gathered so far to the reader. Without the switch, Read would not see them.
    Plugin.Events.Switch();
    uint8_t Wire[8 * BridgeProcessEventSize];
    // Five calls give five events, and the checks below rely on their coming out in the order of
    // the calls.
    ASSERT_EQ(Plugin.Events.Read(Wire, 8), 5u);
    std::vector<TBridgeProcessEvent> E;
    for (int I = 0; I < 5; ++I)
        E.push_back(ReadBridgeProcessEvent(Wire + I * BridgeProcessEventSize));
    EXPECT_EQ(E[0].Kind, uint32_t(bekPitchBend));
    EXPECT_EQ(E[0].PitchBendChannel, 3);
    EXPECT_EQ(E[0].PitchBend, -2000);
    EXPECT_EQ(E[0].SampleOffset, 7u);
    EXPECT_EQ(E[1].Kind, uint32_t(bekNoteOn));
    EXPECT_EQ(E[1].NoteID, 5u);
    EXPECT_FLOAT_EQ(E[1].NoteFreq, 60.5f);
    EXPECT_EQ(E[1].NoteChannel, 2);
    EXPECT_EQ(E[1].NoteLength, 480u);
    EXPECT_EQ(E[1].NoteFlags, 1u);
    EXPECT_EQ(E[2].Kind, uint32_t(bekNoteOff));
    // A note-off is given just a whole note number, 61, which becomes its frequency field.
    EXPECT_FLOAT_EQ(E[2].NoteFreq, 61.0f);
    EXPECT_EQ(E[3].MIDIMsg, 0x00403C91u);
    EXPECT_EQ(E[4].Kind, uint32_t(bekPitchBendRange));
    EXPECT_EQ(E[4].PitchBendRange, 12);
    // Read once: the side is empty for the block after.
    Plugin.Events.Switch();
    Plugin.Events.Switch();
    EXPECT_EQ(Plugin.Events.Read(Wire, 8), 0u);

    // A side holds what a block can carry; the rest is dropped and counted.
    for (uint32_t I = 0; I <= TBridgeEventBuffer::Capacity; ++I)
        Plugin.ProcessMidiEvent(0, 0x90, 0);
    // The loop sends Capacity + 1 events with no switch in between, so exactly one finds no room.
    EXPECT_EQ(Plugin.DroppedEvents(), 1);
}

TEST_F(BridgedPlugin, ThePluginsEventsReachTheOwnerAsMIDIAndParameters)
{
    TBridgedPlugin Plugin(&Host, TestVSTInfo("Effect"), BridgedBlockProps(), {}, {}, true);
    // The expected messages hold the status in the lowest byte, then the two data bytes. Pitch is
    // rounded to the nearest note: 60.4 gives 60 (3C), which with velocity 100 (64) on channel 2
    // makes 00643C92, and 71.6 gives 72 (48). A set MIDIFlags shows as bit 32. The last two rows,
    // a pitch bend and an unknown kind, must reach the host as nothing at all.
    const struct {
        TBridgeProcessEvent Event;
        uint64_t Midi; // 0: none
    } Cases[] = {
        {{.Kind = bekNoteOn, .NoteFreq = 60.4f, .NoteVelocity = 100, .NoteChannel = 2}, 0x00643C92},
        {{.Kind = bekNoteOff, .NoteFreq = 71.6f, .NoteVelocity = 0, .NoteChannel = 15}, 0x0000488F},
        {{.Kind = bekMIDI, .MIDIMsg = 0x01407FB0, .MIDIFlags = 1}, 0x101407FB0},
        {{.Kind = bekMIDI, .MIDIMsg = 0x00002AE1}, 0x00002AE1},
        {{.Kind = bekParamChange, .ParamIndex = 2, .ParamValue = 0.75f}, 0},
        {{.Kind = bekPitchBend, .PitchBend = 100}, 0},
        {{.Kind = 77}, 0},
    };
    std::vector<uint64_t> Expected;
    for (const auto& C : Cases) {
        DeliverBridgeOutputEvent(Plugin, C.Event);
        if (C.Midi)
            Expected.push_back(C.Midi);
    }
    // Compares the whole list, so an extra message from a row marked 0 fails as well as a missing
    // or reordered one.
    EXPECT_EQ(Host.Midi(), Expected);
    ASSERT_EQ(Host.Params().size(), 1u);
    EXPECT_EQ(Host.Params()[0].Index, 2);
    EXPECT_FLOAT_EQ(Host.Params()[0].Value, 0.75f);
}

TEST_F(BridgedPlugin, StateAndCopyAndPasteBringAChangedParameterBack)
{
    TBridgedPlugin Bridged(&Host, TestVSTInfo("Effect"), BridgedBlockProps());
    ASSERT_TRUE(Bridged.IsValid);
    Bridged.SetParamValue(0, 0.25f, false, false);
    TMemoryStream Saved;
    Bridged.SaveRestore(Saved, true);
    EXPECT_EQ(Saved.GetSize(), 12);
    // The copy is taken while parameter 0 is 0.25, the same value the stream holds, so both ways
    // back can be checked against one number.
    Bridged.CopyPreset();

    Bridged.SetParamValue(0, 1.0f, false, false);
    // Saving left the position at the end of the stream, and restoring reads from the current
    // position.
    Saved.SetPosition(0);
    Bridged.SaveRestore(Saved, false);
    // Fetches the values again after the restore, so that the check sees what the plugin holds now
    // and not the 1.0 set before.
    Bridged.RetrieveParamInfo(true);
    EXPECT_FLOAT_EQ(Bridged.GetParamValue(0, false), 0.25f);

    // Pasting twice shows that the first paste does not use up the copied preset. The 0.9 in
    // between makes sure that each paste has something to undo.
    for (int Paste = 0; Paste < 2; ++Paste) {
        Bridged.SetParamValue(0, 0.9f, false, false);
        Bridged.PastePreset();
        Bridged.RetrieveParamInfo(true);
        EXPECT_FLOAT_EQ(Bridged.GetParamValue(0, false), 0.25f) << "paste " << Paste;
    }
}

TEST_F(BridgedPlugin, AFileThatIsNoLibraryOfThisMachineStartsNothing)
{
    TTempFolder Temp;
    const std::string Elf32 = Temp.Path("Old.so"), Text = Temp.Path("Notes.so");
    WriteElf32(Elf32);
    std::ofstream(Text) << "not a library\n";
    EXPECT_EQ(TBridgedPlugin::CheckBitSize(TestVSTInfo("Effect")), bit64);
    TAudioPluginInfo DirectX;
    // The answer here comes from the kind alone, as no file name is set.
    DirectX.Kind = 1;
    EXPECT_EQ(TBridgedPlugin::CheckBitSize(DirectX), bit32);
    const struct {
        std::string File;
        TBitSize Bits;
    } Cases[] = {{Elf32, bit32}, {Text, bitUnknown}, {Temp.Path("Missing.so"), bitUnknown}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        EXPECT_EQ(TBridgedPlugin::CheckBitSize(VSTInfo(C.File)), C.Bits);
        TBridgedPlugin Plugin(&Host, VSTInfo(C.File), BridgedBlockProps());
        EXPECT_EQ(Plugin.BridgeProcessHandle, InvalidBridgeProcess);
        EXPECT_FALSE(Plugin.IsValid);
        TStereo Out;
        // A marker value: the checks below find it unchanged, so a plugin without a program leaves
        // the caller's buffer as it was instead of clearing it.
        std::fill(Out.L.begin(), Out.L.end(), 0.125f);
        float* Outputs[2] = {Out.L.data(), Out.R.data()};
        {
            AudioThreadScope Audio;
            Plugin.ProcessSeparated(nullptr, Outputs, BridgedBlock);
        }
        EXPECT_EQ(Out.L[0], 0.125f);
        EXPECT_EQ(Out.L[BridgedBlock - 1], 0.125f);
    }
}

namespace {

// One way for the bridge program to fail, with what the host should see of it. Name becomes the
// last part of the test's name. Disconnects separates a fault that ends the plugin for good from
// one after which its sound returns.
struct TFaultCase {
    const char* Name;
    TProcessFault Fault;
    bool Disconnects;
    bool TimesOut; // on Destroy
    // Times the owner is told of a stall; -1 either: a program that crashes may miss the
    // deadline while it ends.
    int Stalls;
};

class BridgedPluginFault : public BridgedPlugin, public ::testing::WithParamInterface<TFaultCase> {};

constexpr uint32_t FaultDeadline = 500;
// A block waits its deadline at most; what the machine adds to it stays well below this.
constexpr int64_t DeadlineSlackMs = 800;

int64_t ElapsedMs(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

TEST_P(BridgedPluginFault, CostsSilenceForItsSlotOnly)
{
    const TFaultCase& C = GetParam();
    // Replaces the fixture's five seconds with half a second. Declared before the plugins, it is
    // undone after they are destroyed, so their shutdown still runs under it.
    TScopedOverride<uint32_t> Short{BridgedProcessDeadline, FaultDeadline};
    // The healthy plugin reports to a host of its own, so its stalls can be told from those of the
    // faulty one.
    TBridgedHost GainHost;
    // Stays at -1 until the callback runs. It must outlive Faulty, whose callback holds a
    // reference to it.
    std::atomic<int> Reason{-1};
    auto Faulty = std::make_unique<TBridgedPlugin>(&Host, TestVSTInfo("Faults"), BridgedBlockProps(),
                                                   TBridgedPlugin::TNotifyEvent{},
                                                   [&Reason](TBridgedPlugin&, int R) { Reason = R; });
    TBridgedPlugin Gain(&GainHost, TestVSTInfo("Effect"), BridgedBlockProps());
    ASSERT_TRUE(Faulty->IsValid);
    ASSERT_TRUE(Gain.IsValid);
    // Noted while the plugin lives, because the checks for leftovers come after it is destroyed.
    const pid_t Pid = PidOf(Faulty->BridgeProcessHandle);
    const std::string Address = Faulty->Bridge().Address();
    ASSERT_GT(Pid, 0);
    Gain.SetParamValue(0, 0.5f, false, false);
    Gain.SetActive(true);
    Faulty->SetActive(true);
    // Three blocks' worth of the deadline.
    Faulty->SetParamValue(1, 3 * FaultDeadline / 1000.0f, false, false);
    // Set last, after the duration in parameter 1 (3 * 500 / 1000 = 1.5, in seconds), so the fault
    // finds its length in place when it strikes.
    Faulty->SetParamValue(0, FaultParam(C.Fault), false, false);

    TNoise Noise;
    int Silent = 0, AfterEnd = 0;
    bool Resumed = false;
    const auto Started = std::chrono::steady_clock::now();
    // Goes on for three blocks after the outcome is known, to see that it lasts. The 20 seconds
    // end the loop if there is no outcome.
    for (int Block = 0; AfterEnd < 3 && ElapsedMs(Started) < 20000; ++Block) {
        const TStereo In = Noise.Next();
        const auto Sent = std::chrono::steady_clock::now();
        const TStereo Out = RunBlock(*Faulty, In);
        EXPECT_LE(ElapsedMs(Sent), FaultDeadline + DeadlineSlackMs) << "block " << Block;
        // The sleep is meant to strike once. With the fault cleared after the first block, the
        // plugin can play again when it wakes.
        if (Block == 0 && C.Fault == FaultSleep)
            Faulty->SetParamValue(0, FaultParam(FaultNone), false, false);
        if (Out.IsSilent()) {
            ++Silent;
            // Silence must be one stretch at the start: once sound is back, another silent block
            // is a failure.
            EXPECT_FALSE(Resumed) << "block " << Block;
        } else {
            // Faults passes its input through, so a block that is not silent must equal it
            // exactly; partly filled or stale output would fail here.
            EXPECT_TRUE(Out == In) << "block " << Block;
            Resumed = true;
        }
        // The healthy plugin plays in every round, right after the faulty one, and must stay exact
        // even when that one has just waited out its deadline.
        ASSERT_TRUE(RunBlock(Gain, In) == Scaled(In, 0.5f)) << "block " << Block;
        // The condition holds from the start: this gives pending notifications a turn, with
        // nothing to wait for.
        PumpUntil([] { return true; });
        if (C.Disconnects ? Reason >= 0 : Resumed)
            ++AfterEnd;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(Silent, 1);
    EXPECT_EQ(Resumed, !C.Disconnects);
    EXPECT_EQ(Reason.load(), C.Disconnects ? 0 : -1);
    EXPECT_EQ(Faulty->IsValid, !C.Disconnects);
    if (C.Disconnects) {
        // Later blocks do not wait.
        const auto Sent = std::chrono::steady_clock::now();
        EXPECT_TRUE(RunBlock(*Faulty, Noise.Next()).IsSilent());
        // A block that waited for an answer would take the full 500 ms.
        EXPECT_LT(ElapsedMs(Sent), int64_t(FaultDeadline));
    }
    if (C.Stalls >= 0) {
        EXPECT_EQ(Host.Disabled[BridgedReasonStalled], C.Stalls);
    }
    // Also bounds the crash, whose count is left open above. Several late blocks in a row are
    // still told as one stall.
    EXPECT_LE(Host.Disabled[BridgedReasonStalled], 1);

    // Destroyed here and not at the end of the scope, because the log line, the process and the
    // named objects are judged by what the destructor leaves behind.
    Faulty.reset();
    EXPECT_EQ(Host.Logged("Bridge process destruction timed out"), C.TimesOut);
    // Also fails for a program that has ended but was not reaped, since that one still counts as a
    // child.
    EXPECT_FALSE(IsChildLeft(Pid));
    EXPECT_TRUE(ListNamedObjects(Address + "_").empty());
    EXPECT_EQ(GainHost.Disabled[BridgedReasonStalled], 0);
}

INSTANTIATE_TEST_SUITE_P(Fakes, BridgedPluginFault,
                         ::testing::Values(TFaultCase{"Crash", FaultCrash, true, false, -1},
                                           TFaultCase{"Hang", FaultHang, true, true, 1},
                                           TFaultCase{"Sleep", FaultSleep, false, false, 1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(BridgedPlugin, APluginThatCrashesOnLoadLeavesNothingRunning)
{
    auto Plugin = std::make_unique<TBridgedPlugin>(&Host, TestVSTInfo("CrashOnLoad"), BridgedBlockProps());
    EXPECT_FALSE(Plugin->IsValid);
    // The handle outlives the failed load: a pid above 0 shows that a program was started, unlike
    // for files that are no library.
    const pid_t Pid = PidOf(Plugin->BridgeProcessHandle);
    ASSERT_GT(Pid, 0);
    TStereo Out = RunBlock(*Plugin, Sine(0));
    // Out starts as zeros, so this excludes sound but does not tell written silence from untouched
    // buffers.
    EXPECT_TRUE(Out.IsSilent());
    Plugin.reset();
    EXPECT_FALSE(IsChildLeft(Pid));
    EXPECT_FALSE(Host.Logged("Bridge process destruction timed out"));
}

TEST_F(BridgedPlugin, ARealPluginMatchesItselfInProcess)
{
    // The plugin must be installed on the machine; without it the validity checks below end the
    // test.
    const std::string File = "/usr/lib/vst/3BandEQ-vst.so";
    TBridgedPlugin Bridged(&Host, VSTInfo(File), BridgedBlockProps());
    TVSTPlugin Local(nullptr, VSTInfo(File), BridgedBlockProps(), 0);
    ASSERT_TRUE(Bridged.IsValid);
    ASSERT_TRUE(Local.IsValid);
    EXPECT_EQ(Bridged.Name, Local.Name);
    EXPECT_EQ(Bridged.VendorName(), Local.VendorName());
    ASSERT_EQ(Bridged.NumParams, 6);
    int32_t Master = -1;
    for (int32_t I = 0; I < Bridged.NumParams; ++I) {
        EXPECT_EQ(Bridged.GetParamName(I), Local.GetParamName(I));
        EXPECT_EQ(Bridged.GetParamValueStr(I, false), Local.GetParamValueStr(I, false));
        if (Bridged.GetParamName(I) == "Master")
            Master = I;
    }
    ASSERT_GE(Master, 0);

    // Saved before any change, as the state to come back to.
    TMemoryStream Neutral;
    Bridged.SaveRestore(Neutral, true);
    // Master's range is ±24 dB.
    for (TBaseAudioPlugin* P : {static_cast<TBaseAudioPlugin*>(&Bridged), static_cast<TBaseAudioPlugin*>(&Local)}) {
        // The normalized value 0.25 means -24 + 0.25 * 48 = -12 dB, the level measured below; 0.5
        // would be 0 dB.
        P->SetParamValue(Master, 0.25f, false, false);
        P->SetActive(true);
    }
    Bridged.RetrieveParamInfo(true);
    EXPECT_EQ(Bridged.GetParamValueStr(Master, false), Local.GetParamValueStr(Master, false));
    TMemoryStream Lowered;
    Bridged.SaveRestore(Lowered, true);

    // Returns the bridged plugin's gain in dB and, on the way, checks each block against the local
    // plugin. Both therefore advance together. Of 80 blocks the last 40 are summed, 10240 samples
    // a channel; the sums are of squares, hence 10 and not 20 before the logarithm.
    auto Level = [&](int32_t Blocks) {
        double InSum = 0, OutSum = 0;
        for (int32_t Block = 0; Block < Blocks; ++Block) {
            const TStereo In = Sine(Block);
            const TStereo Out = RunBlock(Bridged, In);
            ResetFPU();
            ResetMXCSR();
            EXPECT_TRUE(Out == RunBlock(Local, In, false)) << "block " << Block;
            // Past the filters' settling.
            if (Block >= Blocks / 2)
                for (int32_t I = 0; I < BridgedBlock; ++I) {
                    InSum += double(In.L[size_t(I)]) * In.L[size_t(I)];
                    OutSum += double(Out.L[size_t(I)]) * Out.L[size_t(I)];
                }
        }
        return 10 * std::log10(OutSum / InSum);
    };
    EXPECT_NEAR(Level(80), -12.0, 0.1);

    // Each state on both sides, so that the two plugins go on alike.
    const auto LoadBoth = [&](TMemoryStream& State) {
        State.SetPosition(0);
        Bridged.SaveRestore(State, false);
        Bridged.RetrieveParamInfo(true);
        // The bytes saved through the bridge are loaded directly in process, so both sides must
        // use the same format. A failed assertion leaves this lambda, not the test.
        ASSERT_TRUE(Local.LoadCompleteState(static_cast<const uint8_t*>(State.Memory()), size_t(State.GetSize())));
    };
    LoadBoth(Neutral);
    EXPECT_FLOAT_EQ(Bridged.GetParamValue(Master, false), 0.5f);
    LoadBoth(Lowered);
    EXPECT_FLOAT_EQ(Bridged.GetParamValue(Master, false), 0.25f);
    // Measured again after the restore, so the state must have reached the sound and not just the
    // value shown.
    EXPECT_NEAR(Level(80), -12.0, 0.1);
}
