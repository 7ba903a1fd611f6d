/*
 * Turns font glyphs into mouse cursors and puts them in the screen's list. InitGlyphCursors
 * installs the creation hook; CreateGlyphCursors then walks the numbers of both tables, and for
 * each one CreateGlyphCursor measures the glyph, paints shadow, outline and body into a temporary
 * picture and makes the cursor from it. The cursor size and the shared font are taken at first use
 * and kept until DoneGlyphCursors, so a changed size setting has no effect before that.
 */
#include "Units/gui/GlyphCursors.h"

#include <algorithm>
#include <memory>

#include "Units/base/Rounding.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SharedGUISettings.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Monitors.h"

namespace {

struct TGlyphCursorEntry {
    int32_t Index;
    char16_t Glyph;
};

// crDefault (0) is not listed: its glyph follows the input device type.
constexpr TGlyphCursorEntry SystemCursorGlyphs[] = {
    {-22, u'M'}, {-21, u'U'}, {-20, u'R'}, {-18, u'l'}, {-16, u's'}, {-15, u'J'}, {-14, u'I'}, {-13, u'q'},
    {-12, u'n'}, {-10, u'P'}, {-9, u'G'},  {-8, u'O'},  {-7, u'H'},  {-6, u'N'},  {-3, u'A'},  {-2, u'Z'}};
// Indexed by the cursor number less FirstEngineCursor, so the order matters. A 0 marks a number
// without a glyph: 204 gets no cursor.
constexpr char16_t EngineCursorGlyphs[LastEngineCursor - FirstEngineCursor + 1] = {
    u'C', u'D', u'E', u'F', 0, u'V', u'm', u'W', u'Q', u'R', u'P', u't', u'u', u'v'};

constexpr uint32_t CursorMeasureFormat = 0x2A8008;
constexpr uint32_t CursorShapeFormat = 0x28008;
constexpr uint32_t CursorBodyFormat = 0x8008;
constexpr double CursorMeasureExtent = 1048576;
constexpr double CursorRoundUpBias = 0.49999999999999994;

TPoint CursorSizeTaken;
std::unique_ptr<TQuickFont> CursorFont;

TQuickFont& SharedCursorFont()
{
    if (!CursorFont) {
        CursorFont = std::make_unique<TQuickFont>();
        CursorFont->SetName("QVCursors");
        CursorFont->SetFlags(CursorFont->Flags() | 0x20);
        CursorFont->SetWeightAspect(1);
        CursorFont->SetHeight(16);
        CursorFont->SetHinting(QFH_Internal);
    }
    return *CursorFont;
}

void TakeCursorSize()
{
    if (CursorSizeTaken.X || CursorSizeTaken.Y)
        return;
    CursorSizeTaken = {GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)};
    // A setting of 144 gives 48 x 48; below 96 the system's size stays.
    if (PPISettings.Cursors >= 96)
        CursorSizeTaken.X = CursorSizeTaken.Y = PPISettings.Cursors * 32 / 96;
}

int32_t GlyphHeightFor(TPoint Size)
{
    const int32_t m = std::min(Size.X, Size.Y);
    // A side of 32 gives a glyph height of 16, 48 gives 24, and 200 stops at 64.
    return std::min(m > 33 ? m / 2 : 16, 64);
}

int32_t CursorShadowOn()
{
    BOOL On = false;
    // A failed query counts as no shadow. The result also serves as a pixel count in
    // MeasureGlyphCursor.
    return SystemParametersInfo(SPI_GETCURSORSHADOW, 0, &On, 0) && On ? 1 : 0;
}

// The glyph into (X0, Y0, B, B) of the box, moved by (dx, dy).
void DrawCursorGlyph(TDIB& Picture, TQuickFont& Font, char16_t Glyph, const TGlyphCursorBox& Box, int32_t dx,
                     int32_t dy, uint32_t Format, uint32_t Color, int32_t Alpha)
{
    TRect R{Box.X0 + dx, Box.Y0 + dy, Box.B + dx, Box.B + dy};
    Picture.DrawText(Font, std::u16string(1, Glyph), R, Format, Color, Alpha);
}

