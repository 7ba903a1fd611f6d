// The rack's columns, rows, folded lines, size limits and height rules.
#include "engine/channels/StepSeqForm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/NumB.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/ChannelMuteBtn.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSelectBtn.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "platform/vcl/Screen.h"

namespace {

// Lays out the rack from left to right, then from top to bottom, and derives the window's size
// limits from the result. AdjustControlPositions sets RackColumns and RackLeftWidth, which the
// other methods read, so it has to run before RearrangeChannels places rows. RearrangeChannels
// measures FRowsHeight, and AdjustMinMax turns that into limits. A resize leads through
// UpdateStepsShownFromWidth back to RearrangeChannels, and FUpdateSuspended keeps the size changes
// made here from starting that round again.
constexpr int32_t NoRowsHeight = 66;

// Clears the lowest bit, so 17 becomes 16 and 16 stays.
int32_t EvenDown(int32_t V) { return V & ~1; }

// Centred in a row of height RowH at Y.
void PlaceCentred(TControl& C, int32_t X, int32_t Y, int32_t W, int32_t H, int32_t RowH)
{
    C.SetBounds(X, Y + (RowH - H) / 2, W, H);
    C.SetVisible(true);
}

} // namespace

void TStepSeqForm::AdjustControlPositions()
{
    TRackColumns& C = RackColumns;
    C.Mute = 0;
    // The 12 is the mute button's width in PlaceRow and the 4 is the gap after it. The offsets
    // here and the widths there have to be changed together.
    C.Pan = Scaled(12) + Scaled(4);
    C.Vol = C.Pan + EvenDown(Scaled(16)) + Metrics().PixelSizeRI;
    C.Track = C.Vol + EvenDown(Scaled(6 + 16));
    // Hiding the mixer tracks removes the selector's 41 units, so everything to the right moves
    // left.
    C.SetBtn = FModel.Main.ShowMixerTracks() ? C.Track + Scaled(41) : C.Track;
    C.SelectBtn = C.SetBtn + Scaled(92);
    C.Grid = C.SelectBtn + Scaled(16);
    const TRect Inner = BackWP->InnerRect();
    // The part of BackWP's width that its inner area does not cover. RackLeftWidth ends up as all
    // the width that is not available to steps.
    const int32_t Padding = BackWP->Width() - (Inner.Right - Inner.Left);
    RackLeftWidth = C.Grid + Padding + BackWP->VScrollerSize();
    const int32_t GridX = C.Grid + Inner.Left + GridMargin;
    PosLEDPanel->SetBounds(GridX, PosLEDPanel->Top(), PosLEDPanel->Width(), PosLEDPanel->Height());
    // The scroller starts its own height to the left of the LED panel. RearrangeChannels adds the
    // same height to its width, so both end at the same right edge.
    TimeScroller->SetBounds(GridX - TimeScroller->Height(), TimeScroller->Top(), TimeScroller->Width(),
                            TimeScroller->Height());
}

// The last step takes only a button's width instead of a full step. With 16 steps of 16, a button
// of 14 and margins of 2, the width is 256 + 14 + 4 - 16 = 258. Outside interactive mode the
// window's width sets the content instead of the step count.
int32_t TStepSeqForm::GridWidth()
{
    const TStepView& View = FModel.Rack.StepView;
    const int32_t Content = View.InteractiveSteps ? View.nStepsShown * BaseStepWidth
                                                  : ClientWidth() - RackLeftWidth - 2 * GridMargin;
    return Content + StepButtonWidth() + 2 * GridMargin - BaseStepWidth;
}

void TStepSeqForm::PlaceRow(TRackRow& Row, int32_t Y)
{
    const TRackColumns& C = RackColumns;
    const TPublicChannel& Channel = Row.Channel;
    const int32_t H = RowHeight;
    PlaceCentred(*Row.MuteBtn, C.Mute, Y, Scaled(12), Scaled(16), H);
    PlaceCentred(*Row.PanKnob, C.Pan, Y, Scaled(16), Scaled(16), H);
    PlaceCentred(*Row.VolKnob, C.Vol, Y, Scaled(16), Scaled(16), H);
    // Both are hidden first because they share the track column and at most one may show. A
    // channel routed to the mixer gets the selector, and only if mixer tracks are shown; others
    // get the kind icon.
    Row.KindIcon->SetVisible(false);
    Row.TrackSelector->SetVisible(false);
    if (Channel.IsRoutedToMixer()) {
        if (FModel.Main.ShowMixerTracks())
            PlaceCentred(*Row.TrackSelector, C.Track, Y, Scaled(41), Scaled(24), H);
    } else {
        const TChannelKindIcon Icon = ChannelKindIcon(Channel);
        Row.KindIcon->SetCaption(std::u16string(1, Icon.Glyph));
        Row.KindIcon->Hint = Icon.Hint;
        PlaceCentred(*Row.KindIcon, C.Track, Y, Scaled(16), Scaled(16), H);
    }
    PlaceCentred(*Row.SetBtn, C.SetBtn, Y, Scaled(84), Scaled(20), H);
    PlaceCentred(*Row.SelectBtn, C.SelectBtn, Y, Scaled(8), EvenDown(Scaled(26)), H);
    Row.Grid->SetBounds(C.Grid, Y, GridWidth(), GridHeight);
    Row.Grid->SetVisible(true);
    Row.Grid->UpdatePRSize();
}

