/*
 * Holds the table of link objects through which the parameter menu reaches the rest of the
 * program, together with the working defaults for controller links and main commands. The table
 * starts on file-local default objects; an install call swaps one pointer, and nullptr brings the
 * default back, so callers can follow an entry without a null check. The table does not own what
 * is installed: an installed object must outlive its stay there.
 */
#include "engine/mainwindow/ParamMenuLinks.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/TapTempoForm.h"

namespace {

// Null when the application has no main form or it is of another class, so the commands below test
// the result before use.
TTamborelMainForm* MenuMainForm() { return dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); }

TParamMenuEditorLinks IdleMenuEditors;
TParamMenuControllerLinks IdleMenuControllerLinks;
TParamMenuPluginWindowLinks IdleMenuPluginWindows;
TParamMenuRecordingLinks IdleMenuRecording;
TParamMenuCommandLinks DefaultMenuCommands;

TParamMenuLinks MenuLinks{&IdleMenuEditors, &IdleMenuControllerLinks, &IdleMenuPluginWindows, &IdleMenuRecording,
                          &DefaultMenuCommands};

} // namespace

bool TParamMenuControllerLinks::HasControllerLink(int32_t EventID)
{
    return EngineObjects && EngineObjects->MIDI().RemoteControlLists().HasLinks(EventID);
}

void TParamMenuControllerLinks::ShowLinkForm(int32_t EventID) { MainWindowLinks().ControllerLinks->ShowLinkForm(EventID); }

void TParamMenuControllerLinks::ShowGenericLinkForm(int32_t EventID)
{
    MainWindowLinks().ControllerLinks->ShowGenericLinkForm(EventID);
}

void TParamMenuCommandLinks::TapTempoMenuClick()
{
    if (TTamborelMainForm* Main = MenuMainForm(); Main && Main->TempoTap)
        ShowTapTempoWindow(*Main, *Main->TempoTap);
}

void TParamMenuCommandLinks::TwiceSlowerMenuClick()
{
    // Sets the tempo to the value it already has, so that the setter runs again under the changed
    // half-speed setting.
    if (EngineObjects)
        EngineObjects->Song().SetProjectTempo(EngineObjects->Song().GetProjectTempo(), false);
}

void TParamMenuCommandLinks::SetMainTempo(double BPM, bool Release)
{
    TTamborelMainForm* Main = MenuMainForm();
    if (!Main || !Main->TempoSelect)
        return;
    // A tempo set by tapping is no input that starts playback.
    const bool Waiting = EngineObjects && EngineObjects->Transport().WaitForInputActive.exchange(false);
    // The control counts in thousandths of a BPM: 120.5 becomes 120500. The wait flag is down
    // during this call, and the lines after it put the earlier value back, so playback that was
    // waiting for input still waits.
    Main->TempoSelect->UpdateValue(RoundInt32(BPM * 1000), true);
    if (EngineObjects)
        EngineObjects->Transport().WaitForInputActive = Waiting;
    if (Release && Main->TempoSelect->OnRelease)
        Main->TempoSelect->OnRelease(*Main->TempoSelect);
}

TParamMenuLinks& ParamMenuLinks() { return MenuLinks; }

void InstallParamMenuEditorLinks(TParamMenuEditorLinks* L) { MenuLinks.Editors = L ? L : &IdleMenuEditors; }
void InstallParamMenuControllerLinks(TParamMenuControllerLinks* L)
{
    MenuLinks.ControllerLinks = L ? L : &IdleMenuControllerLinks;
}
void InstallParamMenuPluginWindowLinks(TParamMenuPluginWindowLinks* L)
{
    MenuLinks.PluginWindows = L ? L : &IdleMenuPluginWindows;
}
void InstallParamMenuRecordingLinks(TParamMenuRecordingLinks* L) { MenuLinks.Recording = L ? L : &IdleMenuRecording; }
void InstallParamMenuCommandLinks(TParamMenuCommandLinks* L) { MenuLinks.Commands = L ? L : &DefaultMenuCommands; }