// Up to the next multiple of 16: 16 stays, 17 becomes 32.
int32_t CursorSideUpTo16(int32_t V) { return (V + 15) / 16 * 16; }

// Every number of both tables that has a glyph: the engine's own, then the system's up to 0.
template <class TVisit>
void ForEachGlyphCursor(TVisit Visit)
{
    for (int32_t Index = FirstEngineCursor; Index <= LastEngineCursor; ++Index)
        if (const char16_t Glyph = GlyphOfCursor(Index))
            Visit(Index, Glyph);
    // Starts at the table's first entry, which therefore has to hold the lowest number. Gaps such
    // as -19 give glyph 0 and are skipped; crDefault gets its glyph although the table lacks it.
    for (int32_t Index = SystemCursorGlyphs[0].Index; Index <= crDefault; ++Index)
        if (const char16_t Glyph = GlyphOfCursor(Index))
            Visit(Index, Glyph);
}

} // namespace

// Lays the glyph out in a very large box and reads its bounds back from P. With no cached font or
// no such glyph the box stays empty, and callers test B for that.
TGlyphCursorBox MeasureGlyphCursor(TQuickFont& Font, char16_t Glyph, int32_t Shadow)
{
    TGlyphCursorBox Box;
    TQuickCachedFont* Glyphs = Font.CachedFont();
    if (!Glyphs)
        return Box;
    const std::u16string s(1, Glyph);
    TQFTextParams P;
    P.Right = P.Bottom = CursorMeasureExtent;
    P.s = s.c_str();
    P.Format = CursorMeasureFormat;
    P.XSpacing = Font.FXSpacing;
    P.YSpacing = Font.FYSpacing;
    P.MaxXSpacing = Font.FMaxXSpacing;
    Glyphs->DrawText(P);
    if (P.Right <= P.Left || P.Bottom <= P.Top)
        return Box; // nothing to draw: no such glyph
    // The bias makes fractions round up, and the origin moves right and down by what the glyph
    // reaches left of and above it. With Left -1.2, Right 10.3 and a shadow, X0 is 2 + 1 = 3 and W
    // is 11 + 3 + 4 = 18, so B is at least 32.
    Box.X0 = int32_t(Round(-P.Left + CursorRoundUpBias)) + Shadow;
    Box.Y0 = int32_t(Round(-P.Top + CursorRoundUpBias)) + Shadow;
    Box.W = int32_t(Round(P.Right + CursorRoundUpBias)) + Box.X0 + 4 * Shadow;
    Box.H = int32_t(Round(P.Bottom + CursorRoundUpBias)) + Box.Y0 + 4 * Shadow;
    Box.B = CursorSideUpTo16(std::max(Box.W, Box.H));
    return Box;
}

