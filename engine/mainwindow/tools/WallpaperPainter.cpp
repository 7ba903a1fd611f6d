// Paints a wallpaper definition into a PNG picture at build time, for the pictures the program
// ships: WallpaperPainter definition.txt width height picture.png
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Units/gui/DIBmp.h"
#include "engine/mainwindow/WorkWallpaper.h"
#include "platform/win/CodePage.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s definition.txt width height picture.png\n", argv[0]);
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
        Picture.ConvertTo24Bit();
        Picture.SaveToPNGFile(Utf8ToUtf16(argv[4]), 0);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s: %s\n", argv[0], E.what());
        return 1;
    }
    return 0;
}
