/*
 * Reads a wallpaper definition from a text file of Key=value,value lines and paints it. Reading
 * starts from the defaults and overwrites them value by value, so absent or malformed values leave
 * what was there. Painting goes in layers, each on top of the last: radial gradient, dot grid,
 * darkened border, caption with its glow, version line. The layers share the bitmap's pixel mode,
 * so a step that switches to adding or subtracting puts it back to normal before the next one
 * draws.
 */
#include "engine/mainwindow/WorkWallpaper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "platform/win/CodePage.h"

namespace {

// 1 / sin 45 degrees: the radius reaches the corners.
const double S = std::sqrt(2.0);

// Carriage returns are stripped too, so a line ending in CR LF leaves nothing behind on its last
// value. Text of blanks alone gives an empty string.
std::string Trimmed(std::string_view V)
{
    const size_t B = V.find_first_not_of(" \t\r");
    if (B == std::string_view::npos)
        return {};
    return std::string(V.substr(B, V.find_last_not_of(" \t\r") - B + 1));
}

// Empty values are kept so that positions hold: "a,,b" gives three values with an empty middle
// one. Even an empty text gives one empty value, which is why the caller may read V[0] without a
// check.
std::vector<std::string> SplitValues(std::string_view V)
{
    std::vector<std::string> Values;
    size_t Start = 0;
    for (;;) {
        const size_t Comma = V.find(',', Start);
        Values.push_back(Trimmed(V.substr(Start, Comma == std::string_view::npos ? std::string_view::npos : Comma - Start)));
        if (Comma == std::string_view::npos)
            return Values;
        Start = Comma + 1;
    }
}

// Decimal, or hexadecimal after "$" or "0x"; a colour is its 32 bits.
std::optional<uint32_t> ColorValue(const std::string& V)
{
    if (V.empty())
        return std::nullopt;
    const bool Dollar = V[0] == '$';
    const char* Begin = V.c_str() + (Dollar ? 1 : 0);
    char* End = nullptr;
    // Base 0 lets strtoll tell the notation from the prefix: 0x means hexadecimal, and a leading 0
    // means octal, so 010 is 8.
    const long long N = std::strtoll(Begin, &End, Dollar ? 16 : 0);
    // Rejects text without digits, trailing characters and values outside 32 bits. Signed and
    // unsigned notations both pass: -1 and $FFFFFFFF give the same colour.
    if (End == Begin || *End || N < INT32_MIN || N > UINT32_MAX)
        return std::nullopt;
    return uint32_t(N);
}

std::optional<double> FloatValue(const std::string& V)
{
    char* End = nullptr;
    const double D = std::strtod(V.c_str(), &End);
    // The whole text must be a number. An empty text needs its own test because strtod stops at
    // its end as it does after a valid number; infinities, NaN and overflow are refused as well.
    if (V.empty() || *End || !std::isfinite(D))
        return std::nullopt;
    return D;
}

// Leaves Into untouched when the value is absent or does not parse, which lets a line such as
// "Grid=,1" change the second setting alone.
template <class T> void Take(const std::vector<std::string>& Values, size_t I, T& Into, std::optional<T> (*Parse)(const std::string&))
{
    if (I < Values.size())
        if (const std::optional<T> V = Parse(Values[I]))
            Into = *V;
}

double Sq(double V) { return V * V; }

// T runs from 0 for C1 to 1 for C2 and must stay in that range for each channel to fit its byte.
// The result is opaque whatever the alphas were: channels 107 and 87 at T 0.5 give 97.
uint32_t Mix(uint32_t C1, uint32_t C2, double T)
{
    uint32_t R = 0xFF000000;
    for (int32_t Shift = 0; Shift < 24; Shift += 8) {
        const double A = (C1 >> Shift) & 0xFF, B = (C2 >> Shift) & 0xFF;
        R |= uint32_t(Round(A + (B - A) * T)) << Shift;
    }
    return R;
}

void FillGradient(TDIB& DIB, const TWallpaperDefinition& Def, double FontScale)
{
    const int32_t W = DIB.Width(), H = DIB.Height();
    // The centre lies 18 scaled pixels below the middle. For 800 by 600 at scale 1 it is (400,
    // 318), and the radius is 400 * 1.414, about 566.
    const double Cx = 0.5 * W, Cy = 0.5 * H + 18 * FontScale;
    const double R = std::max(Cx, Cy) * S;
    // Past this radius, which a width above about 7071 pixels reaches, the area gets Color1 flat
    // instead of a mix computed for each pixel.
    if (R > 5000) {
        DIB.FillRect({0, 0, W, H}, Def.Color1 | 0xFF000000, 256);
        return;
    }
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            DIB.DrawPixel_32(x, y, Mix(Def.Color1, Def.Color2, std::min(1.0, std::sqrt(Sq(x - Cx) + Sq(y - Cy)) / R)));
}

// A filled circle of grey Level in the bitmap's pixel mode, its rim one pixel soft.
void Dot(TDIB& DIB, double X, double Y, double Radius, int32_t Level)
{
    // The multiplication copies Level into all three channels, so Level must be 0..255.
    const uint32_t Grey = uint32_t(Level) * 0x010101;
    // The box is clipped to the bitmap, so the loops visit valid pixels only, and a dot wholly
    // outside draws nothing.
    const int32_t X0 = std::max(0, int32_t(std::floor(X - Radius - 1))), X1 = std::min(DIB.Width() - 1, int32_t(std::ceil(X + Radius + 1)));
    const int32_t Y0 = std::max(0, int32_t(std::floor(Y - Radius - 1))), Y1 = std::min(DIB.Height() - 1, int32_t(std::ceil(Y + Radius + 1)));
    for (int32_t y = Y0; y <= Y1; ++y)
        for (int32_t x = X0; x <= X1; ++x) {
            // Coverage falls from 1 at half a pixel inside the radius to 0 at half a pixel outside
            // it; on the radius itself it is 0.5.
            const double Cover = std::clamp(Radius + 0.5 - std::sqrt(Sq(x - X) + Sq(y - Y)), 0.0, 1.0);
            if (Cover >= 1)
                DIB.DrawPixel(x, y, Grey);
            else if (Cover > 0)
                DIB.BlendPixel(x, y, Grey, int32_t(Round(Cover * 256)));
        }
}

void PaintDots(TDIB& DIB, const TWallpaperDefinition& Def, double FontScale)
{
    const double D = Def.DotSize;
    const double Gx = DIB.Width() * 0.5, Gy = DIB.Height() * 0.5, M = std::min(Gx, Gy);
    const double StepX = D * 2.075 * Def.HFactor, StepY = D * 1.8 * Def.VFactor;
    // The column count rounds up, so dots run past the side edges: at 800 wide and step 20.75, 400
    // / 20.75 = 19.3 gives 20 columns each way. The row count rounds down after taking off a
    // margin of about 30 scaled pixels, which keeps dot centres away from the top and bottom.
    const int64_t Nx = Round(Gx / StepX + 0.5);
    const int64_t Ny = Round((Gy - double(Round(FontScale * 30 - 0.5))) / StepY - 0.5);
    // The adding pass lightens the gradient first; the subtracting pass then darkens nearly the
    // same places.
    for (int32_t Pass = 0; Pass < 2; ++Pass) {
        const double Strength = Pass == 0 ? Def.Strength1 : Def.Strength2;
        DIB.SetPixelMode(Pass == 0 ? PM_Add : PM_Sub);
        for (int64_t Row = -Ny; Row <= Ny; ++Row)
            for (int64_t Col = -Nx; Col <= Nx; ++Col) {
                // Odd rows are shifted by half a step, which staggers the grid. Row & 1 is also 1
                // for negative odd rows, so both halves match.
                double X = Gx + (double(Col) + (Row & 1 ? 0.5 : 0)) * StepX;
                double Y = Gy + double(Row) * StepY;
                const double Dist = std::hypot(X - Gx, Y - Gy);
                // Falls in a straight line from Strength at the centre to zero at M * Falloff /
                // sqrt(2): with M 300 and Falloff 1 that is about 212 pixels, and dots further out
                // are skipped. It uses the unshifted position, so both passes fade alike.
                const double Intensity = Strength * (1 - Dist * S / (M * Def.Falloff));
                if (Intensity <= 0)
                    continue;
                if (Pass == 0) {
                    // The first pass lies a little outward and down: the dots get a lit edge.
                    const double Angle = std::atan2(Y - Gy, X - Gx), Shift = std::cbrt(Dist / M);
                    X += std::cos(Angle) * Shift;
                    Y += std::sin(Angle) * Shift + 0.1;
                }
                // Adding half a level to every other dot in a checkerboard breaks up steps in the
                // fade. A strength above 1 overshoots near the centre, where 4/3 * 254 gives 339,
                // and the clamp holds it at 255.
                const int64_t Level = Round(Intensity * 254 + ((Col + 3 * Row) & 1 ? 0.5 : 0));
                Dot(DIB, X, Y, D, int32_t(std::clamp<int64_t>(Level, 0, 255)));
            }
    }
    DIB.SetPixelMode(PM_Normal);
}

void PaintVignette(TDIB& DIB, double FontScale)
{
    // One frame, a pixel wide, is drawn per step inwards, with a strength that falls off as a
    // square. At scale 1.5 there are 4 frames, subtracting 12, 7, 3 and 1.
    const int64_t Count = Round(3 * FontScale - 0.5);
    DIB.SetPixelMode(PM_Sub);
    for (int64_t I = 0; I < Count; ++I) {
        const double A = 1 - double(I) / double(Count);
        const uint32_t Grey = uint32_t(Round(12 * A * A)) * 0x010101;
        const int32_t L = int32_t(I), T = int32_t(I), R = DIB.Width() - 1 - int32_t(I), B = DIB.Height() - 1 - int32_t(I);
        // On a bitmap smaller than the border the frames meet, and the loop ends there.
        if (L > R || T > B)
            break;
        for (int32_t x = L; x <= R; ++x) {
            DIB.DrawPixel(x, T, Grey);
            // The mode subtracts, so a pixel drawn twice would come out too dark. Hence the tests
            // for a frame one row or column thick, and the side loops that leave out the corners.
            if (B != T)
                DIB.DrawPixel(x, B, Grey);
        }
        for (int32_t y = T + 1; y < B; ++y) {
            DIB.DrawPixel(L, y, Grey);
            if (R != L)
                DIB.DrawPixel(R, y, Grey);
        }
    }
    DIB.SetPixelMode(PM_Normal);
}

// Centred (flags 26); the glow is the caption drawn in its colour and blurred soft beneath.
void PaintCaption(TDIB& DIB, const TWallpaperDefinition& Def, double FontScale, TQuickFont& Font)
{
    // The size is set on a copy, so the caller's font object is not resized.
    TQuickFont F(Font);
    F.SetSize(float(Def.CaptionSize * FontScale));
    if (Def.GlowColor) {
        // The glow is the caption drawn alone on a clear picture, blurred, then laid under it.
        const int32_t Soft = std::max(1, int32_t(Round(4 * FontScale)));
        double W = 0, H = 0;
        F.GetTextWH(Def.Caption, W, H, 26, 0);
        // The margin of 8 * Soft in all, 4 * Soft a side, gives the blur room to spread; at scale
        // 1 that is 16 pixels a side. The picture is held to the bitmap's size.
        const int32_t GW = std::min(DIB.Width(), int32_t(W) + 8 * Soft), GH = std::min(DIB.Height(), int32_t(H) + 8 * Soft);
        const int32_t GX = (DIB.Width() - GW) / 2, GY = (DIB.Height() - GH) / 2;
        TDIB Glow(GW, GH, 32, true);
        Glow.FillRect({0, 0, GW, GH}, 0, 256);
        // This is the whole target bitmap seen from the glow picture, so the text is centred on
        // the same spot as it would be in the target.
        TRect G{-GX, -GY, DIB.Width() - GX, DIB.Height() - GY};
        Glow.DrawText(F, Def.Caption, G, 26, Def.GlowColor | 0xFF000000, 256);
        for (int32_t Pass = 0; Pass < 2; ++Pass)
            Glow.BlurRect({0, 0, GW, GH}, {2 * Soft + 1, 2 * Soft + 1}, {Soft, Soft});
        Glow.AlphaBlend_Alt(DIB, GX, GY, {0, 0, GW, GH}, 256);
    }
    // The caption is laid out one pixel higher than its glow.
    TRect R{0, -1, DIB.Width(), DIB.Height() - 1};
    DIB.DrawText(F, Def.Caption, R, 26, Def.CaptionColor | 0xFF000000, 256);
}

} // namespace

