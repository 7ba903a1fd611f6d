/*
 * Builds and runs the equalizer part of the mixer's shared panel: a level slider and two wheels
 * per band, and a response view whose handles can be dragged. The view's mouse code does not write
 * the track's parameters itself; it sets values on those controls, whose OnChange handler passes
 * them to MixLevelChange for the current track and repaints the view. Painting reads the track
 * back and records the handle positions in FBandHandleX, from which the mouse code picks the
 * nearest band. CreateEQControls has to run before the other methods, and AdjustEQPanel keeps
 * FBandFreqTable in step with the view's width.
 */
#include "engine/mixer/FXForm.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXSharedPanelLayout.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PlugNameBtn.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/MouseInput.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t EQFrameColor = 0xFF5A6066, EQCurveColor = 0xFFB8E04A, EQBandColor = 0xFF7FA8C8;
constexpr uint32_t EQHandleColor = 0xFFD0D8DE, EQDraggedColor = 0xFFFFBC40, EQLabelColor = 0xFFC8D0D6;
// Levels count hundredths of a decibel, so 250 is 2.5 dB, while frequency and width share the
// scale 0..65536.
constexpr int32_t EQFreqRange = 65536, EQLevelRange = EQViewRangeDB * 100;

// Falls back to 1.0 while MainDispMetrics is null, so lengths then come out unscaled.
double EQScale() { return MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0; }
// Rounds down to whole pixels: 3 at a scale of 1.5 gives 4.
int32_t EQScaled(int32_t X) { return int32_t(std::floor(X * EQScale())); }

// The frequency value (0..65536) of Hz, by the inverse of the band frequency law.
int32_t EQFreqValueOf(double Hz)
{
    // The law inverted here is Hz = 10 + 159.9 * (101^(V / 65536) - 1). So 10 Hz gives 0 and 16000
    // Hz gives 65536, since 15990 / 159.9 + 1 is 101 and the two logarithms cancel. The maximum
    // with 0 keeps the logarithm's argument at 1 or more for frequencies below 10 Hz, and the
    // clamp below holds those above 16000 Hz at the top of the range.
    const double V = std::log(std::max(Hz - 10, 0.0) / 159.9 + 1) / std::log(101.0) * EQFreqRange;
    return std::clamp(int32_t(std::lround(V)), 0, EQFreqRange);
}

// Shared by the frequency and width wheels, which differ in name, tag, default and hint but have
// the same range. The first argument of SetMinMax selects the bound, 0 for the lower and 1 for the
// upper.
TVectorWheel* MakeEQWheel(TWinControl& Parent, const std::u16string& Name, int32_t Tag, int32_t Default,
                          const char16_t* Hint)
{
    auto* W = new TVectorWheel(&Parent);
    W->SetName(Name);
    W->SetParent(&Parent);
    W->SetMinMax(0, 0);
    W->SetMinMax(1, EQFreqRange);
    W->SetDefaultValue(Default);
    W->Tag = Tag;
    W->Hint = Hint;
    return W;
}

// A click handed on to Control as the pointer gives it, at its centre: the press (a double one
// when Shift says so), the release and, for the right button, its context menu.
void ForwardClick(TControl& Control, TMouseButton Button, TShiftState Shift)
{
    struct TButtonMessages {
        UINT Down, Double, Up;
        WPARAM Key;
    };
    // Anything that is neither the right nor the middle button is sent as a left click.
    const TButtonMessages M = Button == TMouseButton::mbRight    ? TButtonMessages{WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONUP, MK_RBUTTON}
                              : Button == TMouseButton::mbMiddle ? TButtonMessages{WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_MBUTTONUP, MK_MBUTTON}
                                                                 : TButtonMessages{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON};
    const WPARAM Keys = (Shift & ssShift ? MK_SHIFT : 0) | (Shift & ssCtrl ? MK_CONTROL : 0);
    const TPoint Centre{Control.Width() / 2, Control.Height() / 2};
    // Client coordinates go into the low and high words: the centre of a 28 by 28 wheel, (14, 14),
    // becomes 14 + 14 * 65536 = 917518. The casts to uint16_t stop a negative coordinate from
    // spilling into the other word.
    const LPARAM At = LPARAM(uint16_t(Centre.X)) | LPARAM(uint16_t(Centre.Y)) << 16;
    // The press carries the button's own MK flag and the release does not, as Windows reports the
    // keys still held after the event.
    Control.Perform(Shift & ssDouble ? M.Double : M.Down, Keys | M.Key, At);
    Control.Perform(M.Up, Keys, At);
    if (Button == TMouseButton::mbRight) {
        // WM_CONTEXTMENU takes screen coordinates, unlike the button messages above.
        const TPoint Screen = Control.ClientToScreen(Centre);
        Control.Perform(WM_CONTEXTMENU, 0, LPARAM(uint16_t(Screen.X)) | LPARAM(uint16_t(Screen.Y)) << 16);
    }
}

} // namespace

