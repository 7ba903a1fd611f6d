/*
 * Tests the binary records a plugin bridge exchanges through shared memory and the commands that
 * use them. The first group writes and reads records in plain buffers and compares bytes at
 * literal offsets, so a change of layout shows up even when writer and reader change together. The
 * second runs a bridge against a peer, which the test scripts with Tell and whose report lines it
 * compares with what it sent. Replies can make a share grow or hold false counts, and both cases
 * are driven through to the tables, states and events the host reads.
 */
#include "Units/host/BridgedPlug.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Units/host/ShellPluginInfoList.h"
#include "Units/host/tests/PluginBridgeTestKit.h"
#include "platform/win/ByteOrder.h"

namespace {

using namespace vntest;

TEST(BridgedPlugRecords, EventsOfEveryKindKeepTheirFieldsAtTheirOffsets)
{
    // One event carries values for the fields of every kind, and the cases below change Kind
    // alone, so the kind decides which of them reach the wire.
    TBridgeProcessEvent E;
    E.BusIndex = 2;
    E.SampleOffset = 77;
    E.MIDIMsg = 0x01403C90;
    E.MIDIFlags = 1;
    E.NoteID = 9;
    E.NoteFreq = 440.0f;
    E.NoteVelocity = 100;
    E.NoteChannel = 3;
    E.NoteLength = 480;
    E.NoteFlags = 1;
    E.ParamIndex = 5;
    E.ParamValue = 0.5f;
    E.ParamUpdateEditors = true;
    E.ParamAutomate = true;
    E.PitchBend = -8192;
    E.PitchBendChannel = 4;
    E.PitchBendRange = 12;
    // Kind, bus and sample offset take bytes 0 to 11, and the kind's own fields start at 12. The
    // two single bytes of a note at 20 and 21 push its length to the unaligned offset 22. 440.0f
    // is 0x43DC0000. The bend range has 0 at byte 16, not the channel 4 set above.
    struct {
        uint32_t Kind;
        std::vector<std::pair<int, uint32_t>> Words; // 32-bit fields at their offsets
        std::vector<std::pair<int, uint8_t>> Bytes;
    } const Cases[] = {
        {bekMIDI, {{12, 0x01403C90}, {16, 1}}, {}},
        {bekNoteOn, {{12, 9}, {16, 0x43DC0000}, {22, 480}, {26, 1}}, {{20, 100}, {21, 3}}},
        {bekNoteOff, {{12, 9}, {16, 0x43DC0000}, {22, 480}, {26, 1}}, {{20, 100}, {21, 3}}},
        {bekParamChange, {{12, 5}, {16, 0x3F000000}}, {{20, 1}, {21, 1}}},
        {bekPitchBend, {{12, uint32_t(-8192)}}, {{16, 4}}},
        {bekPitchBendRange, {{12, 12}}, {{16, 0}}},
    };
    for (const auto& C : Cases) {
        E.Kind = C.Kind;
        // The extra byte is a guard. Filling with 0xEE first also tells a zero that was written
        // from a byte left alone.
        uint8_t Wire[BridgeProcessEventSize + 1];
        std::memset(Wire, 0xEE, sizeof Wire);
        WriteBridgeProcessEvent(Wire, E);
        EXPECT_EQ(Wire[BridgeProcessEventSize], 0xEE) << "kind " << C.Kind << " wrote past its 44 bytes";
        EXPECT_EQ(GetLE32(Wire), C.Kind);
        EXPECT_EQ(GetLE32(Wire + 4), 2u);
        EXPECT_EQ(GetLE32(Wire + 8), 77u);
        for (auto [At, V] : C.Words)
            EXPECT_EQ(GetLE32(Wire + At), V) << "kind " << C.Kind << " at " << At;
        for (auto [At, V] : C.Bytes)
            EXPECT_EQ(Wire[At], V) << "kind " << C.Kind << " at " << At;
        const TBridgeProcessEvent R = ReadBridgeProcessEvent(Wire);
        EXPECT_EQ(R.Kind, C.Kind);
        EXPECT_EQ(R.SampleOffset, 77u);
        if (C.Kind == bekNoteOn) {
            EXPECT_EQ(R.NoteFreq, 440.0f);
        }
        if (C.Kind == bekPitchBend) {
            EXPECT_EQ(R.PitchBend, -8192);
        }
        if (C.Kind == bekPitchBendRange) {
            EXPECT_EQ(R.PitchBendRange, 12);
        }
    }
}

TEST(BridgedPlugRecords, TextsAreCutAtTheirLengthWithoutSplittingASurrogatePair)
{
    uint8_t Field[BridgeShortNameLen * 2 + 2];
    std::memset(Field, 0xEE, sizeof Field);
    // Thirty letters fill units 1 to 30, and the pair needs 31 and 32. Unit 32 holds the zero, so
    // the whole pair goes, and the zz after it must not move up into the gap.
    std::u16string Long(30, u'a');
    Long += u"\U0001F3B9"; // its pair would end on unit 32, where the zero belongs
    Long += u"zz";
    WriteBridgeText(Field, BridgeShortNameLen, Long);
    EXPECT_EQ(ReadBridgeText(Field, BridgeShortNameLen), std::u16string(30, u'a'));
    EXPECT_EQ(Field[BridgeShortNameLen * 2], 0xEE);
    WriteBridgeText(Field, BridgeShortNameLen, u"Key \U0001F3B9");
    EXPECT_EQ(ReadBridgeText(Field, BridgeShortNameLen), u"Key \U0001F3B9");

    // A peer's field without a zero, ending in half a pair.
    for (int I = 0; I < BridgeShortNameLen; ++I)
        PutLE16(Field + 2 * I, I == BridgeShortNameLen - 1 ? 0xD83C : 'b');
    // Reading stops at the field's length when there is no zero, and the lone half in the last
    // unit is dropped: 32 units give 31 letters.
    EXPECT_EQ(ReadBridgeText(Field, BridgeShortNameLen), std::u16string(31, u'b'));
}

TEST(BridgedPlugRecords, ProcessPropsAndTimeInfoSitAtTheirOffsets)
{
    TBridgeProcessProps P;
    P.SampleRate = 48000;
    P.BlockSize = 256;
    P.Tempo = 133.5;
    P.StepsPerBar = 16;
    P.StepsPerBeat = 4;
    P.PPQ = 96;
    P.InputLatency = 11;
    P.OutputLatency = 22;
    // Busses are bits in 32-bit words: bus 35 is bit 3 of word 1, since 35 = 32 + 3. The input
    // words start at byte 40, so it reads as 8 at 44.
    P.InputsActive[1] = 1u << 3; // bus 35
    P.OutputsActive[7] = 0x80000000u; // bus 255
    P.ProcessingMode = 2;
    P.SongPosition = -5;
    P.Flags = BridgeProcessFlagPlaying | BridgeProcessFlagPositionJumped;
    P.ThreadPriority = 15;
    uint8_t Wire[BridgeProcessProps::Size + BridgeProcessData::HeaderSize] = {};
    WriteBridgeProcessProps(Wire, P);
    EXPECT_EQ(GetLE32(Wire + 0), 48000u);
    EXPECT_EQ(GetLE32(Wire + 4), 256u);
    EXPECT_EQ(GetLE64(Wire + 8), 0x4060B00000000000ull);
    EXPECT_EQ(GetLE32(Wire + 16), 16u);
    EXPECT_EQ(GetLE32(Wire + 24), 96u);
    EXPECT_EQ(GetLE32(Wire + 32), 11u);
    EXPECT_EQ(GetLE32(Wire + 36), 22u);
    EXPECT_EQ(GetLE32(Wire + 44), 8u);
    EXPECT_EQ(GetLE32(Wire + 100), 0x80000000u);
    EXPECT_EQ(GetLE32(Wire + 104), 2u);
    EXPECT_EQ(GetLEI32(Wire + 108), -5);
    EXPECT_EQ(GetLE32(Wire + 112), 0x80000001u);
    EXPECT_EQ(GetLE32(Wire + 116), 15u);
    const TBridgeProcessProps R = ReadBridgeProcessProps(Wire);
    EXPECT_EQ(R.Tempo, 133.5);
    EXPECT_EQ(R.OutputsActive[7], 0x80000000u);
    EXPECT_EQ(R.SongPosition, -5);

    TTimeInfoRec T;
    T.samplePos = 1000;
    T.ppqPos = 2.5;
    T.clockSamples = 917;
    T.cycleStart = 1;
    T.cycleEnd = 2;
    T.cycleStartPPQ = 4;
    T.cycleEndPPQ = 8;
    WriteBridgeTimeInfo(Wire + BridgeProcessData::TimeInfoAt, T);
    // The time information follows directly on the 120 bytes of properties.
    const uint8_t* TI = Wire + 120;
    EXPECT_EQ(GetLE32(TI + 16), 917u);
    EXPECT_EQ(GetLE32(TI + 24), 2u);
    EXPECT_EQ(GetLE64(TI + 36), 0x4020000000000000ull);
    EXPECT_EQ(ReadBridgeTimeInfo(TI).ppqPos, 2.5);
    // 1205: the 181-byte header and 64 * 4 four-byte values.
    EXPECT_EQ(BridgeEventOffset(64, 4), 181 + 64 * 4 * 4);
    // 181 + 3072 + 132 is 3385, which the last term rounds up to 3392, a multiple of 32.
    EXPECT_EQ(BridgeProcessShareSize(64, 4, 3), (181 + 192 * 16 + 132 + 31) / 32 * 32);
}

TEST(BridgedPlugRecords, TablesFollowThePluginInfoInOrderAndMustFitTheShare)
{
    // Zeroed, so a count the test does not set means an empty table: null pointer, no bytes.
    std::vector<uint8_t> Info(20000, 0);
    PutLE32(Info.data() + BridgePluginInfo::NumPresetsAt, 3);
    PutLE32(Info.data() + BridgePluginInfo::NumOutputsAt, 2);
    TBridgeInfoTables T;
    ASSERT_TRUE(FindBridgeInfoTables(Info.data(), int64_t(Info.size()), T));
    EXPECT_EQ(T.Params, nullptr);
    EXPECT_EQ(T.Presets - Info.data(), 9968);
    EXPECT_EQ(T.Inputs, nullptr);
    // Three presets of 128 bytes put the outputs at 10352, and two of 69 bytes end at 10490, the
    // size needed.
    EXPECT_EQ(T.Outputs - Info.data(), 9968 + 3 * 128);
    EXPECT_EQ(T.Needed, 9968 + 3 * 128 + 2 * 69);

    // 9968 + 10192 is 20160. Refusal clears the pointers found by the earlier call, so a caller
    // cannot go on with old tables.
    PutLE32(Info.data() + BridgePluginInfo::NumParamsAt, 52); // 52 * 196 passes 20,000
    EXPECT_FALSE(FindBridgeInfoTables(Info.data(), int64_t(Info.size()), T));
    EXPECT_EQ(T.Presets, nullptr);
    // Counts this large must be multiplied in 64 bits: cut to 32, the parameters would take -196
    // bytes and seem to fit.
    PutLE32(Info.data() + BridgePluginInfo::NumParamsAt, 0xFFFFFFFF);
    PutLE32(Info.data() + BridgePluginInfo::NumOutputEventBussesAt, 0xFFFFFFFF);
    EXPECT_FALSE(FindBridgeInfoTables(Info.data(), int64_t(Info.size()), T));
    EXPECT_FALSE(FindBridgeInfoTables(Info.data(), BridgePluginInfo::Size - 1, T));
}

TEST(BridgedPlugRecords, OutputEventsMustLieInsideTheBlockShare)
{
    std::vector<uint8_t> Data(4096, 0);
    // Events may start at 181, behind the header, and must end within 4096: at 4052 one event of
    // 44 bytes just fits, at 4053 it does not. Without events the offset does not matter. In
    // 32-bit arithmetic the last two cases would wrap to ends of 137 and 72 and seem to fit.
    struct {
        uint32_t Offset, Count;
        bool Ok;
    } const Cases[] = {
        {181, 0, true},        {0, 0, true},         {181, 10, true},
        {4096 - 44, 1, true},  {4096 - 43, 1, false}, {4096, 1, false},
        {100, 1, false},       {181, 0x7FFFFFFF, false}, {0xFFFFFFF0, 2, false},
    };
    for (const auto& C : Cases) {
        PutLE32(Data.data() + BridgeProcessData::EventOffsetAt, C.Offset);
        PutLE32(Data.data() + BridgeProcessData::EventCountAt, C.Count);
        const uint8_t* First;
        uint32_t Count;
        EXPECT_EQ(FindBridgeOutputEvents(Data.data(), int64_t(Data.size()), First, Count), C.Ok)
            << C.Offset << " " << C.Count;
        if (!C.Ok) {
            EXPECT_EQ(Count, 0u);
        }
    }
}

TEST(WrapperBridge, ADisconnectedBridgeSendsNothing)
{
    // Neither started nor connected, so each call has to return its failure value: false, or 0
    // where a number is expected.
    TWrapperBridge Bridge("");
    TAudioPluginInfo Info;
    uint32_t Values[4] = {};
    EXPECT_FALSE(Bridge.Send_LoadPlugin(Info, TAudioProps{}));
    EXPECT_FALSE(Bridge.Send_MouseWheel(1));
    EXPECT_EQ(Bridge.Send_SaveState(BridgeStateComplete), 0);
    EXPECT_EQ(Bridge.Send_VendorSpecific(BridgeVendorReadValues, 4, intptr_t(Values), 0), 0);
    EXPECT_FALSE(Bridge.Send_Process(0));
    EXPECT_EQ(Bridge.ParamInfo, nullptr);
}

class PluginBridgePeer : public TPluginBridgeFixture {};

TEST_F(PluginBridgePeer, LoadPluginWritesTheLoadInformationAndFindsThePeersTables)
{
    Connect();
    // The numbers are parameters, presets, inputs, outputs, input event busses and output event
    // busses.
    Tell("plugin Synth 2 3 1 2 0 1");
    TAudioPluginInfo Info;
    Info.Kind = 4;
    SetAudioPluginText(Info.Name, "Organ");
    SetAudioPluginText(Info.Filename, "/plugins/organ.so");
    Info.GUID.D1 = 0xCAFE;
    Info.Flags = 0x21;
    Info.VSTPluginID = 0x4F726731;
    ASSERT_TRUE(Load(Info));
    // 51966, 33 and 1332897585 are 0xCAFE, 0x21 and 0x4F726731 in decimal. The final two numbers
    // are the count of listed shell plugins, 0 without a list, and the share's size.
    EXPECT_EQ(LineStarting("load"),
              "load 4 Organ /plugins/organ.so 51966 33 1332897585 44100 512 120 16 4 96 "
              "Quorvane|Brivo Wrapper 0 65536");

    using namespace BridgePluginInfo;
    const uint8_t* I = Bridge.PluginInfo;
    EXPECT_EQ(ReadBridgeText(I + NameAt, BridgeMidNameLen), u"Synth");
    EXPECT_EQ(ReadBridgeGUID(I + GUIDAt).D3, 0x7788);
    EXPECT_EQ(GetLE32(I + MagicAt), 0x4D61676Bu);
    EXPECT_EQ(GetLE64(I + EditorHandleAt), 0x123456789ABCull);
    EXPECT_EQ(GetLE32(I + EditorWidthAt), 640u);
    EXPECT_EQ(GetLE32(I + EditorHeightAt), 480u);
    EXPECT_EQ(ReadBridgeText(I + VendorNameAt, BridgeMidNameLen), u"Vendor");
    EXPECT_EQ(ReadBridgeText(I + VendorUrlAt, BridgeLongNameLen), u"https://example.org");
    EXPECT_EQ(ReadBridgeText(I + VendorEmailAt, BridgeLongNameLen), u"mail@example.org");
    EXPECT_EQ(ReadBridgeText(I + SdkVersionAt, BridgeShortNameLen), u"2.4");
    EXPECT_EQ(ReadBridgeText(I + CategoryAsStringAt, BridgeShortNameLen), u"Synth");
    EXPECT_EQ(GetLE32(I + CanDoAt), 0x15u);
    EXPECT_EQ(GetLE32(I + LatencyAt), 64u);
    EXPECT_EQ(GetLE32(I + FlagsAt), BridgePluginFlagHasEditor | BridgePluginFlagGenerator);
    EXPECT_EQ(GetLE32(I + CurrentPresetAt), 2u);
    EXPECT_EQ(ReadBridgeText(I + KeyNamesAt + 131 * 64, BridgeShortNameLen), u"Key 131");

    // The tables follow each other without gaps: parameters at 9968, presets at 10360, inputs at
    // 10744, outputs at 10813, output event busses at 10951. ASSERT stops the test before it reads
    // through a wrong pointer.
    ASSERT_EQ(Bridge.ParamInfo, I + 9968);
    EXPECT_EQ(ReadBridgeText(Bridge.ParamInfo + 196 + BridgeParamValue::NameAt, BridgeShortNameLen), u"P1");
    EXPECT_EQ(ReadBridgeText(Bridge.ParamInfo + 196 + BridgeParamValue::LblAt, BridgeShortNameLen), u"dB");
    EXPECT_EQ(GetLEF32(Bridge.ParamInfo + 196 + BridgeParamValue::ValueAt), 0.01f);
    ASSERT_EQ(Bridge.PresetInfo, I + 9968 + 2 * 196);
    EXPECT_EQ(ReadBridgeText(Bridge.PresetInfo + 2 * 128, BridgeMidNameLen), u"Preset 2");
    ASSERT_EQ(Bridge.InputsInfo, Bridge.PresetInfo + 3 * 128);
    EXPECT_EQ(ReadBridgeAnsiName(Bridge.InputsInfo), "Bus 2.0");
    ASSERT_EQ(Bridge.OutputsInfo, Bridge.InputsInfo + 69);
    EXPECT_EQ(ReadBridgeAnsiName(Bridge.OutputsInfo + 69), "Bus 3.1");
    EXPECT_EQ(GetLE32(Bridge.OutputsInfo + 69 + BridgeBusProperties::NumChannelsAt), 2u);
    EXPECT_EQ(Bridge.OutputsInfo[69 + BridgeBusProperties::ActiveAt], 1);
    EXPECT_EQ(Bridge.InputEventBusInfo, nullptr);
    EXPECT_EQ(Bridge.OutputEventBusInfo, Bridge.OutputsInfo + 2 * 69);
}

TEST_F(PluginBridgePeer, NoParametersAndThreePresetsPutThePresetTableAt9968)
{
    Connect();
    Tell("plugin Few 0 3 0 0 0 0");
    TAudioPluginInfo Info;
    ASSERT_TRUE(Load(Info));
    EXPECT_EQ(Bridge.ParamInfo, nullptr);
    ASSERT_EQ(Bridge.PresetInfo, Bridge.PluginInfo + 9968);
    EXPECT_EQ(ReadBridgeText(Bridge.PresetInfo, BridgeMidNameLen), u"Preset 0");
}

TEST_F(PluginBridgePeer, AShellGrowsShareSixBeforeWritingAndItsListComesBackReplaced)
{
    Connect();
    Tell("plugin Shell 0 0 0 0 0 0");
    Tell("shell 7");
    // The base size already holds one entry, so five add four: 4208 bytes. For 150 it is 2000 +
    // 149 * 552 = 84248, more than the 65536 the share starts with.
    ASSERT_EQ(BridgeLoadPluginInfo::SizeFor(5), 2000 + 4 * 552);
    // Five fit the share as it starts; 150 need it grown.
    for (int Known : {5, 150}) {
        SCOPED_TRACE(Known);
        TShellPluginInfoList List;
        // Letters repeat after 26 names, so x's are added to keep names distinct: entry 1 is Known
        // B, entry 27 Known Bx.
        for (int I = 0; I < Known; ++I)
            List.Add(u"Known " + std::u16string(1, char16_t(u'A' + I % 26)) + std::u16string(I / 26, u'x'), 0, I,
                     TGUID{}, 2, 2);
        TAudioPluginInfo Info;
        Info.PluginList = &List;
        ASSERT_TRUE(Load(Info));
        const std::string Sent = LineStarting("load");
        // 14 is the length of the marker. If it is missing, npos + 14 wraps to 13 and min keeps
        // substr within the text, so the expectations fail instead of an exception being thrown.
        std::istringstream Line(Sent.substr(std::min(Sent.size(), Sent.find("Brivo Wrapper ") + 14)));
        std::string Word;
        int64_t Count = 0, ShareSize = 0;
        Line >> Count >> ShareSize >> Word >> Word; // "Known A"
        EXPECT_EQ(Count, Known);
        EXPECT_EQ(ShareSize, std::max<int64_t>(65536, BridgeLoadPluginInfo::SizeFor(Known)))
            << "the share held the list when the host wrote it";
        EXPECT_EQ(Word, "A") << "the first entry's name, \"Known A\"";
        ASSERT_EQ(List.Count(), 7);
        EXPECT_EQ(List.IndexOf(u"Known A"), -1);
        const TShellPluginInfo* Sub = List.GetItems(List.IndexOf(u"Sub 6"));
        ASSERT_NE(Sub, nullptr);
        EXPECT_EQ(Sub->ID, 106);
        EXPECT_EQ(Sub->NumOutputs, 2);
    }
}

TEST_F(PluginBridgePeer, CommandsCarryTheirParametersAndMoveTheirData)
{
    Connect();
    Bridge.Send_SetParamValue(3, 0.5f, 2);
    EXPECT_EQ(LineStarting("param"), "param 3 000000003f000000 2");
    Bridge.Send_SetParamValue(1, -2.0f, 1);
    EXPECT_EQ(LineStarting("param"), "param 1 ffffffffc0000000 1") << "the bit pattern, sign-extended";

    // A value the bridge failed to fill would keep 0xDEAD, which is no multiple of three and fails
    // the check against I * 3.
    std::vector<uint32_t> Values(1000, 0xDEAD);
    EXPECT_EQ(Bridge.Send_VendorSpecific(BridgeVendorReadValues, 1000, intptr_t(Values.data()), 0), 77);
    EXPECT_GE(Bridge.GetShareBlockSize(BridgeShareVarious), 4000);
    EXPECT_EQ(LineStarting("vendor"), "vendor " + std::to_string(BridgeVendorReadValues) + " 1000 4000 0");
    for (uint32_t I = 0; I < 1000; ++I)
        ASSERT_EQ(Values[I], I * 3) << I;
    // The last number is the sum of the values the peer saw: 3 * 999 * 1000 / 2.
    EXPECT_EQ(Bridge.Send_VendorSpecific(BridgeVendorWriteValues, 1000, intptr_t(Values.data()), 0), 77);
    EXPECT_EQ(LineStarting("vendor"), "vendor " + std::to_string(BridgeVendorWriteValues) + " 1000 4000 1498500");

    Tell("state 70000");
    ASSERT_EQ(Bridge.Send_SaveState(BridgeStateComplete), 70000) << "the peer grew share 6 for it";
    // The last byte shows that the whole state is reachable: 69999 mod 256 is 111.
    EXPECT_EQ(Bridge.SaveState[69999], uint8_t(69999));
    for (int I = 0; I < 100; ++I)
        Bridge.SaveState[I] = 2;
    Bridge.Send_LoadState(BridgeStateLoadPresetOrBank, 100);
    EXPECT_EQ(LineStarting("loadstate"), "loadstate 3 100 200");

    EXPECT_TRUE(Bridge.Send_MouseWheel(120));
    EXPECT_FALSE(Bridge.Send_MouseWheel(-120));
}

TEST_F(PluginBridgePeer, ProcessCarriesTheBlockAndBringsBackMoreEventsThanItHadRoomFor)
{
    Connect();
    // 2000 events of 44 bytes are 88000, more than 65536, so the share has to grow during the
    // call.
    Tell("events 2000");
    using namespace BridgeProcessData;
    uint8_t* D = Bridge.ProcessData;
    TBridgeProcessProps P;
    P.SampleRate = 48000;
    P.BlockSize = 64;
    P.Flags = BridgeProcessFlagPlaying;
    P.InputsActive[1] = 4;
    WriteBridgeProcessProps(D + PropsAt, P);
    TTimeInfoRec T;
    T.samplePos = 4096;
    T.cycleEnd = 9;
    T.cycleEndPPQ = 16;
    WriteBridgeTimeInfo(D + TimeInfoAt, T);
    const uint32_t Offset = uint32_t(BridgeEventOffset(64, 4));
    PutLE32(D + FlagsAt, 1);
    PutLE32(D + LengthAt, 64);
    PutLE32(D + EventOffsetAt, Offset);
    PutLE32(D + EventCountAt, 2);
    TBridgeProcessEvent In;
    In.Kind = bekNoteOn;
    WriteBridgeProcessEvent(D + Offset, In);
    In.Kind = bekPitchBendRange;
    WriteBridgeProcessEvent(D + Offset + BridgeProcessEventSize, In);

    ASSERT_TRUE(Bridge.Send_Process(10000));
    // The last two numbers are the kinds of the two events: 1 for note on and 5 for bend range.
    EXPECT_EQ(LineStarting("process"), "process 48000 64 1 4 4096 9 16 1 64 " + std::to_string(Offset) + " 2 1 5");
    const uint8_t* First;
    uint32_t Count;
    ASSERT_TRUE(Bridge.GetOutputEvents(First, Count));
    ASSERT_EQ(Count, 2000u);
    EXPECT_GT(Bridge.GetShareBlockSize(BridgeShareProcess), 65536);
    for (uint32_t I = 0; I < Count; ++I) {
        const TBridgeProcessEvent E = ReadBridgeProcessEvent(First + I * BridgeProcessEventSize);
        ASSERT_EQ(E.SampleOffset, I);
        ASSERT_EQ(E.Kind, I % 6);
        if (E.Kind == bekParamChange) {
            ASSERT_EQ(E.ParamIndex, I);
        }
    }
}

// Whether a late acknowledgement is drained before the next block or taken for its own cannot be
// told apart by one event, so the wait is shown where none is pending: the first block's.
TEST_F(PluginBridgePeer, TheProcessWaitEndsAtItsTimeOutAndTheNextBlockIsAcknowledged)
{
    Connect();
    PutLE32(Bridge.ProcessData + BridgeProcessData::LengthAt, 64);
    Tell("delay 400");
    EXPECT_FALSE(Bridge.Send_Process(50)) << "a block's length";
    // The late block must be finished before the next is sent, so that its delay is not still
    // running.
    ASSERT_EQ(LineStarting("done"), "done");
    Tell("delay 0");
    EXPECT_TRUE(Bridge.Send_Process(10000));
    EXPECT_TRUE(Bridge.Send_Process(10000));
}

TEST_F(PluginBridgePeer, AFailedBlockIsReportedOnceAndLaterBlocksAreOnlyAcknowledged)
{
    // Atomic, since the handler runs on the bridge's process thread and the test reads it from its
    // own.
    std::atomic<int> Blocks{0};
    // ++Blocks comes last in the condition, so other messages are not counted, and the first block
    // alone throws.
    Bridge.FOnReceiveMessage = [&](TBridge&, int ShareIndex, TBridgeMessage& Msg) {
        if (ShareIndex == BridgeShareProcessCall && Msg.Command() == bcProcess && ++Blocks == 1)
            throw std::runtime_error("bad block");
    };
    Connect();
    Peer->Send("process");
    // The report may overtake the acknowledgement.
    std::vector<std::string> Lines;
    while (Lines.size() < 2) {
        const auto Line = Peer->Answer(10000);
        // Without an answer in time the loop ends, and the comparison below fails instead of the
        // test hanging.
        if (!Line)
            break;
        if (Line->rfind("processed", 0) == 0 || Line->rfind("disabled", 0) == 0)
            Lines.push_back(*Line);
    }
    std::sort(Lines.begin(), Lines.end());
    EXPECT_EQ(Lines, (std::vector<std::string>{"disabled 0", "processed 1"}));
    EXPECT_TRUE(LoggedStarting("EXCEPTION (TBridgeWrapperProcessThread): bad block"));
    Peer->Send("process");
    EXPECT_EQ(LineStarting("processed"), "processed 1");
    EXPECT_EQ(Blocks, 1) << "no block is handed on after a failure";
}

TEST_F(PluginBridgePeer, ALyingPeerIsAProtocolErrorAndNothingOutsideAShareIsRead)
{
    struct {
        const char* Lie;
        const char* Log;
    } const Cases[] = {
        {"params", "Bridge protocol error: plugin tables need "},
        {"shell", "Bridge protocol error: shell list of 1000 entries"},
        {"state", "Bridge protocol error: state of 65537 bytes"},
        {"events", "Bridge protocol error: output events outside share 5"},
    };
    Connect();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Lie);
        Tell(std::string("lie ") + C.Lie);
        TShellPluginInfoList List;
        TAudioPluginInfo Info;
        Info.PluginList = &List;
        const std::string Lie = C.Lie;
        if (Lie == "params" || Lie == "shell") {
            EXPECT_FALSE(Load(Info));
            EXPECT_EQ(Bridge.ParamInfo, nullptr);
            EXPECT_EQ(List.Count(), 0);
        } else if (Lie == "state") {
            EXPECT_EQ(Bridge.Send_SaveState(BridgeStateComplete), 0);
        } else {
            // The call itself succeeds, as the false events are found when GetOutputEvents checks
            // them.
            ASSERT_TRUE(Bridge.Send_Process(10000));
            const uint8_t* First;
            // Starts at 7 to show that a refusal sets it to 0.
            uint32_t Count = 7;
            EXPECT_FALSE(Bridge.GetOutputEvents(First, Count));
            EXPECT_EQ(Count, 0u);
        }
        EXPECT_TRUE(LoggedStarting(C.Log));
    }
}

} // namespace
