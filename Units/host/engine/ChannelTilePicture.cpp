/*
 * Builds the tile in two stages: the button is painted in layers on a bitmap of its own, then
 * copied with the plugin's thumbnail onto a transparent tile that the caller owns. The layers
 * depend on their order, because PaintFace overwrites every pixel of the button, and the waveform,
 * icon and name go over it. Button measures pass through Scaled, while the thumbnail's height
 * limit is in plain pixels.
 */
#include "Units/host/engine/ChannelTilePicture.h"

#include <algorithm>
#include <cmath>

#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Color.h"
#include "Units/gui/QuickFont.h"
#include "engine/channels/PublicChannel.h"

namespace {

constexpr float ButtonWidth = 200, ButtonHeight = 40; // points
constexpr float Corner = 4, TextPadding = 6, IconWidth = 17, ThumbnailGap = 4;
constexpr int32_t ThumbnailMaxHeight = 48; // pixels
constexpr int32_t ShadeSteps = 28;          // brighter at the top, darker at the bottom
constexpr int32_t FrameDarkening = 64;
constexpr uint32_t WaveColor = 0xFFFFFFFF;
constexpr int32_t WaveAlpha = 72;
constexpr uint32_t NameFormat = 0x8020; // left, centred vertically
constexpr uint32_t IconFormat = 0x8021; // right, centred vertically
constexpr char16_t FirstIconGlyph = 0xF400;
constexpr int32_t Supersampling = 8;

int32_t Scaled(float V, float Scaling) { return int32_t(std::lround(V * Scaling)); }

// Scales each colour byte by Alpha, rounding down: a byte of 200 at alpha 128 becomes 100. Alpha 0
// gives a fully transparent zero pixel.
uint32_t PremultipliedBy(uint32_t Color, uint32_t Alpha)
{
    const auto Channel = [&](int32_t Shift) { return ((Color >> Shift & 0xFF) * Alpha / 255) << Shift; };
    return Alpha << 24 | Channel(16) | Channel(8) | Channel(0);
}

// The rounded button's face, shaded from top to bottom inside the rounded shape.
void PaintFace(TDIB& Button, uint32_t Color, float Scaling)
{
    const TRect R = Button.GetRect();
    Button.FillRect(R, 0, 256);
    Button.FillRoundedRect_A(R, Scaled(Corner, Scaling), 0xFFFFFFFF, 256, true, true, true, true);
    const uint32_t Top = BrightenColor(Color, ShadeSteps), Bottom = BrightenColor(Color, -ShadeSteps);
    // At least 1, so that a button one pixel high does not divide by zero below.
    const int32_t Last = std::max(1, R.Bottom - 1);
    for (int32_t Y = 0; Y < R.Bottom; ++Y) {
        // The weight falls from 256 in the first row to 0 in the last; with 40 rows, row 13 gets
        // 256 * 26 / 39 = 170.
        const uint32_t Row = MixColors(Top, Bottom, 256 * (Last - Y) / Last);
        for (int32_t X = 0; X < R.Right; ++X) {
            // The white shape's alpha is its coverage; the face is premultiplied by it.
            const uint32_t Coverage = Button.ReadPixel(X, Y) >> 24;
            Button.DrawPixel(X, Y, PremultipliedBy(Row, Coverage));
        }
    }
    // The frame has to follow the loop, which would take its alpha for coverage and paint over it.
    Button.DrawRoundedRect_A(R, Scaled(Corner, Scaling), std::max(1, Scaled(1, Scaling)),
                             BrightenColor(Color, -FrameDarkening) | 0xFF000000, 256, true, true, true, true);
}

// One column per pixel: the sample's peak over its frames, mirrored around the middle.
void PaintWaveform(TDIB& Button, const TWAVSample& Sample, float Scaling)
{
    if (!Sample.WAVP || Sample.IsEmpty())
        return;
    const int32_t Inset = Scaled(Corner, Scaling);
    const int32_t Width = Button.Width() - 2 * Inset, Middle = Button.Height() / 2;
    const float Half = float(Button.Height() / 2 - Inset);
    for (int32_t X = 0; X < Width; ++X) {
        // Multiplied in 64 bits, since Length times a column can pass the 32-bit range. With 1000
        // frames on 192 columns, column 0 covers frames 0 to 4 and column 1 frames 5 to 9.
        const int32_t From = int32_t(int64_t(Sample.Length) * X / Width);
        // A sample with fewer frames than columns would put To before From; the maximum keeps at
        // least one frame.
        const int32_t To = std::max(From, int32_t(int64_t(Sample.Length) * (X + 1) / Width) - 1);
        // The peak is capped at 1 so that a bar stays inside the inset. At scale 1 Half is 16, so
        // a peak of 0.5 reaches 8 pixels each way, and silence still leaves a line one pixel high.
        const int32_t Reach = int32_t(std::lround(std::min(1.f, Sample.GetPeakFromTo(From, To)) * Half));
        Button.FillRect({Inset + X, Middle - Reach, Inset + X + 1, Middle + Reach + 1}, WaveColor, WaveAlpha);
    }
}

void PaintIconAndName(TDIB& Button, const TPublicChannel& Channel, TQuickFont& Font, float Scaling)
{
    const uint32_t TextColor = BrightenColor(OpaqueFromTColor(uint32_t(Channel.Color)), 128) | 0xFF000000;
    TRect Text{Scaled(TextPadding, Scaling), 0, Button.Width() - Scaled(TextPadding, Scaling), Button.Height()};
    // The icon takes the right end of the text area, and the name then loses that width so the two
    // do not overlap. An index of 0 or less means no icon.
    if (Channel.IconIndex > 0) {
        TRect Icon = Text;
        Button.DrawText(Font, std::u16string(1, char16_t(FirstIconGlyph + Channel.IconIndex)), Icon, IconFormat,
                        TextColor, 256);
        Text.Right -= Scaled(IconWidth, Scaling);
    }
    Button.DrawText(Font, Channel.GetValidName(0), Text, NameFormat, TextColor, 256);
}

} // namespace

