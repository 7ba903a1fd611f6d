/*
 * Carries out the main window's project commands: new, open, save, zip, render, recent files and
 * title. The constructor ties menu items, host callbacks and engine hooks to this object; the
 * destructor takes back the host and engine ones. Menu commands that replace the project ask
 * CheckIfSaved first and then call OpenProject, which itself asks nothing. Saving ends in
 * WriteProjectStream, which writes either the named file itself or an inner copy that is then
 * zipped. The shared project state holds two names, the project file and the name the user chose,
 * which differ for a zip.
 */
#include "engine/mainwindow/ProjectCommands.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/EngineStart.h"
#include "engine/app/EngineRenderDialogLinks.h"
#include "engine/app/HostProjectCommands.h"
#include "engine/app/LoadedChannels.h"
#include "engine/app/MainForms.h"
#include "engine/app/ProjectState.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/files/InfoForm.h"
#include "engine/files/ProjectBackup.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateModel.h"
#include "engine/files/StateReader.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/MainFormInit.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/ProjectCommandsZip.h"
#include "engine/mainwindow/ProjectTemplatesMenu.h"
#include "engine/mainwindow/VNHintBar.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/WAVRenderForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/MouseInput.h"

#include <filesystem>

namespace {

constexpr uint32_t ErrorFlags = MB_ICONHAND;                            // 16
constexpr uint32_t SaveQuestionFlags = MB_YESNOCANCEL | MB_ICONQUESTION; // 35
constexpr uint32_t BackupWarningFlags = MB_OKCANCEL | MB_ICONEXCLAMATION; // 49

const char16_t MissingFileText[] = u"Error|The file doesn't exist or has been moved.";
const char16_t ReadErrorText[] =
    u"Error|An error occurred while reading the VNP file.\r\rIt may be corrupted, or some plugin caused an "
    u"error while opening.";
const char16_t NoZippedProjectText[] = u"Error|Could not find any VNP project file in this zipped archive.";
const char16_t ArchiveErrorText[] = u"Error|An error occurred while archiving the project files.\r\rError message: ";
const char16_t MoveErrorText[] = u"Error|An error occurred while moving the temporary file.";
const char16_t LoadingText[] = u"Загрузка проекта, ESC.. для отмены";
const char16_t NoEmptyProjectText[] = u"Error|Could not find default empty project.";
const char16_t BackupFolderText[] =
    u"Warning|You are about to save a file in the application's backup & autosave folder.\r\rThis folder is "
    u"designed for temporary files only, and is periodically cleaned up. Your file will be lost!\r\r|If you have "
    u"been restoring a file from the backup folder, please save it somewhere else.|";

// Compares the start of the path without regard to case, so files in subfolders count too. A path
// shorter than the folder simply compares unequal.
bool InBackupFolder(const std::u16string& FileName)
{
    const std::u16string Folder = UpperCase(BackupFolder());
    return UpperCase(FileName).compare(0, Folder.size(), Folder) == 0;
}

void RearrangeRack()
{
    if (StepSeqForm)
        StepSeqForm->RearrangeChannels(false);
}

// Replaces the first mark only and does not scan the inserted text, so a file name that itself
// contains the mark stays as it is. Text without the mark comes back unchanged.
std::u16string Replace(std::u16string Text, std::u16string_view Mark, const std::u16string& With)
{
    const size_t At = Text.find(Mark);
    if (At != std::u16string::npos)
        Text.replace(At, Mark.size(), With);
    return Text;
}

} // namespace

