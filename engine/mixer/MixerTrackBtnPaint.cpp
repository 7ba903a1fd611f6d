/*
 * Draws a mixer strip from back to front into the canvas's bitmap: gap, body and edges first, then
 * markers, icon and readout, and last the slot list, the meter in its frame and the header. Later
 * steps paint over earlier ones, so their order matters. Positions come from the form's layout and
 * the strip's own rectangles, and most shades are derived from BottomColor or the track's colour,
 * so a strip follows changes to either. A repaint limited to the meter takes a short cut past all
 * the rest.
 */
#include "engine/mixer/MixerTrackBtn.h"

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t GapFrameColor = 0xFF293237;
constexpr uint32_t GapHatchColor = 0xFF313A3F;
constexpr uint32_t MeterFrameColor = 0xFF1D262B;
constexpr uint32_t SelectedFrameColor = 0xFF2E3F2B;
constexpr uint32_t SelectedOutlineColor = 0xFFA8E44A;
constexpr uint32_t ReadoutColor = 0xFF7A7F83;
constexpr int32_t SelectedMeterLight = 12;
constexpr uint32_t TextCentred = 2 + 24;    // at a point: centred both ways
constexpr uint32_t NameFormat = 0x8020;     // left, centred vertically
constexpr uint32_t NameFormatCentre = 0x8022;
// Takes the place of 256 as the last argument when the name of a disabled or unnamed track is
// drawn.
constexpr int32_t DimmedName = 100;

// An empty Inner is never contained, so an empty clip rectangle does not count as lying inside the
// meter.
bool Contains(const TRect& Outer, const TRect& Inner)
{
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom && Inner.Right > Inner.Left && Inner.Bottom > Inner.Top;
}

uint32_t Opaque(uint32_t C) { return C | 0xFF000000; }

} // namespace

int32_t StripDragState = 0;

// Scales a layout size to the display and rounds down: 3 at a scaling of 1.5 gives 4.5 and so 4. A
// small size can become 0 at a scaling below 1, which is why callers that need at least one pixel
// take the maximum with 1.
int32_t TMixerTrackBtn::S(double X) const
{
    return int32_t(std::floor(X * (MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0)));
}

void TMixerTrackBtn::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    // The painters below all use FXForm unchecked, so a strip without one gets a plain fill and
    // stops here.
    if (!FXForm) {
        DIB->FillRect(TRect{0, 0, Width(), Height()}, Opaque(BottomColor), 256);
        return;
    }
    const bool Selected = FXForm->Mixer().Track(Track()).Selected;
    // When the area to repaint lies wholly inside the meter, only the meter is drawn and the frame
    // around it stays as it is. This keeps frequent meter updates cheap.
    if (Contains(FXForm->Controls(Track()).MeterR, DIB->ClipR())) {
        PaintMeter(*DIB, Selected);
        return;
    }
    PaintGap(*DIB);
    PaintBody(*DIB);
    PaintEdges(*DIB);
    PaintSendMarkers(*DIB);
    PaintIcon(*DIB);
    if (dBR.Right > dBR.Left && dBR.Bottom > dBR.Top && !dBS.empty()) {
        // DrawText gets a copy, so whatever it does to the rectangle cannot change dBR.
        TRectA<double> R = dBR;
        DIB->DrawText(FXForm->StripFont(sfSlot), dBS, R, NameFormatCentre, ReadoutColor, 256);
    }
    PaintSlotList(*DIB);
    PaintMeterFrame(*DIB, Selected);
    PaintHeader(*DIB);
}

