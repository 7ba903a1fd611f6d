/*
 * Converts the bridge's records between structs and the fixed byte layouts of the shares. Each
 * writer and its reader use the same offsets, field by field through the little-endian helpers, so
 * the padding of the structs plays no part. Nothing here checks that the memory behind a pointer
 * is large enough: the caller must know that beforehand. BridgeEventOffset and
 * BridgeProcessShareSize work out where the events of an audio block begin and how large its share
 * has to be.
 */
#include "Units/host/BridgedPlugRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/win/ByteOrder.h"

namespace {
// A high surrogate is the first half of a pair, so a text that ends on one has lost the second
// half.
bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

// The bits pass through an integer because the byte order helper takes one; memcpy does this
// without breaking the aliasing rules.
void PutF64(uint8_t* At, double V)
{
    uint64_t Bits;
    std::memcpy(&Bits, &V, sizeof Bits);
    PutLE64(At, Bits);
}

double GetF64(const uint8_t* At)
{
    const uint64_t Bits = GetLE64(At);
    double V;
    std::memcpy(&V, &Bits, sizeof V);
    return V;
}
} // namespace

void WriteBridgeText(uint8_t* At, int64_t MaxLen, const std::u16string& Text)
{
    // One unit is kept back for the zero. With MaxLen 32, a text of 40 units is cut to 31, or to
    // 30 when the last unit kept would be a high surrogate.
    int64_t Len = std::min<int64_t>(int64_t(Text.size()), MaxLen - 1);
    if (Len > 0 && IsHighSurrogate(Text[size_t(Len - 1)]))
        --Len;
    // Clearing the whole field supplies the closing zero and removes what an earlier, longer text
    // left behind.
    std::memset(At, 0, size_t(MaxLen * 2));
    for (int64_t I = 0; I < Len; ++I)
        PutLE16(At + 2 * I, Text[size_t(I)]);
}

std::u16string ReadBridgeText(const uint8_t* At, int64_t MaxLen)
{
    std::u16string Text;
    for (int64_t I = 0; I < MaxLen; ++I) {
        const char16_t C = char16_t(GetLE16(At + 2 * I));
        if (C == 0)
            return Text;
        Text += C;
    }
    // Reached only when the field holds no zero, where a pair may have been cut at its end.
    if (!Text.empty() && IsHighSurrogate(Text.back()))
        Text.pop_back();
    return Text;
}

// Cut by bytes to one less than the field, so that the last byte stays zero.
void WriteBridgeAnsiName(uint8_t* At, const std::string& Text)
{
    std::memset(At, 0, AudioBusNameSize);
    std::memcpy(At, Text.data(), std::min(Text.size(), AudioBusNameSize - 1));
}

std::string ReadBridgeAnsiName(const uint8_t* At)
{
    // A name that fills the field has no zero; its length is then the field's size, and nothing
    // beyond it is read.
    const auto* End = static_cast<const uint8_t*>(std::memchr(At, 0, AudioBusNameSize));
    return std::string(reinterpret_cast<const char*>(At), End ? size_t(End - At) : AudioBusNameSize);
}

// Sixteen bytes in all: D1, D2 and D3 as little-endian numbers of 4, 2 and 2 bytes, then the 8
// bytes of D4 in their own order.
void WriteBridgeGUID(uint8_t* At, const TGUID& G)
{
    PutLE32(At, G.D1);
    PutLE16(At + 4, G.D2);
    PutLE16(At + 6, G.D3);
    std::memcpy(At + 8, G.D4, 8);
}

TGUID ReadBridgeGUID(const uint8_t* At)
{
    TGUID G;
    G.D1 = GetLE32(At);
    G.D2 = GetLE16(At + 4);
    G.D3 = GetLE16(At + 6);
    std::memcpy(G.D4, At + 8, 8);
    return G;
}

