#include "platform/vcl/CanvasText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"

namespace {

// Bits of the font cache's format word.
constexpr uint32_t CenteredLine = 24;
constexpr uint32_t EndEllipsis = 0x40;
constexpr uint32_t NoAccelerator = 0x8000;

// The font file the cache looks the face up by: the face name as the files of the usual
// faces are named, the bold cut with "bd".
std::string FontFileOf(const TFont& Font)
{
    std::string Name;
    for (char16_t C : Font.Name)
        if (C != u' ' && C < 128)
            Name += char(C);
    Name = LowerCase(Name);
    return Name + ((Font.Style & fsBold) ? "bd.ttf" : ".ttf");
}

// Held for one call.
class TFontHold {
public:
    explicit TFontHold(const TFont& Font)
    {
        TQuickFontProperties Properties;
        // A positive height is the cell's: its em is about four fifths of it.
        Properties.Height = float(Font.Height < 0 ? -Font.Height : std::max(1, Font.Height * 4 / 5));
        Properties.Italic = (Font.Style & fsItalic) ? 0.2f : 0.0f;
        FFont = FontCache_AcquireFont(FontFileOf(Font).c_str(), Properties);
    }
    ~TFontHold()
    {
        if (FFont)
            FFont->Release();
    }
    TFontHold(const TFontHold&) = delete;
    TFontHold& operator=(const TFontHold&) = delete;
    TQuickCachedFont* operator->() const { return FFont; }
    explicit operator bool() const { return FFont != nullptr; }

private:
    TQuickCachedFont* FFont = nullptr;
};

uint32_t AlignmentFormat(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify: return 1;
    case taCenter: return 2;
    default: return 0;
    }
}

} // namespace

int32_t TextLineHeight(const TFont& Font)
{
    TFontHold Hold(Font);
    if (!Hold)
        return 0;
    TQuickFontMetrics Metrics{};
    Hold->GetMetrics(Metrics);
    return Metrics.Height;
}

void CanvasTextRect(TCanvas& Canvas, const TRect& R, const std::u16string& Text, TAlignment Alignment)
{
    if (!Canvas.Handle || Text.empty())
        return;
    const TDCSurface* Surface = GetDCSurface(Canvas.Handle);
    if (!Surface || Surface->BitCount != 32 || !Surface->Bits)
        return;
    TRect Clip = GetClipBox(Canvas.Handle);
    Clip.Left = std::max(Clip.Left, R.Left);
    Clip.Top = std::max(Clip.Top, R.Top);
    Clip.Right = std::min(Clip.Right, R.Right);
    Clip.Bottom = std::min(Clip.Bottom, R.Bottom);
    const TPoint Origin = GetSurfaceOrigin(Canvas.Handle);
    // The clip box in surface pixels, kept inside the surface.
    const int32_t X1 = std::max(0, Clip.Left + Origin.X), Y1 = std::max(0, Clip.Top + Origin.Y);
    const int32_t X2 = std::min(Surface->Width, Clip.Right + Origin.X);
    const int32_t Y2 = std::min(Surface->Height, Clip.Bottom + Origin.Y);
    if (X1 >= X2 || Y1 >= Y2)
        return;
    TFontHold Hold(Canvas.Font());
    if (!Hold)
        return;
    if (Canvas.OnChanging)
        Canvas.OnChanging();
    TQFTextParams Params;
    Params.Buffer = Surface->Bits + Y1 * Surface->Stride + int64_t(X1) * 4;
    Params.Stride = int32_t(Surface->Stride);
    Params.Width = X2 - X1;
    Params.Height = Y2 - Y1;
    // The rectangle relative to the first pixel handed over.
    Params.Left = R.Left + Origin.X - X1;
    Params.Top = R.Top + Origin.Y - Y1;
    Params.Right = R.Right + Origin.X - X1;
    Params.Bottom = R.Bottom + Origin.Y - Y1;
    Params.s = Text.c_str();
    const uint32_t Rgb = ColorToRGB(TColor(Canvas.Font().Color));
    Params.Color = 0xFF000000u | (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | (Rgb >> 16 & 0xFF);
    Params.Format = AlignmentFormat(Alignment) | CenteredLine | EndEllipsis | NoAccelerator;
    Hold->DrawText(Params);
}
