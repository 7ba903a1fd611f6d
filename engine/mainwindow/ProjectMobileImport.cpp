// A song of the mobile edition opened as a new project: the import's window calls go to the main
// window's project commands, hints, tempo control, metronome button and channel rack.
#include "engine/mainwindow/ProjectCommands.h"

#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/ProjectState.h"
#include "engine/app/Transport.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/files/MobileImport.h"
#include "engine/files/MobileImportLinks.h"
#include "engine/mainwindow/MainForm.h"

namespace {

// Holds references only and lives on the stack of ImportMobileSong, for the length of one import.
class TMainWindowMobileImportLinks final : public TMobileImportLinks {
public:
    TMainWindowMobileImportLinks(TProjectCommands& Commands, TTamborelMainForm& Form, TEngineObjects& Engine)
        : Commands(Commands), Form(Form), Engine(Engine)
    {
    }
    void StopPlayback() override { Engine.Transport().SetTransportPlaying(Transport_Stop, 0); }
    int32_t NewProject(const std::u16string& TemplateFileName, TStateModel&) override
    {
        // ProjectSaved and ProjectNotSaved both become 0, since either way the new project is
        // there; only ProjectCloseCancelled is passed on as a cancel. The model argument is not
        // needed, as the commands work on their own engine.
        return Commands.NewProject(TemplateFileName) == ProjectCloseCancelled ? NewProjectCancelled : 0;
    }
    void ShowHint(const std::u16string& Text) override { Form.ShowHintMsg(Text); }
    // Through the control, whose change sets the song's tempo.
    void SetTempoControl(int32_t Value) override { Form.TempoSelect->UpdateValue(Value, true); }
    void SetMetronomeButton(bool Down) override
    {
        // A click changes the button's state, so it is sent only when the state differs; a button
        // already right would be turned the wrong way.
        if (Form.MetronomeBtn->Down() != Down)
            Form.MetronomeBtn->Click();
    }
    void RefreshProjectWindows() override
    {
        // The rack window may not exist yet, and a hidden main window needs no repaint.
        if (StepSeqForm)
            StepSeqForm->RearrangeChannels(false);
        if (Form.Visible())
            Form.Repaint();
    }
    // With the mark at 0 the freshly imported song raises no save question until it is edited.
    void ClearProjectChanged() override { Engine.Project().SetProjectChanged(0); }

private:
    TProjectCommands& Commands;
    TTamborelMainForm& Form;
    TEngineObjects& Engine;
};

} // namespace

void TProjectCommands::ImportMobileSong(const std::u16string& FileName)
{
    // Recording is built on RecordLinks and so is declared after it: locals are destroyed in
    // reverse order, and the links outlive the recording.
    TMainWindowMobileImportLinks Links(*this, Form, Engine);
    TEngineNoteRecordLinks RecordLinks;
    TSongRecording Recording(Engine.Patterns(), Engine.Rack(), RecordLinks);
    ImportMobileProject(FileName, Engine.Model(), Recording, Links);
}
