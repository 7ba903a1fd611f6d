// Which sheets, panels and top-panel controls the window shows for its slot's kind, and where
// the keyboard panel goes; what the channel's row asks of those controls.
#include "Units/host/engine/PluginForm.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Wheel.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/host/BrivoPlugIntf.h"
#include "engine/channels/PublicChannel.h"

#include <algorithm>

namespace {

// A channel whose GenType is GenType_HostVoices passes whatever its ChanType is, so it gets the
// sample sheet too.
bool UsesSample(const TPublicChannel& C)
{
    return C.ChanType == ChanType_Sampler || C.ChanType == ChanType_AudioClip || C.GenType == GenType_HostVoices;
}

// Both lists are looked up through ControlByName and the result is used at once, so a name added
// here has to exist among the channel controls.
constexpr const char16_t* TopChannelControls[] = {u"PanWheel", u"VolWheel", u"PitchWheel", u"PitchRangeSelect"};
constexpr const char16_t* MixerTrackControls[] = {u"FXRouteSelect", u"FXRouteBtn"};

} // namespace

// Maps a channel kind to its entry in FKindSheets. Sampler and audio clip share entry 0, and kinds
// without a case of their own, such as layers and automation clips, share entry 3. The entry comes
// back by reference, so a caller can replace the sheet number as well as read it.
int32_t& TPluginForm::KindSheet(int32_t ChanType)
{
    switch (ChanType) {
    case ChanType_Sampler:
    case ChanType_AudioClip: return FKindSheets[0];
    case ChanType_KV720: return FKindSheets[1];
    case ChanType_Generator: return FKindSheets[2];
    default: return FKindSheets[3];
    }
}

// Binds the channel first, since the sheet choice and the refreshes that follow work on the bound
// controls. Layout comes last because it depends on which tabs and panels ended up visible.
// Without a plugin nothing is touched.
void TPluginForm::UpdateControls()
{
    if (!Plugin)
        return;
    // Showing values is no edit of the project.
    const int32_t WasChanged = FLinks.ProjectChanged();
    TPublicChannel* C = Channel();
    FChannelControls->Bind(C);
    FEnvSheet->Bind(C);
    FSampleSheet->Bind(C);
    // The selector may move off a sheet as it is disabled: that is no choice of the user's.
    const int32_t Active = SheetIndex();
    // The active sheet was read before this point because disabling a sheet below can already move
    // the selector away from it.
    FSheetFromCode = true;
    FSheets[psPlugin]->SetEnabled(Plugin->BrivoPlug != nullptr);
    FSheets[psVST]->SetEnabled(Plugin->PluginInfoFlags() & PlugFlag_SettingsSheet);
    if (C)
        ShowChannelSheets(*C, Active);
    else
        ShowSlotSheets(Active);
    FSheetFromCode = false;
    FTopPanelHeight = ScaledPixels(C ? 45 : 34);
    // A disabled sheet's tab is hidden.
    FSheetSelect->ArrangeTabs();
    LayoutControls();
    // The flag is written back only if the calls above altered it, so an already changed project
    // stays marked as changed.
    if (FLinks.ProjectChanged() != WasChanged)
        FLinks.SetProjectChanged(WasChanged);
}

void TPluginForm::ShowChannelSheets(TPublicChannel& C, int32_t Active)
{
    const int32_t Kind = C.ChanType;
    FSheets[psKV720]->SetEnabled(Kind == ChanType_KV720);
    FSheets[psSmp]->SetEnabled(UsesSample(C));
    // The sheet needs a GenType no higher than GenType_HostVoices, and is withheld from KV720
    // channels, layers and channels with IsPLClip set.
    FSheets[psIns]->SetEnabled(!(C.GenType > GenType_HostVoices || Kind == ChanType_KV720 || Kind == ChanType_Layer ||
                                 C.IsPLClip));
    FSheets[psFunc]->SetEnabled(true);

    TPluginChannelControls& Controls = *FChannelControls;
    for (const char16_t* Name : TopChannelControls)
        Controls.ControlByName(Name)->SetVisible(true);
    for (const char16_t* Name : MixerTrackControls)
        Controls.ControlByName(Name)->SetVisible(C.IsRoutedToMixer());

    // Two grades of hiding: layers and automation clips lose the keyboard and cut panels as well,
    // while another channel with IsPLClip set keeps those two and loses just the note panels
    // below.
    const bool LayerOrClip = Kind == ChanType_Layer || Kind == ChanType_AutoClip;
    const bool NoNotes = LayerOrClip || C.IsPLClip;
    Controls.Panel(fpKeyboard).SetVisible(!LayerOrClip);
    Controls.Panel(fpCut).SetVisible(!LayerOrClip);
    for (TFuncPanel P : {fpPoly, fpTime, fpTrack, fpArp})
        Controls.Panel(P).SetVisible(!NoNotes);
    Controls.Panel(fpDelay).SetVisible(!NoNotes && Kind != ChanType_KV720);
    Controls.Panel(fpLayer).SetVisible(Kind == ChanType_Layer);
    Controls.Panel(fpACLFO).SetVisible(Kind == ChanType_AutoClip);
    Controls.Panel(fpOfs).SetVisible(Kind != ChanType_AutoClip);
    Controls.ControlByName(u"MaxPolySelect")->SetVisible(Kind != ChanType_KV720);

    // A negative Active means no sheet was selected. It must be tested before the cast, as -1
    // would become a huge index. A sheet that this channel still allows is kept; otherwise the one
    // recorded for its kind opens.
    if (Active < 0 || !FSheets[size_t(Active)]->Enabled())
        FSheetSelect->SetActiveSheetNum_Safe(KindSheet(Kind));
    else
        FSheetSelect->SetActiveSheetNum_Safe(Active);
    Controls.Refresh();
    FEnvSheet->Refresh();
    FSampleSheet->Refresh();
}

