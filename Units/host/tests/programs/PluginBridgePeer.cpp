// The other process of the plugin bridge tests: a client plugin bridge on the address given with
// -address that plays a bridged plugin from a script. It prints what the host sent ("load ...",
// "process ..." and "done" when the block is through, "param ...", "loadstate ...", "vendor ...")
// and answers from these commands on its standard input, one a line (each answered "ok"):
//   plugin NAME PARAMS PRESETS INPUTS OUTPUTS INEVENTS OUTEVENTS   what LoadPlugin reports
//   shell N          LoadPlugin replaces the host's shell list with N entries "Sub I", ID 100 + I
//   events N         Process answers N output events, of every kind in turn
//   delay MS         Process acknowledges MS ms late
//   state N          SaveState leaves N bytes (I & 0xFF) at the start of share 6
//   lie WHAT         params | events | state | shell: a count, offset or size beyond its share
//   call CMD P0 P1 [TEXT]   send a callback (GUI thread, wants a reply); prints "reply OK P0 TEXT"
//   process          send the host a process call; prints "processed ACKNOWLEDGED"
// It prints "disabled REASON" when the host reports ProcessingDisabled.
//   exit             close the bridge and end (also at the end of the input)
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Units/host/BridgedPlug.h"
#include "Units/host/tests/programs/PeerLoop.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {
using peerloop::Say;

// What the next answers will contain. Run fills it from the command lines; AnswerLoad,
// AnswerProcess and the save-state case of Handle read it. The defaults describe a plugin without
// parameters, presets or busses that adds no events.
struct TScript {
    std::string Name = "Plain";
    // In the order of the "plugin" command: parameters, presets, inputs, outputs, input event
    // busses, output event busses. AnswerLoad's size, count and table code all index by this
    // order.
    uint32_t Counts[6] = {};
    // -1 leaves the host's shell list alone, while 0 replaces it with an empty one.
    int Shell = -1;
    uint32_t Events = 0;
    int DelayMs = 0;
    int64_t State = 0;
    std::string Lie;
} Script;
// Guards Script, so that a handler never sees a name from one "plugin" command with counts from
// another.
std::mutex ScriptLock;

// Keeps the printed lines plain ASCII. Each UTF-16 unit from 0x80 up becomes one '?', so a
// character stored as a surrogate pair gives two.
std::string Narrow(const std::u16string& Text)
{
    std::string S;
    for (char16_t C : Text)
        S += C < 0x80 ? char(C) : '?';
    return S;
}

