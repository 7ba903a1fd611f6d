/*
 * Works out, in whole pixels, where each mixer strip and its controls go. Shared measures come
 * first, then the order of panels and tracks, then the strips one by one, with the results
 * gathered in a single TMixerLayout that later steps read back. Within a strip a cursor climbs
 * from StackStart past the buttons and the stereo controls, and the room above it goes to label,
 * meter, mute, pan and fader. That vertical split is fixed by the first strip placed and reused by
 * the rest, so the placement order affects the whole window.
 */
#include "engine/mixer/MixerLayout.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

class TLayoutScale {
public:
    explicit TLayoutScale(double Scale) : FScale(Scale) {}
    // Scaled lengths are floored, so S(5) at scale 1.5 is 7.
    int32_t S(double X) const { return int32_t(std::floor(X * FScale)); }
    // Clearing the low bit makes the length even, so that its half is exact: E(19) at scale 1 is
    // 18.
    int32_t E(double X) const { return S(X) & ~1; }
    double Scale() const { return FScale; }

private:
    double FScale;
};

TRect RectAt(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    return TRect{Left, Top, Left + Width, Top + Height};
}

TRect Shifted(TRect R, int32_t DX)
{
    R.Left += DX;
    R.Right += DX;
    return R;
}

// With slots 0 and 3 used, the compact list is 0, 3 and the full one 0, 1, 2, 3: the full list
// keeps the gaps but stops at the highest used slot. A track without plugins gives an empty list
// either way.
std::vector<int32_t> StripSlotList(uint16_t Used, bool Compact)
{
    std::vector<int32_t> Slots;
    if (Compact) {
        for (int32_t I = 0; I < FXSlotCount; ++I)
            if (Used & (1u << I))
                Slots.push_back(I);
        return Slots;
    }
    int32_t Length = 0;
    for (int32_t I = 0; I < FXSlotCount; ++I)
        if (Used & (1u << I))
            Length = I + 1;
    for (int32_t I = 0; I < Length; ++I)
        Slots.push_back(I);
    return Slots;
}