HCURSOR CreateGlyphCursor(char16_t Glyph, int32_t Index, int32_t Color, TQuickFont* Font)
{
    TakeCursorSize();
    TQuickFont& F = Font ? *Font : SharedCursorFont();
    const int32_t S = CursorShadowOn();
    // The heavy outline weight has to be set before measuring, since the outline needs more room
    // than the body. These settings, and those for the body below, stay in a font the caller
    // passes.
    F.SetWeight(1.25f);
    F.SetFilter(QFF_None);
    F.SetHeight(float(GlyphHeightFor(CursorSizeTaken)));
    const TGlyphCursorBox Box = MeasureGlyphCursor(F, Glyph, S);
    // Without the font file or the glyph the system's cursor stays rather than an invisible one.
    if (Box.B <= 0)
        return 0;
    const int32_t B = Box.B;
    TDIB* Picture = GetTempDIB(B, B, true);
    Picture->FillRect({0, 0, B, B}, 0, 256);
    // Two faint copies, one moved by (2, 1), are blurred together. This comes before the outline
    // because the blur takes in the whole picture and would soften the edges too.
    if (S) {
        DrawCursorGlyph(*Picture, F, Glyph, Box, 0, 0, CursorShapeFormat, 0xFF000000, 64);
        DrawCursorGlyph(*Picture, F, Glyph, Box, 2, 1, CursorShapeFormat, 0xFF000000, 64);
        for (int32_t Pass = 0; Pass < 2; ++Pass)
            Picture->BlurRect({0, 0, B, B}, {3, 3}, {1, 1});
    }
    DrawCursorGlyph(*Picture, F, Glyph, Box, 0, 0, CursorShapeFormat, 0xFF000000, 256);
    // The thinner body goes over the outline at the same origin, which leaves a black rim around
    // it.
    F.SetWeight(0);
    F.SetFilter(QFF_Sharper);
    // A TColor has red in its low byte, a pixel has blue there: 0x0000FF becomes 0xFFFF0000. The
    // test for -1 comes first because that value is no colour to swap.
    const uint32_t Body = Color == -1 ? 0xFFFFFFFF : SwapRB(uint32_t(Color)) | 0xFF000000;
    DrawCursorGlyph(*Picture, F, Glyph, Box, 0, 0, CursorBodyFormat, Body, 256);
    // Back to straight alpha, which CreateIconFromDIB expects.
    Picture->AlphaPreMul_Invert({0, 0, B, B});
    const HCURSOR Cursor = CreateIconFromDIB(*Picture, B, B, {Box.X0, Box.Y0 + 1});
    // The cursor was made from a copy of the pixels, so the picture can go back now.
    Picture->ReleaseTempDIB();
    // On failure the list keeps the cursor it has at Index.
    if (Cursor && Index != GlyphCursorUnlisted)
        Screen->SetCursors(Index, Cursor);
    return Cursor;
}

HCURSOR CreateIconFromDIB(const TDIB& DIB, int32_t Width, int32_t Height, TPoint Hotspot)
{
    // The size check keeps the pixel loop within the picture.
    if (DIB.BitCount() != 32 || Width <= 0 || Height <= 0 || Width > DIB.Width() || Height > DIB.Height() ||
        Hotspot.X < 0 || Hotspot.Y < 0)
        return 0;
    TIconInfo Info;
    Info.fIcon = false;
    Info.xHotspot = uint32_t(Hotspot.X);
    Info.yHotspot = uint32_t(Hotspot.Y);
    Info.Color.Width = Width;
    Info.Color.Height = Height;
    Info.Color.Pixels.resize(size_t(Width) * size_t(Height));
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            Info.Color.Pixels[size_t(y) * size_t(Width) + size_t(x)] = DIB.ReadPixel(x, y);
    return CreateIconIndirect(Info);
}

char16_t GlyphOfCursor(int32_t Index)
{
    // The device type is read at each call, so a cursor already made keeps its glyph until it is
    // created again.
    if (Index == crDefault)
        return InputDeviceType != 0 ? u'u' : u'Z';
    if (Index >= FirstEngineCursor && Index <= LastEngineCursor)
        return EngineCursorGlyphs[Index - FirstEngineCursor];
    for (const TGlyphCursorEntry& E : SystemCursorGlyphs)
        if (E.Index == Index)
            return E.Glyph;
    return 0;
}

void CreateGlyphCursors()
{
    ForEachGlyphCursor([](int32_t Index, char16_t Glyph) { CreateGlyphCursor(Glyph, Index, -1, nullptr); });
}

void FreeGlyphCursors()
{
    // Visits the same numbers as the creation: the device type changes the glyph of crDefault but
    // never removes it.
    ForEachGlyphCursor([](int32_t Index, char16_t) { Screen->SetCursors(Index, 0); });
}

TPoint GlyphCursorSize() { return CursorSizeTaken; }

TQuickFont* GlyphCursorFont() { return CursorFont.get(); }

void InitGlyphCursors()
{
    // Installed before InitDispMetrics, whose start-up makes the cursors through this hook.
    CreateGlyphCursorsHook = CreateGlyphCursors;
    // The display metrics may have started first; their start-up then made no cursors.
    if (UnscaledDispMetrics)
        CreateGlyphCursors();
    else
        InitDispMetrics();
}

void DoneGlyphCursors()
{
    FreeGlyphCursors();
    CursorFont.reset();
    CursorSizeTaken = {};
    CreateGlyphCursorsHook = nullptr;
}
