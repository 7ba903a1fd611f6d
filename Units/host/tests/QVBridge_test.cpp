// The bridge program, started by the launcher as the host starts it, serving the test plugins
// and a real one to a server plugin bridge on the test thread.
#include <poll.h>
#include <sys/syscall.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/SysTools.h"
#include "Units/host/BridgedPlugCallbacks.h"
#include "Units/host/QVBridgeIntf.h"
#include "Units/host/VSTPlug.h"
#include "Units/host/tests/BridgeTestKit.h"
#include "Units/host/tests/plugins/VST2Faults.h"
#include "Units/host/tests/plugins/VST2Vendor.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

using namespace vntest;

// The bridge folder is given as UTF-8 and widened here, because BridgeLoader takes the program
// path as UTF-16.
const std::u16string QVBridgeProgram = Utf8ToUtf16(VN_PROGRAM_FOLDER "System/Tools/Bridge/") + BridgeProgram64;
constexpr uint32_t BridgedFrames = 256;

// Keep the rate, block size and tempo equal to those Activate and ProcessBlock write into their
// own structs: loading, activation and each block carry them separately.
TAudioProps BlockProps()
{
    TAudioProps P;
    P.SampleRate = 44100;
    P.BlockSize = int32_t(BridgedFrames);
    P.Tempo = 120;
    P.TimeSig = {16, 4, 96};
    return P;
}

std::string BridgedTestFile(const std::string& Name) { return std::string(VN_TEST_VST_PLUGINS) + Name + ".so"; }

// The host and plugin the callbacks reach, each call a line.
class TCallbackRecorder : public TAudioPluginHostIf, public TBridgeCallbackTarget {
public:
    // Returns a copy made under the lock, so a test can walk the lines while further calls are
    // being recorded.
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> Held(Lock);
        return FCalls;
    }
    // Only a complete line matches, arguments included.
    bool Heard(const std::string& Line) const
    {
        const std::vector<std::string> All = Calls();
        return std::find(All.begin(), All.end(), Line) != All.end();
    }
    void OnProcessingDisabled(int32_t Reason) override { Say("OnProcessingDisabled " + std::to_string(Reason)); }
    bool IsPluginValid() const override { return true; }
    void PluginParamChanged(int32_t Index, float Value) override
    {
        // std::to_string prints a float with six decimals, so a value of 0.5 has to be looked for
        // as "0.500000".
        Say("PluginParamChanged " + std::to_string(Index) + " " + std::to_string(Value));
    }
    // This call and the latency one below leave no line, so they cannot upset a test that counts
    // or compares the recorded calls.
    void RetrieveEditorProperties() override {}
    void SetPluginLatency(uint32_t) override {}
    void DoStuffChanged(TStuffChangedSet Changed, bool) override { Say("DoStuffChanged " + std::to_string(Changed)); }

private:
    // The only place that appends, under the same lock Calls takes for its copy.
    void Say(const std::string& Line)
    {
        std::lock_guard<std::mutex> Held(Lock);
        FCalls.push_back(Line);
    }
    mutable std::mutex Lock;
    std::vector<std::string> FCalls;
};