// The fields follow each other without gaps from 0 to 119, so the record needs no clearing
// beforehand.
void WriteBridgeProcessProps(uint8_t* At, const TBridgeProcessProps& P)
{
    using namespace BridgeProcessProps;
    PutLE32(At + SampleRateAt, P.SampleRate);
    PutLE32(At + BlockSizeAt, P.BlockSize);
    PutF64(At + TempoAt, P.Tempo);
    PutLE32(At + StepsPerBarAt, P.StepsPerBar);
    PutLE32(At + StepsPerBeatAt, P.StepsPerBeat);
    PutLE32(At + PPQAt, P.PPQ);
    PutLE32(At + DummyAt, P.Dummy);
    PutLE32(At + InputLatencyAt, P.InputLatency);
    PutLE32(At + OutputLatencyAt, P.OutputLatency);
    // Two tables of eight words, one behind the other: inputs at 40 to 71, outputs at 72 to 103.
    for (int I = 0; I < 8; ++I) {
        PutLE32(At + InputsActiveAt + 4 * I, P.InputsActive[I]);
        PutLE32(At + OutputsActiveAt + 4 * I, P.OutputsActive[I]);
    }
    PutLE32(At + ProcessingModeAt, uint32_t(P.ProcessingMode));
    PutLE32(At + SongPositionAt, uint32_t(P.SongPosition));
    PutLE32(At + FlagsAt, P.Flags);
    PutLE32(At + ThreadPriorityAt, uint32_t(P.ThreadPriority));
}

// Values are returned as found, without any range check; that is left to whoever uses them.
TBridgeProcessProps ReadBridgeProcessProps(const uint8_t* At)
{
    using namespace BridgeProcessProps;
    TBridgeProcessProps P;
    P.SampleRate = GetLE32(At + SampleRateAt);
    P.BlockSize = GetLE32(At + BlockSizeAt);
    P.Tempo = GetF64(At + TempoAt);
    P.StepsPerBar = GetLE32(At + StepsPerBarAt);
    P.StepsPerBeat = GetLE32(At + StepsPerBeatAt);
    P.PPQ = GetLE32(At + PPQAt);
    P.Dummy = GetLE32(At + DummyAt);
    P.InputLatency = GetLE32(At + InputLatencyAt);
    P.OutputLatency = GetLE32(At + OutputLatencyAt);
    for (int I = 0; I < 8; ++I) {
        P.InputsActive[I] = GetLE32(At + InputsActiveAt + 4 * I);
        P.OutputsActive[I] = GetLE32(At + OutputsActiveAt + 4 * I);
    }
    P.ProcessingMode = GetLEI32(At + ProcessingModeAt);
    P.SongPosition = GetLEI32(At + SongPositionAt);
    P.Flags = GetLE32(At + FlagsAt);
    P.ThreadPriority = GetLEI32(At + ThreadPriorityAt);
    return P;
}

// At is the start of the time information, not of the share. The last double begins at 36 and ends
// at 44, and 120 + 44 gives 164, where the flags of the audio block begin.
void WriteBridgeTimeInfo(uint8_t* At, const TTimeInfoRec& T)
{
    using namespace BridgeProcessData;
    PutF64(At + SamplePosAt, T.samplePos);
    PutF64(At + PpqPosAt, T.ppqPos);
    PutLE32(At + ClockSamplesAt, T.clockSamples);
    PutLE32(At + CycleStartAt, T.cycleStart);
    PutLE32(At + CycleEndAt, T.cycleEnd);
    PutF64(At + CycleStartPPQAt, T.cycleStartPPQ);
    PutF64(At + CycleEndPPQAt, T.cycleEndPPQ);
}

TTimeInfoRec ReadBridgeTimeInfo(const uint8_t* At)
{
    using namespace BridgeProcessData;
    TTimeInfoRec T;
    T.samplePos = GetF64(At + SamplePosAt);
    T.ppqPos = GetF64(At + PpqPosAt);
    T.clockSamples = GetLE32(At + ClockSamplesAt);
    T.cycleStart = GetLE32(At + CycleStartAt);
    T.cycleEnd = GetLE32(At + CycleEndAt);
    T.cycleStartPPQ = GetF64(At + CycleStartPPQAt);
    T.cycleEndPPQ = GetF64(At + CycleEndPPQAt);
    return T;
}

// For 512 samples in 4 channels the events begin at 181 + 512 * 4 * 4 = 8373. Length is widened
// first, so that the product is not taken in 32 bits.
int64_t BridgeEventOffset(uint32_t Length, uint32_t Channels)
{
    return BridgeProcessData::HeaderSize + int64_t(Length) * 4 * Channels;
}

// Each channel gets room for 128 samples beyond Length. For 512 samples, 4 channels and 10 events
// this is 181 + 640 * 16 + 440 = 10861, rounded up to 10880.
int64_t BridgeProcessShareSize(uint32_t Length, uint32_t Channels, uint32_t EventCount)
{
    const int64_t Bytes = BridgeProcessData::HeaderSize + (int64_t(Length) + 128) * 4 * Channels +
                          BridgeProcessEventSize * EventCount;
    return (Bytes + 31) / 32 * 32;
}

