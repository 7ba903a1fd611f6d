// What the codec library makes of the quality value: the render passes a bit rate (Vorbis) or a
// share of the highest level (FLAC), the sample savers a base quality or the level itself.
#include "platform/oggio/Oggio.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

using namespace vntest;

namespace {

constexpr int32_t OggioTestRate = 44100;

// Music-like enough for the encoders: two tones over quiet noise, stereo.
std::vector<float> OggioTestSignal(int32_t Seconds)
{
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Noise(-0.1f, 0.1f);
    std::vector<float> S(size_t(Seconds) * OggioTestRate * 2);
    for (size_t I = 0; I < S.size() / 2; ++I) {
        const double T = double(I) / OggioTestRate;
        S[I * 2] = float(0.3 * std::sin(2 * M_PI * 220 * T)) + Noise(Random);
        S[I * 2 + 1] = float(0.3 * std::sin(2 * M_PI * 331 * T)) + Noise(Random);
    }
    return S;
}

std::vector<char> OggioSaved(const std::string& Path, int32_t Container, float Quality, const std::vector<float>& Signal)
{
    TOggioSaveParams P{};
    P.SampleRate = OggioTestRate;
    P.NumChannels = 2;
    P.Quality = Quality;
    P.Software = "Velvona";
    P.Title = "Song";
    P.Flags = 1;
    P.Container = Container;
    P.FLACBits = 16;
    TOggioHandle Handle = nullptr;
    EXPECT_EQ(OggioSaveInit(Path.c_str(), &P, &Handle), 0) << Quality;
    if (!Handle)
        return {};
    EXPECT_EQ(OggioSaveEncode(Handle, Signal.data(), int32_t(Signal.size() / 2)), 0);
    EXPECT_EQ(OggioSaveFinish(Handle), 0);
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

TEST(OggioSave, VorbisAboveOneIsANominalBitRate)
{
    TTempFolder T;
    constexpr int32_t Seconds = 20;
    const std::vector<float> Signal = OggioTestSignal(Seconds);
    for (float Kbps : {96.0f, 160.0f, 256.0f}) {
        const double Got = double(OggioSaved(T.Path("a.ogg"), 0, Kbps, Signal).size()) * 8 / Seconds / 1000;
        EXPECT_NEAR(Got, Kbps, Kbps * 0.1) << Kbps;
    }
    // A base quality stays one: 0.5 is far from 1 kbps.
    EXPECT_GT(OggioSaved(T.Path("q.ogg"), 0, 0.5f, Signal).size(), size_t(Seconds) * 64 * 1000 / 8);
}

TEST(OggioSave, FLACUpToOneIsAShareOfTheHighestLevel)
{
    TTempFolder T;
    const std::vector<float> Signal = OggioTestSignal(2);
    auto Saved = [&](float Quality) { return OggioSaved(T.Path("a.flac"), 1, Quality, Signal); };
    const auto Level8 = Saved(8), Level5 = Saved(5), Level0 = Saved(0);
    EXPECT_EQ(Saved(1.0f), Level8);
    EXPECT_EQ(Saved(0.625f), Level5);
    EXPECT_EQ(Saved(0.25f), Saved(2));
    EXPECT_EQ(Saved(0.1f), Saved(0.125f)); // 0.8 rounds to level 1
    EXPECT_NE(Level0, Level8);
    EXPECT_NE(Level5, Level8);
}

} // namespace
