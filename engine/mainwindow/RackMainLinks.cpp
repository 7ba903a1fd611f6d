#include "engine/mainwindow/RackMainLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/app/StepSeqWindow.h"
#include "engine/channels/PLClips.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "platform/vcl/StringList.h"
#include "platform/win/DragDrop.h"

TRackMainLinks::TRackMainLinks(TTamborelMainForm& Form) : Form(Form) { InstallStepSeqMainLinks(this); }

TRackMainLinks::~TRackMainLinks()
{
    if (&StepSeqMainLinks() == this)
        InstallStepSeqMainLinks(nullptr);
}

void TRackMainLinks::KeyDown(uint16_t& Key, TShiftState Shift) { Form.FormKeyDown(Form, Key, Shift); }

// Loading dropped files may load a plugin.
void TRackMainLinks::AutoSaveProject()
{
    if (Form.ProjectCommands)
        Form.ProjectCommands->AutoSave.AutoSaveProject(AutoSaveBeforeRisk);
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

bool TRackMainLinks::DropFiles(TStringList& Files, TPoint Screen)
{
    std::vector<std::u16string> Names;
    for (int32_t I = 0; I < Files.Count(); ++I)
        Names.push_back(Files.Strings(I));
    return Form.DropFiles(Names, Form.ScreenToClient(Screen), DROPEFFECT_COPY);
}
