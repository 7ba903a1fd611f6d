/*
 * Reads and writes slice grids and converts between their positions and a sample's regions. On the
 * way in, ApplySliceGridFile finds the file, ReadSliceGrid checks and decodes it, and
 * ApplySliceGrid adds regions and the tempo. On the way out, SaveSliceGridFile has BuildSliceGrid
 * fill a header and positions, which WriteSliceGrid encodes in memory before the file is replaced.
 * Both directions share the header offsets, the key-derived mask and the reversed order of the
 * positions, so these must change together.
 */
#include "Units/audio/SliceGrid.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Units/audio/ReadSampleTempo.h"
#include "Units/audio/StreamFields.h"
#include "Units/audio/WAV.h"
#include "Units/base/Rounding.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

constexpr char GridMagic[] = "Drappo Grid";
constexpr int32_t MagicLength = 11;
constexpr int32_t OfsSmpRate = 23, OfsTempo = 27, OfsNumChans = 35, OfsBars = 39, OfsKey = 43,
                  OfsLast = 47;
// Any non-zero value: readers take the key from the header.
constexpr uint32_t WriterKey = 0x2F6B1D35u;

double HeaderTempo(const TdqGridHeader& Header)
{
    const uint64_t Bits = GetLE64(Header + OfsTempo);
    double Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    return Value;
}

void PutHeaderTempo(TdqGridHeader& Header, double Value)
{
    uint64_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    PutLE64(Header + OfsTempo, Bits);
}

// Positions are stored XORed with the square of the header's key. XOR undoes itself, so reading
// and writing use the same mask.
uint32_t Mask(const TdqGridHeader& Header)
{
    const uint32_t K = GetLE32(Header + OfsKey);
    return K * K; // wraps to 32 bits, as stored
}

int64_t Remaining(TStream& Stream) { return Stream.GetSize() - Stream.GetPosition(); }

// A count or length is believed only when the stream still holds that many items.
bool ReadCount(TStream& Stream, int32_t ItemSize, int32_t& Count)
{
    if (Remaining(Stream) < 4)
        return false;
    Count = ReadInt32LE(Stream);
    // The product is taken in 64 bits so that a huge count cannot wrap and pass the test. This
    // also bounds what callers allocate by the size of the stream.
    return Count >= 0 && int64_t(Count) * ItemSize <= Remaining(Stream);
}

bool Skip(TStream& Stream, int32_t Bytes)
{
    if (Remaining(Stream) < Bytes)
        return false;
    Stream.Seek(Bytes, TSeekOrigin::soCurrent);
    return true;
}

int32_t ClampToInt32(double Value)
{
    // Written as a negation so that NaN gives 0 as well, like zero and negative values.
    if (!(Value > 0))
        return 0;
    return Value >= double(MaxInt) ? MaxInt : int32_t(Round(Value));
}

} // namespace

bool ReadSliceGrid(TStream& Stream, TdqGridHeader& Header, TdqPositions& Positions)
{
    // Every writer stores a 51-byte header; another length would shift every later field.
    int32_t HeaderLength;
    if (Remaining(Stream) < 4 + DQGHeaderLength || (HeaderLength = ReadInt32LE(Stream)) != DQGHeaderLength)
        return false;
    TdqGridHeader Read;
    Stream.ReadBuffer(Read, DQGHeaderLength);
    // The caller's header is filled before the checks below, so it changes even when the grid is
    // then refused.
    std::memcpy(Header, Read, DQGHeaderLength);
    if (std::memcmp(Read, GridMagic, MagicLength) != 0)
        return false;
    if (GetLE32(Read + OfsKey) == 0 || GetLE32(Read + OfsLast) != 0)
        return false;

    int32_t n;
    // The 9 bytes of the "Positions" tag are skipped without being compared.
    if (!Skip(Stream, 9) || !ReadCount(Stream, 4, n))
        return false;
    const uint32_t M = Mask(Read);
    TdqPositions Result(static_cast<size_t>(n));
    // Positions are stored last first: with n = 3 the first value read goes to index 2. The names
    // further down come in normal order.
    for (int32_t j = 0; j < n; j++)
        Result[size_t(n - 1 - j)].Pos = int32_t(uint32_t(ReadInt32LE(Stream)) ^ M);

    int32_t m;
    if (!Skip(Stream, 5) || !ReadCount(Stream, 4, m))
        return false;
    std::string Bytes;
    // With fewer names than positions, the remaining positions keep empty names.
    for (int32_t i = 0; i < m && i < n; i++) { // surplus names have no position
        int32_t L;
        if (!ReadCount(Stream, 1, L))
            return false;
        Bytes.resize(size_t(L));
        Stream.ReadBuffer(Bytes.data(), L);
        // Stored names include their terminating zero; the name ends at the first zero, or at the
        // full length if there is none.
        Result[size_t(i)].Name.assign(Bytes.c_str(), strnlen(Bytes.data(), Bytes.size()));
    }
    // Handed over only now, so that a refusal halfway leaves the caller's list alone.
    Positions = std::move(Result);
    return true;
}

