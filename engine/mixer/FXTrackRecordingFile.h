#pragma once
// The WAV file of a mixer track recording: the header written when it opens (with the data
// size still a placeholder), the data size and pad when the audio ends, and the closing "acid"
// chunk and RIFF size. Fields are written one by one, little-endian.
#include <cstdint>

class TStream;

// The float format of live recordings; the integer ones are in FXRecordFormats.h.
inline constexpr int32_t RecordFormatFloat = 2;
// What may follow the audio: its pad byte and the "acid" chunk.
inline constexpr int32_t RecordingTailBytes = 1 + 8 + 24;

// Bytes per stereo frame of a recording format (0 16-bit, 1 24-bit, 2 float, 3 32-bit).
int32_t RecordingFrameSize(int32_t Format);
// Writes "RIFF" .. the data size placeholder at the stream's start; returns the position of
// that placeholder.
int32_t WriteRecordingHeader(TStream& Stream, int32_t Format, int32_t SampleRate);

// The audio's length in bytes, in whole frames of FrameSize (a frame a failing disk cut short
// is dropped); with WriteSize also written at DataChunkPos and the data padded to even.
int64_t FinishRecordingData(TStream& Stream, int32_t DataChunkPos, int32_t FrameSize, bool WriteSize);

struct TRecordingTempo {
    double BPM = 140;
    int32_t BeatsPerBar = 4;
    int32_t StepsPerBeat = 4;
};
// Appends the "acid" chunk of Frames recorded frames at SampleRate.
void WriteRecordingAcidChunk(TStream& Stream, int64_t Frames, int32_t SampleRate, const TRecordingTempo& Tempo);
// The RIFF size of the stream's whole length, after a pad byte when the length is odd.
void WriteRecordingRIFFSize(TStream& Stream);