void TFXForm::CreateEQControls()
{
    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        // Bands count from 1 in control names and from 0 in the code. One character holds the
        // digit, so this naming works for up to nine bands.
        const std::u16string N(1, char16_t(u'1' + B));
        auto* Level = new TVectorSlider(FSharedPanel);
        Level->SetName(u"MixEQLevel" + N + u"Slider");
        Level->SetParent(FSharedPanel);
        Level->SetMinMax(0, -EQLevelRange);
        Level->SetMinMax(1, EQLevelRange);
        Level->SetDefaultValue(0);
        // The tag is the event ID of the band's level for track 0; the frequency and width IDs lie
        // 8 and 16 above it. The real track is added when a value changes, so the controls need no
        // new tags when another track becomes current.
        Level->Tag = FXEventID(0, 0, FXItemEQ + B);
        Level->Hint = u"|^b^aEQ band " + N + u" level";
        FEQLevel[size_t(B)] = Level;
        FEQFreq[size_t(B)] = MakeEQWheel(*FSharedPanel, u"MixEQFreq" + N + u"Wheel", FXEventID(0, 0, FXItemEQ + 8 + B),
                                         FXDefaultEQFreq, u"|^b^aEQ band frequency");
        FEQBW[size_t(B)] = MakeEQWheel(*FSharedPanel, u"MixEQBW" + N + u"Wheel", FXEventID(0, 0, FXItemEQ + 16 + B),
                                       FXDefaultEQBW, u"|^b^aEQ band width");
        // EQControls reads the three arrays, so the band's slider and wheels must be stored before
        // this loop.
        for (TCustomSelector* Control : EQControls(B)) {
            UseValueControlMenu(*Control);
            // Control is captured by value because the loop variable is gone when the handler
            // runs. The handler also uses FBandVisual, which is created after the loop, so it must
            // not fire before this method has finished.
            Control->OnChange = [this, Control](TObject&) {
                // The track number sits in the event ID from bit 22 upwards, so adding it shifted
                // turns the track 0 tag into the current track's ID.
                MixLevelChange(int32_t(Control->Tag) + (CurrentFXTrack() << 22), Control->Value());
                FBandVisual->Invalidate();
            };
        }
        Level->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { EndBandDrag(); };
    }
    FBandVisual = new TQuickPaintBox(FSharedPanel);
    FBandVisual->SetName(u"BandVisual");
    FBandVisual->SetParent(FSharedPanel);
    FBandVisual->OnPaint = [this](TObject&) { BandVisualPaint(); };
    FBandVisual->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        BandVisualMouseDown(Button, Shift, X, Y);
    };
    FBandVisual->OnMouseMove = [this](TObject&, TShiftState, int32_t X, int32_t Y) { BandVisualMouseMove(X, Y); };
    FBandVisual->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { EndBandDrag(); };
    FBandVisual->OnMouseWheel = [this](TObject&, TShiftState, int32_t Delta, TPoint At, bool& Handled) {
        // The wheel event gives a screen position, while FBandHandleX holds positions inside the
        // view.
        const TPoint P = FBandVisual->ScreenToClient(At);
        // One wheel event moves the level by a single step, however large Delta is.
        FEQLevel[size_t(NearestEQBand(P.X, FBandHandleX))]->StepValue(Delta > 0 ? 1 : -1);
        Handled = true;
    };
    // A table for the starting width, so that the view can be painted or hovered over before
    // AdjustEQPanel builds one for the real width.
    FBandFreqTable = BuildBandFreqTable(EQBandViewStartWidth);
}

// Returns level, frequency and width in that order, for code that treats the three alike. The
// pointers are null until CreateEQControls has stored the band's controls.
std::array<TCustomSelector*, 3> TFXForm::EQControls(int32_t Band)
{
    return {FEQLevel[size_t(Band)], FEQFreq[size_t(Band)], FEQBW[size_t(Band)]};
}

