/*
 * Checks the painted work area background against colours computed by a separate Python script,
 * and the text file that overrides its look. A test passes one size, scale and definition both to
 * the script, which picks the pixels and gives their colours, and to the painter; the two are then
 * compared channel by channel. The scale has to be the same in the definition, the script and the
 * painter, or dots and gradient would not line up. The file tests need no painting and check the
 * parsed definition alone.
 */
#include "engine/mainwindow/WorkWallpaper.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Units/gui/DIBmp.h"
#include "testing/OutsideTools.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace work_wallpaper_test {

struct TProbe {
    int32_t X, Y, R, G, B;
};

std::string Hex(uint32_t C)
{
    std::ostringstream S;
    S << "0x" << std::hex << C;
    return S.str();
}

// What the independent computation expects at the pixels it chose.
std::vector<TProbe> Expected(int32_t W, int32_t H, double F, const TWallpaperDefinition& Def)
{
    // The script takes its arguments by position, so their order here must match what it reads.
    std::ostringstream Cmd;
    Cmd << "python3 " VN_TEST_DATA "/wallpaper_reference.py " << W << ' ' << H << ' ' << F << ' ' << Hex(Def.Color1)
        << ' ' << Hex(Def.Color2) << ' ' << Def.DotSize << ' ' << Def.Strength1 << ' ' << Def.Strength2 << ' '
        << Def.Falloff << ' ' << Def.HFactor << ' ' << Def.VFactor;
    std::istringstream Out(vntest::ToolOutput(Cmd.str()));
    std::vector<TProbe> Probes;
    TProbe P;
    // Stops at the first incomplete group of five. A script that fails yields an empty list, which
    // would compare nothing, so callers first assert a minimum count.
    while (Out >> P.X >> P.Y >> P.R >> P.G >> P.B)
        Probes.push_back(P);
    return Probes;
}

// Painted without texts, so that only the formulas are in the picture.
std::unique_ptr<TDIBmp> Painted(int32_t W, int32_t H, double F, const TWallpaperDefinition& Def)
{
    auto DIB = std::make_unique<TDIBmp>(W, H, 32, true);
    PaintWorkBackground(*DIB, Def, F, {});
    return DIB;
}

void ExpectProbes(const TDIB& DIB, const std::vector<TProbe>& Probes)
{
    for (const TProbe& P : Probes) {
        const uint32_t C = DIB.ReadPixel(P.X, P.Y);
        const int32_t Got[3] = {int32_t(C >> 16 & 0xFF), int32_t(C >> 8 & 0xFF), int32_t(C & 0xFF)};
        const int32_t Want[3] = {P.R, P.G, P.B};
        // A difference of 1 per channel is allowed for rounding.
        for (int32_t I = 0; I < 3; ++I)
            EXPECT_NEAR(Got[I], Want[I], 1) << "at " << P.X << ", " << P.Y << " channel " << I;
    }
}

TEST(WorkWallpaper, GradientDotsAndVignetteFollowTheFormulas)
{
    ASSERT_TRUE(vntest::ToolInstalled("python3"));
    struct TCase {
        int32_t W, H;
        double F;
    };
    for (const TCase C : {TCase{1280, 720, 1}, TCase{1920, 1080, 1}, TCase{1920, 1080, 1.5}}) {
        const TWallpaperDefinition Def = DefaultWallpaperDefinition(C.F);
        const std::vector<TProbe> Probes = Expected(C.W, C.H, C.F, Def);
        // The centre, corners, diagonal and edges, and well over a hundred dot centres.
        ASSERT_GT(Probes.size(), 150u) << C.W;
        ExpectProbes(*Painted(C.W, C.H, C.F, Def), Probes);
    }
}

TEST(WorkWallpaper, TheDotsLightAndDarkenTheGradient)
{
    const TWallpaperDefinition Def = DefaultWallpaperDefinition(1);
    TWallpaperDefinition NoDots = Def;
    // Everything but the dots stays equal, so any difference between the two pictures comes from
    // them.
    NoDots.DotSize = 0;
    const auto With = Painted(1280, 720, 1, Def), Without = Painted(1280, 720, 1, NoDots);
    // The centre dot: +169 of the first pass then -339 (held at 255) of the second.
    EXPECT_EQ(Without->ReadPixel(640, 360), 0xFF6B747Cu);
    // Even the largest channel, 0x7C = 124, ends below zero: 124 + 169 - 339 = -46, so the pixel
    // is black.
    EXPECT_EQ(With->ReadPixel(640, 360), 0xFF000000u);
    // A dot size of 0 leaves only gradient and vignette: python agrees everywhere it probes.
    ASSERT_TRUE(vntest::ToolInstalled("python3"));
    const std::vector<TProbe> Probes = Expected(1280, 720, 1, NoDots);
    ASSERT_GT(Probes.size(), 40u);
    ExpectProbes(*Without, Probes);
    int32_t Differing = 0;
    // Walks 320 rows of the column through the centre dot; more than 100 of them must differ, so
    // the dots repeat well beyond the centre.
    for (int32_t y = 200; y < 520; ++y)
        Differing += With->ReadPixel(640, y) != Without->ReadPixel(640, y);
    EXPECT_GT(Differing, 100);
}