void TMixerTrackBtn::PaintMeter(TDIB& DIB, bool Selected)
{
    TFXTrackControls& C = FXForm->Controls(Track());
    TFXTrack& T = FXForm->Mixer().Track(Track());
    const int32_t Kind = Track() == CurrentFXTrackView ? CurrentMeter : NormalMeter;
    // The history replaces the level display only on a normal meter that has some; the strip of
    // CurrentFXTrackView shows the level in any case.
    if (T.AudioMeter.HistoryLength > 0 && Kind == NormalMeter)
        FXForm->Meters().DrawFXTrackHistory(DIB, C.MeterR.Left, C.MeterR.Top, Kind, T.AudioMeter, C.Marks, T.Enabled);
    else
        FXForm->Meters().DrawFXTrackMeter(DIB, C.MeterR.Left, C.MeterR.Top, Kind, C.Marks, T.Enabled);
    // Lightens the pixels just drawn, so it has to come after the meter.
    if (Selected)
        DIB.Lighten_Add(C.MeterR, SelectedMeterLight);
}

void TMixerTrackBtn::PaintGap(TDIB& DIB)
{
    // The other painters start at LeftGap rather than 0, so this strip of pixels is painted here
    // alone.
    if (LeftGap <= 0)
        return;
    const TRect Gap{0, 0, LeftGap, Height()};
    DIB.FillRect_Pattern(Gap, ScaleColor(GapHatchColor, 271), ScaleColor(GapHatchColor, 271),
                         ScaleColor(GapHatchColor, 242), 1);
    DIB.DrawRect(Gap, GapFrameColor, 256, 1);
}

void TMixerTrackBtn::PaintBody(TDIB& DIB)
{
    const TMixerLayout& L = FXForm->Layout();
    const TFXTrackControls& C = FXForm->Controls(Track());
    const TMixerOptions& O = FXForm->Mixer().Options;
    const TFXTrack& T = FXForm->Mixer().Track(Track());
    const int32_t Mode = O.FXViewMode;
    const uint32_t Bottom = Opaque(BottomColor);
    const bool EdgeLines = Mode >= 4 && O.LinesBetweenTracks;
    const uint32_t Edge = EdgeLines ? BrightenColor(Bottom, -6) : Bottom;
    const int32_t W = Width(), Top = L.LabelHeight;
    int32_t RestTop = Top;
    // With a visible pan wheel in modes up to 4 the body has three bands. With LabelHeight 20, the
    // meter at 60 and the pan centre at 200, it is flat from 20 to 60, a gradient from 60 to 200
    // and flat again from 200 down. Otherwise RestTop stays at the header's lower edge and one
    // fill covers everything.
    if (Mode <= 4 && C.PanWheel && C.PanWheel->Visible()) {
        const int32_t MeterTop = C.MeterR.Top, PanCentre = L.PanCentreY;
        DIB.FillRect(TRect{LeftGap, Top, W, MeterTop}, Edge, 256);
        DIB.FillRectVGrad(TRect{LeftGap, MeterTop, W, PanCentre}, Edge, ScaleColor(Bottom, T.Enabled ? 190 : 218), 256, 0);
        // The notch: the body colour around the knob where it cuts into the gradient.
        const TRect Knob = C.PanWheel->BoundsRect();
        const int32_t Grow = S(3);
        DIB.FillRoundedRect_A(TRect{Knob.Left - Grow, Knob.Top - Grow, Knob.Right + Grow, Knob.Bottom + Grow},
                              (Knob.Right - Knob.Left) / 2 + Grow, Bottom, 256, true, true, true, true);
        RestTop = PanCentre;
    }
    DIB.FillRect(TRect{LeftGap, RestTop, W, Height()}, Bottom, 256);
    if (EdgeLines) {
        DIB.FillRect(TRect{LeftGap, Top, LeftGap + 1, Height()}, Edge, 256);
        DIB.FillRect(TRect{W - 1, Top, W, Height()}, Edge, 256);
    }
}