// Copies the track's stored values to the controls as they are, since both use the same units,
// then repaints the view, which draws from the track and not from the controls.
void TFXForm::UpdateEQControls(int32_t Track)
{
    const TFXTrack& T = FMixer.Track(Track);
    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        FEQLevel[size_t(B)]->SetValue(T.EQBandParams[B].Level);
        FEQFreq[size_t(B)]->SetValue(T.EQBandParams[B].Freq);
        FEQBW[size_t(B)]->SetValue(T.EQBandParams[B].BW);
    }
    FBandVisual->Invalidate();
}

void TFXForm::AdjustSharedPanel()
{
    const double Scale = EQScale();
    const TFXSlotRowPitch P = FXSlotRowPitch(FSharedPanel->Height(), Scale);
    // Kept in the options because PlaceWindowParts sizes the plugins panel from it on its next
    // run.
    FMixer.Options.SlotRowHeight = P.Pitch;
    // There is a gap above each row and one more below the last, hence the extra P.Gap.
    FPluginsPanel->SetHeight(P.Gap + FXSlotCount * P.Pitch);
    const int32_t H = P.Pitch - P.Gap, Width = FPluginsPanel->Width();
    const int32_t MenuColumn = EQScaled(20), Switch = EQScaled(16);
    for (int32_t I = 0; I < FXSlotCount; ++I) {
        const TFXSlotControls& Row = FFXSlotControls[size_t(I)];
        const int32_t Y = I * P.Pitch + P.Gap;
        // Columns are laid out from the right edge. With a width of 188, scale 1 and rows 20 high,
        // the menu column starts at 168 and the mix wheel at 148; the name button then gets 148 +
        // 10 = 158, so it reaches halfway under the wheel.
        const int32_t MenuLeft = Width - MenuColumn, WheelLeft = MenuLeft - H;
        Row.MenuBtn->SetBounds(MenuLeft + (MenuColumn - H) / 2, Y, H, H);
        Row.MixWheel->SetBounds(WheelLeft, Y, H, H);
        Row.NameBtn->SetBounds(0, Y, std::max(WheelLeft + H / 2, 0), H);
        Row.NameBtn->QuickFont().SetSize(float(FXSlotNameFontSize(H, Scale)));
        Row.EnableBtn->SetBounds(1, Y, Switch, H);
        UpdateFXSlotRow(CurrentFXTrack(), I);
    }
    // Comes last because the equalizer starts below the plugins panel, whose height was set above.
    AdjustEQPanel();
}

// Fits the equalizer between the plugins panel and the delay label, so both must already be in
// place. FXEQPanelSplit decides how the room is shared and whether sliders and wheels are shown;
// the large view takes the full room and runs to the panel's right edge.
void TFXForm::AdjustEQPanel()
{
    const double Scale = EQScale();
    const int32_t Margin = EQScaled(6), Top = FPluginsPanel->Top() + FPluginsPanel->Height() + Margin;
    const int32_t Bottom = FDelayLabel->Top() - Margin, Room = std::max(Bottom - Top, 0);
    // Two rows of wheels, each with 12 scaled pixels of extra space: 2 * (28 + 12) = 80 at scale
    // 1.
    const int32_t WheelSize = EQScaled(28), WheelsHeight = 2 * (WheelSize + EQScaled(12));
    const TFXEQPanelSplit Split = FXEQPanelSplit(Room, WheelsHeight, FMixer.Options.LargeEQ, Scale);
    const int32_t Width = FSharedPanel->Width(), SliderWidth = EQScaled(22);
    const int32_t SlidersLeft = Width - Margin - FXEQBandCount * SliderWidth;
    const int32_t RailHeight = std::max(FMixer.Options.LargeEQ ? Room : Split.SliderHeight, 2);
    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        FEQLevel[size_t(B)]->SetBounds(SlidersLeft + B * SliderWidth, Top, SliderWidth, Split.SliderHeight);
        FEQLevel[size_t(B)]->SetVisible(Split.SlidersShown);
        // Multiplying before dividing spreads the rounding over the bands instead of losing the
        // remainder at the right end.
        const int32_t WheelLeft = Margin + B * (Width - 2 * Margin) / FXEQBandCount;
        FEQFreq[size_t(B)]->SetBounds(WheelLeft, Top + Split.SliderHeight, WheelSize, WheelSize);
        FEQBW[size_t(B)]->SetBounds(WheelLeft, Top + Split.SliderHeight + WheelsHeight / 2, WheelSize, WheelSize);
        FEQFreq[size_t(B)]->SetVisible(Split.WheelsShown);
        FEQBW[size_t(B)]->SetVisible(Split.WheelsShown);
    }
    const int32_t ViewRight = FMixer.Options.LargeEQ ? Width - EQScaled(3) : SlidersLeft - EQScaled(3);
    FBandVisual->SetBounds(EQScaled(3), Top, std::max(ViewRight - EQScaled(3), 1), RailHeight);
    const int32_t N = FBandVisual->Width();
    // The table has one entry per pixel column plus one, so it is rebuilt when the width has
    // changed and kept when only the height has.
    if (int32_t(FBandFreqTable.size()) != N + 1)
        FBandFreqTable = BuildBandFreqTable(N);
    // Needs the view's new height, so it must follow SetBounds.
    FEQLabelFont->SetSize(float(FXBandLabelFontSize(FBandVisual->Height(), Scale)));
    FBandVisual->Invalidate();
}

