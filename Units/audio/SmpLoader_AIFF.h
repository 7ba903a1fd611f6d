#pragma once
// AIFF and AIFC (uncompressed and "sowt") files: sound data, rate, instrument range and sustain
// loop, markers, loop length in beats and transients.
#include <cstdint>
#include <string>

class TWAVSample;

// AIFF results besides 0.
enum : int32_t { AIFF_NotAIFF = 2, AIFF_CannotConvert = 3, AIFF_NoFrames = 6 };

// The 10-byte big-endian extended value as a double (NaN for infinities and NaNs).
double ExtendedToDouble(const uint8_t* Bytes);

int32_t LoadAIFFFile(const std::u16string& FileName, TWAVSample& Sample);