// The first 12 bytes are common to all kinds and the rest depends on Kind. An unknown kind is
// written with this head alone, followed by zeros.
void WriteBridgeProcessEvent(uint8_t* At, const TBridgeProcessEvent& E)
{
    std::memset(At, 0, BridgeProcessEventSize);
    PutLE32(At, E.Kind);
    PutLE32(At + 4, E.BusIndex);
    PutLE32(At + 8, E.SampleOffset);
    switch (E.Kind) {
    case bekMIDI:
        PutLE32(At + 12, E.MIDIMsg);
        PutLE32(At + 16, E.MIDIFlags);
        break;
    case bekNoteOn:
    case bekNoteOff:
        PutLE32(At + 12, E.NoteID);
        PutLE32(At + 16, FloatToBits(E.NoteFreq));
        At[20] = E.NoteVelocity;
        At[21] = E.NoteChannel;
        // Length and flags follow directly after the two single bytes, at 22 and 26, and so lie
        // off a 4-byte boundary. The reader relies on the same offsets.
        PutLE32(At + 22, E.NoteLength);
        PutLE32(At + 26, E.NoteFlags);
        break;
    case bekParamChange:
        PutLE32(At + 12, E.ParamIndex);
        PutLE32(At + 16, FloatToBits(E.ParamValue));
        At[20] = E.ParamUpdateEditors;
        At[21] = E.ParamAutomate;
        break;
    case bekPitchBend:
        PutLE32(At + 12, uint32_t(E.PitchBend));
        At[16] = E.PitchBendChannel;
        break;
    case bekPitchBendRange:
        PutLE32(At + 12, uint32_t(E.PitchBendRange));
        break;
    default:
        break;
    }
}

// Fields that do not belong to the kind keep their defaults. An unknown kind is not refused: it
// comes back with its head filled and the caller has to deal with it.
TBridgeProcessEvent ReadBridgeProcessEvent(const uint8_t* At)
{
    TBridgeProcessEvent E;
    E.Kind = GetLE32(At);
    E.BusIndex = GetLE32(At + 4);
    E.SampleOffset = GetLE32(At + 8);
    switch (E.Kind) {
    case bekMIDI:
        E.MIDIMsg = GetLE32(At + 12);
        E.MIDIFlags = GetLE32(At + 16);
        break;
    case bekNoteOn:
    case bekNoteOff:
        E.NoteID = GetLE32(At + 12);
        E.NoteFreq = GetLEF32(At + 16);
        E.NoteVelocity = At[20];
        E.NoteChannel = At[21];
        E.NoteLength = GetLE32(At + 22);
        E.NoteFlags = GetLE32(At + 26);
        break;
    case bekParamChange:
        E.ParamIndex = GetLE32(At + 12);
        E.ParamValue = GetLEF32(At + 16);
        // Any nonzero byte counts as true, so the peer need not write exactly 1.
        E.ParamUpdateEditors = At[20] != 0;
        E.ParamAutomate = At[21] != 0;
        break;
    case bekPitchBend:
        E.PitchBend = GetLEI32(At + 12);
        E.PitchBendChannel = At[16];
        break;
    case bekPitchBendRange:
        E.PitchBendRange = GetLEI32(At + 12);
        break;
    default:
        break;
    }
    return E;
}

// The name takes 260 units, or 520 bytes, from 8 up to the GUID at 528. The last field ends at
// 552, which is EntrySize.
void WriteBridgeShellEntry(uint8_t* At, const TShellPluginInfo& S)
{
    using namespace BridgeLoadPluginInfo;
    std::memset(At, 0, EntrySize);
    PutLE32(At + EntryKindAt, uint32_t(S.Kind));
    PutLE32(At + EntryIDAt, uint32_t(S.ID));
    WriteBridgeText(At + EntryNameAt, BridgeLongNameLen, S.Name);
    WriteBridgeGUID(At + EntryGUIDAt, S.GUID);
    PutLE32(At + EntryNumInputsAt, uint32_t(S.NumInputs));
    PutLE32(At + EntryNumOutputsAt, uint32_t(S.NumOutputs));
}

// Adds to List without emptying it, so a caller that wants to replace the list must clear it
// first.
void ReadBridgeShellEntry(const uint8_t* At, TShellPluginInfoList& List)
{
    using namespace BridgeLoadPluginInfo;
    List.Add(ReadBridgeText(At + EntryNameAt, BridgeLongNameLen), GetLEI32(At + EntryKindAt), GetLEI32(At + EntryIDAt),
             ReadBridgeGUID(At + EntryGUIDAt), GetLEI32(At + EntryNumInputsAt), GetLEI32(At + EntryNumOutputsAt));
}