class QVBridge : public ::testing::Test {
protected:
    QVBridge()
    {
        // Recorder is passed both as plugin host and as callback target, so what either side is
        // told ends up in one list in order of arrival. The handler is set before a test starts
        // the bridge, so no message can come in without it.
        Bridge.FOnReceiveMessage = [this](TBridge&, int, TBridgeMessage& Msg) {
            HandleBridgeCallback(Bridge, Msg, Recorder, Recorder);
        };
    }
    // Disconnecting comes first because it is what makes the program end. Process is still invalid
    // when a test never called Start or launched the program another way, and then there is
    // nothing to wait for.
    ~QVBridge() override
    {
        Bridge.Disconnect(2);
        if (Process != InvalidBridgeProcess) {
            // It ends with its bridge; one that does not is a failure, and is not left behind.
            pollfd P{Process, POLLIN, 0};
            // A pidfd becomes readable when its process ends, so poll returns 1 then and 0 after
            // ten seconds.
            EXPECT_EQ(poll(&P, 1, 10000), 1) << "the bridge program did not end";
            siginfo_t Info{};
            // Without the kill, the waitid below would block for as long as the program keeps
            // running.
            if (P.revents == 0)
                syscall(SYS_pidfd_send_signal, Process, SIGKILL, nullptr, 0);
            waitid(idtype_t(P_PIDFD), id_t(Process), &Info, WEXITED);
            // A program that crashed, or was killed above, is reported as CLD_KILLED or
            // CLD_DUMPED. So a crash during shutdown fails the test even though the program ended
            // in time.
            EXPECT_EQ(Info.si_code, CLD_EXITED);
            close(Process);
        }
    }

    // The server end is started before the program is launched with its address, and the program
    // then has ten seconds to connect.
    void Start()
    {
        Bridge.Start();
        Process = BridgeLoader().Add(QVBridgeProgram, BuildBridgeCommandLine(Bridge.Address(), false), {});
        ASSERT_NE(Process, InvalidBridgeProcess);
        Bridge.WaitForConnection(10000);
        ASSERT_TRUE(Bridge.IsConnected());
    }

    // Hands back the program's answer instead of asserting on it, so the same helper serves the
    // tests that expect a refusal.
    bool Load(const std::string& File, int32_t Kind = 0, int32_t Flags = 0, uint32_t ID = 0)
    {
        TAudioPluginInfo Info;
        Info.Kind = Kind;
        Info.Flags = Flags;
        Info.VSTPluginID = ID;
        SetAudioPluginText(Info.Filename, File);
        return Bridge.Send_LoadPlugin(Info, BlockProps());
    }

    // Marks only entry 0 of the inputs and outputs active. The tests call it after Load and before
    // their first ProcessBlock.
    void Activate()
    {
        TBridgeProcessProps P;
        P.SampleRate = 44100;
        P.BlockSize = BridgedFrames;
        P.Tempo = 120;
        P.InputsActive[0] = P.OutputsActive[0] = 1;
        Bridge.Send_SetActive(true, P);
    }

    // One block through the program: In on both inputs; the left output back.
    std::vector<float> ProcessBlock(const std::vector<float>& In, bool& Acknowledged)
    {
        using namespace BridgeProcessData;
        // Two inputs followed by two outputs, each a run of 256 floats.
        constexpr uint32_t Channels = 4;
        Bridge.ResizeShareIfNecessary(BridgeShareProcess, BridgeProcessShareSize(BridgedFrames, Channels, 0), false);
        // Fetched after the resize, and again after the block, so that no pointer from before a
        // change of the share is used.
        uint8_t* D = Bridge.GetData(BridgeShareProcess);
        // Clears the header only. The inputs are written in full below, while the output area
        // keeps its old content until the program fills it.
        std::memset(D, 0, BuffersAt);
        TBridgeProcessProps P;
        P.SampleRate = 44100;
        P.BlockSize = BridgedFrames;
        P.Tempo = 120;
        WriteBridgeProcessProps(D + PropsAt, P);
        PutLE32(D + EventOffsetAt, uint32_t(BridgeEventOffset(BridgedFrames, Channels)));
        PutLE32(D + LengthAt, BridgedFrames);
        // Channel C starts C * 256 floats into the buffers, so sample 5 of the second input lies
        // (256 + 5) * 4 = 1044 bytes after BuffersAt. A short In is padded with silence: {0.5f}
        // becomes one sample and 255 zeros.
        for (uint32_t C = 0; C < 2; ++C)
            for (uint32_t I = 0; I < BridgedFrames; ++I)
                PutLE32(D + BuffersAt + (C * BridgedFrames + I) * 4, FloatToBits(I < In.size() ? In[I] : 0.0f));
        Acknowledged = Bridge.Send_Process(10000);
        D = Bridge.GetData(BridgeShareProcess);
        std::vector<float> Out(BridgedFrames);
        // The left output is channel 2, which starts 2 * 256 * 4 = 2048 bytes after BuffersAt. The
        // right output is not read.
        for (uint32_t I = 0; I < BridgedFrames; ++I)
            Out[I] = GetLEF32(D + BuffersAt + (2 * BridgedFrames + I) * 4);
        return Out;
    }

