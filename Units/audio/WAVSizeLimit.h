#pragma once
// The size rule of WAV files: the RIFF and data sizes are 32-bit, so a file must end before
// 4 GiB, including the chunks that follow its audio. Writers stop their audio in time and
// finish the file with sizes that still fit.
#include <cstdint>

inline constexpr int64_t WAVMaxFileSize = int64_t(1) << 32;

// How many more data bytes, in whole frames of FrameBytes, a file of FileSize bytes may take
// when TailBytes (pads and closing chunks) must still follow; never negative.
int64_t WAVDataBytesThatFit(int64_t FileSize, int64_t TailBytes, int32_t FrameBytes,
                            int64_t Limit = WAVMaxFileSize);
