#pragma once
// The independent command-line codecs for the compressed-format tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace vntest {

// Runs a command line made by the test itself (no outside text in it); true on exit code 0.
bool RunTool(const std::string& Command);
std::vector<uint8_t> ReadBytes(const std::string& File);
void WriteBytes(const std::string& File, const std::vector<uint8_t>& Bytes);
// A 16-bit WAV file of interleaved values.
void WriteWav16(const std::string& File, int Channels, int Rate, const std::vector<int16_t>& Values);
// A 16-bit WAV file's interleaved values (the 44-byte header the tools write).
std::vector<int16_t> ReadWav16(const std::string& File);
// A tone with some noise-free harmonics, full of detail for lossy codecs.
std::vector<int16_t> TestTone(int Channels, int Frames, int Rate);

} // namespace vntest