    std::string ParamName(int I) const
    {
        return Utf16ToUtf8(ReadBridgeText(Bridge.ParamInfo + I * BridgeParamValue::Size + BridgeParamValue::NameAt,
                                          BridgeShortNameLen));
    }
    std::string ParamText(int I) const
    {
        return Utf16ToUtf8(ReadBridgeText(Bridge.ParamInfo + I * BridgeParamValue::Size + BridgeParamValue::ValueStrAt,
                                          BridgeShortNameLen));
    }
    float ParamValue(int I) const
    {
        return GetLEF32(Bridge.ParamInfo + I * BridgeParamValue::Size + BridgeParamValue::ValueAt);
    }
    uint32_t InfoField(int64_t At) const { return GetLE32(Bridge.PluginInfo + At); }
    std::string InfoText(int64_t At, int64_t Len) const { return Utf16ToUtf8(ReadBridgeText(Bridge.PluginInfo + At, Len)); }

    // Declared before Bridge, so it is destroyed after it: the bridge's message handler refers to
    // it.
    TCallbackRecorder Recorder;
    TWrapperBridge Bridge{""};
    // A pidfd, which is why the destructor can poll it, signal it and wait on it.
    TBridgeProcessHandle Process = InvalidBridgeProcess;
};

// Frame0 counts from the start of the signal, so consecutive blocks join without a jump in phase:
// block 1 begins at frame 256.
std::vector<float> BridgedSine(size_t Frame0)
{
    std::vector<float> S(BridgedFrames);
    for (size_t I = 0; I < BridgedFrames; ++I)
        S[I] = float(0.5 * std::sin(2 * M_PI * 1000 * double(Frame0 + I) / 44100));
    return S;
}

// The pid a pidfd stands for.
std::string ProcessIdOf(int PidFd)
{
    // For a pidfd, the kernel adds a "Pid:" line to the descriptor's fdinfo entry.
    std::ifstream Info("/proc/self/fdinfo/" + std::to_string(PidFd));
    // Searching backwards from position 0 can match only at the start of the line, so "NSpid:" is
    // passed over. atoi skips the tab before the number.
    for (std::string Line; std::getline(Info, Line);)
        if (Line.rfind("Pid:", 0) == 0)
            return std::to_string(std::atoi(Line.c_str() + 4));
    // No child can have pid 0, so the caller's check for a positive number catches this.
    return "0";
}

bool IsGoneOrZombie(pid_t Pid)
{
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    // Without a readable stat entry the process no longer exists.
    if (!std::getline(Stat, Line))
        return true;
    // The command name stands in parentheses and may itself hold spaces or a ')', so the search is
    // for the last one. The state letter follows after a space: in "12 (a b) Z 1" the bracket is
    // at 7 and the 'Z' at 9.
    const size_t Close = Line.rfind(')');
    return Close != std::string::npos && Close + 2 < Line.size() && Line[Close + 2] == 'Z';
}

} // namespace