TProjectCommands::TProjectCommands(TTamborelMainForm& SetForm, TEngineObjects& SetEngine)
    : AutoSave(SetForm, SetEngine), Form(SetForm), Engine(SetEngine), Project(SetEngine.Project())
{
    SaveDialog.FilterIndex = 1;
    OpenDialog.FilterIndex = OpenFilterAllSupported;
    SetProjectCloseQuery([this] { return CheckIfSaved(); });
    SetHostProjectCommands({[this](const std::u16string& F) { OpenProject(F); },
                            [this](const std::u16string& F) { return SaveProject(F); },
                            [this](const std::u16string& F, int32_t Flags) { return RenderProjectAs(F, Flags); },
                            [this](const std::u16string& F, const std::u16string& Z) { SetCurrentFileName(F, Z); }});
    // This hook turns the visual timer off and ResetWindows turns it on again, so the two belong
    // together: a detach with no reset after it leaves the timer stopped by this class.
    Engine.MainWindowLinks().DetachWindows = [this] { Form.Refresh->EnableVisualTimer(false); };
    Engine.MainWindowLinks().ResetWindows = [this] { ResetWindows(); };
    Engine.MainWindowLinks().AutoSaveProject = [this](int32_t Trigger) { AutoSave.AutoSaveProject(Trigger); };
    // A name already present in the project state is kept; only an empty one is replaced by the
    // untitled name.
    if (Project.ProjectZipName.empty())
        Project.SetUntitledFileName();
    Form.NewMenu->OnClick = [this](TObject&) { NewMenuClick(); };
    Form.OpenMenu->OnClick = [this](TObject&) { OpenMenuClick(true); };
    Form.SaveMenu->OnClick = [this](TObject&) { SaveMenuClick(false); };
    Form.SaveNewMenu->OnClick = [this](TObject&) { SaveMenuClick(true); };
    Form.SaveAsMenu->OnClick = [this](TObject&) { SaveAsMenuClick(); };
    Form.SaveAsBtn->OnClick = [this](TObject&) { SaveAsMenuClick(); };
    // A right click on the save-as button saves under a new unique name, as the save-new menu item
    // does.
    Form.SaveAsBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        if (Button == TMouseButton::mbRight)
            SaveMenuClick(true);
    };
    Form.ExitMenu->OnClick = [this](TObject&) { Form.Close(); };
    Form.RevAutoSaveMenu->OnClick = [this](TObject&) { RevAutoSaveMenuClick(); };
    ZipMaster.OnItemProgress = [this](int64_t Item, int64_t Total) { Form.Ops->ZipMasterProgress(Item, Total); };
    UpdateMRU();
    UpdateProgTitle();
}

TProjectCommands::~TProjectCommands()
{
    // These hooks capture this object, so they must be gone before it is: a later call through one
    // would reach destroyed members.
    Engine.MainWindowLinks().DetachWindows = Engine.MainWindowLinks().ResetWindows = nullptr;
    Engine.MainWindowLinks().AutoSaveProject = nullptr;
    SetHostProjectCommands({});
    SetProjectCloseQuery(nullptr);
}

// Has three results: ProjectSaved after a successful save, ProjectNotSaved when there was nothing
// to save or the user declined, and ProjectCloseCancelled, on which callers must leave the project
// alone.
int32_t TProjectCommands::CheckIfSaved()
{
    if (Project.ProjectChanged() <= 0)
        return ProjectNotSaved;
    const std::u16string Question =
        Replace(u"Внимание!|Сохранить как |%s|?", u"%s", ExtractFileName(Project.ProjectZipName));
    switch (ShowMsgBox(Question, SaveQuestionFlags)) {
    case IDYES:
        // A save that failed or was cancelled keeps the project: nothing may discard it now.
        return SaveMenuClick(false) ? ProjectSaved : ProjectCloseCancelled;
    // Declining clears the changed mark, so another check within the same command does not ask
    // again.
    case IDNO: Project.SetProjectChanged(0); return ProjectNotSaved;
    default: return ProjectCloseCancelled;
    }
}

