// Files from an independent writer, and damaged copies of them.
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "WAVBuilder.h"

namespace {

std::vector<uint8_t> ReadFixtureFile(const std::string& Name) {
    std::ifstream f(std::string(VN_TEST_DATA) + "/" + Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<float> ReadFloats(const std::string& Name) {
    const auto Bytes = ReadFixtureFile(Name);
    // Only whole floats count: a trailing one to three bytes are dropped by the division.
    std::vector<float> v(Bytes.size() / 4);
    std::memcpy(v.data(), Bytes.data(), v.size() * 4);
    return v;
}

// DamagedCopiesFailCleanly passes the same sample in for thousands of parses, so Default runs
// before each one and the checks see only the latest result.
int32_t ParseFixture(TWAVSample& S, const std::vector<uint8_t>& Bytes) {
    S.Default(true);
    S.LoadACIDMarkers = true;
    TParseWAV P;
    P.WAVSample = &S;
    P.OnChunkFound = WAVChunkFound;
    return P.ProcessBuffer(Bytes.data(), int64_t(Bytes.size()));
}

struct Fixture {
    const char* Name;
    // Channels in the file and in its .f32 listing, while Chans is what the sample keeps: the
    // six-channel file is read as its first two channels.
    int FileChans;
    TWAVNumChans Chans;
    TWAVFormat Format;
    // Zero demands an exact match. The 32-bit integer and 64-bit float files get 1e-7, as a float
    // cannot hold all their values.
    float Tolerance;
};
const Fixture Fixtures[] = {
    {"sox_s16_stereo", 2, 2, WF_16I, 0}, {"sox_u8_mono", 1, 1, WF_16I, 0},
    {"sox_s24_stereo", 2, 2, WF_32F, 0}, {"sox_s32_mono", 1, 1, WF_32F, 1e-7f},
    {"sox_f32_stereo", 2, 2, WF_32F, 0}, {"sox_f64_mono", 1, 1, WF_32F, 1e-7f},
    {"sox_s16_6ch", 6, 2, WF_16I, 0},
};

} // namespace

TEST(WAVFixtures, ReadAsTheirWriterReadsThem) {
    for (const Fixture& f : Fixtures) {
        TWAVSample S;
        ASSERT_EQ(ParseFixture(S, ReadFixtureFile(std::string(f.Name) + ".wav")), 0) << f.Name;
        const auto Want = ReadFloats(std::string(f.Name) + ".f32");
        EXPECT_EQ(S.FNumChans, f.Chans) << f.Name;
        EXPECT_EQ(S.FFormat, f.Format) << f.Name;
        EXPECT_EQ(S.FSmpRate, 22050) << f.Name;
        // Want is interleaved by the file's channels, not the sample's, so both this division and
        // the index below use FileChans. In the six-channel file, frame 10 of channel 1 is
        // Want[61].
        ASSERT_EQ(size_t(S.Length), Want.size() / f.FileChans) << f.Name;
        int Wrong = 0;
        for (int32_t x = 0; x < S.Length; ++x)
            for (int c = 0; c < S.FNumChans; ++c)
                Wrong += std::fabs(S.GetSampleAt(x, c) - Want[size_t(x) * f.FileChans + c]) > f.Tolerance;
        EXPECT_EQ(Wrong, 0) << f.Name;
    }
}

// Every prefix and many bit-flipped copies parse without a fault (the sanitizers watch the
// reads), ending in a result code and a consistent sample.
TEST(WAVFixtures, DamagedCopiesFailCleanly) {
    std::mt19937 Random(8);
    for (const Fixture& f : Fixtures) {
        const auto File = ReadFixtureFile(std::string(f.Name) + ".wav");
        TWAVSample S;
        ASSERT_EQ(ParseFixture(S, File), 0);
        const int32_t FullLength = S.Length;
        // Each prefix gets a vector of exactly n bytes, so a read beyond the cut leaves the
        // allocation, where a sanitizer can see it.
        for (size_t n = 1; n < File.size(); ++n) {
            const int32_t Result = ParseFixture(S, std::vector<uint8_t>(File.begin(), File.begin() + std::ptrdiff_t(n)));
            ASSERT_TRUE(Result == 0 || Result == WAVE_NotWAV) << f.Name << " " << n;
            // A cut inside the audio data may still parse, but then with no more frames than the
            // whole file gave.
            ASSERT_TRUE(Result == 0 ? S.Length <= FullLength : S.IsEmpty()) << f.Name << " " << n;
        }
        for (int k = 0; k < 3000; ++k) {
            auto Copy = File;
            const int Flips = 1 + int(Random() % 4);
            for (int i = 0; i < Flips; ++i)
                Copy[Random() % Copy.size()] ^= uint8_t(1u << (Random() % 8));
            const int32_t Result = ParseFixture(S, Copy);
            ASSERT_TRUE(Result >= 0 && Result <= 3) << f.Name;
            // A flipped length field must not yield a sample out of proportion to the bytes
            // present.
            if (Result != 0)
                ASSERT_TRUE(S.IsEmpty()) << f.Name;
            else
                ASSERT_LE(S.GetSize(), int64_t(Copy.size()) * 4) << f.Name;
        }
    }
}
