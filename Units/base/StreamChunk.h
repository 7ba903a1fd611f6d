#pragma once
// Chunked state blobs: chunks of a 12-byte little-endian header (int32 id, int64 data size)
// and their data, back to back. Id 0 is a container whose data is a sequence of chunks.
#include <cstdint>
#include <string>

class TStream;

struct TStreamChunk {
    int32_t ID = 0;
    int64_t Size = 0;
    int64_t DataPos = 0;
    // The enclosing container after a container header, else the chunk itself.
    int32_t OuterID = 0;
    int64_t OuterSize = 0;
    int64_t OuterPos = 0;
};

// Returns the position where the chunk began, so that a caller can patch the header later.
// With no Data only the header is written (the data, or a container's children, follow).
int64_t WriteStreamChunk(TStream& Stream, int32_t ID, int64_t Size, const void* Data);
// The text in the ANSI code page, without a terminator.
void WriteTextChunk(TStream& Stream, int32_t ID, const std::u16string& Text);
void WriteAnsiTextChunk(TStream& Stream, int32_t ID, const std::string& AnsiText);

// Reads a header (and after a container's, its first child's). The stream is not trusted: a
// size running past the end of the stream is cut to what is there; a header that is short or
// has a negative size gives false, leaves the stream at its end and the chunk empty (ID -1),
// so that a reading loop always ends.
bool ReadStreamChunkHeader(TStream& Stream, TStreamChunk& Chunk);
// Reads up to MaxSize bytes of the chunk's data (after clearing MaxSize bytes of Buffer with
// ZeroFill) and leaves the stream at the chunk's end whatever was read; 0 for a container.
int64_t ReadStreamChunkData(TStream& Stream, int64_t MaxSize, void* Buffer, TStreamChunk& Chunk, bool ZeroFill);
// Moves the stream past the chunk, or past the whole container after a container header.
void SkipStreamChunk(TStream& Stream, const TStreamChunk& Chunk);