// Gathers what the curves need while holding the mixer's lock, so that the filters are not read
// halfway through a change made under it. The lock ends with this call, and the slower curve
// drawing runs without it.
TEQViewBands TFXForm::CurrentEQBands()
{
    TEQViewBands Bands;
    const TFXTrack& T = FMixer.Track(CurrentFXTrack());
    TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        // A level of 0 counts as inactive, whatever the band's frequency and width.
        Bands[size_t(B)].Active = T.EQBandParams[B].Level != 0;
        Bands[size_t(B)].Filter = T.EQBandParams[B].Filter;
    }
    return Bands;
}

void TFXForm::BandVisualPaint()
{
    TDIB* DIB = FBandVisual->QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TEQViewBands Bands = CurrentEQBands();
    const TFXTrack& T = FMixer.Track(CurrentFXTrack());
    const int32_t W = FBandVisual->Width(), H = FBandVisual->Height(), N = int32_t(FBandFreqTable.size()) - 1;
    // A sample rate of 0 or less is replaced by 1, to keep the rate handed to the curve
    // calculation positive.
    const double Rate = std::max(FMixer.Hosting.Mix.MixSampleRate, 1);
    DIB->Agg2D_ResetTransform();
    TAgg2D& A = DIB->Agg2D();
    A.blendMode(TAgg2D::BlendAlpha);
    A.noFill();
    A.lineWidth(1);
    A.lineColor(EQFrameColor);
    A.rectangle(0.5, 0.5, W - 0.5, H - 0.5);
    A.line(0, H / 2.0, W, H / 2.0);

    int32_t ActiveCount = 0;
    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        // The mouse code picks bands by these positions, so it works from the last painted state.
        FBandHandleX[size_t(B)] = BandViewX(FXEQFrequency(T.EQBandParams[B].Freq), N);
        ActiveCount += Bands[size_t(B)].Active;
    }
    // Draws one curve into the view: a band index as Only gives that band by itself, and -1 the
    // combined response. FCurveDB is refilled by each call, so a curve must be stroked before the
    // next one is calculated.
    auto DrawCurve = [&](int32_t Only, double Width, uint32_t Color) {
        EQResponseCurve(Bands, FBandFreqTable, Rate, Only, FCurveDB);
        A.lineWidth(Width);
        A.lineColor(Color);
        A.resetPath();
        for (size_t I = 0; I < FCurveDB.size(); ++I) {
            // Half a pixel is added so that the points lie on the centres of the pixel columns.
            const double X = double(I) + 0.5, Y = EQViewY(FCurveDB[I], H);
            I == 0 ? A.moveTo(X, Y) : A.lineTo(X, Y);
        }
        A.drawPath(TAgg2D::StrokeOnly);
    };
    // With a single active band its curve would coincide with the combined one, so it is left out.
    // FSelectedBand is tested first because a negative value cannot be used as an index.
    if (ActiveCount > 1 && FSelectedBand >= 0 && Bands[size_t(FSelectedBand)].Active)
        DrawCurve(FSelectedBand, 1, EQBandColor);
    DrawCurve(-1, 2, EQCurveColor);

    for (int32_t B = 0; B < FXEQBandCount; ++B) {
        const double X = FBandHandleX[size_t(B)], Y = EQViewY(T.EQBandParams[B].Level * 0.01f, H);
        A.fillColor(B == FDragBand ? EQDraggedColor : EQHandleColor);
        A.noLine();
        A.ellipse(X, Y, 3, 3);
        if (!Bands[size_t(B)].Active && B != FSelectedBand)
            continue;
        const std::u16string Label = EQBandLabel(FXEQFrequency(T.EQBandParams[B].Freq), T.EQBandParams[B].Level * 0.01);
        // Each band has its own text line, so labels stay apart even where the handles are close
        // together.
        const double LineY = (B + 0.5) * FEQLabelFont->GetFullHeight() + EQScaled(2);
        // Labels of handles in the right half go to their left, which keeps the text from running
        // out of the view.
        const bool LeftOfHandle = X > W / 2.0;
        DIB->DrawText(*FEQLabelFont, Label, LeftOfHandle ? X - 6 : X + 6, LineY, LeftOfHandle ? 1 + 24 : 0 + 24,
                      EQLabelColor, 256);
    }
}

