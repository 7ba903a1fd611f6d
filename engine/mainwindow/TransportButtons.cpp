/*
 * Connects the transport with the main window's buttons in both directions. Clicks on start, stop
 * and pattern become transport calls, while the transport calls back through the installed links
 * to show its state, move the song-position slider and reach the recorder, autosave and controller
 * devices. Most callbacks simply forward to an object owned by the form or the engine. Slider
 * updates are dropped off the main thread, and controller notices are dropped when there is no
 * engine.
 */
#include "engine/mainwindow/TransportButtons.h"

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/channels/PositionCommands.h"
#include "engine/channels/SongRecording.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/RackMainLinks.h"
#include "platform/vcl/Synchronize.h"

TTransportButtons::TTransportButtons(TTamborelMainForm& SetForm, TTransport& SetTransport)
    : Form(SetForm), Transport(SetTransport)
{
    Form.StartBtn->OnClick = [this](TObject&) { StartBtnClick(); };
    Form.StopBtn->OnClick = [this](TObject&) { StopBtnClick(); };
    Form.PatBtn->OnClick = [this](TObject&) { PatBtnClick(); };
    // Installed last, once the click handlers are in place.
    Transport.InstallLinks(this);
}

TTransportButtons::~TTransportButtons()
{
    // The links go first, so the transport no longer holds a pointer to this object. The click
    // handlers capture this as well and must be cleared before it goes.
    Transport.InstallLinks(nullptr);
    for (TQuickBtn* Btn : {Form.StartBtn, Form.StopBtn, Form.PatBtn})
        Btn->OnClick = nullptr;
}

// The button has already toggled: down passes 1, up passes 2.
void TTransportButtons::StartBtnClick() { Transport.SetTransportPlaying(2 - int32_t(Form.StartBtn->Down()), 0); }

void TTransportButtons::StopBtnClick()
{
    Transport.SetTransportPlaying(Transport_Stop, 0);
    // Runs after the transport has been told to stop, and raises the record button through the
    // same UpdateState call that SetRecordButton uses for a click.
    if (RecMustPlay)
        Form.RecBtn->UpdateState(false, true);
}

// The button down means song mode 0, up means 1.
void TTransportButtons::PatBtnClick() { Transport.SetSongMode(Form.PatBtn->Down() ? 0 : 1, 0); }

bool TTransportButtons::RecordButtonDown() { return Form.RecBtn->Down(); }

void TTransportButtons::SetRecordButton(bool Down, bool Click)
{
    // Click selects the path that acts as a press of the button; without it only the checked state
    // is set.
    if (Click)
        Form.RecBtn->UpdateState(Down, true);
    else
        Form.RecBtn->SetChecked(Down);
}

void TTransportButtons::ShowPlayButton(bool Down, char16_t Glyph, uint32_t Color)
{
    Form.StartBtn->SetChecked(Down);
    Form.StartBtn->SetCaption(std::u16string(1, Glyph));
    Form.StartBtn->SetExtraColor(TColor(Color));
}

void TTransportButtons::SetPatternButton(bool Down) { Form.PatBtn->SetChecked(Down); }

void TTransportButtons::UpdateStepsShown()
{
    if (Form.RackLinks)
        Form.RackLinks->UpdateStepsShown();
}

bool TTransportButtons::RecordToolbarVisible() { return Form.RecordToolBar->Visible(); }

bool TTransportButtons::SongPosFree() { return Form.Ops->SongPosFree; }
void TTransportButtons::UpdateSongPosFree() { Form.Ops->UpdateSongPosFree(); }
void TTransportButtons::UnlockSongPos() { Form.Ops->SetSongPosUnlocked(true); }

// A project a host loads on a thread of its own leaves the slider to the next change here.
void TTransportButtons::UpdateSongPosSlider()
{
    if (IsMainThread())
        Form.UpdateSongPosSlider();
}

void TTransportButtons::PutSongPosSlider(int32_t Tick)
{
    // A call from another thread is dropped, not queued, so the slider keeps its old value.
    if (IsMainThread())
        Form.SongPosSlider->SetValue(Tick);
}

void TTransportButtons::UpdateSongPosSlider_Loop()
{
    if (IsMainThread())
        Form.UpdateSongPosSlider_Loop();
}

void TTransportButtons::ResetStepLEDs() { Form.Ops->ResetStepLEDs(); }

bool TTransportButtons::StepEditMode() { return EngineObjects->NoteInput().Positions().StepEditMode(); }

void TTransportButtons::SetStepEditMode(bool On)
{
    EngineObjects->NoteInput().Positions().SetStepEditMode(On);
    // Passes false so that this does not count as a click: the button's click handler calls this
    // method with the mode inverted.
    Form.StepEditBtn->UpdateState(On, false);
}

void TTransportButtons::MergeRecordedEvents() { EngineObjects->NoteInput().Recording().MergeRecordedEvents(); }

void TTransportButtons::AutoSaveProject()
{
    // Without project commands on the form there is nothing to save through, and the request is
    // dropped.
    if (Form.ProjectCommands)
        Form.ProjectCommands->AutoSave.AutoSaveProject(AutoSaveDue);
}

void TTransportButtons::NotifyControllersWaitingForInput()
{
    if (EngineObjects)
        EngineObjects->MIDIDevices().Controllers().NotifyControllersWaiting();
}

void TTransportButtons::NotifyControllersStateChanged()
{
    if (EngineObjects)
        EngineObjects->MIDIDevices().Controllers().NotifyControllersStateChanged();
}

void TTransportButtons::NotifyControllersTrackChanged(int32_t Track)
{
    if (EngineObjects)
        EngineObjects->MIDIDevices().Controllers().NotifyControllersTrackChanged(Track);
}
