/*
 * Checks the two glyph fonts against the tables that list their code points, first as raw outlines
 * and then as drawn text. ReadGlyphTable supplies the rows, and IconRows narrows those of
 * QVGlyphsEx to the icon range. The outline test asks FreeType directly and works in font units.
 * The contact sheets go through TQuickFont presets and TDIB instead, measure the inked pixels, and
 * leave PNG pictures in the build tree.
 */
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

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

// A line holds code, file and meaning separated by tabs; the meaning takes the rest, further tabs
// included. A table that cannot be opened gives no rows and no error here, which is why the
// outline test asserts that there are some.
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
        // substr(2) drops a two-character prefix, so U+F401 is parsed as hex F401. A code field
        // that is shorter than that, or has no hex digits after it, throws and fails the test.
        Rows.push_back({char32_t(std::stoul(Code.substr(2), nullptr, 16)), File, Meaning});
    }
    return Rows;
}

// Icon index k of channels, tracks and patterns is U+F400 + k of QVGlyphsEx; 0 is no icon.
constexpr char32_t FirstIcon = 0xF401, LastIcon = 0xF481;

// Sorted by code, so the table may list its rows in any order: with every code present once,
// element 0 is U+F401 and element 128 is U+F481.
std::vector<TGlyphRow> IconRows()
{
    std::vector<TGlyphRow> Icons;
    for (const TGlyphRow& Row : ReadGlyphTable("QVGlyphsEx"))
        if (Row.Code >= FirstIcon && Row.Code <= LastIcon)
            Icons.push_back(Row);
    std::sort(Icons.begin(), Icons.end(), [](const TGlyphRow& A, const TGlyphRow& B) { return A.Code < B.Code; });
    return Icons;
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
        // The limits below are written in font units for an em of 1000.
        ASSERT_EQ(Face->units_per_EM, 1000);
        for (const TGlyphRow& Row : Rows) {
            const FT_UInt Index = FT_Get_Char_Index(Face, Row.Code);
            ASSERT_NE(Index, 0u) << Row.Meaning;
            // Unscaled loading keeps points, box and advance in font units, and needs no size set
            // first.
            ASSERT_EQ(FT_Load_Glyph(Face, Index, FT_LOAD_NO_SCALE), 0);
            EXPECT_GT(Face->glyph->outline.n_points, 2) << Row.Meaning;
            EXPECT_GT(Face->glyph->outline.n_contours, 0) << Row.Meaning;
            // Inside the em square (ascender 800, descender 200) and its own advance, so that
            // glyphs side by side never touch.
            FT_BBox Box;
            // The control box encloses off-curve points too, so it is never smaller than the
            // outline, and a glyph that passes surely lies within the limits.
            FT_Outline_Get_CBox(&Face->glyph->outline, &Box);
            EXPECT_GE(Box.xMin, 0) << Row.Meaning;
            EXPECT_LE(Box.xMax, 1000) << Row.Meaning;
            EXPECT_GE(Box.yMin, -200) << Row.Meaning;
            EXPECT_LE(Box.yMax, 800) << Row.Meaning;
            EXPECT_GT(Box.xMax - Box.xMin, 100) << Row.Meaning;
            EXPECT_EQ(Face->glyph->metrics.horiAdvance, 1000) << Row.Meaning;
        }
        // The icon range must have no gaps and the table no duplicates: insert reports a repeated
        // code through second, and the loop then looks up all 129 codes.
        if (std::string(Font.Folder) == "QVGlyphsEx") {
            std::set<char32_t> Listed;
            for (const TGlyphRow& Row : Rows)
                EXPECT_TRUE(Listed.insert(Row.Code).second) << "listed twice: " << Row.Meaning;
            for (char32_t Code = FirstIcon; Code <= LastIcon; ++Code)
                EXPECT_TRUE(Listed.count(Code)) << "icon " << int(Code - 0xF400) << " has no row";
            // Icon 0 is none: nothing may stand there.
            EXPECT_EQ(FT_Get_Char_Index(Face, 0xF400), 0u);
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
    // Rounds up so that a part-filled last row gets its space: 17 glyphs would need (17 + 7) / 8 =
    // 3 rows.
    const int32_t Rows = int32_t(All.size() + Columns - 1) / Columns;
    TDIB Sheet(Columns * Cell, Rows * Cell, 32, true);
    Sheet.FillRect(Sheet.ClipR(), 0xFFFFFFFF, 256);
    for (size_t I = 0; I < All.size(); ++I) {
        const auto& [Font, Row] = All[I];
        TQuickFont F;
        F.SetName(Font->Preset);
        // Another font could leave ink as well, so the file behind the preset is checked too.
        EXPECT_EQ(F.FileName(), TFontUnitScope::GlyphFolder() + Font->FontFile);
        F.SetHeight(36);
        const TRect Box{int32_t(I % Columns) * Cell, int32_t(I / Columns) * Cell, 0, 0};
        TRect R{Box.Left, Box.Top, Box.Left + Cell, Box.Top + Cell};
        Sheet.DrawText(F, std::u16string(1, char16_t(Row.Code)), R, 2 + 24, 0xFF202020, 256);
        // Ink is any pixel that differs from the white fill, soft edges included; more than 20 of
        // the 48 x 48 = 2304 must differ.
        int32_t Ink = 0;
        for (int32_t y = R.Top; y < R.Bottom; ++y)
            for (int32_t x = R.Left; x < R.Right; ++x)
                Ink += Sheet.ReadPixel(x, y) != 0xFFFFFFFF;
        EXPECT_GT(Ink, 20) << Row.Meaning;
    }
    Sheet.SaveToPNGFile(u"" VN_BUILD_TREE "glyph-fonts-contact-sheet.png", 0);
}

// The icons at 16 and 32 pixels with their index and name, and all of them as one text below, for
// people to look at; each icon gets ink that stays inside its own square, clear of its sides.
TEST(GlyphFonts, IconContactSheets)
{
    const TFontUnitScope Unit;
    const std::vector<TGlyphRow> Icons = IconRows();
    ASSERT_EQ(Icons.size(), size_t(LastIcon - FirstIcon + 1));
    for (const int32_t Px : {16, 32}) {
        SCOPED_TRACE(Px);
        const int32_t Box = Px + 8, NameWidth = 150 + 2 * Px, CellW = Box + NameWidth, CellH = Box + 2, Columns = 6;
        // At 16 pixels a cell is 206 x 26 and 129 icons fill 22 rows. The strip allows Px + 4 per
        // glyph, so a line takes 1236 / 20 = 61 of them, and three lines start at y = 22 * 26 + 8
        // = 580.
        const int32_t Rows = int32_t(Icons.size() + Columns - 1) / Columns, PerLine = Columns * CellW / (Px + 4);
        const int32_t Lines = int32_t(Icons.size() + PerLine - 1) / PerLine, StripTop = Rows * CellH + 8;
        TDIB Sheet(Columns * CellW, StripTop + Lines * (Px + 8) + 4, 32, true);
        Sheet.FillRect(Sheet.ClipR(), 0xFFFFFFFF, 256);
        TQuickFont Glyphs, Names;
        Glyphs.SetName("P_QVGlyphs");
        Glyphs.SetHeight(float(Px));
        Names.SetName("P_Normal");
        std::u16string All;
        for (size_t I = 0; I < Icons.size(); ++I) {
            const TGlyphRow& Row = Icons[I];
            const std::u16string Glyph(1, char16_t(Row.Code));
            All += Glyph;
            const int32_t Left = int32_t(I % Columns) * CellW, Top = int32_t(I / Columns) * CellH;
            TRect R{Left, Top, Left + Box, Top + Box};
            Sheet.DrawText(Glyphs, Glyph, R, 2 + 24, 0xFF202020, 256);
            // Starts inside out, so the first inked pixel sets all four sides; without ink, width
            // and height stay negative and the size checks fail.
            TRect Ink{R.Right, R.Bottom, R.Left, R.Top};
            // Scans the whole cell, so that ink straying right of the box or below it is caught.
            // This has to run before the name is drawn into the same cell, or its letters would
            // count as ink.
            for (int32_t y = Top; y < Top + CellH; ++y)
                for (int32_t x = Left; x < Left + CellW; ++x)
                    if (Sheet.ReadPixel(x, y) != 0xFFFFFFFF)
                        Ink = {std::min(Ink.Left, x), std::min(Ink.Top, y), std::max(Ink.Right, x + 1),
                               std::max(Ink.Bottom, y + 1)};
            EXPECT_GT(Ink.Right - Ink.Left, 1) << Row.Meaning;
            EXPECT_GT(Ink.Bottom - Ink.Top, Px / 4) << Row.Meaning;
            // The icon's advance is Px wide, centred in its box: a pixel of it stays clear each side.
            EXPECT_GE(Ink.Left, Left + 4 + 1) << Row.Meaning;
            // Ink.Right is one past the last inked column: at 16 pixels the ink may span Left + 5
            // to Left + 18.
            EXPECT_LE(Ink.Right, Left + 4 + Px - 1) << Row.Meaning;
            TRect N{Left + Box + 2, Top, Left + CellW - 4, Top + Box};
            const std::string Number = std::to_string(int(Row.Code - 0xF400)) + " ";
            Sheet.DrawText(Names, std::u16string(Number.begin(), Number.end()) +
                                      std::u16string(Row.Meaning.begin(), Row.Meaning.end()),
                           N, 24 + 0x40, 0xFF606060, 256);
        }
        for (int32_t Line = 0; Line < Lines; ++Line) {
            TRect R{4, StripTop + Line * (Px + 8), Sheet.Width() - 4, StripTop + (Line + 1) * (Px + 8)};
            // substr stops at the end of All, so the last line may be short: at 16 pixels it
            // starts at 122 and holds 7 glyphs.
            Sheet.DrawText(Glyphs, All.substr(size_t(Line * PerLine), size_t(PerLine)), R, 24, 0xFF202020, 256);
        }
        Sheet.SaveToPNGFile(u"" VN_BUILD_TREE u"glyph-icons-" + std::u16string(Px == 16 ? u"16" : u"32") + u".png", 0);
    }
}