// Draws one resting knob picture from the first visible pan knob and lends it to all knobs of that
// size. FKnobImage owns it and the knobs hold plain pointers, so it must outlive their use of it.
// If no pan knob is visible, the present picture is kept.
void TStepSeqForm::ShareKnobImage()
{
    if (FRows.empty()) {
        FKnobImage.reset();
        return;
    }
    TVectorWheel* First = nullptr;
    for (auto& Row : FRows)
        if (!First && Row->PanKnob->Visible())
            First = Row->PanKnob;
    if (!First)
        return;
    const TPoint Size{First->Width(), First->Height()};
    // The knobs let go of an old picture before it goes.
    std::unique_ptr<TDIBmp> Old;
    if (!FKnobImage || Size.X != FKnobImageSize.X || Size.Y != FKnobImageSize.Y) {
        First->CacheToImage(icAtRest);
        // Old is declared outside this block so that the previous picture lives until the loop
        // below has given each knob its new pointer.
        Old = std::move(FKnobImage);
        FKnobImage.reset(First->ExtractImageCache(icAtRest));
        FKnobImageSize = Size;
    }
    // A knob of another size (a row not placed yet) paints its own cap.
    for (auto& Row : FRows)
        for (TVectorWheel* Knob : {Row->PanKnob, Row->VolKnob})
            Knob->SetImageCache(Knob->Width() == Size.X && Knob->Height() == Size.Y ? FKnobImage.get() : nullptr,
                                icAtRest);
}

