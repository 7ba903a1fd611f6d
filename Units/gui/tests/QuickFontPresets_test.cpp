/*
 * Compares the table of named font presets with written-out values, once without and once with the
 * Segoe UI files in the user's font folder, then checks that the presets lead to fonts that can be
 * used. Most of the work is a lookup by name: FindFontPreset gives the preset, whose file name is
 * either compared as it stands or passed through ResolveFontFile to get a real file. Each test
 * first makes a TFontUnitScope, since the presets and the folder list are shared state of the
 * unit. The last test changes that state by registering a font, then closes the unit.
 */
#include "Units/gui/QuickFontPresets.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "Units/gui/QuickFontFolders.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/fontcache/FontFiles.h"

namespace {

struct TPresetWant {
    const char* Name;
    float Height, Weight, Aspect;
    double XSpacing;
    const char* File; // in a font folder
};

// Folder and File are joined without a separator, so the folder passed in must already end in a
// slash. One call covers one folder, which is why the glyph presets are checked by a call of their
// own.
void ExpectPresets(const std::vector<TPresetWant>& Wants, const std::string& Folder)
{
    for (const TPresetWant& W : Wants) {
        const TQuickFont* P = FindFontPreset(W.Name);
        // Leaves this helper at the first missing name, so the remaining rows go unchecked while
        // the calling test carries on.
        ASSERT_NE(P, nullptr) << W.Name;
        EXPECT_EQ(P->Name(), W.Name);
        // Heights are whole numbers and compare exactly. Weight and aspect are floats such as
        // 0.96f and get the few-units tolerance of the float comparison; the spacing is a double
        // and is compared as one.
        EXPECT_EQ(P->Height(), W.Height) << W.Name;
        EXPECT_FLOAT_EQ(P->Weight(), W.Weight) << W.Name;
        EXPECT_FLOAT_EQ(P->Aspect(), W.Aspect) << W.Name;
        EXPECT_DOUBLE_EQ(P->FXSpacing, W.XSpacing) << W.Name;
        EXPECT_EQ(P->FileName(), Folder + W.File) << W.Name;
    }
}

} // namespace

TEST(QuickFontPresets, WithoutSegoeUITheArialColumn)
{
    const TFontUnitScope Unit;
    // Has to be fatal, because the next lines index both folders.
    ASSERT_EQ(FontFolders().size(), 2u);
    EXPECT_EQ(FontFolders()[0], Unit.UserFolder());
    EXPECT_EQ(FontFolders()[1], TFontUnitScope::GlyphFolder());
    const std::string U = Unit.UserFolder();
    ExpectPresets({{"P_SmallBold", 9, 0.9f, 1, 1.5, "arial.ttf"},
                   {"P_Small", 9, 0.1f, 1, 0.4, "arial.ttf"},
                   {"P_Tiny", 7, 0.7f, 0.8f, 1.7, "tahoma.ttf"},
                   {"P_Tiny2", 7, 0.7f, 0.9f, 1.7, "tahoma.ttf"},
                   {"P_Normal", 11, -0.075f, 0.96f, 0, "arial.ttf"},
                   {"P_NormalLight", 11, -0.2f, 0.96f, -0.2, "arial.ttf"},
                   {"P_NormalBold", 11, 0.5f, 0.96f, 0.5, "arial.ttf"},
                   {"P_Large", 13, -0.075f, 0.96f, 0, "arial.ttf"},
                   {"P_LargeBold", 13, 0.5f, 0.96f, 0.5, "arial.ttf"},
                   {"P_TitleBar", 11, 0.5f, 0.96f, 0.5, "arial.ttf"},
                   {"P_LargeTitleBar", 13, 0.5f, 0.96f, 0.5, "arial.ttf"},
                   {"P_DigitWheel", 18, 0.2f, 1, 0.2, "OpenSans-CondLight.ttf"},
                   {"P_Monospaced", 11, 0, 1, 0, "lucon.ttf"}},
                  U);
    ExpectPresets({{"P_QVGlyphs", 16, 0, 1, 0, "QVGlyphsEx.ttf"}, {"P_WebSymbols", 16, 0, 1, 0, "WebSymbols-Regular.otf"}},
                  TFontUnitScope::GlyphFolder());
    const TQuickFont* Glyphs = FindFontPreset("P_QVGlyphs");
    EXPECT_EQ(Glyphs->Flags(), 0x20u);
    EXPECT_EQ(Glyphs->Filter(), QFF_Sharper);
    EXPECT_EQ(Glyphs->Hinting(), QFH_Internal);
    // The 0x20 of the other glyph preset with 0x100 added.
    EXPECT_EQ(FindFontPreset("P_WebSymbols")->Flags(), 0x120u);
    // The 13 text rows and 2 glyph rows above make 15, so a preset added to the table without a
    // row here fails the test.
    EXPECT_EQ(FontPresets().size(), 15u);
}