void TMixerTrackBtn::PaintEdges(TDIB& DIB)
{
    const TMixerLayout& L = FXForm->Layout();
    const TMixerOptions& O = FXForm->Mixer().Options;
    const int32_t Mode = O.FXViewMode, W = Width(), H = Height(), Top = L.LabelHeight;
    const uint32_t Light = BrightenColor(Opaque(BottomColor), 2);
    if (Mode >= 4) {
        DIB.FillRectVGrad(TRect{LeftGap, Top, LeftGap + 1, H}, Opaque(BottomColor), Light, 256, 0);
        DIB.FillRectVGrad(TRect{W - 1, Top, W, H}, Opaque(BottomColor), Light, 256, 0);
        DIB.FillRect(TRect{LeftGap, H - 1, W, H}, Light, 256);
        return;
    }
    // Lighten_Add works on the pixels already there, so on the current track this adds to the body
    // colour, and the separator lines below add a further 4 on the same side columns.
    if (Track() == FXForm->CurrentFXTrack()) {
        for (const TRect& R : {TRect{LeftGap, Top, LeftGap + 1, H}, TRect{W - 1, Top, W, H}, TRect{LeftGap, H - 1, W, H}})
            DIB.Lighten_Add(R, 16);
    }
    if (O.LinesBetweenTracks) {
        // In modes 2 and 3 the lines stop halfway down the fader: FaderTop 300 and FaderHeight 100
        // end them at 350. Modes 0 and 1 draw them to the bottom.
        const int32_t LineBottom = Mode >= 2 ? L.FaderTop + L.FaderHeight / 2 : H;
        for (const TRect& R : {TRect{LeftGap, Top, LeftGap + 1, LineBottom}, TRect{W - 1, Top, W, LineBottom}})
            DIB.Lighten_Add(R, 4);
    }
}

void TMixerTrackBtn::PaintSendMarkers(TDIB& DIB)
{
    const TMixerLayout& L = FXForm->Layout();
    const TFXTrackControls& C = FXForm->Controls(Track());
    const TFXTrack& T = FXForm->Mixer().Track(Track());
    TQuickFont& Glyphs = FXForm->StripFont(sfGlyph);
    // The middle of the part right of the gap: a width of 60 with a gap of 4 gives 4 + 28 = 32.
    const double X = LeftGap + (Width() - LeftGap) / 2.0;
    // Marks a track that more than one other route feeds, but only while no send wheel is shown.
    // PanWheel is tested because the colour is taken from its rail.
    if (T.RouteInTracks.size() > 1 && !(C.SendWheel && C.SendWheel->Visible()) && C.PanWheel) {
        const uint32_t Color = BrightenColor(OpaqueFromTColor(uint32_t(C.PanWheel->RailColor())), -16);
        DIB.DrawText(Glyphs, u"\uF08E", X, L.SendRowTop - S(14) / 2.0, TextCentred, Color, 256);
    }
    if (Track() == FXForm->CurrentFXTrack())
        DIB.DrawText(Glyphs, u"\uF091", X, L.SendRowTop + L.SendRowHeight / 2.0, TextCentred, SelectedOutlineColor, 256);
}

void TMixerTrackBtn::PaintIcon(TDIB& DIB)
{
    const TMixerLayout& L = FXForm->Layout();
    const int32_t Icon = FXForm->Mixer().Track(Track()).IconIndex;
    if (L.IconRowTop <= 0 || Icon <= 0)
        return;
    TQuickFont& Font = FXForm->StripFont(sfIcon);
    // Icons follow each other in the font from 0xF400, so index 5 is character 0xF405; index 0
    // means no icon and has returned above.
    const std::u16string Glyph(1, char16_t(0xF400 + Icon));
    // Y is half a line below the row's top, with a line taken as 1.25 font sizes: size 24 puts the
    // centre 15 pixels down.
    const double X = LeftGap + (Width() - LeftGap) / 2.0, Y = L.IconRowTop + 1.25 * Font.Size() / 2;
    // In modes from 4 up a copy in another shade goes one pixel lower. It must be drawn first, so
    // that the icon itself covers it.
    if (FXForm->Mixer().Options.FXViewMode >= 4)
        DIB.DrawText(Font, Glyph, X, Y + 1, TextCentred, BrightenColor(Opaque(BottomColor), 5), 256);
    DIB.DrawText(Font, Glyph, X, Y, TextCentred, BrightenColor(Opaque(BottomColor), -15), 256);
}