// Makes a row for each channel, drops rows whose channel is gone, places the filtered ones and
// then updates the limits. DoChanChanged also asks the main window to fit the rack.
void TStepSeqForm::RearrangeChannels(bool DoChanChanged)
{
    TChannelRack& Rack = FModel.Rack;
    // The earlier value is restored at the end instead of false, so a caller that had already
    // suspended updates keeps them suspended.
    const bool WasSuspended = FUpdateSuspended;
    FUpdateSuspended = true;
    const int32_t OldRowsHeight = FRowsHeight;
    BackWP->Invalidate();
    BackWP->DisableAlign();

    const int32_t Width = GridWidth();
    // Takes back what GridWidth added around the content, leaving the pixel width of the steps
    // alone.
    SetFirstStepShown(Layout, Rack, Rack.StepView.FirstStepShown, Width - 2 * GridMargin - StepButtonWidth() + BaseStepWidth);
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& C = *Rack.ChanList.GetChannel(I);
        TRackRow& Row = MakeRow(C);
        Row.MuteBtn->Tag = C.RECEventID + CI_Enabled;
        Row.PanKnob->Tag = C.RECEventID + CI_Pan;
        Row.VolKnob->Tag = C.RECEventID + CI_Vol;
        Row.TrackSelector->Tag = C.RECEventID + CI_FXTrack;
        // These tags are positions in ChanList, so they are renewed on each pass in case channels
        // moved. The knob and selector tags come from the channel's event ID instead.
        Row.SetBtn->Tag = I;
        Row.SelectBtn->Tag = I;
        Row.Grid->Tag = I;
        Row.SetBtn->Hint = C.SetBtnHint();
    }
    // Rows of channels gone. Their controls are destroyed once the list holds only live rows:
    // destroying a window may run the refresh, which walks the rows.
    std::vector<std::unique_ptr<TRackRow>> GoneRows;
    for (std::unique_ptr<TRackRow>& Row : FRows)
        if (Rack.ChanList.IndexOf(&Row->Channel) < 0)
            GoneRows.push_back(std::move(Row));
    // Moving rows out left null entries, which the loops below would dereference.
    std::erase(FRows, nullptr);
    GoneRows.clear();

    const TPoint Origin = BackWP->Origin();
    int32_t Y = Origin.Y;
    const int32_t ZipLimit = TopPanel->Width() - Scaled(29);
    const int32_t ZipStep = Scaled(84) + Scaled(10), ZipHeight = Scaled(20);
    int32_t ZipX = -1; // the next folded button's x on the open line, -1 none open
    // Rows shown again keep their controls visible: hiding and showing each would repaint it twice.
    for (auto& Row : FRows)
        if (!Row->Channel.IsInChanFilter())
            Row->Hide();
    for (int32_t I = 0; I < Rack.FilteredChanList.Count(); ++I) {
        TPublicChannel& C = *Rack.FilteredChanList.GetChannel(I);
        // The result is not checked for null. It relies on the first loop having run MakeRow for
        // every channel in ChanList, so a filtered channel has to be in that list too.
        TRackRow& Row = *RowOf(C);
        if (C.Zipped) {
            for (TControl* Control : Row.Controls())
                if (Control != Row.SetBtn)
                    Control->SetVisible(false);
            int32_t X = ZipX < 0 ? RackColumns.SetBtn + Origin.X : ZipX;
            // Folded buttons flow like words on a line. At scale 1, with a 400 wide header, the
            // limit is 371; buttons start at 100 and 194, and a third at 288 would end at 372, so
            // it wraps. The first button on a line is never wrapped.
            if (ZipX >= 0 && X + Scaled(84) > ZipLimit) {
                Y += ZipHeight + Scaled(3);
                X = RackColumns.SetBtn + Origin.X;
            }
            Row.SetBtn->SetBounds(X, Y, Scaled(84), ZipHeight);
            Row.SetBtn->SetVisible(true);
            ZipX = X + ZipStep;
            continue;
        }
        // An ordinary row ends the open line of folded buttons, so that line's height is added
        // before the row is placed.
        if (ZipX >= 0) {
            Y += ZipHeight + Scaled(3);
            ZipX = -1;
        }
        PlaceRow(Row, Y);
        Y += GridHeight;
    }
    // A fold line still open after the last channel has not been counted yet.
    if (ZipX >= 0)
        Y += ZipHeight + Scaled(3);
    // The origin was only a starting offset; subtracting it leaves the height of the rows alone.
    FRowsHeight = Y - Origin.Y;
    BackWP->SetVMax(FRowsHeight);
    // Has to follow placement, because it looks for a visible pan knob and compares the knobs'
    // final sizes.
    ShareKnobImage();

    PosLEDPanel->SetBounds(PosLEDPanel->Left(), PosLEDPanel->Top(), Width, PosLEDPanel->Height());
    TimeScroller->SetBounds(TimeScroller->Left(), TimeScroller->Top(), Width + TimeScroller->Height(),
                            TimeScroller->Height());
    AddChanBtn->SetBounds(RackColumns.SetBtn + Scaled(2), AddChanBtn->Top(), AddChanBtn->Width(), AddChanBtn->Height());
    FilterSelect->SetBounds(RackColumns.SetBtn, FilterSelect->Top(), RackColumns.SelectBtn - Scaled(8) - RackColumns.SetBtn,
                            FilterSelect->Height());
    SSPlayBtn->SetBounds(RackColumns.Grid, SSPlayBtn->Top(), SSPlayBtn->Width(), SSPlayBtn->Height());
    TopPanel->SetTextLeft(RackColumns.Grid + SSPlayBtn->Width());

    BackWP->EnableAlign();
    // Comes after FRowsHeight is set, since the linked height limit is computed from it.
    AdjustMinMax();
    // Rows came or went: with the linked setting the rack shows them all (the height limit
    // is theirs); a height the user chose stays otherwise.
    if (AutoSelectLinked() && FRowsHeight != OldRowsHeight)
        SetFormHeight(MinMax().Bottom);
    // Lifted only after SetFormHeight, whose resize would otherwise call this method again.
    FUpdateSuspended = WasSuspended;
    if (DoChanChanged)
        FModel.Main.FitChannelRack();
}