void TProjectCommands::OpenProject(const std::u16string& FileName)
{
    // Turns away a call that arrives while an archive is being unpacked, when OpeningProject is
    // set, or while the program closes.
    if (Project.OpeningProject || Project.ClosingDown)
        return;
    if (FileName.empty() || !SafeFileExists(FileName)) {
        ShowMsgBox(MissingFileText, ErrorFlags);
        return;
    }
    const std::u16string Ext = UpperCase(ExtractFileExt(FileName));
    if (Ext == u".MID") {
        // New channels go after the last one.
        GlobalCommandLinks().ImportMIDIFileToEditor(FileName, Engine.Rack().ChanList.Count(),
                                                    MIDIImportAsProject | MIDIImportNotes);
        return;
    }
    // A state or score file adds one channel to the present project. This branch returns before
    // the code below that renames the project and clears its changed mark.
    if (Ext == u".BST" || Ext == u".BSC") {
        // A score plays on a channel of its own, made from the program's score track.
        const bool Score = Ext == u".BSC";
        const std::u16string State = Score ? ProgramFolder + u"Data/System/ScoreTrack.bst" : FileName;
        // A null result means no channel was made; selection and score loading are then skipped,
        // but the rack is still rearranged.
        if (TPublicChannel* Added = AddSampleChannel(Engine.SampleWork(), -1, State)) {
            SelectChannelAlone(Engine.Rack(), *Added);
            if (Score)
                Engine.Steps().LoadScore(*Added, FileName);
        }
        RearrangeRack();
        return;
    }
    if (Ext == u".VNM") {
        ImportMobileSong(FileName);
        return;
    }
    // Other file kinds are ignored without a message. The test stands before the busy state
    // begins, so returning here leaves nothing to undo.
    if (Ext != u".VNP" && Ext != u".ZIP")
        return;
    // The busy cursor, taskbar state and hint bar demand set here are undone at the end of the
    // method. A return added in between would leave them on.
    BeginBusyCursor();
    Form.TaskbarProgressState(1);
    ChangeHintBarDemand(true);
    HintBarLine2 = LoadingText;
    // Set just for the unpacking, so that a second OpenProject call arriving meanwhile returns at
    // the top.
    Project.OpeningProject = true;
    const std::u16string Name = Ext == u".ZIP" ? UnzipProject(FileName) : FileName;
    Project.OpeningProject = false;
    // An archive may hold a mobile song instead of a project. An empty name, from an unpacking
    // that failed and has already shown its message, matches neither branch and goes straight to
    // the common ending.
    if (UpperCase(ExtractFileExt(Name)) == u".VNM")
        ImportMobileSong(Name);
    else if (!Name.empty() && LoadProjectFile(Name)) {
        RearrangeRack();
        // For "Song.zip" the first name is the project unpacked from it and the second the archive
        // itself, which title and save commands then use. For a plain project both are the same.
        SetCurrentFileName(Name, FileName);
        if (Form.Visible())
            Form.Repaint();
        Form.ShowHintMsg(u"Project loaded...");
        // A restored backup is never saved over.
        if (InBackupFolder(FileName))
            Project.SetUntitledFileName();
    }
    Engine.Mixer().ApplyFXTrackIOChanges();
    // Also after an archive that held no project: the loading text never outlives the open.
    HintBarLine2.clear();
    ChangeHintBarDemand(false);
    Form.TaskbarProgressState(0);
    EndBusyCursor();
    // Comes last, so that changes marked by the steps above do not count as the user's edits.
    Project.SetProjectChanged(0);
}

std::u16string TProjectCommands::UnzipProject(const std::u16string& FileName)
{
    // Emptied first, because a project left over from an earlier archive could otherwise be the
    // one found below.
    DeleteDirTree(RunZipFolder);
    Form.ShowHintMsgDirect(u"Unzipping: " + ExtractFileNameLower(FileName));
    ZipMaster.ZipFileName = FileName;
    ZipMaster.ExtrBaseDir = RunZipFolder;
    Form.Ops->ZipProgressDone = 0;
    try {
        ZipMaster.Extract();
    } catch (const EZipMaster&) {
        // A damaged or unsafe archive is a project that cannot be read, not a silent nothing.
        ShowMsgBox(ReadErrorText, ErrorFlags);
        return {};
    }
    // Extraction can succeed on an archive without a project; that gives an empty name and a
    // message of its own, apart from the one for a damaged archive.
    const std::u16string Found = FindUnzippedProject(RunZipFolder);
    if (Found.empty())
        ShowMsgBox(NoZippedProjectText, ErrorFlags);
    return Found;
}