// What every strip shares: steps 1 to 8 of the rebuild.
void ComputeSharedMeasures(const TMixerLayoutInput& In, const TLayoutScale& L, TMixerLayout& Out)
{
    const int32_t Mode = In.ViewMode;
    const bool Wide = Mode >= 2;
    const double SlotFactor = In.ViewPPanel ? 1.0 : 1.4;
    // The minimum of 9 applies before the factor: at scale 1 the size is 9 with ViewPPanel, else
    // 12.6 rounded.
    Out.SlotFontSize = RoundInt32(std::max(7 * L.Scale(), 9.0) * SlotFactor);
    Out.NumberFontSize = L.S(16);
    Out.NameFontSize = L.S(12 + Wide);

    const int32_t W = Mode <= 3 ? L.E(20) : L.E(22);
    Out.ButtonSize = W;
    if (Wide) {
        // The comparisons count as 0 or 1, so at scale 1 the margin is 2 in mode 2, 1 in mode 3, 2
        // in mode 4 and 10 in mode 5. With 22 pixel buttons a mode 5 strip is then 2 x (22 + 10) =
        // 64 wide.
        Out.SideMargin = L.S(1 + (Mode == 2) + (Mode > 3) + 8 * (Mode == 5));
        Out.StripWidth = 2 * (W + Out.SideMargin);
    } else {
        Out.SideMargin = Mode == 1;
        Out.StripWidth = W + 2 * Out.SideMargin;
    }
    Out.SeparatorGap = L.S(5 + Wide);

    const int32_t B = Out.SideMargin;
    if (In.ViewWave)
        Out.MeterWidth[NormalMeter] = Mode == 5 ? W + B - L.S(10) - 4 * In.Px : W + 2 * B - 4 * In.Px;
    else
        Out.MeterWidth[NormalMeter] = W - 2 * L.S(5 - Wide);
    Out.MeterWidth[CurrentMeter] = Mode == 5 ? W + 2 * In.Px : W - 4 * In.Px;

    // One pixel for each 16 of panel height above S(600), between 0 and S(16). At scale 1 a panel
    // of 760 gets 10.
    Out.ExtraSpacing = std::min(L.S(16), std::max(0, RoundInt32((In.PanelHeight - L.S(600)) / 16.0)));
    Out.SendRowHeight = Mode == 5 ? 2 * W - 2 * L.S(6) : Wide ? 2 * W - 2 * L.S(7) : L.E(19);
    Out.StereoKnobSize = Wide ? Out.SendRowHeight : L.E(19);
    Out.PanKnobSize = Mode == 2 ? 2 * W - 2 * L.S(5) : Wide ? 2 * W - 2 * L.S(4) : Out.StripWidth - 2;
    Out.FaderWidth = Mode <= 2 ? L.E(21) : L.E(39);

    // Anchored to the panel's bottom, with S(8) left below the row when cables are shown and S(2)
    // otherwise. In mode 0 at scale 1, a 700 pixel panel with cables and no scroller has the row
    // at 700 - 18 - 8 = 674 and StackStart at 674 - 13 - 6 = 655.
    Out.SendRowTop = In.PanelHeight - Out.SendRowHeight - L.S(2 + 6 * In.ViewCables) - In.ScrollerHeight;
    Out.StackStart = Out.SendRowTop - L.S(13) - Out.ExtraSpacing;
    Out.StereoShown = In.ViewSS && (Mode == 2 || In.PanelHeight > L.S(460));

    int32_t Longest = 0;
    bool AnyIcon = false;
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        const TMixerStripInput& Track = In.Tracks[size_t(T)];
        Out.Strips[size_t(T)].MiniPlugins = StripSlotList(Track.UsedSlots, In.CompPlugList);
        Longest = std::max(Longest, int32_t(Out.Strips[size_t(T)].MiniPlugins.size()));
        AnyIcon = AnyIcon || Track.IconIndex > 0;
    }
    // The full list gets one spare row after the longest track's last plugin. The lower bound of 1
    // also keeps the division below from dividing by zero.
    Out.SlotRowCount = std::clamp(Longest + (In.CompPlugList ? 0 : 1), 1, FXSlotCount);
    // Integer division truncates toward zero.
    const int32_t ByPanel = RoundInt32((In.PanelHeight - L.S(200)) / 4.0) / Out.SlotRowCount;
    // The panel's share per row counts only between the font's own need and the scaled 17 pixels.
    // At scale 1 with ViewPPanel, a 600 pixel panel offers 100 / 5 = 20 for five rows, cut to 17,
    // and 100 / 10 = 10 for ten.
    int32_t RowHeight = std::min(RoundInt32(17 * SlotFactor * L.Scale()),
                                 std::max(RoundInt32(1.1 * Out.SlotFontSize), ByPanel));
    RowHeight = std::max(RowHeight, In.TouchRowMin);
    // Rounds up to the parity of the font's line height, so that the space left around the text is
    // even and splits equally: 17 stays 17 for an odd line height and becomes 18 for an even one.
    RowHeight = (In.SlotFontLineHeight & 1) ? (RowHeight | 1) : ((RowHeight + 1) & ~1);
    Out.SlotRowHeight = RowHeight + In.RowSpacing;

    Out.IconsShown = AnyIcon;
    // The icon row is paid for out of the extra spacing. At scale 1 with spacing 16 and 16 pixel
    // icons, StackStart changes by 16 - 15 - 14 = -13, the row starts 8 below the new StackStart,
    // and the spacing is halved to 8 for the steps that follow.
    if (AnyIcon && L.S(14) < Out.ExtraSpacing) {
        const int32_t IconSize = Wide ? L.S(32) : L.S(16);
        Out.StackStart += Out.ExtraSpacing - RoundInt32(0.9375 * IconSize) - L.S(14);
        Out.IconRowTop = L.S(8) + Out.StackStart;
        Out.ExtraSpacing /= 2;
    }
}

