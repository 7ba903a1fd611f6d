/*
 * Writes and reads the two-chunk frame around a run of events. The writer reserves the data
 * chunk's header, lets events follow, and fills in the length at the end, so its calls go
 * construction, WriteVersion, events, Finish. The reader works on a memory copy: EnterDataChunk
 * places it at the first event and each Next steps over the previous one. Both sides share the
 * base handlers' Unicode switch, which the version event governs.
 */
#include "engine/files/frame/ProjectFormat.h"

#include <cstring>

#include "Units/base/AllTools_Text.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"

namespace {

constexpr char HeaderChunkID[4] = {'V', 'N', 'h', 'd'};
constexpr char DataChunkID[4] = {'V', 'N', 'd', 't'};
constexpr uint32_t HeaderLength = 6;
constexpr int ChunkHeaderSize = 8;

int64_t WriteHeaderChunk(TStream& Target, TStreamFormat Format, int32_t ChanCount, int32_t PPQ)
{
    uint8_t Bytes[14];
    std::memcpy(Bytes, HeaderChunkID, 4);
    PutLE32(Bytes + 4, HeaderLength);
    PutLE16(Bytes + 8, Format);
    PutLE16(Bytes + 10, uint16_t(ChanCount));
    PutLE16(Bytes + 12, uint16_t(PPQ));
    Target.WriteBuffer(Bytes, sizeof(Bytes));
    // In a stream that starts at 0 this is 14, and the events begin at 22.
    const int64_t DataChunkPos = Target.GetPosition();
    const uint8_t Placeholder[ChunkHeaderSize] = {};
    Target.WriteBuffer(Placeholder, ChunkHeaderSize);
    return DataChunkPos;
}

} // namespace

// ---------------------------------------------------------------- writing

TStreamFrameWriter::TStreamFrameWriter(TStream& Target, TStreamFormat Format, int32_t ChanCount, int32_t PPQ)
    : TEventsHandler_Write(&Target), DataChunkPos(WriteHeaderChunk(Target, Format, ChanCount, PPQ))
{
}

void TStreamFrameWriter::WriteVersion(const std::u16string& VersionText)
{
    Unicode = false;
    StoreString(ID_Version, VersionText);
    Unicode = true;
}

void TStreamFrameWriter::Finish()
{
    // Counts what lies between the reserved header and the current position, so the stream must
    // still stand at the end of the events.
    const int64_t DataLength = Stream->GetPosition() - DataChunkPos - ChunkHeaderSize;
    uint8_t Bytes[ChunkHeaderSize];
    std::memcpy(Bytes, DataChunkID, 4);
    PutLE32(Bytes + 4, uint32_t(DataLength));
    Stream->SetPosition(DataChunkPos);
    Stream->WriteBuffer(Bytes, ChunkHeaderSize);
}

// ---------------------------------------------------------------- reading

TStreamFrameReader::TStreamFrameReader(TStream& Source) : TEventsHandler_Read(&Source) {}

bool TStreamFrameReader::ReadHeaderChunk()
{
    if (DataBufferSize < StreamHeaderSize || std::memcmp(DataBuffer, HeaderChunkID, 4) != 0)
        return false;
    Format = GetLE16(DataBuffer + 8);
    ChanCount = GetLE16(DataBuffer + 10);
    PPQ = GetLE16(DataBuffer + 12);
    return true;
}

bool TStreamFrameReader::EnterDataChunk()
{
    if (DataBufferSize < StreamHeaderSize)
        return false;
    // The sum is done in 64 bits, so a stored length near the 32-bit limit cannot wrap round and
    // pass the bounds check. The usual length 6 gives 14.
    const int64_t ChunkPos = ChunkHeaderSize + int64_t(GetLE32(DataBuffer + 4));
    if (ChunkPos + ChunkHeaderSize > DataBufferSize || std::memcmp(DataBuffer + ChunkPos, DataChunkID, 4) != 0)
        return false;
    FPos = ChunkPos + ChunkHeaderSize;
    GoalPos = FPos + int64_t(GetLE32(DataBuffer + ChunkPos + 4));
    // Without this, the first Next would skip ItemSize bytes of an event that was never read.
    FInEvent = false;
    return true;
}

TFrameItem TStreamFrameReader::Next()
{
    if (FInEvent) {
        // The step over the value waits until this call, so the caller finds FPos at the value in
        // between.
        FPos += ItemSize;
        // 11.5.5 becomes 11005005, which is above 11005004, so the texts after it are read as
        // UTF-16; 11.5.4 stays 8-bit.
        if (ItemID == ID_Version)
            Unicode = Version > LastAnsiTextVersion;
        FInEvent = false;
    }
    if (HasEnded())
        return TFrameItem::End;
    if (!NextItem())
        return TFrameItem::CutShort;
    FInEvent = true;
    if (ItemID == ID_Version) {
        // The version text is 8-bit whatever mode the reader is in.
        const bool WasUnicode = Unicode;
        // The mode is restored after the read because the new version takes effect when the event
        // is left, not while the caller still looks at it.
        Unicode = false;
        VersionText = ReadString();
        Unicode = WasUnicode;
        Version = VersionStrToInt(VersionText);
    }
    return TFrameItem::Event;
}