TEST_F(QVBridge, LoadingATestEffectFillsThePluginInformation)
{
    Start();
    ASSERT_TRUE(Load(BridgedTestFile("Effect")));
    namespace PI = BridgePluginInfo;
    EXPECT_EQ(InfoText(PI::NameAt, BridgeMidNameLen), "Effect");
    EXPECT_EQ(InfoText(PI::VendorNameAt, BridgeMidNameLen), "Testbench");
    EXPECT_EQ(InfoField(PI::MagicAt), 0x54457831u);
    ASSERT_EQ(InfoField(PI::NumParamsAt), 3u);
    EXPECT_EQ(InfoField(PI::NumPresetsAt), 1u);
    EXPECT_EQ(ParamName(2), "Param 2");
    EXPECT_FLOAT_EQ(ParamValue(0), 1.0f);
    // Two pins without properties make one stereo bus each way.
    ASSERT_EQ(InfoField(PI::NumInputsAt), 1u);
    ASSERT_EQ(InfoField(PI::NumOutputsAt), 1u);
    EXPECT_EQ(GetLE32(Bridge.InputsInfo + BridgeBusProperties::NumChannelsAt), 2u);
    EXPECT_EQ(InfoField(PI::FlagsAt) & BridgePluginFlagGenerator, 0u);

    // The new value shows in the shared block only once the program has been asked to refresh the
    // parameters.
    Bridge.Send_SetParamValue(0, 0.25f, 0);
    Bridge.Send_UpdateInfo(BridgeUpdateParams);
    EXPECT_FLOAT_EQ(ParamValue(0), 0.25f);

    const int64_t Size = Bridge.Send_SaveState(BridgeStateComplete);
    EXPECT_EQ(Size, 12);
    // Moves the value away from the saved one, so the 0.25 read below can only have come from the
    // restored state.
    Bridge.Send_SetParamValue(0, 1.0f, 0);
    Bridge.Send_LoadState(BridgeStateComplete, Size);
    Bridge.Send_UpdateInfo(BridgeUpdateParams);
    EXPECT_FLOAT_EQ(ParamValue(0), 0.25f);

    std::vector<uint32_t> Values(1000), Back(1000);
    for (uint32_t I = 0; I < 1000; ++I)
        Values[I] = I * 3 + 1;
    // Addresses in this process mean nothing to the program, so the values themselves have to
    // cross the bridge in each direction. Back starts as zeros and can match only if they did.
    EXPECT_EQ(Bridge.Send_VendorSpecific(BridgeVendorWriteValues, 1000, int64_t(intptr_t(Values.data())), 0), 1000);
    EXPECT_EQ(Bridge.Send_VendorSpecific(BridgeVendorReadValues, 1000, int64_t(intptr_t(Back.data())), 0), 1000);
    EXPECT_EQ(Back, Values);
}

TEST_F(QVBridge, AShellLoadsItsSubPluginAndReplacesTheShellList)
{
    Start();
    TShellPluginInfoList Known;
    // An entry from before the load. Were the new list merged into it, the count below would be 4.
    Known.Add(u"Old", 0, 1, TGUID{}, 2, 2);
    TAudioPluginInfo Info;
    Info.Flags = 2;
    Info.VSTPluginID = 0x53684232;
    Info.PluginList = &Known;
    SetAudioPluginText(Info.Filename, BridgedTestFile("Shell"));
    ASSERT_TRUE(Bridge.Send_LoadPlugin(Info, BlockProps()));
    EXPECT_EQ(InfoField(BridgePluginInfo::MagicAt), 0x53684232u);
    EXPECT_NE(InfoField(BridgePluginInfo::FlagsAt) & BridgePluginFlagShell, 0u);
    ASSERT_EQ(Known.Count(), 3);
    EXPECT_EQ(Known.GetItems(1)->Name, u"Shell Beta");
    EXPECT_EQ(Known.GetItems(1)->ID, 0x53684232);
}

TEST_F(QVBridge, WhatCannotBeLoadedHereIsRefused)
{
    Start();
    EXPECT_FALSE(Load(BridgedTestFile("Missing")));
    EXPECT_FALSE(Load(BridgedTestFile("ThrowOnOpen")));
    // VST3 classes come with the VST3 host, DirectX never.
    EXPECT_FALSE(Load(BridgedTestFile("Effect"), 7));
    EXPECT_FALSE(Load(BridgedTestFile("Effect"), 1));
    // The same program still loads a good plugin after four refusals.
    EXPECT_TRUE(Load(BridgedTestFile("Effect")));
}