// The panels in the order they are filled, each with its tracks in placement order.
void ComputePlacementOrder(const TMixerLayoutInput& In, TMixerLayout& Out)
{
    const int32_t CurrentSide = In.Tracks[size_t(CurrentFXTrackView)].DockSide;
    // With the current track docked left, the left panel is filled last. Any strip docked in the
    // middle or right panel then comes before it and fixes the vertical split; the current strip
    // has no delete button or stereo controls, so its stack is shorter.
    if (CurrentSide == 0)
        Out.PanelOrder = {2, 1, 0};
    for (int32_t Panel = 0; Panel < MixerDockPanels; ++Panel) {
        std::vector<int32_t>& List = Out.PanelTracks[size_t(Panel)];
        if (Panel == 0 && CurrentSide == 0)
            List.push_back(CurrentFXTrackView);
        // The exclusion keeps the current track, already put at the head of the left panel, from
        // being listed twice.
        for (int32_t T = 0; T < FXTrackCount; ++T)
            if (In.Tracks[size_t(T)].DockSide == Panel && !(T == CurrentFXTrackView && Panel == 0))
                List.push_back(T);
    }
}

// Places strips one at a time into the layout it refers to. It holds references only, so the
// input, the scale and the layout must outlive it, and the shared measures must be complete before
// the first call.
class TStripPlacer {
public:
    TStripPlacer(const TMixerLayoutInput& In, const TLayoutScale& L, TMixerLayout& Out) : In(In), L(L), Out(Out) {}

    // Step 10 for one strip at panel position X (after its gap).
    void Place(int32_t T, int32_t X, int32_t Gap, bool SplitDone);

private:
    int32_t Centre() const { return Out.StripWidth / 2; }
    int32_t ButtonCentre(bool RightColumn) const;
    int32_t KnobCentre() const { return Centre() + (In.ViewMode == 5 ? L.S(10) : 0); }
    void StackButtons(int32_t T, TMixerStripPlace& P, int32_t& Y);
    void StackStereo(TMixerStripPlace& P, int32_t& Y);
    void ComputeVerticalSplit(int32_t Y);
    void PlaceBody(int32_t T, TMixerStripPlace& P, int32_t CurrentMeterBottom);
    void PlaceExtraLarge(int32_t T, TMixerStripPlace& P);

    const TMixerLayoutInput& In;
    const TLayoutScale& L;
    TMixerLayout& Out;
};

// Modes 2 to 4 have two button columns, half a button either side of the centre; the other modes
// have one, which mode 5 moves left. The result is relative to the strip without its gap.
int32_t TStripPlacer::ButtonCentre(bool RightColumn) const
{
    const int32_t Mode = In.ViewMode;
    if (Mode >= 2 && Mode <= 4)
        return Centre() + (RightColumn ? Out.ButtonSize / 2 : -(Out.ButtonSize / 2));
    return Centre() - (Mode == 5 ? L.S(20) : 0);
}

// Y is a cursor that comes in at the stack's bottom and goes out at its top, so each control is
// placed by moving it up by that control's height. Rectangles are strip-relative here; Place
// shifts them into the panel afterwards.
void TStripPlacer::StackButtons(int32_t T, TMixerStripPlace& P, int32_t& Y)
{
    const int32_t Mode = In.ViewMode, W = Out.ButtonSize;
    const bool Wide = Mode >= 2;
    const int32_t Left = ButtonCentre(false) - W / 2;
    P.RecBtn = RectAt(Left, Y - W, W, W);
    Y -= W;
    P.HasDelBtn = T != CurrentFXTrackView && (Wide || In.PanelHeight > L.S(420));
    if (P.HasDelBtn) {
        if (Mode <= 2) {
            P.DelBtn = RectAt(Left, Y - W, W, W);
            Y -= W;
        } else
            P.DelBtn = RectAt(ButtonCentre(true) - W / 2, P.RecBtn.Top, W, W);
    }
    const int32_t PlugH = L.S(24);
    if (Mode <= 2) {
        P.PluginsBtn = RectAt(Left, Y - PlugH, W, PlugH);
        Y -= PlugH;
    } else {
        // In mode 5 the plugins button takes the room just counted for the record button, which
        // PlaceExtraLarge later moves to the fader, so the cursor stays.
        if (Mode != 5)
            Y -= PlugH;
        const int32_t PlugW = 2 * RoundInt32(W * 5.0 / 6.0);
        P.PluginsBtn = RectAt(Centre() - PlugW / 2, Y, PlugW, PlugH);
    }
    // The slot list appears in the strip only if more than S(300) of the panel remains beside it.
    // Its rectangle includes LeftGap because it is in the strip control's coordinates, while the
    // button gets its offset later from the shift in Place. Without a list PlugListR stays empty,
    // which PlaceExtraLarge tests for.
    if (Mode == 5 && L.S(300) < In.PanelHeight - Out.SlotRowHeight * Out.SlotRowCount) {
        const int32_t ListH = Out.SlotRowHeight * Out.SlotRowCount;
        const int32_t Inset = 2 * In.RowSpacing;
        P.PlugListR = TRect{P.LeftGap + Inset, Y - ListH, P.LeftGap + Out.StripWidth - Inset, Y};
        P.PluginsBtn.Left = Inset;
        P.PluginsBtn.Right = Out.StripWidth - Inset;
        Y -= ListH;
    }
}