void WriteSliceGrid(TStream& Stream, const TdqGridHeader& Header, const TdqPositions& Positions)
{
    const int32_t n = int32_t(Positions.size());
    const uint32_t M = Mask(Header);
    WriteInt32LE(Stream, DQGHeaderLength);
    Stream.WriteBuffer(Header, DQGHeaderLength);
    Stream.WriteBuffer("Positions", 9);
    WriteInt32LE(Stream, n);
    for (int32_t j = 0; j < n; j++)
        WriteInt32LE(Stream, int32_t(uint32_t(Positions[size_t(n - 1 - j)].Pos) ^ M));
    Stream.WriteBuffer("Names", 5);
    WriteInt32LE(Stream, n);
    for (const TdqPosition& P : Positions) {
        // The length counts the terminating zero, which is written too: "Kick" is stored as length
        // 5.
        WriteInt32LE(Stream, int32_t(P.Name.size() + 1));
        Stream.WriteBuffer(P.Name.c_str(), int64_t(P.Name.size() + 1));
    }
}

void ApplySliceGrid(TWAVSample& Sample, TStream& Stream, double x)
{
    TdqGridHeader Header;
    TdqPositions Positions;
    // The last position only marks the end, so a grid needs two to give one slice.
    if (!ReadSliceGrid(Stream, Header, Positions) || Positions.size() < 2)
        return;
    Sample.Capabilities |= WC_Regions;
    if (!Sample.LoadRegions)
        return;
    for (size_t i = 0; i + 1 < Positions.size(); i++) {
        TWAVRegion R;
        InitWAVRegion(R);
        // A file at 22050 Hz loaded at 44100 Hz has x = 2, so position 1000 becomes frame 2000.
        // The end of a slice is not set here.
        R.SampleStart = ClampToInt32(Positions[i].Pos * x);
        R.Name = Positions[i].Name;
        R.SetInfo("DQG slice #" + std::to_string(i + 1));
        Sample.Regions.push_back(std::move(R));
    }
    Sample.Tempo = HeaderTempo(Header);
    Sample.IsTempoSynced = ReadSampleTempo.load(std::memory_order_relaxed);
}

void BuildSliceGrid(TWAVSample& Sample, TStream& Stream, double x)
{
    if (x == 0 || !std::isfinite(x) || Sample.Regions.empty())
        return;
    TdqPositions Positions;
    Positions.reserve(Sample.Regions.size() + 1);
    for (const TWAVRegion& R : Sample.Regions)
        Positions.push_back({ClampToInt32(R.SampleStart / x), R.Name});
    // The nameless end marker that ApplySliceGrid leaves out when it makes regions.
    Positions.push_back({ClampToInt32(Sample.Length / x), {}});

    TdqGridHeader Header = {};
    std::memcpy(Header, GridMagic, MagicLength);
    PutLE32(Header + 11, 3);
    PutLE32(Header + 15, 1);
    PutLE32(Header + 19, 0);
    PutLE32(Header + OfsSmpRate, uint32_t(Round(Sample.FSmpRate)));
    // The tempo is rounded to a whole number though the field holds a double: 120.4 is saved as
    // 120.
    PutHeaderTempo(Header, double(Round(Sample.Tempo)));
    PutLE32(Header + OfsNumChans, Sample.FNumChans);
    // Counts four beats to a bar: 16 beats are stored as 4.
    PutLE32(Header + OfsBars, uint32_t(Round(Sample.GetNumBeats() / 4)));
    PutLE32(Header + OfsKey, WriterKey);
    PutLE32(Header + OfsLast, 0);
    WriteSliceGrid(Stream, Header, Positions);
}

std::u16string SliceGridFileName(const std::u16string& AudioFileName)
{
    const size_t Slash = AudioFileName.find_last_of(u"/\\");
    const size_t Dot = AudioFileName.find_last_of(u'.');
    // A dot counts only after the last slash, so "a.b/kick" becomes "a.b/kick.DQG".
    const bool HasExt = Dot != std::u16string::npos && (Slash == std::u16string::npos || Dot > Slash);
    return (HasExt ? AudioFileName.substr(0, Dot) : AudioFileName) + u".DQG";
}

void ApplySliceGridFile(TWAVSample& Sample, const std::u16string& FileName, bool OnlyWithoutRegions)
{
    if (OnlyWithoutRegions && !Sample.Regions.empty())
        return;
    // Grid files may have been written in either case of the extension.
    std::u16string GridName = SliceGridFileName(FileName);
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Utf16ToUtf8(GridName), Error)) {
        // Swaps only the three letters after the dot.
        GridName.replace(GridName.size() - 3, 3, u"dqg");
        if (!std::filesystem::is_regular_file(Utf16ToUtf8(GridName), Error))
            return;
    }
    // The original rate is the divisor of the scale below; this form refuses NaN as well as 0.
    if (!(Sample.FOrigSmpRate > 0))
        return;
    try {
        TFileStream Stream(GridName, fmOpenRead | fmShareDenyNone);
        ApplySliceGrid(Sample, Stream, Sample.FSmpRate / Sample.FOrigSmpRate);
    } catch (...) {
        // A grid never fails the load of its sample.
    }
}

bool SaveSliceGridFile(TWAVSample& Sample, const std::u16string& FileName)
{
    if (Sample.Regions.empty() || !(Sample.FOrigSmpRate > 0))
        return true;
    try {
        TMemoryStream Grid;
        BuildSliceGrid(Sample, Grid, Sample.FSmpRate / Sample.FOrigSmpRate);
        // Through a temporary file: a failed save keeps the old grid.
        return SaveFileThroughTemp(Utf16ToUtf8(SliceGridFileName(FileName)), Grid.Memory(),
                                   static_cast<size_t>(Grid.GetSize()));
    } catch (const std::exception&) {
        return false;
    }
}
