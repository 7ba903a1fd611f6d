/*
 * Carries out global commands by handing each to the part of the engine or the window that does
 * the work. The constructor installs the object as the current set of links and the destructor
 * withdraws it, so the form and the engine, held by reference, must outlive it. Commands that need
 * the channel rack, the mixer window or the project commands first check that these exist and
 * otherwise do nothing. Some outcomes also go to the main window's hint line.
 */
#include "engine/mainwindow/MainGlobalCommandLinks.h"

#include <cstdlib>

#include "Units/host/engine/PluginForm.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/channels/PositionCommands.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixBlock.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"

TMainGlobalCommandLinks::TMainGlobalCommandLinks(TTamborelMainForm& Form, TEngineObjects& Engine)
    : Form(Form), Engine(Engine)
{
    InstallGlobalCommandLinks(this);
}

TMainGlobalCommandLinks::~TMainGlobalCommandLinks()
{
    // Withdrawn only while this object is still the installed one, so that links installed later
    // by another object are not removed.
    if (&GlobalCommandLinks() == this)
        InstallGlobalCommandLinks(nullptr);
}

void TMainGlobalCommandLinks::MoveSongPosByBars(int32_t Bars) { Engine.NoteInput().Positions().MoveSongPosByBars(Bars); }

int32_t TMainGlobalCommandLinks::JumpToMarker(int32_t N, bool Select)
{
    // A negative result means that no marker was reached; it is shown as a hint and still returned
    // to the caller.
    const int32_t Marker = Engine.NoteInput().Positions().JumpToMarker(N, Select);
    if (Marker < 0)
        Form.ShowHintMsg(u"Song has no marker");
    return Marker;
}

int32_t TMainGlobalCommandLinks::MoveStepEditPos(int32_t Direction, int32_t Metronome)
{
    Engine.NoteInput().Positions().AdvanceStepEditPos(Direction, Metronome != 0);
    return 0;
}

void TMainGlobalCommandLinks::UndoToggle() { Engine.Undo().UndoToggle(); }

void TMainGlobalCommandLinks::GoToUndoPosBy(int32_t Steps)
{
    TUndoHistory& Undo = Engine.Undo();
    // Steps counts from the present position: at position 5, -2 asks for position 3.
    Undo.GoToUndoPos(Undo.UndoPos + Steps);
}

bool TMainGlobalCommandLinks::IsPluginWindow(const TCustomForm& Window)
{
    return dynamic_cast<const TPluginForm*>(&Window) != nullptr;
}

void TMainGlobalCommandLinks::IncCurrentFXTrack(int32_t Steps)
{
    // The sum is made in 64 bits, so a large step cannot overflow before the track number is
    // wrapped.
    MakeMixerTrackCurrent(Engine, WrappedFXTrack(int64_t(Engine.Mixer().CurrentFXTrack) + Steps));
}

void TMainGlobalCommandLinks::SelectNextChan(int32_t Steps)
{
    if (!StepSeqForm)
        return;
    // The rack is moved one channel at a time in the direction of the sign: -3 makes three calls
    // with -1, and 0 makes none.
    for (int32_t I = 0; I < std::abs(Steps); ++I)
        StepSeqForm->SelectNextChan(Steps < 0 ? -1 : 1);
}

void TMainGlobalCommandLinks::FocusNextEffect(int32_t Steps)
{
    TFXForm* Mixer = MixerWindow(Engine);
    TPluginRack* Slot = nullptr;
    for (int32_t I = 0; Mixer && I < std::abs(Steps); ++I)
        Slot = Mixer->FocusCurrentFXTrackPlugin(Steps);
    // Only the slot reached last is named. Without a mixer window, or with 0 steps, Slot stays
    // null and no hint appears.
    if (Slot)
        Form.ShowHintMsg(Slot->GetValidName(0));
}

void TMainGlobalCommandLinks::NewProjectMenuClick()
{
    if (Form.ProjectCommands)
        Form.ProjectCommands->NewMenuClick();
}

// The Edit menu's other steps (the focused window's own undo, the browser's history) come with
// their windows.
void TMainGlobalCommandLinks::UndoMenuClick() { UndoToggle(); }

std::u16string TMainGlobalCommandLinks::SaveProjectCommand(bool NewVersion)
{
    if (!Form.ProjectCommands)
        return {};
    Form.ProjectCommands->SaveMenuClick(NewVersion);
    // The answer is the hint line's text as it stands after the save, so nothing that shows a hint
    // may come between the two lines.
    return Form.LastHintText;
}
