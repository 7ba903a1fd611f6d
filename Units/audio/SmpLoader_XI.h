#pragma once
// XI instruments: the first sample of the instrument, delta-decoded into a stereo 16-bit sample.
#include <cstdint>
#include <string>

class TWAVSample;

// XI results besides 0.
enum : int32_t { XI_CannotOpen = 1, XI_NotXI = 2, XI_CannotMap = 4 };

// The last loaded instrument, for the channel code: the first sample's name (trailing blanks
// removed) and its type byte (bits 0-1 the loop kind, cleared when the loop proved invalid;
// bit 4 16-bit data).
extern std::string XIInstrumentName;
extern int32_t XISampleTypeFlags;

// FileName is 8-bit text. 0 on success, else one of the XI results.
int32_t LoadXIFile(const std::string& FileName, TWAVSample& Sample);