// First prints what the host asked for, then lays out the plugin info share as a fixed header
// followed by six tables without gaps, and last may rewrite the shell list. The printing has to
// come first, because the shell list it shows is in the share that is rewritten.
void AnswerLoad(TWrapperBridge& B, TBridgeMessage& Msg)
{
    using namespace BridgeLoadPluginInfo;
    const uint8_t* L = B.LoadInfo;
    TBridgeProcessProps P = ReadBridgeProcessProps(L + ProcessPropsAt);
    std::ostringstream Out;
    Out << "load " << GetLE32(L + KindAt) << " " << Narrow(ReadBridgeText(L + NameAt, BridgeLongNameLen)) << " "
        << Narrow(ReadBridgeText(L + FilenameAt, BridgeLongNameLen)) << " " << ReadBridgeGUID(L + GUIDAt).D1 << " "
        << GetLE32(L + FlagsAt) << " " << GetLE32(L + VSTPluginIDAt) << " " << P.SampleRate << " " << P.BlockSize
        << " " << P.Tempo << " " << P.StepsPerBar << " " << P.StepsPerBeat << " " << P.PPQ << " "
        << Narrow(ReadBridgeText(L + HostVendorNameAt, BridgeMidNameLen)) << "|"
        << Narrow(ReadBridgeText(L + HostProductNameAt, BridgeMidNameLen)) << " " << GetLE32(L + ShellPluginCountAt)
        << " " << B.GetShareBlockSize(BridgeShareLoad);
    for (uint32_t I = 0; I < GetLE32(L + ShellPluginCountAt); ++I)
        Out << " " << Narrow(ReadBridgeText(L + ShellPluginsAt + I * EntrySize + EntryNameAt, BridgeLongNameLen));
    Say(Out.str());

    std::lock_guard<std::mutex> Held(ScriptLock);
    const TScript& S = Script;
    // Entry sizes in the order of Counts. With counts 2 3 1 1 0 0 the share needs the header, two
    // parameter entries, three preset names and two bus entries.
    const int64_t Entry[6] = {BridgeParamValue::Size, BridgePresetNameSize, BridgeBusProperties::Size,
                              BridgeBusProperties::Size, BridgeBusProperties::Size, BridgeBusProperties::Size};
    int64_t Needed = BridgePluginInfo::Size;
    for (int I = 0; I < 6; ++I)
        Needed += S.Counts[I] * Entry[I];
    B.ResizeShareIfNecessary(BridgeShareInfo, Needed, false);
    // Fetched after the resize, which may have moved the block.
    uint8_t* Info = B.PluginInfo;
    // Clears what an earlier, larger answer may have left, so short names and unset fields read as
    // zero. The bytes in front of NameAt are not touched.
    std::memset(Info + BridgePluginInfo::NameAt, 0, size_t(Needed - BridgePluginInfo::NameAt));
    {
        namespace PI = BridgePluginInfo;
        WriteBridgeText(Info + PI::NameAt, BridgeMidNameLen, Utf8ToUtf16(S.Name));
        WriteBridgeGUID(Info + PI::GUIDAt, TGUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}});
        PutLE32(Info + PI::MagicAt, 0x4D61676B);
        PutLE64(Info + PI::EditorHandleAt, 0x123456789ABCull);
        PutLE32(Info + PI::EditorWidthAt, 640);
        PutLE32(Info + PI::EditorHeightAt, 480);
        WriteBridgeText(Info + PI::VendorNameAt, BridgeMidNameLen, u"Vendor");
        WriteBridgeText(Info + PI::VendorUrlAt, BridgeLongNameLen, u"https://example.org");
        WriteBridgeText(Info + PI::VendorEmailAt, BridgeLongNameLen, u"mail@example.org");
        WriteBridgeText(Info + PI::SdkVersionAt, BridgeShortNameLen, u"2.4");
        WriteBridgeText(Info + PI::CategoryAsStringAt, BridgeShortNameLen, u"Synth");
        PutLE32(Info + PI::CanDoAt, 0x15);
        PutLE32(Info + PI::LatencyAt, 64);
        PutLE32(Info + PI::FlagsAt, BridgePluginFlagHasEditor | BridgePluginFlagGenerator);
        PutLE32(Info + PI::CurrentPresetAt, 2);
        // The stride is doubled because lengths count UTF-16 units and offsets count bytes.
        for (int K = 0; K < PI::KeyNameCount; ++K)
            WriteBridgeText(Info + PI::KeyNamesAt + K * BridgeShortNameLen * 2, BridgeShortNameLen,
                            Utf8ToUtf16("Key " + std::to_string(K)));
        const int64_t CountAt[6] = {PI::NumParamsAt,  PI::NumPresetsAt,          PI::NumInputsAt,
                                    PI::NumOutputsAt, PI::NumInputEventBussesAt, PI::NumOutputEventBussesAt};
        for (int I = 0; I < 6; ++I)
            PutLE32(Info + CountAt[I], S.Counts[I]);
        // Overwrites the true count only; the table behind it still has Counts[0] entries, and the
        // share is sized for those.
        if (S.Lie == "params")
            PutLE32(Info + PI::NumParamsAt, 1000000);
    }
    // At runs through all the tables in turn and is never reset, so each loop must advance it by
    // exactly the entry size used for Needed, or every later table shifts.
    uint8_t* At = Info + BridgePluginInfo::Size;
    for (uint32_t I = 0; I < S.Counts[0]; ++I, At += BridgeParamValue::Size) {
        WriteBridgeText(At + BridgeParamValue::NameAt, BridgeShortNameLen, Utf8ToUtf16("P" + std::to_string(I)));
        WriteBridgeText(At + BridgeParamValue::LblAt, BridgeShortNameLen, u"dB");
        WriteBridgeText(At + BridgeParamValue::ValueStrAt, BridgeShortNameLen, Utf8ToUtf16(std::to_string(I)));
        // The value and its text differ on purpose of telling them apart: parameter 50 has the
        // bits of 0.5 and the text "50".
        PutLE32(At + BridgeParamValue::ValueAt, FloatToBits(float(I) / 100));
    }
    for (uint32_t I = 0; I < S.Counts[1]; ++I, At += BridgePresetNameSize)
        WriteBridgeText(At, BridgeMidNameLen, Utf8ToUtf16("Preset " + std::to_string(I)));
    // Tables 2 to 5 are the four bus kinds, and the number goes into the name: "Bus 2.0" is the
    // first input, "Bus 5.1" the second output event bus.
    for (int Table = 2; Table < 6; ++Table)
        for (uint32_t I = 0; I < S.Counts[Table]; ++I, At += BridgeBusProperties::Size) {
            WriteBridgeAnsiName(At, "Bus " + std::to_string(Table) + "." + std::to_string(I));
            PutLE32(At + BridgeBusProperties::NumChannelsAt, 2);
            At[BridgeBusProperties::ActiveAt] = 1;
        }
    if (S.Shell >= 0 || S.Lie == "shell") {
        // A shell lie without a "shell" command has N = 0: the count says 1000 while no entry is
        // written.
        const uint32_t N = S.Shell < 0 ? 0 : uint32_t(S.Shell);
        B.ResizeShareIfNecessary(BridgeShareLoad, SizeFor(N), false);
        // Read again, since L may point to the block from before the resize.
        uint8_t* L6 = B.LoadInfo;
        PutLE32(L6 + ShellPluginCountAt, S.Lie == "shell" ? 1000 : N);
        for (uint32_t I = 0; I < N; ++I) {
            uint8_t* E = L6 + ShellPluginsAt + I * EntrySize;
            std::memset(E, 0, EntrySize);
            PutLE32(E + EntryKindAt, 0);
            PutLE32(E + EntryIDAt, 100 + I);
            WriteBridgeText(E + EntryNameAt, BridgeLongNameLen, Utf8ToUtf16("Sub " + std::to_string(I)));
            PutLE32(E + EntryNumInputsAt, 2);
            PutLE32(E + EntryNumOutputsAt, 2);
        }
    }
    Msg.SetParam(0, 1);
}

