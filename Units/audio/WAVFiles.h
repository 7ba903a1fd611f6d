#pragma once
// Reading RIFF/WAVE data into a sample: the chunk walker, the standard chunk handler, and the
// conversion of the file's audio data into the sample's format. The walker and the chunk
// handler are in WAVFiles.cpp; each group below names the file that defines it otherwise.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/audio/WAVRegionIDs.h"
#include "Units/audio/WAVTypes.h"
#include "platform/acm/ACMHandles.h"

class TFileMapping;
class TWAVSample;

using TChunkID = std::array<char, 4>;
inline bool IsChunkID(const TChunkID& ID, const char (&Name)[5]) {
    return ID[0] == Name[0] && ID[1] == Name[1] && ID[2] == Name[2] && ID[3] == Name[3];
}

// A wave format record in its file layout: the 18-byte base, then cbSize bytes of extension
// (WAVDataConvert.cpp).
using TWaveFormatBytes = std::vector<uint8_t>;
TWaveFormatBytes WaveFormatToBytes(const TWaveFormatExtensible& Format);
// Reads the fields present in Size bytes; absent ones stay zero.
TWaveFormatExtensible WaveFormatFromBytes(const uint8_t* Bytes, size_t Size);

class TParseWAV;
// Called for each chunk; a non-zero result stops the walk and becomes the parse result.
using TOnChunkFound = int32_t (*)(TParseWAV& Sender, const TChunkID& ChunkID,
                                  const uint8_t* ChunkBuffer, uint32_t ChunkSize);

// Parse results.
enum : int32_t {
    WAVE_OK = 0, WAVE_CannotOpen = 1, WAVE_NotWAV = 2, WAVE_CannotConvert = 3,
    WAVE_CannotMap = 4, WAVE_EmptyBuffer = 6, WAVE_NoClipboardData = 7
};

class TParseWAV {
public:
    uint32_t DataSize = 0;
    const uint8_t* DataBuffer = nullptr;
    TWAVSample* WAVSample = nullptr;
    TWaveFormatBytes WAVFormat;   // the first "fmt " chunk, at least 40 bytes
    int32_t LastChunkFound = 0;   // 0 nothing yet, 1 "fmt " kept, 2 "data" accepted
    TOnChunkFound OnChunkFound = nullptr;
    TChunkID ListChunkID{};       // the list type while walking a "LIST", else zero
    std::shared_ptr<TFileMapping> hMapping; // the file's mapping; none for buffers
    bool KeepFileMapping = false; // the sample took over the mapping
    bool NoAudioData = false;     // "data" chunks come with size 0 and no "fmt " is kept
    TRegionIDIndex RegionIDs;     // the sample's regions by ID, for the chunks that name them

    int32_t ProcessFile(const std::u16string& FileName);
    int32_t ProcessBuffer(const void* Buffer, int64_t Size);
    int32_t ProcessClipboard(); // the clipboard's wave data
    int32_t ProcessData();
    bool InList() const { return ListChunkID != TChunkID{}; }
    uint64_t OffsetOf(const uint8_t* p) const { return uint64_t(p - DataBuffer); }

private:
    int32_t WalkChunks(uint64_t c, uint64_t End, int Depth);
};

// Set by the channel code around a load.
extern bool LoadSamplerInfo;
extern bool ACIDTempoSync;
extern bool KeepLongSamplesOnDisk;
extern float MaxLoadSeconds;

int32_t LoadWAVFile(TWAVSample& Sample, const std::u16string& FileName);
int32_t WAVChunkFound(TParseWAV& Sender, const TChunkID& ChunkID, const uint8_t* ChunkBuffer,
                      uint32_t ChunkSize);

// Converts SourceBytes of audio in format S to format D into a new malloc block (Dest)
// (WAVDataConvert.cpp, as is ConvertWaveDataToSample).
// On entry DestBytes is the number of source bytes to scan for the kind of 32-bit data; on
// success it is the output size. 0 on success, else ACMConvert's code (5: out of memory).
// Sample (loop hints for the encoder) and Driver only reach ACMConvert.
int32_t ConvertWaveData(const uint8_t* Source, uint8_t*& Dest, uint32_t SourceBytes,
                        uint32_t& DestBytes, const TWaveFormatBytes& S, const TWaveFormatBytes& D,
                        TWAVSample* Sample, HACMDRIVER Driver = nullptr);
// Decodes a whole block into the sample, whose channels, format and rate match D.
int32_t ConvertWaveDataToSample(const uint8_t* Source, uint32_t SourceBytes, TWAVSample& Sample,
                                const TWaveFormatBytes& S, const TWaveFormatBytes& D,
                                HACMDRIVER Driver = nullptr);

// A conversion through the compression manager (ACMConvert.cpp, as are the loop segments
// below), in 64 KB source blocks, with progress and the MaxLoadSeconds limit. Output is a
// malloc block owned by the caller. 0 on success; 1 no stream between the formats, 2 no output
// size, 3 the header could not be prepared, 4 a step failed.
int32_t ACMConvert(const uint8_t* Source, uint32_t Count, uint8_t*& Output, uint32_t& OutputSize,
                   const TWaveFormatBytes& SourceFormat, const TWaveFormatBytes& DestFormat,
                   TWAVSample* Sample, HACMDRIVER Driver);

// The spans around loop and region edges that an Ogg Vorbis encoder is asked to keep intact.
struct TACMLoopSegment {
    int64_t Start, Length, LeadIn, LeadOut; // frames
    bool operator==(const TACMLoopSegment&) const = default;
};
std::vector<TACMLoopSegment> ACMLoopSegments(const TWAVSample& Sample, double Rate);
bool IsVorbisACMTag(uint16_t Tag);
