// Paints a wallpaper definition into a PNG picture at build time, for the pictures the program
// ships, with our mascot (a round fellow wearing headphones) in the middle when asked:
// WallpaperPainter definition.txt width height picture.png [mascot]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "Units/gui/DIBmp.h"
#include "engine/mainwindow/WorkWallpaper.h"
#include "platform/win/CodePage.h"

namespace {

constexpr uint32_t Body = 0xFFE8A23C, Shade = 0xFFC77F22, Band = 0xFF2B2F35, Cup = 0xFF3C434B;
constexpr uint32_t EyeWhite = 0xFFF6F1E7, Pupil = 0xFF1E2024, Cheek = 0xFFEE8A6A;

void Disc(TDIB& DIB, float X, float Y, float R, uint32_t Color) { DIB.DrawCircle_A(X, Y, 0, R, Color, 1); }

// Sizes are shares of the head's radius R around its centre (X, Y).
void PaintMascot(TDIB& DIB, float X, float Y, float R)
{
    DIB.DrawCircle_A(X, Y - 0.08f * R, 1.02f * R, 1.14f * R, Band, 1);
    Disc(DIB, X, Y + 0.04f * R, R, Shade);
    Disc(DIB, X, Y, 0.97f * R, Body);
    for (const float Side : {-1.0f, 1.0f}) {
        Disc(DIB, X + Side * 1.02f * R, Y, 0.3f * R, Cup);
        Disc(DIB, X + Side * 1.02f * R, Y, 0.18f * R, Band);
        Disc(DIB, X + Side * 0.36f * R, Y - 0.12f * R, 0.2f * R, EyeWhite);
        Disc(DIB, X + Side * 0.33f * R, Y - 0.08f * R, 0.1f * R, Pupil);
        Disc(DIB, X + Side * 0.29f * R, Y - 0.12f * R, 0.03f * R, EyeWhite);
        Disc(DIB, X + Side * 0.55f * R, Y + 0.22f * R, 0.12f * R, Cheek);
    }
    // The smile: a ring whose upper half the face covers again.
    DIB.DrawCircle_A(X, Y + 0.16f * R, 0.2f * R, 0.27f * R, Pupil, 1);
    Disc(DIB, X, Y + 0.08f * R, 0.26f * R, Body);
}

} // namespace

int main(int argc, char** argv)
{
    const bool Mascot = argc == 6 && std::string_view(argv[5]) == "mascot";
    if (argc != 5 && !Mascot) {
        std::fprintf(stderr, "usage: %s definition.txt width height picture.png [mascot]\n", argv[0]);
        return 2;
    }
    const int32_t W = std::atoi(argv[2]), H = std::atoi(argv[3]);
    if (W <= 0 || H <= 0 || W > 8192 || H > 8192) {
        std::fprintf(stderr, "%s: a size of 1 to 8192 pixels each way\n", argv[0]);
        return 2;
    }
    try {
        TDIBmp Picture(W, H, 32, true);
        PaintWorkBackground(Picture, ReadWallpaperDefinition(Utf8ToUtf16(argv[1]), 1), 1, {});
        if (Mascot)
            PaintMascot(Picture, W / 2.0f, H / 2.0f, std::min(W, H) / 5.0f);
        Picture.ConvertTo24Bit();
        Picture.SaveToPNGFile(Utf8ToUtf16(argv[4]), 0);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s: %s\n", argv[0], E.what());
        return 1;
    }
    return 0;
}
