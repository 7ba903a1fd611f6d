// The versioned state of multi-point curves and the ".bnv" files that hold one state each.
#include <cmath>
#include <cstring>
#include <string>

#include "Units/audio/CustomMEnvelope.h"
#include "Units/audio/StreamFields.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

constexpr int32_t StateVersion = 3;

[[noreturn]] void BrokenState() { throw EReadError(std::u16string(u"The envelope state is damaged")); }

// The test follows the narrowing, so a 64-bit value too large for float is refused as well as a
// stored infinity or NaN.
float ReadFinite(TStream& Stream, int Bytes)
{
    const float Value = Bytes == 8 ? static_cast<float>(ReadFloat64LE(Stream)) : ReadFloat32LE(Stream);
    if (!std::isfinite(Value))
        BrokenState();
    return Value;
}

} // namespace

void TCustomMEnvelope::SaveRestoreState(TStream& Stream, bool Save)
{
    if (Save)
        WriteState(Stream);
    else
        LoadState(Stream);
}

// Field order and widths are the format of StateVersion and must match LoadState, which expects 24
// bytes per point: 8 each for Delta and Level, 4 for Tension and 4 single bytes.
void TCustomMEnvelope::WriteState(TStream& Stream) const
{
    WriteInt32LE(Stream, ID);
    WriteInt32LE(Stream, StateVersion);
    WriteInt32LE(Stream, NumPoints());
    for (const TMEnvPoint& Pt : Points) {
        WriteFloat64LE(Stream, Pt.Delta);
        WriteFloat64LE(Stream, Pt.Level);
        WriteFloat32LE(Stream, Pt.Tension);
        WriteUInt8(Stream, Pt.Mode);
        WriteUInt8(Stream, Pt.ArpBreak);
        WriteUInt8(Stream, Pt.Flags);
        WriteUInt8(Stream, static_cast<uint8_t>(Pt.TensionSign));
    }
    WriteUInt8(Stream, Flags);
    for (uint8_t B : Dummy)
        WriteUInt8(Stream, B);
    // The reader takes any nonzero value as enabled.
    WriteInt32LE(Stream, Enabled ? -1 : 0);
    WriteInt32LE(Stream, PointNums.Dec);
    WriteInt32LE(Stream, PointNums.SusLoop);
    WriteInt32LE(Stream, PointNums.Sus);
    WriteStatePart(Stream);
}

// Everything is read before anything is taken over, so a short or damaged state changes nothing.
void TCustomMEnvelope::LoadState(TStream& Stream)
{
    // Another kind or a newer version: the stream has advanced by the values read, no more.
    if (ReadInt32LE(Stream) != ID)
        return;
    const int32_t Version = ReadInt32LE(Stream);
    if (Version < 0 || Version > StateVersion)
        return;

    const int32_t N = ReadInt32LE(Stream);
    // Older states kept 32-bit deltas, except the audio editor's volume map.
    const int DeltaBytes = Version >= 2 || ID == meidVolMap ? 8 : 4;
    const int LevelBytes = Version >= 2 ? 8 : 4;
    const int RestBytes = Version == 0 ? 4 : 8; // version 0 keeps only the tension
    const int64_t PointBytes = DeltaBytes + LevelBytes + RestBytes;
    // Checked before the vector is allocated, so a damaged count cannot ask for huge memory: with
    // 100 bytes left and 24 per point, at most 4 points pass. Versions 0 and 1 take 12 and 16
    // bytes per point, or 16 and 20 for meidVolMap.
    if (N < 0 || N > (Stream.GetSize() - Stream.GetPosition()) / PointBytes)
        BrokenState();

    TMEnvPoints Loaded(static_cast<size_t>(N));
    for (TMEnvPoint& Pt : Loaded) {
        Pt.Delta = ReadFinite(Stream, DeltaBytes);
        Pt.Level = ReadFinite(Stream, LevelBytes);
        Pt.Tension = ReadFinite(Stream, 4);
        // In version 0 these fields keep the values a new TMEnvPoint has.
        if (Version > 0) {
            Pt.Mode = ReadUInt8(Stream);
            Pt.ArpBreak = ReadUInt8(Stream);
            Pt.Flags = ReadUInt8(Stream);
            Pt.TensionSign = static_cast<int8_t>(ReadUInt8(Stream));
        }
    }
    const TME_Flags LoadedFlags = ReadUInt8(Stream);
    uint8_t LoadedDummy[3];
    for (uint8_t& B : LoadedDummy)
        B = ReadUInt8(Stream);
    const bool LoadedEnabled = ReadInt32LE(Stream) != 0;
    TMEnvPointNums Nums;
    for (int K = 0; K < 3; ++K)
        Nums.Num(K) = ReadInt32LE(Stream);
    // Subclass values are only staged here; CommitStatePart takes them over once all reading has
    // succeeded.
    ReadStatePart(Stream, Version);

    Points = std::move(Loaded);
    Flags = LoadedFlags;
    std::memcpy(Dummy, LoadedDummy, sizeof Dummy);
    Enabled = LoadedEnabled;
    PointNums = Nums;
    // Features missing from FCaps are stripped, whatever the stored state held.
    if (!(FCaps & MEC_Arp))
        for (TMEnvPoint& Pt : Points)
            Pt.ArpBreak = 0;
    if (!(FCaps & MEC_SpecialPoints))
        PointNums = TMEnvPointNums{};
    if (!(FCaps & MEC_Decay))
        PointNums.Dec = -1;
    // A special point past the points would send evaluation outside them.
    for (int K = 0; K < 3; ++K)
        if (PointNums.Num(K) < -1 || PointNums.Num(K) >= N)
            PointNums.Num(K) = -1;
    // The order matters: subclass values go in before Update, because TMEnvelope::Update derives
    // its multipliers from them, and Update comes last to rebuild the coefficients from the final
    // points.
    CommitStatePart();
    ScaleForMaxTime();
    Update();
}

// A curve without extra values stores nothing here. A subclass must read exactly as many bytes as
// it writes, as TMEnvelope does with its four knobs.
void TCustomMEnvelope::WriteStatePart(TStream&) const {}
void TCustomMEnvelope::ReadStatePart(TStream&, int32_t) {}
void TCustomMEnvelope::CommitStatePart() {}

// On loading, true means the file was read without an exception; a state of another kind or a
// newer version also gives true and leaves the curve as it was.
bool TCustomMEnvelope::SaveRestoreState_File(const std::u16string& FileName, bool Save)
{
    try {
        TMemoryStream Stream;
        if (Save) {
            // The state is complete in memory before the file is touched.
            WriteState(Stream);
            return SaveFileThroughTemp(Utf16ToUtf8(FileName), Stream.Memory(), static_cast<size_t>(Stream.GetSize()));
        }
        Stream.LoadFromFile(FileName);
        SaveRestoreState(Stream, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
