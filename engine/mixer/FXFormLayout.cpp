/*
 * Lays out the mixer window: it collects the options, fonts and track states into a
 * TMixerLayoutInput, has ComputeMixerLayout turn them into rectangles, and applies the result in
 * FLayout to the strips, panels and splitters. RebuildTracksPanels is the centre of this and fixes
 * the order: fonts, strip controls, meters, shared images, then the parts of the window around the
 * strips. AdjustPanels leads to it after a change of size and UpdateAll for a full update, while
 * RefreshMixerControls updates the controls without a new layout.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>
#include <cmath>

namespace {

double WindowScale() { return MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0; }

int32_t ScaledLength(double X) { return int32_t(std::floor(X * WindowScale())); }

// Clearing the lowest bit makes the width even: at a scale of 1.1, 8.8 rounds to 9 and becomes 8.
int32_t FXSplitterWidth() { return int32_t(Round(8 * WindowScale())) & ~1; }

int32_t FXCaptionHeight() { return ScaledLength(24); }

int32_t SharedPanelWidth() { return ScaledLength(200); }

// Fader rails of selected, enabled and disabled tracks.
constexpr std::array<TColor, 3> FaderRailColors{TColor(0x0036B684), TColor(0x008D8481), TColor(0x00655F58)};

// Bit S stands for slot S, so valid plugins in slots 0 and 3 give 1 + 8 = 9. The 16 bits allow for
// at most 16 slots.
uint16_t UsedSlotMask(const TFXTrack& Track)
{
    uint16_t Mask = 0;
    for (int32_t S = 0; S < FXSlotCount; ++S)
        if (Track.PluginsT[S] && Track.PluginsT[S]->IsValid())
            Mask |= uint16_t(1u << S);
    return Mask;
}

// Accepts null, because a strip need not have every control; PlaceStrip can then list them without
// checks.
void PlaceControl(TControl* Control, const TRect& Bounds, bool Visible)
{
    if (!Control)
        return;
    Control->SetBoundsRect(Bounds);
    Control->SetVisible(Visible);
}

} // namespace

// Measures the names of all tracks, not just those on show, and rounds up so that the widest still
// fits.
int32_t TFXForm::WidestTrackName() const
{
    TQuickFont& Font = *FStripFonts[sfName];
    double Widest = 0;
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        double W = 0, H = 0;
        Font.GetTextWH(GetFXTrackName(FMixer.Hosting, T, false), W, H, 0, 0);
        Widest = std::max(Widest, W);
    }
    return int32_t(std::ceil(Widest));
}

// Takes a snapshot of what the layout depends on. Some of it comes from the previous layout, such
// as font heights, scroll positions and whether a panel was closed, so the fonts and panels must
// exist before the first call.
TMixerLayoutInput TFXForm::LayoutInput() const
{
    const TMixerOptions& O = FMixer.Options;
    TMixerLayoutInput In;
    In.ViewMode = O.FXViewMode;
    In.Scale = WindowScale();
    In.Px = MainDispMetrics ? MainDispMetrics->PixelSizeRI : 1;
    In.RowSpacing = 0;
    // The middle panel's height stands for all panels, which is why AdjustPanels resizes it before
    // a rebuild.
    In.PanelHeight = FTracksPanel[1].Panel->Height();
    In.ScrollerHeight = FTracksPanel[1].Panel->HScrollerSize();
    In.ViewWave = O.WaveformView;
    In.ViewSS = O.ShowStereo;
    In.ViewCables = O.ShowCables;
    In.CompPlugList = O.CompactSlots;
    In.ViewPPanel = O.ShowSharedPanel;
    // The fonts as the last layout sized them; the mute glyph is square.
    In.SlotFontLineHeight = FStripFonts[sfSlot]->GetNiceHeight(1);
    In.MuteGlyphHeight = ScaledLength(14);
    In.WidestName = WidestTrackName();
    In.MeterSplitRatio = O.SplitterRatio;
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side) {
        In.ScrollPos[size_t(Side)] = FTracksPanel[size_t(Side)].Panel->HPos();
        // Carries over just whether the panel was closed: a width of 0 stays 0, and other widths
        // are replaced by -1 instead of being passed on.
        In.PanelWidths[size_t(Side)] = FLayout.PanelWidth[size_t(Side)] == 0 ? 0 : -1;
    }
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        const TFXTrack& Track = FMixer.Tracks()[T];
        TMixerStripInput& S = In.Tracks[size_t(T)];
        // Keeps the side within 0..2, the numbers of the left, middle and right panels.
        S.DockSide = std::min<uint8_t>(Track.DockSide, 2);
        S.Separator = Track.Separator;
        S.IconIndex = Track.IconIndex;
        S.UsedSlots = UsedSlotMask(Track);
    }
    return In;
}

// Counts real changes in FontResizes; setting the same size again leaves the counter alone.
void TFXForm::ResizeFont(float& Current, float Size)
{
    if (Current == Size)
        return;
    Current = Size;
    ++FontResizes;
}

void TFXForm::ApplyFontSizes()
{
    ResizeFont(FSlotFontSize, float(FLayout.SlotFontSize));
    ResizeFont(FNumberFontSize, float(FLayout.NumberFontSize));
    ResizeFont(FNameFontSize, float(FLayout.NameFontSize));
    const bool Wide = FLayout.MeterWidth[NormalMeter] > 0 && FMixer.Options.FXViewMode >= 2;
    // The sizes are listed in the order of FStripFonts, so the two must be changed together. The
    // first two fonts share the number size.
    const std::array<float, StripFontCount> Sizes{FNumberFontSize, FNumberFontSize, FNameFontSize, FSlotFontSize,
                                                  float(ScaledLength(14)), float(ScaledLength(Wide ? 32 : 16))};
    for (size_t F = 0; F < Sizes.size(); ++F)
        if (FStripFonts[F]->Size() != Sizes[F] && Sizes[F] > 0)
            FStripFonts[F]->SetSize(Sizes[F]);
}

// Moves a strip's controls to the panel it is docked in. Controls that are missing or already
// there are passed over, so repeated rebuilds do not reparent them needlessly.
void TFXForm::SetControlsInPanel(int32_t Track, TWinControl* Panel)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    for (TControl* Control : std::initializer_list<TControl*>{C.BackBtn, C.VolSlider, C.PanWheel, C.SSWheel, C.SendWheel,
                                                              C.SendBtn, C.RecBtn, C.PluginsBtn, C.MuteBtn, C.DelBtn,
                                                              C.FlipYBtn, C.RevSBtn})
        if (Control && Control->Parent() != Panel)
            Control->SetParent(Panel);
    // Until the strip painter colours it, the body takes its panel's colour.
    C.BackBtn->BottomColor = OpaqueFromTColor(uint32_t(Panel->Color()));
}

// Applies one strip's computed place to its controls. It runs on each rebuild, so it has to
// overwrite what the last one left, including the list of mini plugins. The controls must already
// be in the right panel, as the bounds are relative to their parent.
void TFXForm::PlaceStrip(int32_t Track, const TMixerStripPlace& Place)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    TMixerTrackBtn& Strip = *C.BackBtn;
    Strip.SetBoundsRect(Place.Bounds);
    Strip.SetCaption(Place.Text);
    Strip.LeftGap = Place.LeftGap;
    Strip.LabelR = Place.LabelR;
    Strip.PlugListR = Place.PlugListR;
    Strip.dBR = TRectA<double>{double(Place.dBR.Left), double(Place.dBR.Top), double(Place.dBR.Right),
                               double(Place.dBR.Bottom)};
    Strip.SlotRowHeight = FLayout.SlotRowHeight;
    Strip.MiniPlugins.clear();
    for (int32_t Slot : Place.MiniPlugins)
        Strip.MiniPlugins.push_back(FMixer.Track(Track).PluginsT[Slot]);
    // The body covers the whole strip, so it goes behind the sliders, wheels and buttons that lie
    // on it.
    Strip.SendToBack();
    // Kept for RebuildTracksPanels, which derives the meter's height from it.
    C.MeterR = Place.MeterR;
    // The strip of CurrentFXTrackView hides its own fader, pan wheel and mute button.
    const bool NotCurrent = Track != CurrentFXTrackView;
    PlaceControl(C.RecBtn, Place.RecBtn, true);
    PlaceControl(C.PluginsBtn, Place.PluginsBtn, true);
    PlaceControl(C.VolSlider, Place.VolSlider, NotCurrent);
    PlaceControl(C.PanWheel, Place.PanWheel, NotCurrent);
    PlaceControl(C.MuteBtn, Place.MuteBtn, NotCurrent);
    PlaceControl(C.DelBtn, Place.DelBtn, true);
    PlaceControl(C.SSWheel, Place.SSWheel, true);
    PlaceControl(C.RevSBtn, Place.RevSBtn, true);
    PlaceControl(C.FlipYBtn, Place.FlipYBtn, true);
}

void TFXForm::UpdateMeterHistories()
{
    // Four rows more than the meter is high, or none while the waveform view is off, which drops
    // the histories.
    const int32_t Rows = FMixer.Options.WaveformView ? FLayout.MeterHeight[NormalMeter] + 4 : 0;
    const int32_t Length = Rows * FHistoryRowsPerPixel;
    // Track 0 can speak for the others because the loop below gives them the same length.
    if (Length == FMixer.Track(0).AudioMeter.HistoryLength)
        return;
    // The meters are shared with the mixer, so their histories are resized under its lock. The
    // strips' own histories are filled after it is released, to hold it no longer than needed.
    FMixer.Hosting.Mix.EnterMixLock();
    for (int32_t T = 0; T <= LastInsertFXTrack; ++T) {
        TAudioMeter& Meter = FMixer.Track(T).AudioMeter;
        Meter.SetHistoryLength(Length);
        // Puts the last drawn row four rows on from the current one, wrapping round: with 104 rows
        // and the current one at 103, 107 % 104 gives 3. The test for Rows avoids a division by
        // zero.
        if (Rows > 0)
            Meter.HistoryLastPos = (Meter.HistoryPos / FHistoryRowsPerPixel + 4) % Rows;
    }
    FMixer.Hosting.Mix.LeaveMixLock();
    for (int32_t T = 0; T <= LastInsertFXTrack; ++T)
        FControls[size_t(T)].Marks.MeterHistory.assign(size_t(Rows), {0.0f, 0.0f});
}

// Rendered once on the first placed strip, shared by all: knob and fader pictures only differ
// by the rail colour.
void TFXForm::RenderImageCaches()
{
    TFXTrackControls* First = nullptr;
    for (int32_t Side : FLayout.PanelOrder)
        for (int32_t T : FLayout.PanelTracks[size_t(Side)])
            if (!First && T != CurrentFXTrackView)
                First = &FControls[size_t(T)];
    if (!First)
        return;
    for (size_t I = 0; I < FaderRailColors.size(); ++I) {
        First->VolSlider->SetRailColor(FaderRailColors[I]);
        First->VolSlider->CacheToImage(icAtRest);
        // The slider's image is handed to FFaderImages, which frees the previous one. The sliders
        // still refer to the old images until the loop below gives them new ones, so that loop
        // must reach each strip that has controls.
        FFaderImages[I].reset(First->VolSlider->ExtractImageCache(icAtRest));
    }
    First->PanWheel->CacheToImage(icAtRest);
    if (First->SSWheel)
        First->SSWheel->CacheToImage(icAtRest);
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TFXTrackControls& C = FControls[size_t(T)];
        if (!C.BackBtn)
            continue;
        const TFXTrack& Track = FMixer.Track(T);
        // Selection comes before the enabled state, so a selected track shows the selected rail
        // even when disabled.
        const size_t Image = Track.Selected ? 0 : Track.Enabled ? 1 : 2;
        // The slider gets a plain pointer while FFaderImages remains the owner.
        C.VolSlider->SetImageCache(FFaderImages[Image].get(), icAtRest);
        if (&C != First) {
            C.PanWheel->AssignImageCache(*First->PanWheel, icAtRest);
            if (C.SSWheel && First->SSWheel)
                C.SSWheel->AssignImageCache(*First->SSWheel, icAtRest);
        }
    }
}

// Recomputes the layout and applies it to the whole window. FRebuilding drops calls that arrive
// while the strips are being rebuilt, for instance from controls reacting to their new bounds.
// Alignment and painting are switched off for the same stretch and must be switched on again for
// each panel.
void TFXForm::RebuildTracksPanels()
{
    if (FRebuilding)
        return;
    FRebuilding = true;
    for (const TTracksPanel& P : FTracksPanel)
        DisableAlignAndPaint(*P.Panel);
    FLayout = ComputeMixerLayout(LayoutInput());
    ApplyFontSizes();
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
        for (int32_t T : FLayout.PanelTracks[size_t(Side)]) {
            const TMixerStripPlace& Place = FLayout.Strips[size_t(T)];
            // A strip's controls are created first, then moved into their panel, then placed;
            // placing needs both earlier steps.
            CreateStripControls(T, Place);
            SetControlsInPanel(T, FTracksPanel[size_t(Side)].Panel);
            PlaceStrip(T, Place);
        }
    FTracksPanel[1].Panel->SetHMax(FLayout.PanelContentWidth[1]);
    UpdateMeterHistories();
    BuildMeters();
    // Needs placed strips, because the images are rendered at the size the controls now have.
    RenderImageCaches();
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TFXTrackControls& C = FControls[size_t(T)];
        if (C.BackBtn)
            FMeters.UpdateMeterPositions(T, MeterKindOf(T), C.MeterR.Bottom - C.MeterR.Top, C.Marks);
        UpdateFXTrackPanel(T, 26);
    }
    for (const TTracksPanel& P : FTracksPanel)
        EnableAlignAndPaint(*P.Panel);
    FRebuilding = false;
    // Relies on the panel widths in the new FLayout. FRebuilding is already cleared, so a rebuild
    // requested from here on is carried out.
    PlaceWindowParts();
    UpdateRouteControls();
    // Strips made now take touch while multi-touch is on.
    if (FMultiTouchBtn->Down())
        RegisterTracksPanelsTouch();
}

// Divides the window below the caption: the shared panel on one side, then left panel, splitter,
// middle panel, splitter and right panel. In a client area 1000 wide at scale 1, with the shared
// panel on the right, a left panel of 100 and no right panel, the tracks end at 794 and the middle
// panel runs from 108 to 786.
void TFXForm::PlaceWindowParts()
{
    const TMixerOptions& O = FMixer.Options;
    const int32_t Top = FXCaptionHeight(), PanelsHeight = std::max(ClientHeight() - Top, 0);
    const int32_t Margin = ScaledLength(6), Splitter = FXSplitterWidth();
    const int32_t Shared = O.ShowSharedPanel ? SharedPanelWidth() : 0;
    int32_t Left = 0, Right = ClientWidth();
    if (O.ShowSharedPanel) {
        if (O.InspectorOnLeft) {
            FSharedPanel->SetBounds(0, Top, Shared, PanelsHeight);
            Left = Shared + Margin;
        } else {
            FSharedPanel->SetBounds(Right - Shared, Top, Shared, PanelsHeight);
            Right -= Shared + Margin;
        }
    }
    FSharedPanel->SetVisible(O.ShowSharedPanel);
    const int32_t LeftWidth = std::max(FLayout.PanelWidth[0], 0), RightWidth = std::max(FLayout.PanelWidth[2], 0);
    FTracksPanel[0].Panel->SetBounds(Left, Top, LeftWidth, PanelsHeight);
    FTracksPanel[0].Panel->SetVisible(LeftWidth > 0);
    const int32_t MiddleLeft = Left + LeftWidth + Splitter;
    // In a narrow window the middle panel shrinks to a width of 0 but does not turn negative.
    const int32_t MiddleRight = std::max(MiddleLeft, Right - RightWidth - Splitter);
    FTracksPanel[1].Panel->SetBounds(MiddleLeft, Top, MiddleRight - MiddleLeft, PanelsHeight);
    FTracksPanel[2].Panel->SetBounds(MiddleRight + Splitter, Top, RightWidth, PanelsHeight);
    FTracksPanel[2].Panel->SetVisible(RightWidth > 0);
    FSplitterBox[0]->SetBounds(Left + LeftWidth, Top, Splitter, PanelsHeight);
    FSplitterBox[1]->SetBounds(MiddleRight, Top, Splitter, PanelsHeight);
    for (const TTracksPanel& P : FTracksPanel) {
        // Cables start two thirds down the send row: a row at 300 that is 21 high gives 314.
        const int32_t CablesTop = FLayout.SendRowTop + FLayout.SendRowHeight * 2 / 3;
        P.CablesPanel->SetBounds(0, CablesTop, P.Panel->Width(), std::max(PanelsHeight - CablesTop, 0));
        P.CablesPanel->SetVisible(O.ShowCables);
    }
    PlaceCaption(Top);
    const int32_t Row = ScaledLength(22);
    FMixInSelect->SetBounds(Margin, Margin, Shared - 2 * Margin, Row);
    FMixOutSelect->SetBounds(Margin, Margin + Row, Shared - 2 * Margin, Row);
    FPluginsPanel->SetBounds(Margin, Margin + 2 * Row + Margin, Shared - 2 * Margin, FXSlotCount * O.SlotRowHeight);
    FDelayLabel->SetBounds(Margin, PanelsHeight - Row - Margin, Shared / 2, Row);
    FDelayPostBtn->SetBounds(Shared / 2 + Margin, PanelsHeight - Row - Margin, Shared / 2 - 2 * Margin, Row);
    // Must follow the placing of the plugins panel and delay label, whose positions it reads. It
    // also replaces the plugins panel's provisional height with one fitted to the row pitch.
    AdjustSharedPanel();

    const TMixerSizeLimits Limits = MixerWindowSizeLimits(WindowScale(), LeftWidth + RightWidth,
                                                          MainDispMetrics ? MainDispMetrics->HalfPixelSizeRI : 1, Splitter,
                                                          Shared + (O.ShowSharedPanel ? Margin : 0));
    // The form's own limits, which let it roll up to its caption below the least height.
    SetMinMaxSteps({Limits.MinWidth, Limits.MinHeight, Limits.MaxWidth, Limits.MaxHeight}, SizingSnap());
    SetCaptionSize({Limits.MinWidth, Top - GetInnerRect().Top});
}

void TFXForm::AdjustPanels()
{
    // Does nothing before the middle panel exists, while the window is rolled up to its caption,
    // or when no height is left below it.
    if (!FTracksPanel[1].Panel || GetCaptionized() || ClientHeight() <= FXCaptionHeight())
        return;
    // Gives the middle panel the full area for now, so that LayoutInput reads the new height;
    // PlaceWindowParts cuts it down to its share at the end of the rebuild.
    FTracksPanel[1].Panel->SetBounds(0, FXCaptionHeight(), ClientWidth(), ClientHeight() - FXCaptionHeight());
    RebuildTracksPanels();
}

void TFXForm::UpdateAll()
{
    // The rebuild comes first, so that the strips are in place when the current track is set
    // again.
    RebuildTracksPanels();
    SetCurrentFXTrack(CurrentFXTrack(), 1);
}

void TFXForm::RefreshMixerControls()
{
    for (int32_t T = 0; T < FXTrackCount; ++T)
        UpdateFXTrackPanel(T, 26);
    UpdateSharedPanel(CurrentFXTrack());
}
