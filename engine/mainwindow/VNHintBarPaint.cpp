/*
 * Draws the hint bar in two layers. Paint turns the hint's codes into a look (sample, progress
 * step, help mark, drag dots) and has PaintBase redraw the kept picture only when that look
 * differs from the last one. It then copies the kept picture into the caller's bitmap and draws
 * icons, shortcut, text and second line over it at each call. The panel beneath is built once per
 * size and shared between painters. Sizes are fixed in the constructor, which needs
 * MainDispMetrics to be set up by then.
 */
#include "engine/mainwindow/VNHintBarPaint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/commands/HintMessages.h"

namespace {

constexpr int32_t HintBarWidth = 400, HintBarHeight = 82; // 96-PPI pixels
constexpr uint32_t PanelLeftColor = 0xE7000000;
constexpr uint32_t PanelTintColor = 0xFFD9E1E5;
constexpr uint32_t PanelTintLess = 0x18;
constexpr uint32_t HandleDiscColor = 0xFF2D2921;
constexpr uint32_t WaveColor = 0xFF20292E;
constexpr uint32_t TextColor = 0xFFE1E9ED;
constexpr uint32_t ShortcutColor = 0xFF91999D;
constexpr uint32_t Line2Color = 0xFF596165;
constexpr uint32_t HandleGlyphColor = 0xFFD9E1E5;
constexpr uint32_t RingColor = 0xFFD9E1E5;
constexpr uint32_t DragDotColor = 0xFF21292D;
constexpr char16_t CancelGlyph = u'm';
constexpr char16_t HelpGlyph = u'\uF015';
// The font layer's format words: words wrapped from the top; one line from the top with an
// ellipsis; one glyph centred both ways; one line from the top. No accelerators, clipped.
constexpr uint32_t TextFormat = 0x48800;
constexpr uint32_t OneLineFormat = 0x48048;
constexpr uint32_t CentredFormat = 0x801A;
constexpr uint32_t TopLineFormat = 0x8008;
// The panel's tint: a fifth of the light colour over black.
constexpr int32_t PanelTintAmount = 51;

// Scales each colour channel by the alpha, rounding to nearest: 0x80 at alpha 0xE7 gives (128 *
// 231 + 127) / 255 = 116. The result stays within 255, so no channel spills into the next.
uint32_t Premultiplied(uint32_t Color)
{
    const uint32_t A = Color >> 24;
    const auto Channel = [&](int Shift) { return (((Color >> Shift) & 0xFF) * A + 127) / 255 << Shift; };
    return (A << 24) | Channel(16) | Channel(8) | Channel(0);
}

// The panel made once for a size and shared by every paint.
const TDIB& SharedPanel(int32_t W, int32_t H, int32_t Radius, int32_t DiscInset)
{
    // Only width and height decide whether the kept panel fits, so Radius and DiscInset must
    // follow from the size, as they do in PaintBase. Another size replaces the panel and ends the
    // life of references returned earlier.
    static std::unique_ptr<TDIB> Shared;
    if (Shared && Shared->Width() == W && Shared->Height() == H)
        return *Shared;
    Shared = std::make_unique<TDIB>(W, H, 32, false);
    TDIB& B = *Shared;
    B.FillRect(B.GetRect(), 0, 256);
    // The tint's alpha is 0xFF - 0x18 = 0xE7, the same as that of PanelLeftColor, so both ends of
    // the gradient are equally translucent.
    const uint32_t Tint = (MixColors(PanelTintColor, 0xFF000000, PanelTintAmount) & 0x00FFFFFF) |
                          ((0xFF - PanelTintLess) << 24);
    // The columns end at the centre of the round right end, and the circle below supplies the
    // rest. The mix is still measured over the full width: at 400 wide with radius 41 the last
    // column, 358, gets 358 * 256 / 400 = 229 of 256, and the circle has the full tint.
    const int32_t PanelRight = W - Radius;
    for (int32_t X = 0; X < PanelRight; ++X)
        B.FillRect({X, 0, X + 1, H}, Premultiplied(MixColors(Tint, PanelLeftColor, X * 256 / W)), 256);
    // The half pixel puts the centre between two pixel rows: at height 82 it is 40.5, midway
    // between rows 40 and 41.
    const float cx = float(W - Radius) - 0.5f, cy = float(Radius) - 0.5f;
    B.DrawCircle_A(cx, cy, 0, float(Radius), Premultiplied(Tint), 1);
    B.DrawCircle_A(cx, cy, 0, float(Radius - DiscInset), HandleDiscColor, 1);
    return B;
}

} // namespace