bool TProjectCommands::LoadProjectFile(const std::u16string& FileName)
{
    // The old name and folder are kept because both are replaced before the load and must return
    // if it fails. For "Songs/Tune.vnp" the new folder is "Songs/", with its separator.
    const std::u16string OldFileName = Project.ProjectFileName, OldFolder = DataFilePaths.ProjectFolder;
    Project.ProjectFileName = FileName;
    // Samples that moved with the project (an unpacked zip) are found beside it.
    DataFilePaths.ProjectFolder = FileName.substr(0, FileName.size() - ExtractFileName(FileName).size());
    const bool Loaded = Engine.LoadProject(FileName) == StateLoadOK;
    HintBarLine2.clear();
    if (Loaded)
        return true;
    CloseInfoForm();
    ShowMsgBox(ReadErrorText, ErrorFlags);
    Project.ProjectFileName = OldFileName;
    DataFilePaths.ProjectFolder = OldFolder;
    return false;
}

// Opens the given template, or the default empty project when that file is missing, and makes the
// result untitled. The return value is the answer of CheckIfSaved, or ProjectCloseCancelled when
// there is nothing to open.
int32_t TProjectCommands::NewProject(const std::u16string& FileName)
{
    const int32_t Answer = CheckIfSaved();
    if (Answer == ProjectCloseCancelled)
        return ProjectCloseCancelled;
    const std::u16string Empty = EmptyProjectFileName();
    const std::u16string Opened = SafeFileExists(FileName) ? FileName : Empty;
    if (!SafeFileExists(Opened)) {
        ShowMsgBox(NoEmptyProjectText, ErrorFlags);
        return ProjectCloseCancelled;
    }
    // Off while the template opens, because OpenProject passes its path to SetCurrentFileName like
    // that of a normal project, and a template is not to be followed as a recent file.
    Project.RecentFilesFollow = false;
    OpenProject(Opened);
    FitChannelRack(Engine);
    // Being untitled sends the next save through the dialog, so it cannot write over the template.
    Project.SetUntitledFileName();
    Project.RecentFilesFollow = true;
    // OpenProject has already cleared the mark, but the rack was fitted and the name changed since
    // then.
    Project.SetProjectChanged(0);
    Project.ResetProjectWorkTime();
    UpdateProgTitle();
    return Answer;
}

void TProjectCommands::NewMenuClick() { NewProject(Project.CurrentTemplateFile); }

void TProjectCommands::TemplateItemClick(int32_t Index)
{
    const std::vector<TProjectTemplate>& Templates = MainWindowData->Templates;
    if (Index >= 0 && size_t(Index) < Templates.size() && CheckIfSaved() != ProjectCloseCancelled) {
        // NewMenuClick leads to a second CheckIfSaved; with the mark cleared it does not ask the
        // user again.
        Project.SetProjectChanged(0);
        Project.CurrentTemplateFile = ProjectTemplatesFolder() + Templates[size_t(Index)].FileName;
        NewMenuClick();
        Form.ShowHintMsg(ExtractFileNameNoExt(Project.CurrentTemplateFile) + u" kit loaded");
    }
    // Also runs after a bad index or a cancelled question, so the menu's mark agrees with
    // CurrentTemplateFile however the click ended.
    MarkCurrentTemplate(*Form.TemplatesMenu, Templates, ProjectTemplatesFolder(), Project.CurrentTemplateFile);
}