void TStepSeqForm::AdjustMinMax()
{
    const int32_t SSLength = CurrentSSLength();
    // With no steps there is nothing to measure, and the previous limits stay.
    if (SSLength == 0)
        return;
    const int32_t StepWidth = Layout.StepWidth, PerBeat = StepsPerBeat();
    const int32_t e = std::max(1, PerBeat * StepWidth);
    // One beat is e pixels wide, and the minimum is the whole number of beats that covers 128
    // pixels. A 60 pixel beat gives 187 / 60 = 3 beats, or 180 pixels.
    const int32_t MinWidth = RackLeftWidth + std::max(e, e * ((128 + e - 1) / e));
    // The widest view is the whole beats within 64 steps, or the pattern if shorter: 6 steps per
    // beat give 60, and 4 give 64.
    const int32_t t = std::min(SSLength, PerBeat * (64 / PerBeat));
    const int32_t MaxWidth = std::max(MinWidth, RackLeftWidth + t * StepWidth);
    // Reduces to the form's height minus BackWP's inner height, which is everything above, below
    // and around the rows.
    const int32_t Frame = Height() - BackWP->Height() + (BackWP->Height() - BackWP->InnerRect().Bottom + BackWP->InnerRect().Top);
    const int32_t MaxHeight = AutoSelectLinked() ? (FRows.empty() ? Scaled(NoRowsHeight) : FRowsHeight) + Frame
                                                 : Screen->DesktopRect().Bottom - Screen->DesktopRect().Top;
    const int32_t MinHeight = Frame + RowHeight;
    const TPoint Steps{FModel.Rack.StepView.InteractiveSteps ? e : 0, 0};
    SetMinMaxSteps({MinWidth, MinHeight, MaxWidth, std::max(MinHeight, MaxHeight)}, Steps);
}

// ThisHeight is both input and result. It is left alone without the linked setting, without a
// settings window, during a global layout, or when it already fits and the user is not sizing.
void TStepSeqForm::StopAtBottom(int32_t ThisTop, int32_t& ThisHeight)
{
    if (!AutoSelectLinked() || !FModel.Main.SettingsWindowExists() || FModel.Main.GlobalLayoutFlag())
        return;
    const int32_t Space = (Parent() ? Parent()->ClientHeight() : Screen->WorkAreaRect().Bottom) - ThisTop;
    if (ThisHeight <= Space && !FUserMoveResize)
        return;
    const int32_t Borders = Height() - ClientHeight();
    // The space below the top edge decides, held between the limits. With borders 20 and limits
    // 100 to 400, a space of 300 gives 300, 80 gives 120 and 900 gives 420.
    ThisHeight = std::min(Borders + MinMax().Bottom, std::max(Borders + MinMax().Top, Space));
}

void TStepSeqForm::SetFormHeight(int32_t H)
{
    if (ClientHeight() != H)
        SetClientSize(ClientWidth(), H);
}

void TStepSeqForm::DefaultWidth()
{
    SetClientSize(RackLeftWidth + 2 * GridMargin + FModel.Rack.Song.StepsPerBar * Layout.StepWidth, ClientHeight());
}

void TStepSeqForm::FitToDefaultWidth()
{
    const bool WasSuspended = FUpdateSuspended;
    FUpdateSuspended = true;
    // The limits are renewed before the width is set, so the one-bar width meets the current ones.
    AdjustMinMax();
    DefaultWidth();
    FUpdateSuspended = WasSuspended;
}

void TStepSeqForm::UpdateStepsShownFromWidth()
{
    // Only whole steps count: a client width of 700 with 250 on the left and margins of 5 leaves
    // 440, which holds 27 steps of 16. The count is set before the rearranging because GridWidth
    // reads it.
    const int32_t Fit = (ClientWidth() - RackLeftWidth - 2 * GridMargin) / std::max(1, Layout.StepWidth);
    FModel.Main.SetnStepsShown(std::min(CurrentSSLength(), Fit));
    RearrangeChannels(false);
}

void TStepSeqForm::DisplayOptionsHaveChanged()
{
    if (FModel.Main.ShowMixerTracks() && FModel.Rack.StepView.InteractiveSteps) {
        // Showing the tracks takes width from the steps, so the window grows by four steps. From
        // 64 steps on it grows from the maximum width instead of the current one.
        const int32_t From = FModel.Rack.StepView.nStepsShown >= 64 ? MinMax().Right : Width();
        SetBounds(Left(), Top(), From + 4 * BaseStepWidth, Height());
    }
    AdjustControlPositions();
    RearrangeChannels(true);
}

void TStepSeqForm::UpdateControlValues()
{
    for (auto& Row : FRows)
        if (Row->TrackSelector->Visible())
            Row->TrackSelector->UpdateValue(Row->Channel.TargetFXTrack(), false);
}

void TStepSeqForm::Resize()
{
    TChildVectorForm::Resize();
    // A resize can arrive before BackWP exists, and the rack's own size changes are ignored while
    // updates are suspended.
    if (BackWP && FModel.Rack.ChanList.Count() > 0 && !FUpdateSuspended)
        UpdateStepsShownFromWidth();
}
