// The spectrogram drawing: clipping, the colour paths with and without a gradient, gradients
// read from files, and one reviewed picture of sweeps in both modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Units/audio/HzToOctScale.h"
#include "Units/base/AllTools_Color.h"
#include "Units/controls/WAVScope.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/ScopeSamples.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

constexpr uint32_t SpecDrawBack = 0xFF304050;

struct TSpecDrawRig {
    TControlKit Kit;
    THQWAVScope& Scope = Kit.Place<THQWAVScope>({0, 0, 100, 50}, nullptr);
    TSpecDrawRig()
    {
        Scope.SetSpecNumBands(512, 0);
        Scope.SetLineColor(0x0060C0FF);
    }
};

// Two tones on 1024-point bins: 100 at -6 dB, 300 at -26 dB.
std::unique_ptr<TWAVSample> SpecDrawTones(int32_t Length)
{
    return MakeScopeSample(1, WF_32F, Length, [](int32_t i, int32_t) {
        return float(0.5 * std::sin(2 * M_PI * 100 * i / 1024) + 0.05 * std::sin(2 * M_PI * 300 * i / 1024));
    });
}

std::unique_ptr<TDIB> SpecBackDIB(int32_t W, int32_t H)
{
    auto D = std::make_unique<TDIB>(W, H, 32, true);
    D->FillRect({0, 0, W, H}, SpecDrawBack, 256);
    return D;
}

int32_t SpecChanged(const TDIB& D, int32_t x1, int32_t x2, uint32_t Back = SpecDrawBack)
{
    int32_t N = 0;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = x1; x < x2; ++x)
            N += D.ReadPixel(x, y) != Back;
    return N;
}

} // namespace

// Only the clip's columns are drawn, each from its own frames: a drawing that starts left of
// the clip is the matching part of the whole one; a rectangle left of the clip has only frames
// past the sample's end to show.
TEST(WAVScopeSpecDraw, ClipSkipsColumnsAndTheirFrames)
{
    TSpecDrawRig Rig;
    auto& S = Rig.Scope;
    auto Tone = SpecDrawTones(100 * 300);
    S.SetWAVSample(Tone.get());
    auto Whole = SpecBackDIB(100, 64);
    S.DrawWaveData_Spec_Scale(*Whole, 0, 300, 0, 64);
    EXPECT_GT(SpecChanged(*Whole, 0, 100), 500);
    auto Part = SpecBackDIB(100, 64);
    Part->MergeClipR(30, 8, 100, 40, 3);
    S.DrawWaveData_Spec_Scale(*Part, 0, 300, 0, 64);
    Part->NoClipR();
    EXPECT_EQ(SpecChanged(*Part, 0, 30), 0);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 30; x < 100; ++x)
            ASSERT_EQ(Part->ReadPixel(x, y), y >= 8 && y < 40 ? Whole->ReadPixel(x, y) : SpecDrawBack) << x << "," << y;

    auto Left = SpecBackDIB(100, 64);
    Left->MergeClipR(40, 0, 100, 64, 3);
    S.DrawWaveData_HQ(*Left, {0, 0, 20, 64}, 0);
    S.SetVisMode(2);
    S.DrawWaveData_HQ(*Left, {0, 0, 20, 64}, 0);
    EXPECT_EQ(SpecChanged(*Left, 0, 100), 0);
    // Past the clip's right edge there is no column at all.
    S.SpecGradient.assign(16, 0xFFFFFFFF);
    S.DrawWaveData_Spec_Scale(*Left, 100, 300, 0, 64);
    EXPECT_EQ(SpecChanged(*Left, 0, 100), 0);
}