TEST(QuickFontPresets, WithSegoeUIItsColumn)
{
    const TFontUnitScope Unit({"segoeui.ttf", "segoeuisl.ttf"});
    // A sample of the column. The monospaced preset moves from lucon.ttf to consola.ttf as well,
    // although the scope names just the two Segoe files.
    ExpectPresets({{"P_SmallBold", 9, 0.65f, 1, 0.65, "segoeui.ttf"},
                   {"P_Small", 9, 0.1f, 1, 0.1, "segoeui.ttf"},
                   {"P_Tiny", 7, 1, 0.8f, 2, "segoeui.ttf"},
                   {"P_Normal", 11, 0, 1, 0, "segoeui.ttf"},
                   {"P_NormalLight", 11, 0, 1, 0, "segoeuisl.ttf"},
                   {"P_NormalBold", 11, 0.5f, 1, 0.5, "segoeui.ttf"},
                   {"P_LargeTitleBar", 13, 0.5f, 1, 0.5, "segoeui.ttf"},
                   {"P_Monospaced", 11, 0, 1, 0, "consola.ttf"}},
                  Unit.UserFolder());
}

// On a fresh machine the Windows names fall to the font layer's free stand-ins, and the glyph
// presets to our own fonts.
TEST(QuickFontPresets, EveryPresetResolvesToAnInstalledFont)
{
    const TFontUnitScope Unit;
    // FileStart is a prefix of the bare file name, so the style part may vary. The hyphen in
    // "LiberationSans-" matters: it keeps out a name like LiberationSansNarrow-Regular, while
    // "DejaVuSans" would also accept the Mono or Condensed files.
    const struct {
        const char* Preset;
        const char* FileStart;
    } Wants[] = {{"P_SmallBold", "LiberationSans-"}, {"P_Normal", "LiberationSans-"}, {"P_Tiny", "DejaVuSans"},
                 {"P_DigitWheel", "OpenSans"},       {"P_Monospaced", "DejaVuSansMono"},
                 {"P_QVGlyphs", "QVGlyphsEx.ttf"},   {"P_WebSymbols", "WebSymbols-Regular.otf"}};
    for (const auto& W : Wants) {
        const std::string File = ResolveFontFile(FindFontPreset(W.Preset)->FileName());
        EXPECT_TRUE(std::filesystem::path(File).filename().string().starts_with(W.FileStart)) << W.Preset << ": " << File;
    }
    // Goes over the whole table, including presets without a row above, and follows the path a
    // form's font takes: set the name, get a glyph set, read a height.
    for (const auto& Preset : FontPresets()) {
        const std::string File = ResolveFontFile(Preset->FileName());
        EXPECT_TRUE(std::filesystem::is_regular_file(File)) << Preset->Name() << ": " << File;
        TQuickFont F;
        F.SetName(Preset->Name());
        EXPECT_NE(F.CachedFont(), nullptr) << Preset->Name();
        EXPECT_GT(F.GetFullHeight(), 0) << Preset->Name();
    }
}

TEST(QuickFontPresets, ARegistrationReplacesThePresetOfThatName)
{
    const TFontUnitScope Unit;
    // The table keeps this very pointer, as the lookup below shows, so the test does not delete
    // the font.
    auto* Mine = new TQuickFont;
    Mine->SetHeight(30);
    // Three spellings are used on purpose: "p_large" replaces "P_Large", and "P_LARGE" finds it.
    // The count staying at 15 shows a replacement and not an addition, and the preset takes the
    // spelling of the registration.
    RegisterFontPreset(Mine, "p_large");
    EXPECT_EQ(FontPresets().size(), 15u);
    EXPECT_EQ(FindFontPreset("P_LARGE"), Mine);
    EXPECT_EQ(Mine->Name(), "p_large");
    TQuickFont F;
    F.SetName("P_Large");
    // The height of 30 set on Mine reaches a new font through the name alone.
    EXPECT_EQ(F.Height(), 30);
    DoneQuickFontUnit();
    EXPECT_TRUE(FontPresets().empty());
    EXPECT_TRUE(FontFolders().empty());
}