TEST(WorkWallpaper, ARadiusAbove5000IsAPlainFill)
{
    const TWallpaperDefinition Def = DefaultWallpaperDefinition(1);
    // Centre 3550: radius 3550 x sqrt 2 = 5020.
    const auto Wide = Painted(7100, 8, 1, Def);
    for (int32_t x = 2; x < 7098; x += 97)
        EXPECT_EQ(Wide->ReadPixel(x, 4), Def.Color1) << x;
    // Just below the limit the gradient runs out to colour 2 at the radius.
    const auto Narrower = Painted(7060, 8, 1, Def);
    // The centre is 3530 and the radius 3530 x sqrt 2 = 4992. Pixel 3 lies 3527 from the centre,
    // about 70% of the way to colour 2.
    EXPECT_NE(Narrower->ReadPixel(3, 4), Def.Color1);
}

TEST(WorkWallpaper, TheDefinitionFileOverridesTheDefaults)
{
    vntest::TTempFolder Folder;
    const std::string Name = Folder.Slashed() + "Def.txt";
    const auto Read = [&](const std::string& Text, double F) {
        // The temporary stream replaces the old content and closes at the end of this statement,
        // so the text is on disk before it is read.
        std::ofstream(Name) << Text;
        return ReadWallpaperDefinition(Utf8ToUtf16(Name), F);
    };
    const TWallpaperDefinition Defaults = DefaultWallpaperDefinition(1.5);
    // 1316888 is 0x141818, so 6B747C becomes 575C64. The caption is 0x28 darker than colour 1 in
    // each channel and the glow 0x18 lighter.
    EXPECT_EQ(Defaults.Color2, 0xFF6B747Cu - 1316888u);
    EXPECT_EQ(Defaults.CaptionColor, 0xFF434C54u);
    EXPECT_EQ(Defaults.GlowColor, 0xFF838C94u);
    EXPECT_DOUBLE_EQ(Defaults.DotSize, 15);
    EXPECT_EQ(ReadWallpaperDefinition(Utf8ToUtf16(Folder.Slashed() + "missing.txt"), 1.5).Color1, Defaults.Color1);

    // Colour 2 and the caption colours follow colour 1 unless given.
    TWallpaperDefinition D = Read("'Background=1,2\nBackground=$FF405060\nCaption=,90\nGrid=0,0.5\n", 1);
    // The line starting with an apostrophe is skipped, or colour 1 would be 1. Both $ and 0x
    // introduce a hexadecimal colour.
    EXPECT_EQ(D.Color1, 0xFF405060u);
    EXPECT_EQ(D.Color2, 0xFF405060u - 1316888u);
    EXPECT_EQ(D.CaptionColor, 0xFF182838u);
    EXPECT_EQ(D.GlowColor, 0xFF586878u);
    // An empty field keeps its default while the field after it is still read.
    EXPECT_EQ(D.Caption, u"O");
    EXPECT_DOUBLE_EQ(D.CaptionSize, 90);
    EXPECT_DOUBLE_EQ(D.DotSize, 0);
    // The line gave two values, so the second strength keeps its default.
    EXPECT_DOUBLE_EQ(D.Strength2, 1);

    // A line without an equals sign is passed over, and blanks around names and values are
    // ignored.
    D = Read("no equals sign\nBackground = 0xFF101010 , 0xFF202020\nCaption=Hi,x,0xFF010203,0\n"
             "Grid=8,0.25,0.75,2,1.5,0.5\n",
             2);
    EXPECT_EQ(D.Color2, 0xFF202020u);
    EXPECT_EQ(D.Caption, u"Hi");
    EXPECT_DOUBLE_EQ(D.CaptionSize, 150); // not a number: the default
    EXPECT_EQ(D.CaptionColor, 0xFF010203u);
    // A given 0 is kept as it is and not replaced by the colour derived from colour 1.
    EXPECT_EQ(D.GlowColor, 0u);
    // The dot size in the file is multiplied by the scale, 8 x 2 = 16, while strengths, falloff
    // and factors are taken unchanged.
    EXPECT_DOUBLE_EQ(D.DotSize, 16);
    EXPECT_DOUBLE_EQ(D.Strength1, 0.25);
    EXPECT_DOUBLE_EQ(D.Strength2, 0.75);
    EXPECT_DOUBLE_EQ(D.Falloff, 2);
    EXPECT_DOUBLE_EQ(D.HFactor, 1.5);
    EXPECT_DOUBLE_EQ(D.VFactor, 0.5);
}

} // namespace work_wallpaper_test