TWallpaperDefinition DefaultWallpaperDefinition(double FontScale)
{
    TWallpaperDefinition Def;
    Def.CaptionColor = BrightenColor(Def.Color1, -40);
    Def.GlowColor = BrightenColor(Def.Color1, 24);
    Def.DotSize = 10 * FontScale;
    return Def;
}

TWallpaperDefinition ReadWallpaperDefinition(const std::u16string& FileName, double FontScale)
{
    TWallpaperDefinition Def = DefaultWallpaperDefinition(FontScale);
    std::ifstream In(Utf16ToUtf8(FileName));
    std::string Line;
    // A file that could not be opened skips the loop and leaves the defaults.
    while (In && std::getline(In, Line)) {
        const size_t Eq = Line.find('=');
        // Lines that start with an apostrophe, and lines without an equals sign, are passed over.
        // Keys are matched with their case.
        if (Line.starts_with('\'') || Eq == std::string::npos)
            continue;
        const std::string Key = Trimmed(std::string_view(Line).substr(0, Eq));
        const std::vector<std::string> V = SplitValues(std::string_view(Line).substr(Eq + 1));
        if (Key == "Background") {
            // 1316888 is 0x141818, so Color1 0xFF6B747C gives Color2 0xFF575C64. Since the caption
            // and glow colours are derived again here, a Caption line keeps its own colours only
            // if it comes after Background.
            Take(V, 0, Def.Color1, ColorValue);
            // The colours derived from colour 1 follow the one read.
            Def.Color2 = Def.Color1 - 1316888;
            Def.CaptionColor = BrightenColor(Def.Color1, -40);
            Def.GlowColor = BrightenColor(Def.Color1, 24);
            Take(V, 1, Def.Color2, ColorValue);
        } else if (Key == "Caption") {
            // An empty first value keeps the caption held so far.
            if (!V[0].empty())
                Def.Caption = Utf8ToUtf16(V[0]);
            Take(V, 1, Def.CaptionSize, FloatValue);
            Take(V, 2, Def.CaptionColor, ColorValue);
            Take(V, 3, Def.GlowColor, ColorValue);
        } else if (Key == "Grid") {
            // The file gives the size unscaled, and without one it goes back to 10. A size of 0
            // makes PaintWorkBackground leave out the dots.
            double Size = 10;
            Take(V, 0, Size, FloatValue);
            Def.DotSize = Size * FontScale;
            Take(V, 1, Def.Strength1, FloatValue);
            // The second strength is twice the first unless the line gives its own.
            Def.Strength2 = 2 * Def.Strength1;
            Take(V, 2, Def.Strength2, FloatValue);
            Take(V, 3, Def.Falloff, FloatValue);
            Take(V, 4, Def.HFactor, FloatValue);
            Take(V, 5, Def.VFactor, FloatValue);
        }
    }
    return Def;
}

void PaintWorkBackground(TDIB& DIB, const TWallpaperDefinition& Def, double FontScale, const TWallpaperTexts& Texts)
{
    if (DIB.Width() <= 0 || DIB.Height() <= 0)
        return;
    // The bitmap may arrive in another pixel mode, and the gradient needs the normal one.
    DIB.SetPixelMode(PM_Normal);
    FillGradient(DIB, Def, FontScale);
    if (Def.DotSize > 0)
        PaintDots(DIB, Def, FontScale);
    PaintVignette(DIB, FontScale);
    if (!Def.Caption.empty() && Texts.CaptionFont)
        PaintCaption(DIB, Def, FontScale, *Texts.CaptionFont);
    if (!Texts.VersionText.empty() && Texts.VersionFont) {
        TQuickFont F(*Texts.VersionFont);
        F.SetSize(float(18 * FontScale));
        // The bottom margin uses the same formula as the vignette's frame count, so the line's box
        // ends above the darkened rows.
        TRect R{0, 0, DIB.Width(), DIB.Height() - int32_t(Round(3 * FontScale - 0.5))};
        DIB.DrawText(F, Texts.VersionText, R, 18, BrightenColor(Def.Color2, -32) | 0xFF000000, 256);
    }
}
