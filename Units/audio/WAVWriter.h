#pragma once
// Writing a span of a sample as a RIFF/WAVE image, with the sampler, loop, ACID, region and
// INFO chunks the reader understands, and saving it to a file without risking the old one.
#include <cstdint>
#include <string>

#include "Units/audio/WAVTypes.h"

class TStream;
class TWAVSample;

// Writer flags.
enum : uint32_t {
    WW_NoMetadata = 1,  // only the header, "fmt ", "fact" and "data"
    WW_NoLoop = 2,      // no loop in "smpl"
    WW_NoRegions = 4,   // no "strc", "cue " or region labels, texts and triggers
    WW_NoStrc = 8,      // no "strc"
    WW_NoAudio = 16,    // no "fmt ", "fact" and "data"
    WW_NoContainer = 32, // no "RIFF"/"WAVE" header and no RIFF size: the caller writes it
    WW_DataSpace = 64,  // "data" counts its frames but they are not written (see WAVDataPosition)
};

// Stream position where the frames of the last image written with WW_DataSpace belong.
extern int64_t WAVDataPosition;

// Default INFO texts: the title and comment stand in for a sample's own when it has none; the
// software text is written whenever set.
void SetWAVInfoDefaults(const std::string& Title, const std::string& Comment, const std::string& Software);
// The software text saved files carry ("ISFT" here, the encoder name in other formats).
const std::string& WAVSoftwareText();

// Writes frames x1..x2 (clamped to the sample) at the stream's position. Stream errors raise.
// Not reentrant: one write at a time.
void WriteWAVToStream(TWAVSample& Sample, TStream& Stream, int32_t x1, int32_t x2, uint32_t Flags);
// Writes the image to a temporary file beside FileName and renames it over FileName only when
// it is complete and on disk. Raises EFCreateError or EWriteError with a message for the user;
// the old file is then untouched.
void SaveWAVFileFromTo(TWAVSample& Sample, const std::u16string& FileName, int32_t x1, int32_t x2,
                       uint32_t Flags);
// The whole sample.
void SaveWAVFile(TWAVSample& Sample, const std::u16string& FileName);

// Chunk helpers: id, 32-bit size, data and the pad byte after an odd size.
void WriteRIFFChunk(TStream& Stream, const char (&Id)[5], const void* Data, uint32_t Size);
void WriteRIFFStringChunk(TStream& Stream, const char (&Id)[5], const std::string& Text);
void WriteRIFFLabelChunk(TStream& Stream, const char (&Id)[5], int32_t CueID, const std::string& Text);
void WriteRIFFLtxtChunk(TStream& Stream, int32_t CueID, uint32_t Length, const char (&Purpose)[5]);

void InitPCMWaveFormat(TWaveFormatExtensible& Format, uint32_t Rate, uint16_t Bits, uint16_t Channels);
void InitWaveFormatEx(TWaveFormatExtensible& Format, uint16_t Tag, uint32_t Rate, uint16_t Bits,
                      uint16_t Channels);