TEST(WAVScopeSpecDraw, NoBankOrSilenceLeavesTheBackground)
{
    TSpecDrawRig Rig;
    auto& S = Rig.Scope;
    auto Quiet = MakeScopeSample(1, WF_16I, 20000, [](int32_t, int32_t) { return 0.0f; });
    S.SetWAVSample(Quiet.get());
    for (bool R : {false, true}) {
        S.Reassigned = R;
        S.SetSpecNumBands(512, 0);
        auto D = SpecBackDIB(80, 40);
        S.DrawWaveData_Spec_Scale(*D, 0, 250, 0, 40);
        EXPECT_EQ(SpecChanged(*D, 0, 80), 0) << R;
    }
    auto Tone = SpecDrawTones(20000);
    S.SetWAVSample(Tone.get());
    S.SpecGradient.assign(16, 0xFFFFFFFF);
    S.SetSpecNumBands(0, 0);
    auto D = SpecBackDIB(80, 40);
    S.DrawWaveData_Spec_Scale(*D, 0, 250, 0, 40);
    // One line has nothing to place it by.
    S.SetSpecNumBands(512, 0);
    S.DrawWaveData_Spec_Scale(*D, 0, 250, 10, 1);
    EXPECT_EQ(SpecChanged(*D, 0, 80), 0);
}

// Without a gradient each pixel is the line colour mixed over it by the level's index and
// brightened by it; the index is 200 times ComputeSpecAt's level for the same frames.
TEST(WAVScopeSpecDraw, GradientlessColoursMixOverTheBackground)
{
    TSpecDrawRig Rig;
    auto& S = Rig.Scope;
    auto Tone = SpecDrawTones(20000);
    S.SetWAVSample(Tone.get());
    auto D = SpecBackDIB(40, 64);
    S.DrawWaveData_Spec_Scale(*D, 0, 100, 0, 64);
    for (int32_t Col : {10, 25}) {
        std::vector<float> Levels(64);
        S.ComputeSpecAt(Col * 100, Col * 100 + 99, 0, Levels.data(), 64);
        int32_t Covered = 0;
        for (int32_t r = 0; r < 64; ++r) {
            const float Index = 200 * Levels[size_t(63 - r)];
            const uint32_t Got = D->ReadPixel(Col, r);
            bool Matches = false;
            for (int32_t i : {int32_t(std::floor(Index)), int32_t(std::ceil(Index))}) {
                i = std::max(i, 0);
                Matches |= Got == ScaleColor(MixColors(S.DrawColor(), SpecDrawBack, std::min(i, 256)), i + 256);
            }
            EXPECT_TRUE(Matches) << Col << "," << r << ": " << std::hex << Got << std::dec << " index " << Index;
            Covered += Index > 100;
        }
        EXPECT_GE(Covered, 2); // the two tones' lines at least
    }
}

// A 256-pixel gradient whose blue byte is its index: levels give indices 0..255, the loud
// ones held at 255, the -6 dB tone about 16 below it.
TEST(WAVScopeSpecDraw, GradientIndicesRunFromZeroToTheTop)
{
    TSpecDrawRig Rig;
    auto& S = Rig.Scope;
    auto Tone = SpecDrawTones(20000);
    S.SetWAVSample(Tone.get());
    S.SpecGradient.resize(256);
    for (uint32_t i = 0; i < 256; ++i)
        S.SpecGradient[i] = 0xFF000000 | i;
    auto D = SpecBackDIB(40, 513);
    S.DrawWaveData_Spec_Scale(*D, 0, 100, 0, 513);
    // Row 512 - k is bin k.
    EXPECT_NEAR(int32_t(D->ReadPixel(20, 512 - 100) & 0xFF), 255 - 16, 1);
    EXPECT_EQ(D->ReadPixel(20, 512 - 200), 0xFF000000u);
    S.VisScale = 1e6f;
    S.DrawWaveData_Spec_Scale(*D, 0, 100, 0, 513);
    EXPECT_EQ(D->ReadPixel(20, 512 - 100), 0xFF0000FFu);
    EXPECT_EQ(SpecChanged(*D, 0, 40), 40 * 513); // every pixel is a gradient colour
}

