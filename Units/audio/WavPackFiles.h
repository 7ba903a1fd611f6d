#pragma once
// WavPack files: loading with the WAV chunks the file keeps as its wrapper, and lossless or
// hybrid saving with the sample's WAV header and chunks as the wrapper.
#include <cstdint>
#include <string>

class TWAVSample;

// 0 success, 5 library missing, 3 the file could not be decoded, ends early or fails its
// checksums (never raises).
int32_t LoadWavPackFile(TWAVSample& Sample, const std::u16string& FileName);
// Quality 0 lossless; negative: hybrid with that many bits per sample; positive: hybrid at
// that many kbit/s. 0 success, 5 library missing or the encoder failed (no file is written
// then and an existing one is kept), 3 the sample cannot be stored (64-bit float, more than
// two channels).
int32_t SaveSampleAsWavPack(TWAVSample& Sample, const std::u16string& FileName, int32_t Quality);
