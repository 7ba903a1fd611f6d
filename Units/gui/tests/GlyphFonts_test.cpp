#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/tests/FontUnitScope.h"

namespace {

struct TGlyphRow {
    char32_t Code;
    std::string File, Meaning;
};

struct TGlyphFont {
    const char* Folder; // of the outlines and their table
    const char* FontFile;
    const char* Preset;
};
constexpr TGlyphFont GlyphFontList[] = {{"QVGlyphsEx", "QVGlyphsEx.ttf", "P_QVGlyphs"},
                                        {"WebSymbols", "WebSymbols-Regular.otf", "P_WebSymbols"}};

std::vector<TGlyphRow> ReadGlyphTable(const std::string& Folder)
{
    std::vector<TGlyphRow> Rows;
    std::ifstream Table(std::string(VN_GLYPH_TABLES) + Folder + "/glyphs.tsv");
    for (std::string Line; std::getline(Table, Line);) {
        if (Line.empty() || Line[0] == '#')
            continue;
        std::istringstream Fields(Line);
        std::string Code, File, Meaning;
        std::getline(Fields, Code, '\t');
        std::getline(Fields, File, '\t');
        std::getline(Fields, Meaning);
        Rows.push_back({char32_t(std::stoul(Code.substr(2), nullptr, 16)), File, Meaning});
    }
    return Rows;
}

} // namespace

TEST(GlyphFonts, EveryListedCodePointHasAnOutline)
{
    FT_Library Library;
    ASSERT_EQ(FT_Init_FreeType(&Library), 0);
    for (const TGlyphFont& Font : GlyphFontList) {
        const std::vector<TGlyphRow> Rows = ReadGlyphTable(Font.Folder);
        ASSERT_FALSE(Rows.empty()) << Font.Folder;
        FT_Face Face;
        ASSERT_EQ(FT_New_Face(Library, (TFontUnitScope::GlyphFolder() + Font.FontFile).c_str(), 0, &Face), 0)
            << Font.FontFile;
        for (const TGlyphRow& Row : Rows) {
            const FT_UInt Index = FT_Get_Char_Index(Face, Row.Code);
            ASSERT_NE(Index, 0u) << Row.Meaning;
            ASSERT_EQ(FT_Load_Glyph(Face, Index, FT_LOAD_NO_SCALE), 0);
            EXPECT_GT(Face->glyph->outline.n_points, 2) << Row.Meaning;
            EXPECT_GT(Face->glyph->outline.n_contours, 0) << Row.Meaning;
        }
        FT_Done_Face(Face);
    }
    FT_Done_FreeType(Library);
}

// Draws every glyph through its preset into one picture for people to look at, and checks that
// each cell got ink.
TEST(GlyphFonts, ContactSheet)
{
    const TFontUnitScope Unit;
    constexpr int32_t Cell = 48, Columns = 8;
    std::vector<std::pair<const TGlyphFont*, TGlyphRow>> All;
    for (const TGlyphFont& Font : GlyphFontList)
        for (const TGlyphRow& Row : ReadGlyphTable(Font.Folder))
            All.emplace_back(&Font, Row);
    const int32_t Rows = int32_t(All.size() + Columns - 1) / Columns;
    TDIB Sheet(Columns * Cell, Rows * Cell, 32, true);
    Sheet.FillRect(Sheet.ClipR(), 0xFFFFFFFF, 256);
    for (size_t I = 0; I < All.size(); ++I) {
        const auto& [Font, Row] = All[I];
        TQuickFont F;
        F.SetName(Font->Preset);
        EXPECT_EQ(F.FileName(), TFontUnitScope::GlyphFolder() + Font->FontFile);
        F.SetHeight(36);
        const TRect Box{int32_t(I % Columns) * Cell, int32_t(I / Columns) * Cell, 0, 0};
        TRect R{Box.Left, Box.Top, Box.Left + Cell, Box.Top + Cell};
        Sheet.DrawText(F, std::u16string(1, char16_t(Row.Code)), R, 2 + 24, 0xFF202020, 256);
        int32_t Ink = 0;
        for (int32_t y = R.Top; y < R.Bottom; ++y)
            for (int32_t x = R.Left; x < R.Right; ++x)
                Ink += Sheet.ReadPixel(x, y) != 0xFFFFFFFF;
        EXPECT_GT(Ink, 20) << Row.Meaning;
    }
    Sheet.SaveToPNGFile(u"" VN_BUILD_TREE "glyph-fonts-contact-sheet.png", 0);
}