// The corner is a square of 10 scaled pixels at the bottom right. BandVisualMouseDown tests it
// before picking a band, and BandVisualMouseMove shows the sizing cursor over it.
bool TFXForm::InBandViewCorner(int32_t X, int32_t Y) const
{
    const int32_t Corner = EQScaled(10);
    return X >= FBandVisual->Width() - Corner && Y >= FBandVisual->Height() - Corner;
}

void TFXForm::BandVisualMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (InBandViewCorner(X, Y)) {
        FMixer.Options.LargeEQ = !FMixer.Options.LargeEQ;
        AdjustEQPanel();
        return;
    }
    FSelectedBand = NearestEQBand(X, FBandHandleX);
    // Alt with the right button, or a double tap: the band's own controls take the click, whose
    // menus reset them.
    if (((Shift & ssAlt) && Button == TMouseButton::mbRight) || ((Shift & ssDouble) && (Shift & ssTouch))) {
        for (TCustomSelector* Control : EQControls(FSelectedBand))
            ForwardClick(*Control, Button, Shift);
        FBandVisual->Invalidate();
        return;
    }
    // Decides once, at the press, what vertical movement changes: the width here, otherwise the
    // level. Releasing Shift or Alt during the drag does not switch it.
    const bool WidthVertically = Button == TMouseButton::mbRight || (Shift & ssShift) ||
                                 ((Shift & ssAlt) && Y > FBandVisual->Height() / 2);
    FDragBand = FSelectedBand;
    FBandDragWidth = WidthVertically;
    FBandDragStartY = Y;
    // Width drags are relative to this value and FBandDragStartY, so the width does not jump when
    // the drag begins.
    FBandDragStartBW = FEQBW[size_t(FDragBand)]->Value();
    FBandVisual->Invalidate();
}

void TFXForm::BandVisualMouseMove(int32_t X, int32_t Y)
{
    const int32_t N = int32_t(FBandFreqTable.size()) - 1;
    // The clamp keeps the index inside the table when a drag carries the pointer past the view's
    // sides.
    const double Freq = FBandFreqTable[size_t(std::clamp(X, 0, N))];
    FBandVisual->SetCursor(InBandViewCorner(X, Y) ? crSizeNWSE : crCross);
    FBandVisual->Hint = EQBandHint(NearestEQBand(X, FBandHandleX), Freq);
    if (FDragBand < 0)
        return;
    // Sideways movement sets the frequency in both kinds of drag.
    FEQFreq[size_t(FDragBand)]->UpdateValue(EQFreqValueOf(Freq), true);
    if (FBandDragWidth) {
        // Dragging over the view's full height covers the whole range: 25 pixels up in a view 100
        // high adds 25 * 65536 / 100 = 16384. Upward movement gives a positive step, as Y grows
        // downwards.
        const int32_t Step = (FBandDragStartY - Y) * EQFreqRange / std::max(FBandVisual->Height(), 1);
        FEQBW[size_t(FDragBand)]->UpdateValue(std::clamp(FBandDragStartBW + Step, 0, EQFreqRange), true);
    } else {
        // The level follows the pointer's absolute position: the middle of the view is 0 dB, the
        // top edge +EQViewRangeDB and the bottom edge -EQViewRangeDB. Positions outside the view
        // are clamped to those ends.
        const double DB = (1 - 2.0 * Y / std::max(FBandVisual->Height(), 1)) * EQViewRangeDB;
        FEQLevel[size_t(FDragBand)]->UpdateValue(std::clamp(int32_t(std::lround(DB * 100)), -EQLevelRange, EQLevelRange), true);
    }
}

void TFXForm::EndBandDrag()
{
    // FSelectedBand is kept, so the band's label and curve stay after the drag; -1 stops
    // BandVisualMouseMove from changing values.
    FDragBand = -1;
    FBandVisual->Invalidate();
}