void TProjectCommands::OpenMenuClick(bool FromMenu)
{
    if (CheckIfSaved() == ProjectCloseCancelled)
        return;
    // A call from elsewhere keeps the filter the dialog had last.
    if (FromMenu)
        OpenDialog.FilterIndex = OpenFilterAllSupported;
    // With a file name the dialog opens in that file's folder.
    if (!OpenDialog.FileName.empty())
        OpenDialog.InitialDir.clear();
    if (ProjectFileDialogs().ExecuteOpen(OpenDialog))
        OpenProject(OpenDialog.FileName);
}

void TProjectCommands::WMReopen(int32_t Index)
{
    // A click or drag that holds the mouse capture blocks the request, which arrives as a posted
    // message and so at no fixed moment.
    if (Index < 0 || Index >= RecentFileCount || GetCapture())
        return;
    if (CheckIfSaved() != ProjectCloseCancelled)
        OpenProject(Project.RecentFiles[size_t(Index)]);
}

void TProjectCommands::UpdateMRU()
{
    TMenuItem* Parent = Form.LastFilesMenu->Parent();
    // The index stays put because deleting an item moves the next one into its place. The loop
    // ends at ExitSepMenu, which must therefore stand after LastFilesMenu in the same parent.
    for (int32_t I = Parent->IndexOf(Form.LastFilesMenu) + 1; Parent->Items(I) != Form.ExitSepMenu;)
        delete Parent->Items(I);
    Form.LastFilesMenu->SetVisible(false);
    int32_t At = Parent->IndexOf(Form.LastFilesMenu) + 1;
    for (int32_t I = 0; I < RecentFileCount; ++I) {
        const std::u16string& Name = Project.RecentFiles[size_t(I)];
        if (Name.empty())
            continue;
        Form.LastFilesMenu->SetVisible(true);
        auto* Item = new TQuickMenuItem(&Form);
        Item->Caption = ExtractFileName(Name);
        // Slots 0 to 8 get Ctrl+1 to Ctrl+9 and slot 9 gets Ctrl+0. Empty slots are skipped
        // without renumbering: with slot 1 empty, slot 2 is listed second but keeps Ctrl+3.
        Item->ShortCut = ShortCut(uint16_t(I == 9 ? '0' : '1' + I), {ssCtrl});
        Item->Tag = I;
        // Posted instead of opened directly, so the click handler has returned before the project
        // changes. UpdateMRU deletes these items, and one must not be deleted while its own
        // handler runs.
        Item->OnClick = [this](TObject& Sender) {
            PostMessage(Form.Handle(), WM_ReopenRecentFile, WPARAM(static_cast<TMenuItem&>(Sender).Tag), 0);
        };
        Parent->Insert(At++, Item);
    }
}

void TProjectCommands::SetCurrentFileName(const std::u16string& FileName, const std::u16string& ZipName)
{
    if (Project.SetCurrentFileName(FileName, ZipName))
        UpdateProgTitle();
    // Gives the open dialog the name the user knows, the archive and not the unpacked file, so it
    // next starts in that folder.
    OpenDialog.FileName = ZipName;
}

void TProjectCommands::UpdateProgTitle()
{
    // The title stored in the project wins over the file name. An untitled project without one
    // leaves the text empty, and the caption is then the program's name alone.
    std::u16string Title = Engine.Model().Settings.Info.Title;
    if (Title.empty() && !Project.IsUntitled())
        Title = ExtractFileName(Project.ProjectZipName);
    SetFormCaption(Title);
}

void TProjectCommands::SetFormCaption(const std::u16string& Title)
{
    Form.SetCaption(Title.empty() ? std::u16string(u"Velvona 12") : Title + u" - Velvona 12");
}

bool TProjectCommands::ConfirmSaveLocation(const std::u16string& FileName)
{
    // The question appears only for a path in the backup folder, and an answer other than OK
    // refuses the save.
    return !InBackupFolder(FileName) || ShowMsgBox(BackupFolderText, BackupWarningFlags) == IDOK;
}