void TStripPlacer::StackStereo(TMixerStripPlace& P, int32_t& Y)
{
    const int32_t Mode = In.ViewMode, W = Out.ButtonSize, Size = Out.StereoKnobSize, Small = L.S(18);
    Y -= L.S(8) + Size + Out.ExtraSpacing;
    P.SSWheel = RectAt(KnobCentre() - Size / 2, Y, Size, Size);
    // Mode 5 centres the two buttons vertically on the knob beside them. At scale 1 the knob is 32
    // high and the buttons 18 each: the cursor goes to 16 below the knob's top, so they span 16 to
    // 34 and -2 to 16.
    if (Mode == 5)
        Y += (Size - 2 * Small) / 2 + Small;
    if (Mode == 3 || Mode == 4) {
        const int32_t H = 2 * L.S(2) + Small;
        Y -= H;
        P.RevSBtn = RectAt(ButtonCentre(false) - W / 2, Y, W, H);
        P.FlipYBtn = RectAt(ButtonCentre(true) - W / 2, Y, W, H);
        return;
    }
    if (Mode != 5)
        Y -= L.S(2) + Small;
    P.RevSBtn = RectAt(ButtonCentre(false) - W / 2, Y, W, Small);
    Y -= Small;
    P.FlipYBtn = RectAt(ButtonCentre(false) - W / 2, Y, W, Small);
}

