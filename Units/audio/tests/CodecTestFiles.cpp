/*
 * Gives the codec tests their inputs and outputs: it runs command-line tools through the shell,
 * reads and writes whole files, packs and unpacks 16-bit WAV files and makes a test tone. The WAV
 * helpers build on the byte helpers and handle values byte by byte, low byte first, so they don't
 * depend on the machine's byte order.
 */
#include "CodecTestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>


namespace vntest {

bool RunTool(const std::string& Command) { return std::system(Command.c_str()) == 0; }

std::vector<uint8_t> ReadBytes(const std::string& File) {
    std::ifstream f(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& File, const std::vector<uint8_t>& Bytes) {
    std::ofstream f(File, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

void WriteWav16(const std::string& File, int Channels, int Rate, const std::vector<int16_t>& Values) {
    std::vector<uint8_t> B;
    auto Put = [&](uint32_t v, int n) { for (int i = 0; i < n; ++i) B.push_back(uint8_t(v >> (8 * i))); };
    uint32_t DataSize = uint32_t(Values.size() * 2);
    // 36 is the 44-byte header without the eight bytes of the RIFF id and this size.
    B.insert(B.end(), {'R', 'I', 'F', 'F'}); Put(36 + DataSize, 4);
    B.insert(B.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}); Put(16, 4);
    Put(1, 2); Put(uint32_t(Channels), 2); Put(uint32_t(Rate), 4); Put(uint32_t(Rate * Channels * 2), 4);
    Put(uint32_t(Channels * 2), 2); Put(16, 2);
    B.insert(B.end(), {'d', 'a', 't', 'a'}); Put(DataSize, 4);
    for (int16_t v : Values) Put(uint16_t(v), 2);
    WriteBytes(File, B);
}

std::vector<int16_t> ReadWav16(const std::string& File) {
    std::vector<uint8_t> B = ReadBytes(File);
    // Walk to the "data" chunk.
    size_t p = 12;
    while (p + 8 <= B.size() && std::memcmp(&B[p], "data", 4) != 0)
        p += 8 + (B[p + 4] | B[p + 5] << 8 | B[p + 6] << 16 | size_t(B[p + 7]) << 24);
    std::vector<int16_t> v;
    if (p + 8 > B.size()) return v;
    // A data size beyond the end of the file is cut to what is there, and an odd last byte is
    // dropped.
    const size_t End = std::min(B.size(), p + 8 + (B[p + 4] | B[p + 5] << 8 | B[p + 6] << 16 | size_t(B[p + 7]) << 24));
    for (size_t i = p + 8; i + 1 < End; i += 2) v.push_back(int16_t(B[i] | B[i + 1] << 8));
    return v;
}

std::vector<int16_t> TestTone(int Channels, int Frames, int Rate) {
    std::vector<int16_t> v(size_t(Frames) * Channels);
    for (int i = 0; i < Frames; ++i)
        for (int c = 0; c < Channels; ++c) {
            double t = double(i) / Rate;
            // The two amplitudes add up to at most 0.6, so the scaled value fits in 16 bits; each
            // channel has its own base, 440 Hz, 550 Hz and so on.
            double x = 0.4 * std::sin(2 * M_PI * (440 + 110 * c) * t) + 0.2 * std::sin(2 * M_PI * 1320 * t);
            v[size_t(i) * Channels + c] = int16_t(std::lrint(x * 32767));
        }
    return v;
}

} // namespace vntest
