/*
 * Pins how a font path becomes a file on this machine: a path that exists is kept, otherwise the
 * file name picks a substitute. The expected results need the DejaVu, Liberation and Open Sans
 * fonts installed.
 */
#include "platform/fontcache/FontFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FontFiles, WindowsNamesResolveToTheirFreeStandIns)
{
    const struct {
        const char* Path;
        const char* File;
    } Cases[] = {
        {"/home/u/.fonts/arial.ttf", "LiberationSans-Regular.ttf"},
        {"C:\\Windows\\Fonts\\tahoma.ttf", "DejaVuSans.ttf"},
        {"consola.ttf", "DejaVuSansMono.ttf"},
        {"lucon.ttf", "DejaVuSansMono.ttf"},
        {"OpenSans-CondLight.ttf", "OpenSans-CondLight.ttf"},
        {"OpenSans-Regular.ttf", "OpenSans-Regular.ttf"},
        {"Share-Regular.ttf", "DejaVuSansCondensed.ttf"},
        {"Cuprum.ttf", "DejaVuSansCondensed.ttf"},
        {"segoeui.ttf", "DejaVuSans.ttf"},
        {"", "DejaVuSans.ttf"},
    };
    // The directory of the result is left open, so the fonts may be installed anywhere. The empty
    // path must still give a font.
    for (const auto& C : Cases)
        EXPECT_EQ(std::filesystem::path(ResolveFontFile(C.Path)).filename(), C.File) << C.Path;
}

TEST(FontFiles, AnExistingFileLoadsAsIs)
{
    const std::string Mono = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    EXPECT_EQ(ResolveFontFile(Mono), Mono);
}

TEST(FontFiles, SystemFontsAreThoseFontconfigKnows)
{
    // Takes family names, not files; a family that merely has a substitute counts as absent.
    EXPECT_TRUE(FontCache_HasSystemFont("DejaVu Sans"));
    EXPECT_FALSE(FontCache_HasSystemFont("Segoe UI"));
    EXPECT_FALSE(FontCache_HasSystemFont(""));
}
