/*
 * Keeps one timer in step with the project's changed mark. Mark 1 starts an interval, the tick
 * saves a copy through the engine, and the mark then moves to 2, which keeps the timer off until
 * the next change. A tick that meets playback only sets AutoSavePending on the transport and
 * leaves the mark at 1.
 */
#include "engine/mainwindow/ProjectCommandsAutoSave.h"

#include <algorithm>

#include "Units/base/AllTools_Text.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/ProjectState.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/files/ProjectBackup.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "platform/vcl/Timer.h"
#include "platform/win/CodePage.h"

TAutoSave::TAutoSave(TTamborelMainForm& SetForm, TEngineObjects& SetEngine)
    : AutoSaveTimer(new TTimer(&SetForm)), Form(SetForm), Engine(SetEngine)
{
    AutoSaveTimer->SetEnabled(false);
    AutoSaveTimer->SetOnTimer([this](TObject&) { AutoSaveTimerTimer(); });
    // Reaches Engine.Project() through UpdateAutoSaveTimer, so the project state must exist before
    // this object. FMode is still its initial 2: 600000 ms.
    SetAutoSaveInterval(FMode);
}

void TAutoSave::SetAutoSaveInterval(int32_t Mode)
{
    // The clamp keeps the index inside the five intervals: 7 becomes 4 (300000 ms), -1 becomes 0.
    FMode = std::clamp(Mode, AutoSaveNever, AutoSaveOften);
    AutoSaveTimer->SetInterval(AutoSaveIntervals[size_t(FMode)]);
    UpdateAutoSaveTimer();
}

void TAutoSave::UpdateAutoSaveTimer()
{
    // Off and on again: a new change starts a whole interval.
    AutoSaveTimer->SetEnabled(false);
    AutoSaveTimer->SetEnabled(Engine.Project().ProjectChanged() == 1);
}

void TAutoSave::AutoSaveTimerTimer()
{
    if (FMode > AutoSaveNever) {
        AutoSaveProject(AutoSaveDue);
    } else {
        // Nothing was saved, so the mark is still 1 and the reminder comes again after another
        // interval.
        UpdateAutoSaveTimer();
        Form.ShowHintMsg(u"^hRemember: save often!");
    }
    if (Form.SaveAsBtn)
        Form.SaveAsBtn->Flash(true);
}

void TAutoSave::AutoSaveProject(int32_t Trigger)
{
    // In mode 3 a due save goes on, but one before a risk returns here; mode 4 lets both through.
    if (FMode <= AutoSaveNever || (Trigger == AutoSaveBeforeRisk && FMode < AutoSaveOften))
        return;
    TTransport& Transport = Engine.Transport();
    if (FMode < AutoSaveOften && Engine.Song().PlayState != 0) {
        Transport.AutoSavePending = true;
        return;
    }
    TProjectState& Project = Engine.Project();
    const std::u16string Name =
        Project.IsUntitled() ? std::u16string(u"Untitled") : ExtractFileNameNoExt(Project.ProjectFileName);
    const std::u16string Path = GetBackupFileName(Name + u".vnp", BackupKindAutosaved);
    ForceDirs(BackupFolder());
    const std::string Shown = Utf16ToUtf8(ExtractFileName(Path));
    if (Engine.SaveProject(Path) == 0) {
        Engine.Posts().AppendDebugLogLine("Autosaved to " + Shown + " with success");
        AddBackupFile(Path);
    } else {
        Form.ShowHintMsg(u"^hFailed autosaving");
        Engine.Posts().AppendDebugLogLine("\uE446Failed autosaving to " + Shown + "\uE4FF");
    }
    // 2 still counts as changed but fails the timer's test for 1. It is set after a failed save
    // too, so the timer waits for a new change. An unchanged project stays at 0.
    if (Project.ProjectChanged() > 0)
        Project.SetProjectChanged(2);
    AutoSaveTimer->SetEnabled(false);
    Transport.AutoSavePending = false;
}