std::unique_ptr<TDIB> MakeChannelTilePicture(TPublicChannel& Channel, TQuickFont* Font, float Scaling)
{
    TDIB Button(Scaled(ButtonWidth, Scaling), Scaled(ButtonHeight, Scaling), 32, true);
    PaintFace(Button, OpaqueFromTColor(uint32_t(Channel.Color)), Scaling);
    if (Channel.WAVSample)
        PaintWaveform(Button, *Channel.WAVSample, Scaling);
    if (Font)
        PaintIconAndName(Button, Channel, *Font, Scaling);

    const std::shared_ptr<TDIB> Thumbnail = Channel.GetThumbnail();
    // The size test also protects the division by the thumbnail's height.
    const bool HasThumbnail = Thumbnail && Thumbnail->Width() > 0 && Thumbnail->Height() > 0;
    const int32_t ThumbH = HasThumbnail ? std::min(ThumbnailMaxHeight, Thumbnail->Height()) : 0;
    // Keeps the proportions and never enlarges: 100 by 96 becomes 50 by 48. Very narrow pictures
    // keep one pixel of width.
    const int32_t ThumbW = HasThumbnail ? std::max(1, Thumbnail->Width() * ThumbH / Thumbnail->Height()) : 0;
    const int32_t Gap = HasThumbnail ? Scaled(ThumbnailGap, Scaling) : 0;
    const int32_t Height = std::max(Button.Height(), ThumbH);
    auto Tile = std::make_unique<TDIB>(Button.Width() + Gap + ThumbW, Height, 32, true);
    Tile->FillRect(Tile->GetRect(), 0, 256);
    // The lower of the two parts is centred: beside a thumbnail of 48, a button of 40 starts at
    // row 4.
    Button.DrawPart(*Tile, 0, (Height - Button.Height()) / 2, Button.GetRect());
    if (HasThumbnail) {
        const int32_t Left = Button.Width() + Gap, Top = (Height - ThumbH) / 2;
        Thumbnail->Stretch(*Tile, Thumbnail->GetRect(), {Left, Top, Left + ThumbW, Top + ThumbH}, Supersampling);
    }
    return Tile;
}