// Prints the host's block, then puts the scripted output events in the place of the input events.
// The input must be printed before that, as both use the same offset and count fields.
void AnswerProcess(TWrapperBridge& B)
{
    using namespace BridgeProcessData;
    uint8_t* D = B.ProcessData;
    const TBridgeProcessProps P = ReadBridgeProcessProps(D + PropsAt);
    const TTimeInfoRec T = ReadBridgeTimeInfo(D + TimeInfoAt);
    const uint32_t Offset = GetLE32(D + EventOffsetAt);
    const uint32_t InCount = GetLE32(D + EventCountAt);
    std::ostringstream Out;
    Out << "process " << P.SampleRate << " " << P.BlockSize << " " << P.Flags << " " << P.InputsActive[1] << " "
        << T.samplePos << " " << T.cycleEnd << " " << T.cycleEndPPQ << " " << GetLE32(D + FlagsAt) << " "
        << GetLE32(D + LengthAt) << " " << Offset << " " << InCount;
    // The bound stops at the last event that lies wholly inside the share, even if the count
    // claims more.
    for (uint32_t I = 0; I < InCount && Offset + (I + 1) * BridgeProcessEventSize <= B.GetShareBlockSize(5); ++I)
        Out << " " << ReadBridgeProcessEvent(D + Offset + I * BridgeProcessEventSize).Kind;
    uint32_t N;
    int Delay;
    bool Lie;
    {
        // The script is copied under a short lock, so a delay does not hold up the command loop,
        // which needs the same lock.
        std::lock_guard<std::mutex> Held(ScriptLock);
        N = Script.Events;
        Delay = Script.DelayMs;
        Lie = Script.Lie == "events";
    }
    Say(Out.str());
    if (Lie) {
        // Leaves ten bytes between the offset and the end of the share, while the count claims
        // five events.
        PutLE32(D + EventOffsetAt, uint32_t(B.GetShareBlockSize(5) - 10));
        PutLE32(D + EventCountAt, 5);
    } else if (N) {
        // The host's block has room for its own events only: the answer may need more.
        B.ResizeShareIfNecessary(BridgeShareProcess, Offset + int64_t(N) * BridgeProcessEventSize, true);
        D = B.ProcessData;
        for (uint32_t I = 0; I < N; ++I) {
            TBridgeProcessEvent E;
            E.Kind = I % 6;
            E.BusIndex = I % 3;
            E.SampleOffset = I;
            E.MIDIMsg = 0x00403C90 + I;
            E.MIDIFlags = 1;
            E.NoteID = 1000 + I;
            E.NoteFreq = 440.0f;
            E.NoteVelocity = 100;
            E.NoteChannel = 3;
            E.NoteLength = 480;
            E.NoteFlags = 1;
            E.ParamIndex = I;
            E.ParamValue = 0.25f;
            E.ParamUpdateEditors = true;
            E.ParamAutomate = true;
            E.PitchBend = -8192;
            E.PitchBendChannel = 5;
            E.PitchBendRange = 12;
            WriteBridgeProcessEvent(D + Offset + I * BridgeProcessEventSize, E);
        }
        PutLE32(D + EventCountAt, N);
    } else {
        // Without this the host's own input count would remain and read as the number of answered
        // events.
        PutLE32(D + EventCountAt, 0);
    }
    if (Delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(Delay));
    Say("done");
}