TEST_F(QVBridge, ThePluginsOwnChangesReachTheHost)
{
    Start();
    ASSERT_TRUE(Load(BridgedTestFile("Effect")));
    EXPECT_EQ(Bridge.Send_VendorSpecific(TestVendorMoveParam, 0, 0, 0), 1);
    // Key names on their own, then parameters and presets. The parameter's news comes another
    // way, so it may arrive before or after them.
    ASSERT_TRUE(PumpUntil(
        [this] { return Recorder.Heard("DoStuffChanged 3") && Recorder.Heard("PluginParamChanged 1 0.500000"); }));
    // The parameter line has no fixed place, so it is taken out before the other two are compared
    // in order.
    std::vector<std::string> Stuff = Recorder.Calls();
    std::erase(Stuff, "PluginParamChanged 1 0.500000");
    EXPECT_EQ(Stuff, (std::vector<std::string>{"DoStuffChanged 4", "DoStuffChanged 3"}));
    // std::erase removes every copy of the parameter line, so only this count would show that it
    // came twice.
    EXPECT_EQ(Recorder.Calls().size(), 3u);
}

TEST_F(QVBridge, AThrowingBlockIsAcknowledgedAndDisablesProcessing)
{
    Start();
    ASSERT_TRUE(Load(BridgedTestFile("Faults")));
    Activate();
    bool Acknowledged = false;
    EXPECT_EQ(ProcessBlock({0.5f}, Acknowledged)[0], 0.5f);
    EXPECT_TRUE(Acknowledged);
    // Parameter 0 selects the fault, which strikes in the next block rather than here.
    Bridge.Send_SetParamValue(0, FaultParam(FaultThrow), 0);
    ProcessBlock({0.5f}, Acknowledged);
    EXPECT_TRUE(Acknowledged);
    EXPECT_TRUE(PumpUntil([this] { return Recorder.Heard("OnProcessingDisabled 0"); }));
    // Processing is disabled by now, yet the block still has to be answered, or the host would
    // wait out its timeout on each one.
    ProcessBlock({0.5f}, Acknowledged);
    EXPECT_TRUE(Acknowledged);
}

TEST_F(QVBridge, ARealPluginMatchesItselfInProcess)
{
    Start();
    const std::string File = "/usr/lib/vst/3BandEQ-vst.so";
    ASSERT_TRUE(Load(File));
    TAudioPluginInfo Info;
    SetAudioPluginText(Info.Filename, File);
    // The same file opened in this process serves as the reference for names, texts, values and
    // sound.
    TVSTPlugin Local(nullptr, Info, BlockProps(), 0);
    ASSERT_TRUE(Local.IsValid);

    // Master and Low moved the same way on both sides.
    for (const auto& [Index, Value] : {std::pair{3, 0.3f}, std::pair{0, 0.7f}}) {
        Local.SetParamValue(Index, Value, false, false);
        Bridge.Send_SetParamValue(Index, Value, 0);
    }
    Bridge.Send_UpdateInfo(BridgeUpdateParams);
    EXPECT_EQ(InfoText(BridgePluginInfo::NameAt, BridgeMidNameLen), Local.Name);
    EXPECT_EQ(InfoText(BridgePluginInfo::VendorNameAt, BridgeMidNameLen), Local.VendorName());
    ASSERT_EQ(int32_t(InfoField(BridgePluginInfo::NumParamsAt)), Local.NumParams);
    for (int32_t I = 0; I < Local.NumParams; ++I) {
        EXPECT_EQ(ParamName(I), Local.GetParamName(I));
        EXPECT_EQ(ParamText(I), Utf16ToUtf8(Local.GetParamValueStr(I, false)));
        // Compared exactly, since passing through the bridge must not change a bit of the value.
        EXPECT_EQ(ParamValue(I), Local.GetParamValue(I, false));
    }

    Activate();
    // Switched off and on so that it enters the first block freshly activated, like the bridged
    // one.
    Local.SetActive(false);
    Local.SetActive(true);
    std::vector<float> L(BridgedFrames), R(BridgedFrames), OutL(BridgedFrames), OutR(BridgedFrames);
    float* Inputs[2] = {L.data(), R.data()};
    float* Outputs[2] = {OutL.data(), OutR.data()};
    // 40 blocks of 256 frames, about 0.23 seconds. State the plugin carries from block to block
    // has to agree too, not just the first answer.
    for (size_t Block = 0; Block < 40; ++Block) {
        const std::vector<float> In = BridgedSine(Block * BridgedFrames);
        bool Acknowledged = false;
        const std::vector<float> Bridged = ProcessBlock(In, Acknowledged);
        ASSERT_TRUE(Acknowledged);
        // Both vectors already hold 256 samples, so the copy reuses their storage and the pointers
        // in Inputs stay valid.
        L = R = In;
        // The comparison is bit for bit, so the local plugin must not run under floating-point
        // modes left over from the previous block.
        ResetFPU();
        ResetMXCSR();
        Local.ProcessSeparated(Inputs, Outputs, int32_t(BridgedFrames));
        ASSERT_EQ(std::memcmp(Bridged.data(), OutL.data(), BridgedFrames * sizeof(float)), 0) << "block " << Block;
    }
}