// Letters map to consecutive glyphs: b gives 0xF00A and m gives 0xF015, the same glyph as
// HelpGlyph. There is no range check, so the caller must pass letters from b on.
char16_t HintIconGlyph(char16_t Letter) { return char16_t(0xF00A + (Letter - u'b')); }

uint32_t HintIconColor(char16_t Letter)
{
    switch (Letter) {
    case u'b':
    case u'e':
    case u'h': return 0xFFDA3737;
    case u'c':
    case u'f': return 0xFFFFA500;
    case u'd': return 0xFFA9B1B5;
    case u'g':
    case u'i':
    case u'j':
    case u'k':
    case u'l': return 0xFFC9D1D5;
    case u'm': return 0xFFD9E1E5;
    default: return ShortcutColor;
    }
}

THintBarPainter::THintBarPainter()
{
    BMFont.SetName("P_Normal");
    BMFont.SetHeight(float(S(14)));
    BMFont.FYSpacing = 0.9;
    // AssignCore takes over what BMFont holds at this point, so BMFont has to be set up first.
    SMFont.AssignCore(BMFont);
    SMFont.SetWeight(0.33333334f);
    LMFont.AssignCore(BMFont);
    LMFont.SetHeight(float(S(9)));
    IconFont.SetName("QVGlyphsEx");
    IconFont.SetHeight(float(S(32)));
    FWidth = S(HintBarWidth);
    FHeight = S(HintBarHeight);
    FRadius = FHeight / 2;
    // The hot square is centred on the disc. At 96 PPI the centre is (359, 41) and the square is
    // {349, 31, 369, 51}.
    const int32_t cx = FWidth - FRadius, cy = FRadius, Half = S(10);
    FHandleR = {cx - Half, cy - Half, cx + Half, cy + Half};
}

int32_t THintBarPainter::S(float V) const { return MainDispMetrics->ScalePixels(V); }

THintBarPainted THintBarPainter::Paint(TDIB& DIB, const std::u16string& Hint, const std::u16string& Line2,
                                       THQWAVScope* Preview, bool DragDots)
{
    const THintCodes Codes = ParseHintCodes(Hint);
    TBaseLook Look;
    if (Preview && Preview->WAVSample()) {
        Look.Sample = Preview->WAVSample();
        Look.SampleLength = Preview->WAVSample()->Length;
    }
    // An empty hint leaves the defaults: step -1, meaning no progress, and no help mark.
    if (!Hint.empty()) {
        Look.ProgressStep = Codes.ProgressStep;
        Look.HelpMark = Codes.HasHelpMark;
    }
    Look.DragDots = DragDots;
    // A sample counts as unchanged while its address and length are the same.
    if (!FBase || !(Look == FBaseLook))
        PaintBase(Look, Preview);
    FBase->DrawPart(DIB, 0, 0, {0, 0, FWidth, FHeight});

    THintBarPainted Painted;
    Painted.Progress = Look.ProgressStep > 0 ? Look.ProgressStep / 20.0 : 0;
    // Step 0 already puts the cancel glyph on the handle although there is no ring yet; step 5
    // reports 5 / 20 = 0.25 and has both.
    Painted.HandleGlyph = Look.ProgressStep >= 0 || Look.HelpMark;
    std::u16string Second = Line2;
    if (!Hint.empty()) {
        Painted.HelpTopic = Codes.HelpTopic;
        TRect TextR{S(6), S(1), FWidth - FHeight - S(2), S(1) + S(50)};
        // This must come before the texts: it moves TextR.Left past the icons, and the shortcut
        // line and main text both start from there.
        DrawIcons(DIB, Codes.IconLetters, TextR);
        if (!Codes.Shortcut.empty()) {
            TRect ShortcutR{TextR.Left, TextR.Top + S(36), TextR.Right, TextR.Bottom + S(36)};
            DIB.DrawText(SMFont, Codes.Shortcut, ShortcutR, OneLineFormat, ShortcutColor, 256);
        }
        // A second line carried by the hint wins over the one the caller passed.
        if (!Codes.Line2.empty())
            Second = Codes.Line2;
        const std::u16string& Shown = Codes.Replacement.empty() ? Codes.Text : Codes.Replacement;
        DIB.DrawText(BMFont, Shown, TextR, TextFormat, TextColor, 256);
    }
    if (!Second.empty()) {
        TRect Line2R{S(6), FHeight - S(25), FWidth - FHeight - S(2), FHeight};
        DIB.DrawText(BMFont, Second, Line2R, OneLineFormat, Line2Color, 256);
    }
    return Painted;
}