// Answers by changing Msg and the shares in place. Messages of the process-call share are dealt
// with first and apart; there, commands other than bcProcess are ignored.
void Handle(TWrapperBridge& B, int ShareIndex, TBridgeMessage& Msg)
{
    if (ShareIndex == BridgeShareProcessCall) {
        if (Msg.Command() == bcProcess)
            AnswerProcess(B);
        return;
    }
    switch (Msg.Command()) {
    case bcLoadPlugin:
        AnswerLoad(B, Msg);
        break;
    case bcSetParamValue: {
        char Text[96];
        // Param 1 is printed as 16 hex digits, zero-padded, so its bits can be compared without
        // rounding: 255 gives 00000000000000ff.
        std::snprintf(Text, sizeof Text, "param %lld %016llx %lld", (long long)Msg.Param(0),
                      (unsigned long long)Msg.Param(1), (long long)Msg.Param(2));
        Say(Text);
        break;
    }
    case bcSaveState: {
        std::lock_guard<std::mutex> Held(ScriptLock);
        if (Script.Lie == "state") {
            // One byte more than the share holds, the smallest size that is out of range. Nothing
            // is written.
            Msg.SetParam(0, B.GetShareBlockSize(BridgeShareLoad) + 1);
            break;
        }
        B.ResizeShareIfNecessary(BridgeShareLoad, Script.State, false);
        // The pattern repeats after 256 bytes: byte 255 is 255 and byte 256 is 0 again.
        for (int64_t I = 0; I < Script.State; ++I)
            B.SaveState[I] = uint8_t(I);
        Msg.SetParam(0, Script.State);
        break;
    }
    case bcLoadState: {
        uint64_t Sum = 0;
        // Limited by both the announced size and the share. The sum stands for the contents: the
        // bytes 0, 1, 2, 3 give 6.
        for (int64_t I = 0; I < Msg.Param(1) && I < B.GetShareBlockSize(BridgeShareLoad); ++I)
            Sum += B.SaveState[I];
        Say("loadstate " + std::to_string(Msg.Param(0)) + " " + std::to_string(Msg.Param(1)) + " " +
            std::to_string(Sum));
        break;
    }
    case bcProcessingDisabled:
        Say("disabled " + std::to_string(Msg.Param(0)));
        break;
    case bcMouseWheel:
        Msg.SetParam(0, Msg.Param(0) > 0 ? 1 : 0);
        break;
    case bcVendorSpecific: {
        const int64_t N = Msg.Param(1);
        const int64_t Size = B.GetShareBlockSize(BridgeShareVarious);
        uint64_t Sum = 0;
        // Items are four bytes wide, and only whole ones inside the share are touched: with N = 5
        // and a share of 10 bytes, two are handled. For BridgeVendorReadValues they are filled
        // with 0, 3, 6 and so on, and the printed sum stays 0.
        for (int64_t I = 0; I < N && (I + 1) * 4 <= Size; ++I) {
            if (Msg.Param(0) == BridgeVendorReadValues)
                PutLE32(B.VariousData + 4 * I, uint32_t(I * 3));
            else
                Sum += GetLE32(B.VariousData + 4 * I);
        }
        Say("vendor " + std::to_string(Msg.Param(0)) + " " + std::to_string(N) + " " + std::to_string(Size) + " " +
            std::to_string(Sum));
        // Set after the line is printed, because the line shows the Param 0 the host sent.
        Msg.SetParam(0, 77);
        break;
    }
    default:
        break;
    }
}

