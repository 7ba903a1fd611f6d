/*
 * Keeps the mixer's current track, the selection and the shared panel in step. SetCurrentFXTrack
 * is the centre: it stores the new track, adjusts the selection, repaints the strips, refills the
 * shared panel and, on a real change, updates the routing and starts the cable wobble. The
 * selection lives in each track's Selected flag, and SelectFXTrack is the way the code here
 * changes it, so that the strip is repainted as well. The menu handlers act on the current and
 * selected tracks together, then rebuild or lay out the panels again.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixBlock.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>
#include <cstdio>

namespace {

std::u16string AsciiText(const char* Text)
{
    std::u16string Result;
    // The cast through uint8_t keeps a char above 127 from turning negative and widening to a
    // wrong code unit.
    for (; *Text; ++Text)
        Result.push_back(char16_t(uint8_t(*Text)));
    return Result;
}

// The value the combo shows: a valid item other than the last (none), else the last.
int32_t ComboItemFor(int32_t Value, const TQuickCombo& Combo)
{
    // With five items Last is 4: 3 stays 3, while -1, 4 and 9 all give 4. An empty combo gives -1.
    const int32_t Last = Combo.UniqueCount() - 1;
    return Value >= 0 && Value < Last ? Value : Last;
}

} // namespace

// Shows the delay in milliseconds and in whole samples: 10 ms at 44100 gives "10.00" and 441.
// Exactly zero gets its own text.
std::u16string FXDelayLabelText(float DelayMS, int32_t Rate)
{
    if (DelayMS == 0)
        return u"(нет) ";
    char MS[32], Samples[32];
    std::snprintf(MS, sizeof MS, "%.2f", double(DelayMS));
    std::snprintf(Samples, sizeof Samples, "%lld", static_cast<long long>(Round(double(DelayMS) * Rate / 1000.0)));
    return AsciiText(MS) + u"\uE5A0ms / \uE5FF" + AsciiText(Samples) + u"\uE5A0smp";
}

int32_t TFXForm::CurrentFXTrack() const { return FMixer.CurrentFXTrack; }

// Clamps a track out of range instead of rejecting it. Flag 1 scrolls the strip into view; flag 4
// keeps a multiple selection, but only if the new track already belongs to it. Otherwise the new
// track ends up as the only one selected.
void TFXForm::SetCurrentFXTrack(int32_t Value, int32_t Flags)
{
    Value = std::clamp(Value, 0, FXTrackCount - 1);
    const int32_t Old = FMixer.CurrentFXTrack;
    // Stored before the old strip is updated, so that strip is no longer the current one when it
    // is refreshed.
    FMixer.CurrentFXTrack = Value;
    if (!((Flags & 4) && FMixer.Track(Value).Selected))
        DeselectAllFXTracks();
    SelectFXTrack(Value, true);
    UpdateFXTrackPanel(Old, 26);
    if (Flags & 1)
        AutoScrollFXTrack(Value);
    SetCaption(u"Микшер> " + GetFXTrackName(FMixer.Hosting, Value, false));
    FMixer.SetMirroredFXTrack(Value);
    UpdateFXTrackPanel(Value, 26);
    UpdateSharedPanel(Value);
    UpdateFXSlotRows();
    // Choosing the same track again still refreshes the panels but does not restart the wobble or
    // announce a change. FChangingCurrent is up only while the route controls are refilled, so
    // handlers run by that can tell it from a user's edit.
    if (Value != Old) {
        FChangingCurrent = true;
        UpdateRouteControls();
        FChangingCurrent = false;
        StartCableWobble();
        FLinks.CurrentFXTrackChanged();
    }
    FLinks.RefreshMixerDependents();
}

void TFXForm::UpdateSharedPanel(int32_t Track)
{
    const TFXTrack& T = FMixer.Track(Track);
    // The item lists are filled before the values are set below, because ComboItemFor depends on
    // the number of items. Without an audio output the combos keep the items they have.
    if (const TAudioOutput* Output = FLinks.AudioOutput())
        SetMixIOItems(Output->MixOutItems, Output->MixInItems, Output->MixInEnabled, Output->MixInHint);
    const bool IsView = Track == CurrentFXTrackView;
    // The delay can be edited only with automatic compensation off, and not on the current-track
    // view.
    const bool DelayEditable = !FMixer.Options.AutoPDC && !IsView;
    FMixOutSelect->SetEnabled(!IsView);
    FDelayPostBtn->SetVisible(DelayEditable);
    FDelayPostBtn->SetChecked(T.DelayPost);
    FDelayLabel->SetCaption(FXDelayLabelText(T.DelayMS, FMixer.Hosting.Mix.MixSampleRate));
    FDelayLabel->Hint = std::u16string(u"|Компенсация задержки трека (") +
                        (FMixer.Options.AutoPDC ? u"автоматом)" : u"manual)");
    FDelayLabel->Tag = Track;
    FDelayLabel->SetEnabled(DelayEditable);
    FMixOutSelect->SetValue(ComboItemFor(T.OutputChanNum, *FMixOutSelect));
    FMixInSelect->SetValue(ComboItemFor(T.InputChanNum, *FMixInSelect));
    UpdateEQControls(Track);
}

void TFXForm::IncCurrentFXTrack(int32_t Value)
{
    // The sum is made in 64 bits, so a large step cannot overflow before it is wrapped.
    SetCurrentFXTrack(WrappedFXTrack(int64_t(CurrentFXTrack()) + Value), 1);
}

void TFXForm::SelectFXTrack(int32_t TrackNum, bool Value)
{
    TFXTrack& T = FMixer.Track(TrackNum);
    // An unchanged track is left without a repaint, which keeps DeselectAllFXTracks cheap although
    // it visits every track.
    if (T.Selected == Value)
        return;
    T.Selected = Value;
    FControls[size_t(TrackNum)].Invalidate();
    UpdateFXTrackPanel(TrackNum, 26);
}

void TFXForm::DeselectAllFXTracks()
{
    for (int32_t T = 0; T < FXTrackCount; ++T)
        SelectFXTrack(T, false);
}

// A separator marks the first track of a group, and a change of dock side also ends the walk. With
// separators on 3 and 7 and one dock side, track 5 gives the group 3..6 and the result 4. The
// result is -1 for a track outside the inserts or when no separator bounds the run. Flag 1 adds
// the group to the selection; without it the group is only counted.
int32_t TFXForm::SelectFXTrackGroup(int32_t TrackNum, int32_t Flags)
{
    if (TrackNum < 0 || TrackNum > LastInsertFXTrack)
        return -1;
    const TFXTrack* Tracks = FMixer.Tracks();
    const uint8_t Side = Tracks[TrackNum].DockSide;
    int32_t First = TrackNum, Last = TrackNum;
    while (First > 0 && Tracks[First - 1].DockSide == Side && !Tracks[First].Separator)
        --First;
    while (Last < LastInsertFXTrack && Tracks[Last + 1].DockSide == Side && !Tracks[Last + 1].Separator)
        ++Last;
    const bool Bounded = Tracks[First].Separator || (Last < LastInsertFXTrack && Tracks[Last + 1].Separator);
    if (!Bounded)
        return -1;
    if (Flags & 1)
        for (int32_t T = First; T <= Last; ++T)
            SelectFXTrack(T, true);
    return Last - First + 1;
}

void TFXForm::AutoScrollFXTrack(int32_t TrackNum)
{
    TFXTrackControls& C = FControls[size_t(TrackNum)];
    if (!C.BackBtn)
        return;
    TCustomVectorPanel& Panel = *FTracksPanel[size_t(FLayout.Strips[size_t(TrackNum)].Panel)].Panel;
    if (&Panel != FTracksPanel[1].Panel)
        return;  // the side panels show all their strips
    // The edges are relative to the visible panel: a left edge at -30 scrolls back by 30, and a
    // right edge at 650 in a panel 600 wide scrolls on by 50. A strip fully in view changes
    // nothing.
    const int32_t Left = C.BackBtn->Left(), Right = Left + C.BackBtn->Width();
    int32_t Pos = Panel.HPos();
    if (Left < 0)
        Pos += Left;
    else if (Right > Panel.Width())
        Pos += Right - Panel.Width();
    else
        return;
    // The inner maximum keeps the upper limit at 0 when the content is narrower than the panel, as
    // clamp needs ordered bounds.
    Panel.SetHPos(std::clamp(Pos, 0, std::max(Panel.HMax() - Panel.Width(), 0)));
    RebuildTracksPanels();
}

// Replaces the selection with the tracks that the current and selected ones send to. The targets
// are gathered first, because IsCurrentOrSelected would give other answers once the selection
// starts to change.
void TFXForm::Select1MenuClick()
{
    std::array<bool, FXTrackCount> Wanted{};
    for (int32_t S = 0; S <= LastInsertFXTrack; ++S)
        if (FMixer.IsCurrentOrSelected(S))
            for (int32_t D = 0; D <= LastInsertFXTrack; ++D)
                Wanted[size_t(D)] = Wanted[size_t(D)] || FMixer.Track(S).RouteSends[size_t(D)].Active;
    for (int32_t T = 0; T < FXTrackCount; ++T)
        SelectFXTrack(T, Wanted[size_t(T)]);
}

// The reverse of Select1MenuClick: it selects the tracks that send to the current or selected
// ones, gathered first for the same reason.
void TFXForm::Select2MenuClick()
{
    std::array<bool, FXTrackCount> Wanted{};
    for (int32_t D = 0; D <= LastInsertFXTrack; ++D)
        if (FMixer.IsCurrentOrSelected(D))
            for (int32_t S = 0; S <= LastInsertFXTrack; ++S)
                Wanted[size_t(S)] = Wanted[size_t(S)] || FMixer.Track(S).RouteSends[size_t(D)].Active;
    for (int32_t T = 0; T < FXTrackCount; ++T)
        SelectFXTrack(T, Wanted[size_t(T)]);
}

int32_t TFXForm::DockToMenuCheckedSide() const { return FMixer.Track(CurrentFXTrack()).DockSide; }

void TFXForm::DockToLMenuClick(int32_t Side)
{
    for (int32_t T = 0; T < FXTrackCount; ++T)
        if (FMixer.IsCurrentOrSelected(T))
            FMixer.Track(T).DockSide = uint8_t(std::clamp(Side, 0, 2));
    UpdateAll();
}

void TFXForm::FXViewModeSelectChange()
{
    FMixer.Options.FXViewMode = std::clamp(FViewModeSelect->Value(), 0, 5);
    RebuildTracksPanels();
    // Comes after the rebuild, since the scroll is worked out from the strips' new positions and
    // widths.
    AutoScrollFXTrack(CurrentFXTrack());
    StartCableWobble();
}

void TFXForm::CompPlugListMenuClick()
{
    FMixer.Options.CompactSlots = !FMixer.Options.CompactSlots;
    RebuildTracksPanels();
}

void TFXForm::StripLinesMenuClick()
{
    FMixer.Options.LinesBetweenTracks = !FMixer.Options.LinesBetweenTracks;
    AdjustPanels();
}