// The panel, the waveform behind the text, and the handle with its glyph, ring or drag dots:
// none of them overlaps the texts.
void THintBarPainter::PaintBase(const TBaseLook& Look, THQWAVScope* Preview)
{
    FBaseLook = Look;
    if (!FBase)
        FBase = std::make_unique<TDIB>(FWidth, FHeight, 32, false);
    TDIB& B = *FBase;
    SharedPanel(FWidth, FHeight, FRadius, S(6)).DrawPart(B, 0, 0, {0, 0, FWidth, FHeight});
    // Look.Sample is set only when Preview is not null, so Preview can be used here without a
    // check.
    if (Look.Sample)
        Preview->DrawWaveData_HQ(B, {S(6), 0, FWidth - FHeight - S(2), FHeight}, WaveColor);
    if (Look.ProgressStep >= 0) {
        TRect Handle = FHandleR;
        B.DrawText(IconFont, std::u16string(1, CancelGlyph), Handle, CentredFormat, HandleGlyphColor, 256);
    }
    // The help glyph sits S(4) left of the handle's centre. With progress and a help mark
    // together, both glyphs are drawn.
    if (Look.HelpMark) {
        TRect Handle{FHandleR.Left - S(4), FHandleR.Top, FHandleR.Right - S(4), FHandleR.Bottom};
        B.DrawText(IconFont, std::u16string(1, HelpGlyph), Handle, CentredFormat, HandleGlyphColor, 256);
    }
    if (Look.ProgressStep > 0)
        DrawRing(B, Look.ProgressStep / 20.0);
    if (Look.ProgressStep < 0 && !Look.HelpMark && Look.DragDots)
        DrawDragDots(B);
}

// The icons stand at the start of the text's line, raised from the shortcut line; the text
// follows them.
void THintBarPainter::DrawIcons(TDIB& DIB, const std::u16string& Letters, TRect& TextR)
{
    for (const char16_t Letter : Letters) {
        const std::u16string Glyph(1, HintIconGlyph(Letter));
        double W = 0, H = 0;
        IconFont.GetTextWH(Glyph, W, H, 0, 0);
        // The width is rounded up so that the glyph's last partial column fits. An icon 29.3 wide
        // at left 6 ends at 36, and with a scale of 1 whatever follows starts at 40.
        TRect IconR{TextR.Left, TextR.Top + S(36) - S(26), TextR.Left + int32_t(std::ceil(W)), TextR.Bottom};
        DIB.DrawText(IconFont, Glyph, IconR, TopLineFormat, HintIconColor(Letter), 256);
        TextR.Left = IconR.Right + S(4);
    }
}

// Clockwise from the top: the band leaves a gap over the part not yet done.
void THintBarPainter::DrawRing(TDIB& DIB, double Progress)
{
    const float cx = float(FWidth - FRadius) - 0.5f, cy = float(FRadius) - 0.5f;
    const float Inner = float(FRadius - S(10)) + 0.5f, Outer = float(FRadius - S(4)) + 0.5f;
    // A full ring is drawn as a plain circle, since the gap below would start and end at the same
    // angle.
    if (Progress >= 1) {
        DIB.DrawCircle_A(cx, cy, Inner, Outer, RingColor, 1);
        return;
    }
    const float Top = float(std::numbers::pi / 2);
    // The angles passed mark the gap, not the band: at 0.25 done the gap runs three quarters of a
    // turn from the top, from pi/2 to 2 pi.
    const float GapEnd = Top + float((1 - Progress) * 2 * std::numbers::pi);
    DIB.DrawCircleEx_A(cx, cy, Inner, 1, cx, cy, Outer, 1, Top, GapEnd, cx, cy, RingColor, 1);
}

void THintBarPainter::DrawDragDots(TDIB& DIB)
{
    const float Unit = float(S(2)) + 0.25f;
    // Half is a multiple of 0.5, so opposite dots lie a whole number of pixels apart and get the
    // same soft edges. At S(2) = 2 the unit is 2.25, 6.3 rounds to 6, and the dots sit 3 pixels
    // either side of the centre.
    const float Radius = Unit + 0.5f, Half = float(Round(Unit * 2.8)) / 2;
    const float cx = float(FWidth - FRadius) - 0.5f, cy = float(FRadius) - 0.5f;
    for (const float dx : {-Half, Half})
        for (const float dy : {-Half, Half})
            DIB.DrawCircle_A(cx + dx, cy + dy, 0, Radius, DragDotColor, 1);
}