TEST_F(QVBridge, TheProgramDiesWithThePlaceThatStartedIt)
{
    // Only the server end is started here. Process stays invalid, so the destructor does not wait
    // for a program that is not this process's child.
    Bridge.Start();
    // PidPipe brings the program's pid back to the test. Gate carries no data: the starter's read
    // on it returns once the test closes the write end.
    int PidPipe[2], Gate[2];
    ASSERT_EQ(pipe(PidPipe), 0);
    ASSERT_EQ(pipe(Gate), 0);
    // A process of its own starts the program, says its pid, and ends when the gate closes.
    const pid_t Starter = fork();
    if (Starter == 0) {
        close(PidPipe[0]);
        // The starter's own copy of the write end has to go, or its read below would never see the
        // end of the pipe.
        close(Gate[1]);
        const TBridgeProcessHandle Child =
            BridgeLoader().Add(QVBridgeProgram, BuildBridgeCommandLine(Bridge.Address(), false), {});
        const std::string Pid = Child >= 0 ? ProcessIdOf(Child) : "0";
        [[maybe_unused]] const ssize_t Written = write(PidPipe[1], Pid.c_str(), Pid.size() + 1);
        char Byte;
        [[maybe_unused]] const ssize_t Read = read(Gate[0], &Byte, 1);
        // _exit leaves without running destructors or the test framework's shutdown, which belong
        // to the parent.
        _exit(0);
    }
    close(PidPipe[1]);
    close(Gate[0]);
    char Text[32] = {};
    // One byte is held back, so Text always ends with a zero for atoi.
    ASSERT_GT(read(PidPipe[0], Text, sizeof Text - 1), 0);
    close(PidPipe[0]);
    const pid_t Child = pid_t(std::atoi(Text));
    ASSERT_GT(Child, 0);
    // The program has to be seen running and connected first, or its absence at the end would
    // prove nothing.
    Bridge.WaitForConnection(10000);
    EXPECT_TRUE(Bridge.IsConnected());
    // Lets the starter end. The bridge on this side is still up, so the program's end is owed to
    // its starter and not to a disconnect.
    close(Gate[1]);
    waitpid(Starter, nullptr, 0);
    // Gone, or a zombie no one reaps in this container: either way no longer running.
    EXPECT_TRUE(PumpUntil([Child] { return IsGoneOrZombie(Child); }, 10000));
}
