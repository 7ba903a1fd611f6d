/*
 * Reads and writes chunks made of a 12-byte little-endian header, a 32-bit ID and a 64-bit size,
 * followed by the data. A chunk with ID 0 wraps another one, so a read chunk carries both inner
 * and outer bounds. Callers read the header first, then fetch the data or skip the chunk.
 */
#include "Units/base/StreamChunk.h"

#include <algorithm>
#include <climits>

#include "Units/base/AllTools_Arith.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int HeaderSize = 12;

// False when fewer than 12 bytes are left or the size is negative.
bool ReadHeader(TStream& Stream, int64_t StreamSize, int32_t& ID, int64_t& Size, int64_t& DataPos)
{
    uint8_t B[HeaderSize];
    int32_t Got = 0;
    // Read may deliver fewer bytes than asked, so the header is gathered piece by piece.
    while (Got < HeaderSize) {
        const int32_t N = Stream.Read(B + Got, HeaderSize - Got);
        if (N <= 0)
            return false;
        Got += N;
    }
    ID = GetLEI32(B);
    Size = int64_t(GetLE64(B + 4));
    DataPos = Stream.GetPosition();
    if (Size < 0)
        return false;
    // A size past the stream's end is cut: with 100 bytes in the stream and data at 20, a size of
    // 500 becomes 80.
    Size = std::min(Size, std::max<int64_t>(StreamSize - DataPos, 0));
    return true;
}

} // namespace

int64_t WriteStreamChunk(TStream& Stream, int32_t ID, int64_t Size, const void* Data)
{
    const int64_t Start = Stream.GetPosition();
    uint8_t Header[HeaderSize];
    const uint32_t I = uint32_t(ID);
    const uint64_t S = uint64_t(Size);
    for (int K = 0; K < 4; ++K)
        Header[K] = uint8_t(I >> (8 * K));
    for (int K = 0; K < 8; ++K)
        Header[4 + K] = uint8_t(S >> (8 * K));
    Stream.WriteBuffer(Header, HeaderSize);
    // With null Data just the header is written, still announcing Size bytes.
    if (Data && Size > 0)
        Stream.WriteBuffer(Data, Size);
    return Start;
}

void WriteTextChunk(TStream& Stream, int32_t ID, const std::u16string& Text)
{
    const std::string Ansi = UnicodeToAnsi(Text);
    WriteStreamChunk(Stream, ID, int64_t(Ansi.size()), Ansi.data());
}

void WriteAnsiTextChunk(TStream& Stream, int32_t ID, const std::string& AnsiText)
{
    WriteTextChunk(Stream, ID, AnsiToUnicode(AnsiText));
}

bool ReadStreamChunkHeader(TStream& Stream, TStreamChunk& Chunk)
{
    const int64_t StreamSize = Stream.GetSize();
    bool Ok = ReadHeader(Stream, StreamSize, Chunk.ID, Chunk.Size, Chunk.DataPos);
    if (Ok) {
        Chunk.OuterID = Chunk.ID;
        Chunk.OuterSize = Chunk.Size;
        Chunk.OuterPos = Chunk.DataPos;
        if (Chunk.ID == 0)
            Ok = ReadHeader(Stream, StreamSize, Chunk.ID, Chunk.Size, Chunk.DataPos);
    }
    if (!Ok) {
        // A wrapper whose inner header fails is discarded whole, and the stream is left at its
        // end.
        Chunk = {-1, 0, StreamSize, -1, 0, StreamSize};
        Stream.SetPosition(StreamSize);
    }
    return Ok;
}

int64_t ReadStreamChunkData(TStream& Stream, int64_t MaxSize, void* Buffer, TStreamChunk& Chunk, bool ZeroFill)
{
    if (Chunk.ID == 0)
        return 0;
    if (ZeroFill && MaxSize > 0)
        ZeroMem(Buffer, MaxSize);
    const int64_t Wanted = std::min(Chunk.Size, MaxSize);
    auto* P = static_cast<uint8_t*>(Buffer);
    int64_t Done = 0;
    while (Done < Wanted) {
        const int32_t N = Stream.Read(P + Done, int32_t(std::min<int64_t>(Wanted - Done, INT32_MAX)));
        if (N <= 0)
            break;
        Done += N;
    }
    // Moves to the end of the inner data even when the buffer took less of it.
    Stream.SetPosition(Chunk.DataPos + Chunk.Size);
    return Done;
}

void SkipStreamChunk(TStream& Stream, const TStreamChunk& Chunk)
{
    // The outer bounds are used so that a wrapper is passed completely, including anything after
    // its inner chunk.
    Stream.SetPosition(Chunk.OuterPos + Chunk.OuterSize);
}