bool TProjectCommands::WriteProjectStream(const std::u16string& FileName)
{
    // Zero means success. The changed mark is left to the callers, since for a zip this file is
    // just the first step.
    if (SaveStateFile(FileName, sfProject, TStateTarget{}, true, Engine.Model()) == 0)
        return true;
    ShowMsgBox(u"Error|Could not save to the file |" + FileName + u"|.", ErrorFlags);
    return false;
}

bool TProjectCommands::WriteProjectFile(const std::u16string& FileName)
{
    // The location is confirmed before anything is written. A refusal or failed write returns with
    // the changed mark still set, so the project keeps counting as unsaved.
    if (!ConfirmSaveLocation(FileName) || !WriteProjectStream(FileName))
        return false;
    Form.ShowHintMsg(u"Saved to " + ExtractFileName(FileName));
    Project.SetProjectChanged(0);
    AutoSave.UpdateAutoSaveTimer();
    return true;
}

// Writes the project into the unpacking folder, zips it to a temporary file and then moves that
// over FileName. Returns the inner project's path, or an empty string on failure, which is how
// callers tell the two apart.
std::u16string TProjectCommands::SaveAsZip(const std::u16string& FileName, bool SaveSamples)
{
    // "Song.zip" is built as "Song.zip~", so an existing archive stays whole until the new one is
    // complete.
    const std::u16string Temp = FileName + u"~";
    ZipMaster.AddOptions = ZipMaster.AddOptions | TZipAddOption::AddHiddenFiles;
    const std::u16string Inner = RunZipFolder + ExtractFileName(Project.ProjectFileName);
    // The project counts as saved only once the zip stands at its name.
    if (!WriteProjectStream(Inner))
        return {};
    ZipMaster.ZipFileName = Temp;
    std::error_code Ignored;
    // Removes a temporary left by an earlier save; the error code overload keeps a failed removal
    // from throwing.
    std::filesystem::remove(Utf16ToUtf8(Temp), Ignored);
    // Assigning replaces the list of the previous save; the sample files are then added behind the
    // project.
    ZipMaster.FSpecArgs = {Inner};
    if (SaveSamples)
        CollectSampleFiles(Engine.Rack(), Engine.Hosting(), ZipMaster.FSpecArgs);
    Form.Ops->ZipProgressDone = 0;
    ZipMaster.Add();
    std::u16string Result = Inner;
    if (ZipMaster.ErrCode != 0) {
        ShowMsgBox(ArchiveErrorText + ZipMaster.ErrMessage, ErrorFlags);
        Result.clear();
    } else if (!ReplaceWithTemp(FileName, Temp)) {
        ShowMsgBox(MoveErrorText, ErrorFlags);
        Result.clear();
    } else {
        Project.SetProjectChanged(0);
        AutoSave.UpdateAutoSaveTimer();
    }
    // Clears the hint text after success and failure alike.
    Form.ShowHintMsg(u"");
    return Result;
}

// Does not rename the project on either path; the host has a separate callback for setting the
// names.
bool TProjectCommands::SaveProject(const std::u16string& FileName)
{
    // A host names the kind by the extension: anything but a project is the zip with samples.
    if (UpperCase(ExtractFileExt(FileName)) != u".VNP")
        return !SaveAsZip(FileName, true).empty();
    return WriteProjectFile(FileName);
}

bool TProjectCommands::ShowRenderDialog(const std::u16string& FileName, int32_t FilterIndex, bool RenderNow)
{
    TWAVRenderForm* Dialog = NewWAVRenderForm(Application, Engine);
    Dialog->RenderFileName = FileName;
    // A filter index above 0 picks the format by that filter's extension; 0 takes it from the file
    // name, as RenderProjectAs does.
    Dialog->CheckFormatOf(FilterIndex > 0 ? SaveFilterExtension(FilterIndex) : FileName);
    Dialog->RenderNow = RenderNow;
    return Dialog->ShowModal() != mrCancel;
}