// Carries out one command line with ScriptLock held throughout. "process", "exit" and an unknown
// command return early and so print no "ok".
void Run(std::istringstream& In, bool& Running, TWrapperBridge& B, std::vector<std::thread>& Workers)
{
    std::string Command;
    In >> Command;
    std::lock_guard<std::mutex> Held(ScriptLock);
    if (Command == "call") {
        uint32_t Cmd = 0;
        int64_t P0 = 0, P1 = 0;
        std::string Text;
        In >> Cmd >> P0 >> P1 >> Text;
        TBridgeMessage* Msg = B.RequestMessage(0);
        Msg->SetCommand(Cmd);
        Msg->SetFlags(bmfWantReply | bmfGUIThread);
        Msg->SetParam(0, P0);
        Msg->SetParam(1, P1);
        Msg->SetAsString(Utf8ToUtf16(Text));
        // The wait for the reply happens on a worker, since waiting here would stop the loop from
        // pumping messages and keep ScriptLock taken. The "reply" and "ok" lines may therefore
        // come in either order. The worker releases Msg after reading the answer from it.
        Workers.emplace_back([&B, Msg] {
            const bool Ok = B.SendMessage(0, Msg, false);
            Say("reply " + std::to_string(Ok) + " " + std::to_string(Msg->Param(0)) + " " + Narrow(Msg->AsString()));
            Msg->Release();
        });
    } else if (Command == "process") {
        Say("processed " + std::to_string(B.Send_Process(10000)));
        return;
    } else if (Command == "plugin") {
        // Reads up to the next blank, so a name cannot contain spaces. Counts missing at the end
        // of the line keep their earlier values.
        In >> Script.Name;
        for (uint32_t& C : Script.Counts)
            In >> C;
    } else if (Command == "shell") {
        In >> Script.Shell;
    } else if (Command == "events") {
        In >> Script.Events;
    } else if (Command == "delay") {
        In >> Script.DelayMs;
    } else if (Command == "state") {
        In >> Script.State;
    } else if (Command == "lie") {
        // A word that no answer checks for, such as "none", turns lying off again.
        In >> Script.Lie;
    } else if (Command == "exit") {
        Running = false;
        return;
    } else {
        Say("unknown");
        return;
    }
    Say("ok");
}
} // namespace

int main(int argc, char** argv)
{
    std::string Address;
    // The bound leaves out a final -address with no value after it; if the option is repeated, the
    // last one counts.
    for (int I = 1; I + 1 < argc; ++I)
        if (std::strcmp(argv[I], "-address") == 0)
            Address = argv[I + 1];
    if (Address.empty())
        return 2;
    auto Bridge = std::make_unique<TWrapperBridge>(Address);
    TWrapperBridge& B = *Bridge;
    // The handlers are set before Start, so that no early event or message finds them empty.
    Bridge->FOnConnected = [](TBridge&) { Say("connected"); };
    Bridge->FOnReceiveMessage = [&B](TBridge&, int ShareIndex, TBridgeMessage& Msg) { Handle(B, ShareIndex, Msg); };
    Bridge->Start();

    std::vector<std::thread> Workers;
    peerloop::RunCommands([&](std::istringstream& In, bool& Running) { Run(In, Running, B, Workers); });
    // Waiters are released first, so that the workers end before the bridge goes.
    Bridge->Disconnect(2);
    // Each worker uses the bridge through a reference, so all must have ended before the reset.
    for (std::thread& Worker : Workers)
        Worker.join();
    Bridge.reset();
    return 0;
}