void TMixerTrackBtn::PaintSlotList(TDIB& DIB)
{
    if (IsEmpty(PlugListR) || !DIB.RectInClipR(PlugListR))
        return;
    const TMixerLayout& L = FXForm->Layout();
    const TFXTrack& T = FXForm->Mixer().Track(Track());
    const uint32_t Bottom = Opaque(BottomColor);
    TQuickFont& Font = FXForm->StripFont(sfSlot);
    const int32_t Gap = std::max(S(1), 1);
    // Draws as many rows as the layout asks for, not as many as there are slots, so rows past the
    // end of MiniPlugins appear as empty boxes.
    for (int32_t Row = 0; Row < L.SlotRowCount; ++Row) {
        const TPluginRack* Slot = Row < int32_t(MiniPlugins.size()) ? MiniPlugins[size_t(Row)] : nullptr;
        // A slot looks active only if both it and the track's plugins are enabled.
        const bool Active = Slot && Slot->Enabled && T.EnablePlugins;
        // The row pitch is SlotRowHeight and the gap is taken off the bottom: at height 12 and gap
        // 1, row 2 covers Top + 24 to Top + 35. GetSlotAt divides by the same pitch, so the two
        // must change together; a click in the gap counts for the row above it.
        const TRect R{PlugListR.Left, PlugListR.Top + Row * SlotRowHeight, PlugListR.Right,
                      PlugListR.Top + (Row + 1) * SlotRowHeight - Gap};
        const uint32_t Fill = BrightenColor(Bottom, Active ? -9 : -3);
        DIB.FillRect(R, Fill, 256);
        DIB.FillRect(TRect{R.Left, R.Top, R.Right, R.Top + 1}, BrightenColor(Fill, -2), 256);
        DIB.FillRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, BrightenColor(Bottom, 2), 256);
        if (!Slot || !Slot->IsValid())
            continue;
        // The text margins are fractions of a pixel, so they use the scaling itself; S would round
        // half a pixel down to 0.
        const double Unit = MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0;
        TRectA<double> Text{R.Left + Unit / 2, double(R.Top), R.Right - 1.5 * Unit, double(R.Bottom)};
        const uint32_t Color = Active ? Opaque(Slot->MiniColor) : BrightenColor(Bottom, 52);
        DIB.DrawText(Font, Slot->GetValidName(0), Text, NameFormat, Color, 256);
    }
}

void TMixerTrackBtn::PaintMeterFrame(TDIB& DIB, bool Selected)
{
    const TRect& M = FXForm->Controls(Track()).MeterR;
    if (IsEmpty(M))
        return;
    // The frame reaches one pixel beyond the meter on each side, and the selection outline one
    // pixel beyond the frame, with its radius one larger so that the corners run parallel.
    const TRect Frame{M.Left - 1, M.Top - 1, M.Right + 1, M.Bottom + 1};
    const int32_t Radius = std::max(S(2), 1);
    if (Selected) {
        const TRect Outline{Frame.Left - 1, Frame.Top - 1, Frame.Right + 1, Frame.Bottom + 1};
        DIB.DrawRoundedRect_A(Outline, Radius + 1, 1, SelectedOutlineColor, 256, true, true, true, true);
        DIB.FillRoundedRect_A(Frame, Radius, SelectedFrameColor, 256, true, true, true, true);
    } else {
        DIB.FillRoundedRect_A(Frame, Radius, MeterFrameColor, 256, true, true, true, true);
    }
    // The frame is a filled shape that covers the meter's area, so the meter has to be drawn again
    // on top of it.
    PaintMeter(DIB, Selected);
}

