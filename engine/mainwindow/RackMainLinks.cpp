/*
 * Carries the channel rack's requests to the main window, its controls and the engine, and answers
 * the rack's questions about them. The object installs itself as the rack's link when built and
 * withdraws when destroyed. The window and the engine may come up at different times, so calls
 * that go to EngineObjects check it first and then do nothing, or answer false.
 */
#include "engine/mainwindow/RackMainLinks.h"

#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/QuickPopup.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LoadedChannels.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/app/StepSeqWindow.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/files/StateReader.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "platform/vcl/StringList.h"
#include "platform/win/DragDrop.h"

TRackMainLinks::TRackMainLinks(TTamborelMainForm& Form) : Form(Form) { InstallStepSeqMainLinks(this); }

TRackMainLinks::~TRackMainLinks()
{
    // Withdraws only its own registration: if another link was installed meanwhile, that one
    // stays.
    if (&StepSeqMainLinks() == this)
        InstallStepSeqMainLinks(nullptr);
}

void TRackMainLinks::StepPatternSelector(int32_t Delta)
{
    // Relative to the value the control shows: at 5, a Delta of -1 asks for 4.
    Form.PatSelect->UpdateValue(Form.PatSelect->Value() + Delta, true);
}

// The steps shown are the rack's own; the main window only hands them on.
void TRackMainLinks::SetnStepsShown(int32_t N)
{
    if (StepSeqForm)
        StepSeqForm->SetnStepsShown(N);
}

void TRackMainLinks::UpdateStepsShown()
{
    if (!StepSeqForm || !EngineObjects)
        return;
    // Hands the count stored in the rack's view back to the window, then lets the window readjust
    // its limits to it.
    StepSeqForm->SetnStepsShown(EngineObjects->Rack().StepView.nStepsShown);
    StepSeqForm->AdjustMinMax();
}

void TRackMainLinks::FitChannelRack()
{
    // The :: is needed here and in the calls below: inside the class the bare name finds this
    // method, which hides the free function of the same name.
    if (EngineObjects)
        ::FitChannelRack(*EngineObjects);
}

// Loading dropped files may load a plugin.
void TRackMainLinks::AutoSaveProject()
{
    // The trigger for risks, so this saves in the "often" mode only; before the project commands
    // exist it does nothing.
    if (Form.ProjectCommands)
        Form.ProjectCommands->AutoSave.AutoSaveProject(AutoSaveBeforeRisk);
}

void TRackMainLinks::ShowAddChannelMenu(TPoint Screen)
{
    // Opens just the add-channel branch of the main menu at Screen. If that branch belongs to no
    // TQuickPopupMenu, the cast gives nullptr and nothing opens.
    if (auto* Menu = dynamic_cast<TQuickPopupMenu*>(Form.ChanAddMenu->GetParentMenu()))
        Menu->PopupEx(Screen.X, Screen.Y, nullptr, Form.ChanAddMenu);
}

void TRackMainLinks::ShowPluginPicker() { ::ShowPluginPicker(PluginPickerMode, -1, NewChannelTargetFirst); }

void TRackMainLinks::PreviewChannel(TPublicChannel& C, int32_t Ticks)
{
    if (EngineObjects)
        Preview_Synced(EngineObjects->Voices(), C, Ticks);
}

void TRackMainLinks::MakeMixerTrackCurrent(int32_t Track)
{
    if (EngineObjects)
        ::MakeMixerTrackCurrent(*EngineObjects, Track);
}

void TRackMainLinks::ShowMixerAtTrack(int32_t Track)
{
    if (EngineObjects)
        ::ShowMixerAtTrack(*EngineObjects, Track);
}

void TRackMainLinks::SetPlaylistPaintItem(TPublicChannel& C)
{
    if (EngineObjects)
        EngineObjects->PLClips().MakeDefaultPLItem(C);
}

void TRackMainLinks::KeyDown(uint16_t& Key, TShiftState Shift) { Form.FormKeyDown(Form, Key, Shift); }

bool TRackMainLinks::DropFiles(TStringList& Files, TPoint Screen)
{
    std::vector<std::u16string> Names;
    for (int32_t I = 0; I < Files.Count(); ++I)
        Names.push_back(Files.Strings(I));
    // The main window takes positions in its own client coordinates, so the screen point is
    // converted first. The result is the window's own answer.
    return Form.DropFiles(Names, Form.ScreenToClient(Screen), DROPEFFECT_COPY);
}

// Through the transport's own buttons, so that they show what plays.
void TRackMainLinks::PlayPattern(bool Play)
{
    // PatBtn is set down whatever Play says; only StartBtn follows Play.
    Form.PatBtn->UpdateState(true, true);
    Form.StartBtn->UpdateState(Play, true);
}

void TRackMainLinks::StopPlayback() { Form.StopBtn->Click(); }

void TRackMainLinks::SetPLPaintPattern()
{
    if (EngineObjects)
        EngineObjects->PLClips().SetPLPaintPattern(EngineObjects->Song().CurPatNum);
}

void TRackMainLinks::FocusChanged(bool Activated)
{
    // The controllers are told on both gaining and losing focus, while the browser is switched
    // only on gaining it, and only in its auto state. The main window's Browser link must be set
    // by then, as it is used without a test.
    if (EngineObjects)
        EngineObjects->MIDIDevices().Controllers().NotifyControllersStateChanged();
    TBrowserLinks& Browser = *MainWindowLinks().Browser;
    if (Activated && Browser.InAutoState())
        Browser.SwitchBrowserStateToShow(true);
}

bool TRackMainLinks::AutoScrollOn() { return EngineObjects && EngineObjects->Transport().AutoScrollOption; }

// Answers false until the settings window exists, whatever its option will later say.
bool TRackMainLinks::ShowMixerTracks() { return Form.Settings && Form.Settings->SSShowMixerTracks; }

// The rack may size itself by the settings window's values once the start has read them.
bool TRackMainLinks::SettingsWindowExists() { return Form.Settings != nullptr; }

// Reads the state reader's global flag, so it needs neither the window nor the engine.
bool TRackMainLinks::Loading() { return StateLoading; }