// The slot has no channel here, so the channel's four sheets go off and psPlugin and psVST keep
// the state UpdateControls gave them. An active sheet that is now disabled gives way to psPlugin.
void TPluginForm::ShowSlotSheets(int32_t Active)
{
    for (TPluginSheet S : {psKV720, psIns, psSmp, psFunc})
        FSheets[S]->SetEnabled(false);
    for (const char16_t* Name : TopChannelControls)
        FChannelControls->ControlByName(Name)->SetVisible(false);
    for (const char16_t* Name : MixerTrackControls)
        FChannelControls->ControlByName(Name)->SetVisible(false);
    FSheetSelect->SetActiveSheetNum_Safe(Active >= 0 && FSheets[size_t(Active)]->Enabled() ? Active : psPlugin);
}

// The channel controls are asked first; the envelope sheet gets the event if they report it as not
// theirs.
void TPluginForm::RefreshEventControl(int32_t Item, int32_t Value)
{
    if (!FChannelControls->RefreshEvent(Item, Value))
        FEnvSheet->RefreshEvent(Item, Value);
}

void TPluginForm::ShowEnvSwitches(const TEnvSwitches& Switches) { FEnvSheet->ShowSwitches(Switches); }

// Gives null when the selector is hidden, the window is hidden, or the named control is no wheel,
// so callers need one test.
TCustomWheel* TPluginForm::ShownMixerTrackSelector() const
{
    auto* Route = dynamic_cast<TCustomWheel*>(FChannelControls->ControlByName(u"FXRouteSelect"));
    return Route && Route->Visible() && Visible() ? Route : nullptr;
}

void TPluginForm::DragMixerTrackSelector(TControl& From, int32_t Button, int32_t X, int32_t Y)
{
    if (TCustomWheel* Route = ShownMixerTrackSelector())
        TransferMouseButton(From, Route, Button, KeyboardStateToShiftState(), X, Y);
}

void TPluginForm::WheelMixerTrackSelector(int32_t Delta)
{
    TCustomWheel* Route = ShownMixerTrackSelector();
    if (!Route)
        return;
    // The wheel takes the step before its value is read, so the mixer is shown at the new track
    // and not the one just left.
    static_cast<TControl*>(Route)->DoMouseWheel(0, Delta, {});
    FLinks.ShowMixerAtTrack(Route->Value());
}

// One keyboard panel serves two sheets and is reparented to whichever is active. On any other
// sheet it stays where it last was.
void TPluginForm::PlaceKeyboardPanel()
{
    TCustomVectorPanel& Panel = FChannelControls->Panel(fpKeyboard);
    TQuickCustomControl* Active = FSheetSelect->ActiveSheet();
    if (Active == FSheets[psIns]) {
        // Below the envelope sheet's own panels.
        int32_t Bottom = 0;
        // The panel itself is skipped: counting its own bottom edge would push it further down at
        // each call. With other visible controls ending at 120 and 180, it goes to 180.
        for (int32_t I = 0; I < FSheets[psIns]->ControlCount(); ++I)
            if (TControl& C = *FSheets[psIns]->Controls(I); &C != &Panel && C.Visible())
                Bottom = std::max(Bottom, C.Top() + C.Height());
        Panel.SetParent(FSheets[psIns]);
        Panel.SetTop(Bottom);
    } else if (Active == FSheets[psFunc]) {
        Panel.SetParent(FSheets[psFunc]);
        Panel.SetTop(0);
    }
}

// UpdateSize takes this as the smallest window, and {0, 0} asks for no room. With a caption of 20,
// a top panel of 45, and the keyboard panel at 180 with height 90, the result is 335 high.
TPoint TPluginForm::KeyboardPanelExtent()
{
    TCustomVectorPanel& Panel = FChannelControls->Panel(fpKeyboard);
    if (!Channel() || !Panel.Visible())
        return {0, 0};
    const int32_t Above = CaptionHeight() + (FTopPanel->Visible() ? FTopPanelHeight : 0);
    return {Panel.Width(), Above + Panel.Top() + Panel.Height()};
}