void TMixerTrackBtn::PaintHeader(TDIB& DIB)
{
    const TMixerLayout& L = FXForm->Layout();
    TMixerTracks& Mixer = FXForm->Mixer();
    const TFXTrack& T = Mixer.Track(Track());
    const bool Current = Track() == FXForm->CurrentFXTrack();
    const int32_t Mode = Mixer.Options.FXViewMode, W = Width();
    const uint32_t Bottom = Opaque(BottomColor);
    // The top byte of the track's colour is masked off before the conversion, so only its three
    // colour bytes count.
    uint32_t H = OpaqueFromTColor(uint32_t(T.Color) & 0xFFFFFF);
    if (!T.Enabled)
        H = MixColors(H, Bottom, 160);
    // Starts at 1 because row 0 belongs to the line drawn below in another shade of the same
    // colour.
    const TRect Header{LeftGap, 1, W, 1 + L.LabelHeight};
    if (Current)
        DIB.FillRect_Pattern(Header, H, BrightenColor(H, -7), BrightenColor(H, -2), 2);
    else
        DIB.FillRect(Header, H, 256);
    DIB.FillRect(TRect{LeftGap, 0, W, 1}, ScaleColor(H, 272), 256);
    const uint32_t TextColor = Current ? BrightenColor(H, 104) : ScaleColor(H, 96);
    const int32_t Tint = T.Enabled ? 104 : 64;
    TQuickFont& Number = FXForm->StripFont(Current ? sfCurrentNumber : sfNumber);
    TQuickFont& NameFont = FXForm->StripFont(sfName);
    const std::u16string Name = GetFXTrackName(Mixer.Hosting, Track(), false);
    // Dimming goes by the track's stored name and not by Name, since GetFXTrackName may supply a
    // text where none is stored.
    const int32_t NameAlpha = !T.Enabled || T.Name.empty() ? DimmedName : 256;
    const double CentreX = LeftGap + (W - LeftGap) / 2.0;
    const bool HasIcon = T.IconIndex > 0;
    const std::u16string Icon(1, char16_t(0xF400 + T.IconIndex));
    // Up to mode 4 the header holds the number with the icon beneath it, and the name runs rotated
    // in LabelR. Higher modes skip this block and write number, icon and name horizontally.
    if (Mode <= 4) {
        DIB.DrawText(Number, Caption(), CentreX, 1 + S(18) / 2.0, TextCentred, TextColor, 256);
        if (HasIcon && L.IconsShown)
            DIB.DrawText(FXForm->StripFont(sfGlyph), Icon, CentreX, 1 + S(18) + S(3) + Number.Size() / 2, TextCentred,
                         BrightenColor(H, Tint), 256);
        if (LabelR.Bottom > LabelR.Top) {
            TRect R = LabelR;
            DIB.DrawText_Rot(NameFont, Name, R, NameFormatCentre, BrightenColor(Bottom, Mode <= 1 ? 138 : 118), NameAlpha);
        }
        return;
    }
    if (const TVectorWheel* Pan = FXForm->Controls(Track()).PanWheel) {
        const TRect K = Pan->BoundsRect();
        const double Radius = 0.6 * (K.Right - K.Left) + 0.5;
        const double X = (K.Left + K.Right) / 2.0 - Left(), Y = (K.Top + K.Bottom) / 2.0;
        TRect Saved;
        // The clip is narrowed to the header so that the round patch in the body colour cuts into
        // the header alone. It must be restored afterwards, or the number, icon and name would be
        // clipped too.
        DIB.SaveClipR(Saved);
        DIB.MergeClipR(Header, 0);
        DIB.FillRoundedRect_A(TRect{int32_t(X - Radius), int32_t(Y - Radius), int32_t(X + Radius), int32_t(Y + Radius)},
                              int32_t(Radius), Bottom, 256, true, true, true, true);
        DIB.RestoreClipR(Saved, 0);
    }
    // The number's row is S(18) high, so the icon, centred S(9) from the top and from LabelR's
    // right edge, sits in the middle of that row at its right end.
    TRect NumberR{LabelR.Left, Header.Top, LabelR.Right, Header.Top + S(18)};
    DIB.DrawText(Number, Caption(), NumberR, NameFormatCentre, TextColor, 256);
    if (HasIcon)
        DIB.DrawText(FXForm->StripFont(sfGlyph), Icon, LabelR.Right - S(9), Header.Top + S(9), TextCentred,
                     BrightenColor(H, Tint), 256);
    TRect R = LabelR;
    DIB.DrawText(NameFont, Name, R, NameFormatCentre, BrightenColor(H, Tint), NameAlpha);
}
