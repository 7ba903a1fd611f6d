/*
 * Writes the parts of a recording's WAV file that surround the audio. The header goes first with
 * both sizes zero; once the audio is in, FinishRecordingData fills in the data size, a tempo chunk
 * can be appended, and WriteRecordingRIFFSize comes last because it measures the whole stream. The
 * functions share no state but the stream itself.
 */
#include "engine/mixer/FXTrackRecordingFile.h"

#include "Units/audio/WAVWriter.h"
#include "Units/base/Rounding.h"
#include "engine/mixer/FXRecordFormats.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t RecordingPCMTag = 1, RecordingFloatTag = 3;
constexpr int32_t RecordingFmtSize = 16;
// RecordingTailBytes counts this size too, so both must change together or a full file could
// outgrow its limit.
constexpr int32_t RecordingAcidSize = 24;

void RecordingPutID(uint8_t* P, const char (&Id)[5]) { std::memcpy(P, Id, 4); }

void RecordingPadToEven(TStream& Stream)
{
    if (Stream.Seek(0, TSeekOrigin::soEnd) & 1) {
        const uint8_t Zero = 0;
        Stream.WriteBuffer(&Zero, 1);
    }
}

} // namespace

int32_t RecordingFrameSize(int32_t Format)
{
    switch (Format) {
    case RecordFormatInt16: return 4;
    case RecordFormatInt24: return 6;
    default: return 8;
    }
}

int32_t WriteRecordingHeader(TStream& Stream, int32_t Format, int32_t SampleRate)
{
    const uint16_t Channels = 2;
    const uint16_t BlockAlign = uint16_t(RecordingFrameSize(Format));
    uint8_t H[28 + RecordingFmtSize] = {};
    RecordingPutID(H, "RIFF");
    RecordingPutID(H + 8, "WAVE");
    RecordingPutID(H + 12, "fmt ");
    PutLE32(H + 16, RecordingFmtSize);
    PutLE16(H + 20, Format == RecordFormatFloat ? RecordingFloatTag : RecordingPCMTag);
    PutLE16(H + 22, Channels);
    PutLE32(H + 24, uint32_t(SampleRate));
    PutLE32(H + 28, uint32_t(SampleRate) * BlockAlign);
    PutLE16(H + 32, BlockAlign);
    PutLE16(H + 34, uint16_t(BlockAlign * 8 / Channels));
    RecordingPutID(H + 20 + RecordingFmtSize, "data");
    Stream.SetPosition(0);
    Stream.WriteBuffer(H, sizeof H);
    // Position 40, right after the "data" ID at 36; the audio starts at 44.
    return 24 + RecordingFmtSize;
}

int64_t FinishRecordingData(TStream& Stream, int32_t DataChunkPos, int32_t FrameSize, bool WriteSize)
{
    const int64_t DataStart = DataChunkPos + 4;
    const int64_t End = Stream.Seek(0, TSeekOrigin::soEnd);
    // With DataChunkPos 40, an end at 1051 and 8-byte frames, 1007 bytes round down to 1000, and
    // with WriteSize the file is cut to 1044.
    const int64_t Bytes = std::max<int64_t>(End - DataStart, 0) / FrameSize * FrameSize;
    if (!WriteSize || Bytes < 1)
        return Bytes;
    if (DataStart + Bytes < End)
        Stream.SetSize(DataStart + Bytes);
    uint8_t Size[4];
    PutLE32(Size, uint32_t(Bytes));
    Stream.SetPosition(DataChunkPos);
    Stream.WriteBuffer(Size, 4);
    RecordingPadToEven(Stream);
    return Bytes;
}

void WriteRecordingAcidChunk(TStream& Stream, int64_t Frames, int32_t SampleRate, const TRecordingTempo& Tempo)
{
    uint8_t A[RecordingAcidSize] = {};
    PutLE32(A, 5);
    PutLE16(A + 4, 60);
    PutLE16(A + 6, 0x0080);
    // The length in beats: 88200 frames at 44100 Hz and 120 BPM give 4.
    PutLE32(A + 12, uint32_t(Round(double(Frames) * Tempo.BPM / (60.0 * SampleRate))));
    PutLE16(A + 16, uint16_t(Tempo.BeatsPerBar));
    // 4 steps per beat give 4, and 8 give 2. The inner max prevents a division by zero; the outer
    // one turns the 0 that 32 steps would give into 1.
    PutLE16(A + 18, uint16_t(std::max(16 / std::max(Tempo.StepsPerBeat, 1), 1)));
    const float BPM = float(Tempo.BPM);
    uint32_t Bits;
    std::memcpy(&Bits, &BPM, 4);
    PutLE32(A + 20, Bits);
    RecordingPadToEven(Stream);
    WriteRIFFChunk(Stream, "acid", A, RecordingAcidSize);
}

void WriteRecordingRIFFSize(TStream& Stream)
{
    RecordingPadToEven(Stream);
    const int64_t End = Stream.Seek(0, TSeekOrigin::soEnd);
    uint8_t Size[4];
    // The size leaves out the first 8 bytes, the "RIFF" ID and this field: a file of 1076 bytes
    // stores 1068.
    PutLE32(Size, uint32_t(End - 8));
    Stream.SetPosition(4);
    Stream.WriteBuffer(Size, 4);
    Stream.Seek(0, TSeekOrigin::soEnd);
}