bool TProjectCommands::RenderProjectAs(const std::u16string& FileName, int32_t Flags)
{
    // Bit 0 of Flags asks for rendering at once: 3 has it set, 2 does not.
    return ShowRenderDialog(FileName, 0, (Flags & 1) != 0);
}

// Runs the save dialog and acts on the filter chosen in it: 1 writes a project, 2 a zip with
// samples, others open the render dialog. True means that the project itself was saved.
bool TProjectCommands::SaveAsAny(int32_t FilterIndex)
{
    SaveDialog.FilterIndex = FilterIndex;
    // The filter's extension comes with its dot, which DefaultExt must not have: ".vnp" becomes
    // "vnp". The dot is put back below when the typed name has no extension.
    SaveDialog.DefaultExt = SaveFilterExtension(FilterIndex).substr(1);
    SaveDialogResult = ProjectFileDialogs().ExecuteSave(SaveDialog);
    if (!SaveDialogResult)
        return false;
    std::u16string Name = SaveDialog.FileName;
    if (ExtractFileExt(Name).empty())
        Name += u"." + SaveDialog.DefaultExt;
    switch (SaveDialog.FilterIndex) {
    case 1:
        // The name is the project's only once it holds it.
        if (!WriteProjectFile(Name))
            return false;
        SetCurrentFileName(Name, Name);
        return true;
    case 2: {
        // Lets waiting messages, such as repaints where the dialog stood, run before the zip work
        // occupies the thread.
        Application->ProcessMessages();
        const std::u16string Inner = SaveAsZip(Name, true);
        if (Inner.empty())
            return false;
        // The inner file becomes the project file and the archive the name shown, the same pairing
        // as after opening a zip.
        SetCurrentFileName(Inner, Name);
        return true;
    }
    // Rendering is not saving, so this returns false even after a finished render. CheckIfSaved
    // then reports a cancelled close and the unsaved project is kept.
    default: ShowRenderDialog(Name, SaveDialog.FilterIndex, false); return false;
    }
}

bool TProjectCommands::SaveAsMenuClick()
{
    SaveDialog.FileName = Project.ProjectZipName;
    // Preselects the filter by the current name, so a project opened from a zip is offered as a
    // zip again.
    return SaveAsAny(UpperCase(ExtractFileExt(Project.ProjectZipName)) == u".ZIP" ? 2 : 1);
}

bool TProjectCommands::SaveMenuClick(bool NewVersion)
{
    // Stands for the case where no dialog is shown; SaveAsAny overwrites it with the dialog's own
    // answer.
    SaveDialogResult = true;
    // Untitled projects and zips go through the dialog, also when a new version was asked for, so
    // the code below deals with a named plain project.
    if (Project.IsUntitled() || UpperCase(ExtractFileExt(Project.ProjectZipName)) == u".ZIP")
        return SaveAsMenuClick();
    if (NewVersion) {
        const std::u16string Name = MakeUniqueFileName(Project.ProjectFileName);
        SetCurrentFileName(Name, Name);
    }
    return WriteProjectFile(Project.ProjectFileName);
}

void TProjectCommands::RevAutoSaveMenuClick()
{
    const std::u16string Backup = GetLastBackupProject();
    // The backup is looked up first, so the user is not asked about saving when there is nothing
    // to restore.
    if (Backup.empty() || CheckIfSaved() == ProjectCloseCancelled)
        return;
    OpenProject(Backup);
    // Makes the restored project untitled, so that saving asks for a place instead of writing over
    // the backup.
    Project.SetUntitledFileName();
    UpdateProgTitle();
}

void TProjectCommands::ResetWindows()
{
    // Switch toggles, so it is called only on a pressed button; otherwise the reset would press
    // it.
    if (Form.RecBtn && Form.RecBtn->Down())
        Form.RecBtn->Switch();
    Form.MainVolSlider->Reset();
    Form.MainPitchSlider->Reset();
    Form.Refresh->EnableVisualTimer(true);
}