// Shares out the height above the button stack and stores it in the layout for all strips. Y is
// the top of the first placed strip's stack; the strips after it don't get a say.
void TStripPlacer::ComputeVerticalSplit(int32_t Y)
{
    const int32_t Mode = In.ViewMode;
    const bool Wide = Mode >= 2;
    // Mode 2 stacks its buttons in the left column and has its fader in the right one, so the
    // fader may run down beside them to StackStart.
    const int32_t Y1 = Mode == 2 ? Out.StackStart : Y - Out.ExtraSpacing;
    // Must be settled before the label height, which makes room for the number line only when
    // icons are shown.
    Out.IconsShown = Out.IconsShown && L.S(264) < Y1;
    const int32_t NumberLine = RoundInt32(1.1875 * Out.NumberFontSize);
    if (Mode == 5)
        Out.LabelHeight = L.S(27) + (Out.IconsShown ? NumberLine : L.S(17));
    else
        Out.LabelHeight = L.S(16) + (Out.IconsShown ? L.S(3) + NumberLine : 0);
    if (Wide)
        Out.NameHeight = L.S(6);
    else {
        const int32_t R = Y1 - In.MuteGlyphHeight - Out.PanKnobSize - L.S(90);
        // The smallest of three wins: what the widest name needs, a fixed cap, and a third of the
        // remaining height, which itself never counts as less than S(56).
        Out.NameHeight = std::min({In.WidestName + L.S(15), L.S(120), std::max(L.S(56), RoundInt32(R / 3.0))});
    }
    Out.MeterTop = Out.LabelHeight + Out.NameHeight;
    const int32_t Minimum = Mode == 2 ? L.S(198) : Wide ? L.S(150) : L.S(120);
    const int32_t Base = Wide ? L.S(54) : L.S(28);
    // The height that remains once the minimum and the meter's base are served. In mode 3 at scale
    // 1, a range of 120 and a ratio of one third make the meter 54 + 40 = 94 high. In a low panel
    // the range is negative and shrinks the meter, down to 8 pixels.
    Out.MeterFreeRange = Y1 - (Out.LabelHeight + Out.NameHeight + Minimum + Base);
    const double Ratio = std::clamp(double(In.MeterSplitRatio), 0.0, 1.0);
    Out.MeterHeight[NormalMeter] = std::max(8, Base + RoundInt32(Ratio * Out.MeterFreeRange));
    // Mode 5 hangs the pan knob from the meter's top and then centres the mute button on it; the
    // other modes stack meter, mute and pan, so there the mute comes first.
    if (Mode == 5)
        Out.PanTop = Out.MeterTop - L.S(9);
    else {
        Out.MuteTop = Out.MeterTop + Out.MeterHeight[NormalMeter] + L.S(12);
        Out.PanTop = Out.MuteTop + In.MuteGlyphHeight + L.S(6);
    }
    if (Mode == 5)
        Out.MuteTop = Out.PanTop + (Out.PanKnobSize - In.MuteGlyphHeight) / 2;
    Out.FaderTop = Out.PanTop + Out.PanKnobSize + In.Px;
    Out.FaderHeight = std::max(16, Y1 - Out.FaderTop - L.S(3));
    Out.PanCentreY = Out.PanTop + Out.PanKnobSize / 2 + In.Px;
}

// Fills the part of the strip above the button stack from the shared split. Rectangles that belong
// to the strip control add LeftGap; the fader, pan and mute don't, since Place shifts them by the
// strip's position.
void TStripPlacer::PlaceBody(int32_t T, TMixerStripPlace& P, int32_t CurrentMeterBottom)
{
    const int32_t Mode = In.ViewMode;
    const bool Wide = Mode >= 2;
    const bool Current = T == CurrentFXTrackView;
    const int32_t Right = P.LeftGap + Out.StripWidth;
    P.LabelR = TRect{P.LeftGap, L.S(4) + Out.LabelHeight, Right, Out.MeterTop - L.S(6)};
    const int32_t MW = Out.MeterWidth[Current ? CurrentMeter : NormalMeter];
    int32_t MeterLeft = (Out.StripWidth - MW) / 2 + P.LeftGap;
    if (Mode >= 2 && Mode <= 4 && (!Current || Mode == 2))
        MeterLeft += Out.ButtonSize / 2;
    int32_t MeterTop = Out.MeterTop;
    // In the narrow modes the current strip's meter starts right under the label area, over the
    // space other strips use for their name, and runs down to its own buttons.
    if (Current && !Wide)
        MeterTop = Out.LabelHeight + L.S(5);
    const int32_t MeterBottom = Current ? std::max(MeterTop + 8, CurrentMeterBottom) : MeterTop + Out.MeterHeight[NormalMeter];
    P.MeterR = TRect{MeterLeft, MeterTop, MeterLeft + MW, MeterBottom};
    // Replaces the label rectangle set above with the column left of the meter, so the meter has
    // to be placed first.
    if (Wide)
        P.LabelR = TRect{P.LeftGap + 1, P.LabelR.Top + L.S(2), P.MeterR.Left, P.MeterR.Bottom};
    P.dBR = TRect{};

    const int32_t Fader = Out.FaderWidth;
    const int32_t FaderCentre = Mode == 2 ? ButtonCentre(true) : KnobCentre();
    P.VolSlider = RectAt(FaderCentre - Fader / 2, Out.FaderTop, Fader, Out.FaderHeight);
    // The dB scale is half a fader wide and ends at the fader's left edge. It reads VolSlider
    // while that is still strip-relative; after the shift in Place the sum would be wrong.
    if (Mode >= 3 && Out.FaderHeight > L.S(12))
        P.dBR = TRect{P.LeftGap + P.VolSlider.Left - Fader / 2, Out.FaderTop, P.LeftGap + P.VolSlider.Left, Out.FaderTop + Out.FaderHeight};

    const int32_t Pan = Out.PanKnobSize, Mute = In.MuteGlyphHeight;
    P.PanWheel = RectAt(KnobCentre() - Pan / 2, Out.PanTop, Pan, Pan);
    if (Mode == 5)
        P.MuteBtn = RectAt(P.PanWheel.Left - Mute - L.S(2), Out.MuteTop, Mute, Mute);
    else
        P.MuteBtn = RectAt(Centre() - Mute / 2, Out.MuteTop, Mute, Mute);
}

