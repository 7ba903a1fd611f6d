#pragma once
// Sample formats of recorded and rendered audio files: stereo float frames converted into the
// bytes a file of that format holds. Integer formats round to nearest and saturate.
#include <cstdint>

enum : int32_t { RecordFormatInt16 = 0, RecordFormatInt24 = 1, RecordFormatInt32 = 3 };

// Frames stereo frames; Dst holds 8 bytes a frame.
void FloatToInt24Packed(const float* Src, uint8_t* Dst, int32_t Frames);
void FloatToInt32Full(const float* Src, int32_t* Dst, int32_t Frames);
// The bytes of Frames frames in Format: converted into Temp (8 bytes a frame), or Src itself for
// the float formats.
const void* ConvertRecordedFrames(int32_t Format, const float* Src, int32_t Frames, void* Temp);