// Gradient files made by ImageMagick: 24- and 32-bit BMP and PNG read back as their first
// rows (a BMP is stored bottom up); a file that does not load keeps the gradient.
TEST(WAVScopeSpecDraw, GradientFilesReadTheirFirstRow)
{
    VN_REQUIRE_TOOLS("convert-im6.q16");
    TSpecDrawRig Rig;
    auto& S = Rig.Scope;
    vntest::TTempFolder Folder;
    const std::string Source = Folder.Path("g.ppm");
    std::vector<uint32_t> FirstRow;
    {
        std::ofstream P(Source);
        P << "P3 7 2 255\n";
        for (int32_t x = 0; x < 7; ++x) {
            const uint32_t R = 30 * x, G = 255 - 20 * x, B = (70 * x) & 0xFF;
            P << R << " " << G << " " << B << " ";
            FirstRow.push_back(0xFF000000 | R << 16 | G << 8 | B);
        }
        for (int32_t x = 0; x < 7; ++x)
            P << "9 9 9 ";
    }
    struct TKind {
        const char *Name, *Options;
    };
    for (auto [Name, Options] : {TKind{"g24.bmp", "-type TrueColor BMP3:"}, TKind{"g32.bmp", "-alpha on -define bmp3:alpha=true BMP3:"},
                                 TKind{"g.png", "PNG32:"}}) {
        SCOPED_TRACE(Name);
        const std::string Path = Folder.Path(Name);
        const std::string Command = "convert-im6.q16 " + Source + " " + Options + Path;
        ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
        S.SpecGradient.clear();
        S.LoadSpecGradient(Path);
        EXPECT_EQ(S.SpecGradient, FirstRow);
    }
    EXPECT_ANY_THROW(S.LoadSpecGradient(Folder.Path("missing.bmp")));
    EXPECT_EQ(S.SpecGradient, FirstRow);
}

// Reviewed picture: a linear and an exponential sweep on a frequency scale (octaves), plain on
// the left, reassigned on the right, through a black-blue-yellow-white gradient.
TEST(WAVScopeSpecDraw, SweepsOnAFrequencyScale)
{
    TSpecDrawRig Rig;
    auto& S = Rig.Scope;
    constexpr int32_t Len = 88200, W = 160, H = 96;
    auto Linear = MakeScopeSample(1, WF_32F, Len, [](int32_t i, int32_t) {
        const double t = i / 44100.0;
        return float(0.5 * std::sin(2 * M_PI * (100 * t + 5000 * t * t))); // 100 Hz to 20.1 kHz
    });
    auto Exponential = MakeScopeSample(1, WF_32F, Len, [](int32_t i, int32_t) {
        const double t = i / 44100.0, k = std::log(200.0) / 2;
        return float(0.5 * std::sin(2 * M_PI * 50 * (std::exp(k * t) - 1) / k)); // 50 Hz to 10 kHz
    });
    THzToOctScale Octaves;
    Octaves.Init(20, 22050, 1, 0);
    S.SpecGradient.resize(256);
    for (int32_t i = 0; i < 256; ++i) {
        const auto Part = [&](int32_t From) { return uint32_t(std::clamp((i - From) * 3, 0, 255)); };
        S.SpecGradient[size_t(i)] = 0xFF000000 | Part(85) << 16 | Part(85) << 8 | std::max(Part(0), Part(170));
    }
    auto D = SpecBackDIB(2 * W, 2 * H);
    for (int32_t Mode = 0; Mode < 2; ++Mode) {
        S.Reassigned = Mode == 1;
        S.SetSpecNumBands(256, 0);
        S.AssignFreqScale(H, &Octaves);
        for (int32_t Row = 0; Row < 2; ++Row) {
            S.SetWAVSample(Row == 0 ? Linear.get() : Exponential.get());
            D->MergeClipR(Mode * W, Row * H, (Mode + 1) * W, (Row + 1) * H, 3);
            S.DrawWaveData_Spec_Scale(*D, Mode * W, double(Len) / W, Row * H, H);
            D->NoClipR();
        }
    }
    // Another processor's FFT kernels may round a level to the next index: two gradient steps.
    ExpectDIBGolden(*D, VN_TEST_DATA "/WAVScopeSpecSweeps.png", 6);
}