// Overrides for mode 5, run after StackButtons and PlaceBody because it starts from their
// rectangles and replaces the record, delete, meter and label ones.
void TStripPlacer::PlaceExtraLarge(int32_t T, TMixerStripPlace& P)
{
    const int32_t W = Out.ButtonSize;
    const int32_t RailX = (P.VolSlider.Left + P.VolSlider.Right) / 2;
    // The record button is centred on the fader's lower end: with the bottom at 500 and a 22 pixel
    // button it spans 489 to 511, and the delete button sits directly above, from 467.
    P.RecBtn = RectAt(RailX - W / 2, P.VolSlider.Bottom - W / 2, W, W);
    if (P.HasDelBtn)
        P.DelBtn = RectAt(RailX - W / 2, P.RecBtn.Top - W, W, W);
    const int32_t Right = P.LeftGap + Out.StripWidth;
    if (T == CurrentFXTrackView) {
        // The current strip's meter stops above the slot list, or above the plugins button when
        // there is no list.
        const int32_t Bottom = (P.PlugListR.Bottom > P.PlugListR.Top ? P.PlugListR.Top : P.PluginsBtn.Top) - L.S(6);
        const int32_t MW = Out.MeterWidth[CurrentMeter];
        const int32_t Top = Out.LabelHeight + L.S(6);
        P.MeterR = TRect{Right - MW - 2 * In.Px, Top, Right - 2 * In.Px, std::max(Top + 8, Bottom)};
    } else {
        const int32_t MW = Out.MeterWidth[NormalMeter];
        const int32_t Left = std::max(P.LeftGap + In.Px, P.LeftGap + P.VolSlider.Left - MW);
        const int32_t Bottom = (P.HasDelBtn ? P.DelBtn.Top : P.RecBtn.Top) - In.Px;
        P.MeterR = TRect{Left, Out.FaderTop, Left + MW, std::max(Out.FaderTop + 8, Bottom)};
        // Each strip other than the current one overwrites the split's estimate with its real
        // meter height, which ComputeMixerLayout later uses for the meter scale.
        Out.MeterHeight[NormalMeter] = P.MeterR.Bottom - P.MeterR.Top;
    }
    P.LabelR = TRect{P.LeftGap + L.S(3), Out.LabelHeight - L.S(10) - L.S(16), Right - L.S(3), Out.LabelHeight - L.S(10)};
}

