/*
 * Opens a font file at a given pixel height and hands out its face and unrounded advances for
 * comparison.
 */
#pragma once
// FreeType used directly, as the independent side of the font tests.
#include <ft2build.h>
#include FT_FREETYPE_H

struct TFreeTypeReference {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;

    TFreeTypeReference(const char* File, double Height)
    {
        FT_Init_FreeType(&Library);
        FT_New_Face(Library, File, 0, &Face);
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: height 20 passes 1280.
        FT_Set_Char_Size(Face, FT_F26Dot6(Height * 64), FT_F26Dot6(Height * 64), 72, 72);
    }
    ~TFreeTypeReference()
    {
        FT_Done_Face(Face);
        FT_Done_FreeType(Library);
    }
    double Advance(char32_t Code)
    {
        FT_Load_Char(Face, Code, FT_LOAD_DEFAULT);
        return Face->glyph->advance.x / 64.0;
    }
};