// X is the strip's left edge after the gap, so Bounds starts Gap earlier and widens by it. The
// order matters: the stacks move Y up, the split needs the final Y, the body needs the split, and
// the shift comes last because the steps before it read strip-relative rectangles.
void TStripPlacer::Place(int32_t T, int32_t X, int32_t Gap, bool SplitDone)
{
    TMixerStripPlace& P = Out.Strips[size_t(T)];
    P.Placed = true;
    P.LeftGap = Gap;
    P.Bounds = RectAt(X - Gap, 0, Out.StripWidth + Gap, In.PanelHeight);
    P.Text = MixerStripText(T, In.ViewMode);

    int32_t Y = Out.StackStart;
    StackButtons(T, P, Y);
    const int32_t CurrentMeterBottom = Y - L.S(6);
    P.HasStereo = T != CurrentFXTrackView && Out.StereoShown;
    if (P.HasStereo)
        StackStereo(P, Y);
    if (!SplitDone)
        ComputeVerticalSplit(Y);
    PlaceBody(T, P, CurrentMeterBottom);
    if (In.ViewMode == 5)
        PlaceExtraLarge(T, P);
    if (T == CurrentFXTrackView)
        Out.MeterHeight[CurrentMeter] = P.MeterR.Bottom - P.MeterR.Top;

    // Controls other than the body are in panel coordinates.
    for (TRect* R : {&P.RecBtn, &P.DelBtn, &P.PluginsBtn, &P.SSWheel, &P.RevSBtn, &P.FlipYBtn, &P.VolSlider,
                     &P.PanWheel, &P.MuteBtn})
        *R = Shifted(*R, X);
    // Cleared after the shift, which would otherwise leave absent controls with a nonzero
    // position.
    if (!P.HasDelBtn)
        P.DelBtn = TRect{};
    if (!P.HasStereo)
        P.SSWheel = P.RevSBtn = P.FlipYBtn = TRect{};
}

} // namespace

std::u16string MixerStripText(int32_t Track, int32_t ViewMode)
{
    if (Track == MasterFXTrack)
        return ViewMode == 4 ? u"Master" : u"M";
    if (Track == CurrentFXTrackView)
        return ViewMode == 4 ? u"Current" : u"C";
    std::u16string Text;
    for (char C : std::to_string(Track))
        Text.push_back(char16_t(C));
    return Text;
}

TMixerLayout ComputeMixerLayout(const TMixerLayoutInput& In)
{
    const TLayoutScale L(In.Scale);
    TMixerLayout Out;
    ComputeSharedMeasures(In, L, Out);
    ComputePlacementOrder(In, Out);

    TStripPlacer Placer(In, L, Out);
    bool SplitDone = false;
    for (int32_t Panel : Out.PanelOrder) {
        // Starting at minus the scroll position places the strips as scrolled; adding it back
        // after the loop gives a width that doesn't depend on scrolling. Scrolled by 100, five
        // strips of 42 without gaps run from -100 to 110, a content width of 210.
        int32_t X = -In.ScrollPos[size_t(Panel)];
        bool First = true;
        for (int32_t T : Out.PanelTracks[size_t(Panel)]) {
            // A separator before a panel's first strip takes no space.
            const int32_t Gap = In.Tracks[size_t(T)].Separator && !First ? Out.SeparatorGap : 0;
            X += Gap;
            Out.Strips[size_t(T)].Panel = Panel;
            Placer.Place(T, X, Gap, SplitDone);
            SplitDone = true;
            First = false;
            X += Out.StripWidth;
        }
        Out.PanelContentWidth[size_t(Panel)] = X + In.ScrollPos[size_t(Panel)];
    }
    for (int32_t Panel = 0; Panel < MixerDockPanels; ++Panel) {
        const bool Collapsed = In.PanelWidths[size_t(Panel)] == 0;
        Out.PanelWidth[size_t(Panel)] = Panel == 1 ? -1 : Collapsed ? 0 : Out.PanelContentWidth[size_t(Panel)];
    }
    // Has to wait until the strips are placed, since placing them sets the current meter's height
    // and, in mode 5, changes the normal one.
    for (int32_t Kind : {NormalMeter, CurrentMeter})
        Out.MeterScaleHeight[size_t(Kind)] = RoundInt32(0.85 * Out.MeterHeight[size_t(Kind)]);
    return Out;
}

TMixerSizeLimits MixerWindowSizeLimits(double Scale, int32_t SideWidths, int32_t MiddleLeftMargin,
                                       int32_t SplitterWidth, int32_t SharedPanelOuterWidth)
{
    const TLayoutScale L(Scale);
    TMixerSizeLimits Limits;
    // Only the constants are scaled here; the widths and margins passed in are added as they are,
    // so they must already be in pixels.
    Limits.MinWidth = std::max(L.S(400), SideWidths + 6 * MiddleLeftMargin + 2 * SplitterWidth + SharedPanelOuterWidth);
    Limits.MinHeight = L.S(404.75);
    return Limits;
}
