#pragma once
// The main window's project commands: the save-changes question, opening a file by its kind,
// new projects, the recent files and their menu, the window caption, and saving (save, save
// as, save new version, the host's save, save-as into the render dialog). Open and save never
// report a success they did not have: a failed or cancelled save keeps the project changed
// and the question answered "cancel". GUI thread only.
#include <cstdint>
#include <string>

#include "engine/mainwindow/ProjectCommandsAutoSave.h"
#include "engine/mainwindow/ProjectFileDialogs.h"
#include "platform/zip/ZipMaster.h"

class TEngineObjects;
class TProjectState;
class TTamborelMainForm;

// The main window's message that reopens recent file WParam.
constexpr uint32_t WM_ReopenRecentFile = 1367;

// CheckIfSaved's answers.
constexpr int32_t ProjectSaved = 6, ProjectNotSaved = 7, ProjectCloseCancelled = 2;

class TProjectCommands {
public:
    TProjectCommands(TTamborelMainForm& Form, TEngineObjects& Engine);
    ~TProjectCommands();
    TProjectCommands(const TProjectCommands&) = delete;
    TProjectCommands& operator=(const TProjectCommands&) = delete;

    // Asks to save a changed project: ProjectSaved, ProjectNotSaved (also with nothing to
    // save) or ProjectCloseCancelled (also when the save failed or its dialog was cancelled).
    int32_t CheckIfSaved();
    void OpenProject(const std::u16string& FileName);
    // ProjectCloseCancelled when cancelled or failed, else CheckIfSaved's answer.
    int32_t NewProject(const std::u16string& FileName);
    void NewMenuClick();
    // A new project from template Index of the templates menu, which then marks it.
    void TemplateItemClick(int32_t Index);
    void OpenMenuClick(bool FromMenu);
    void WMReopen(int32_t Index);
    // Rebuilds the recent-files items between LastFilesMenu and ExitSepMenu.
    void UpdateMRU();

    void SetCurrentFileName(const std::u16string& FileName, const std::u16string& ZipName);
    void UpdateProgTitle();
    void SetFormCaption(const std::u16string& Title);

    bool ConfirmSaveLocation(const std::u16string& FileName);
    // True only when the file was written (the old one stays whole otherwise).
    bool WriteProjectFile(const std::u16string& FileName);
    // The project with its samples in one zip at FileName; the project file written into the
    // unpack folder, or empty when the zip could not be made (the old zip and the project's
    // changed mark then stay).
    std::u16string SaveAsZip(const std::u16string& FileName, bool SaveSamples);
    // The host's save: a ".vnp" name gets the project, any other the zip with the samples; the
    // current names stay. True when the file was written.
    bool SaveProject(const std::u16string& FileName);
    // False when the render dialog was cancelled. Flags bit 0: render at once.
    bool RenderProjectAs(const std::u16string& FileName, int32_t Flags);
    // True when the project was saved.
    bool SaveAsAny(int32_t FilterIndex);
    bool SaveAsMenuClick();
    bool SaveMenuClick(bool NewVersion);
    // Opens the newest project of the backup list as an untitled project.
    void RevAutoSaveMenuClick();

    TProjectFileDialog OpenDialog, SaveDialog;
    TZipMaster ZipMaster;
    TAutoSave AutoSave;
    // Whether the last save dialog was confirmed (a save without one counts as confirmed).
    bool SaveDialogResult = true;

private:
    bool LoadProjectFile(const std::u16string& FileName);
    // The project stream alone, with the error box on failure.
    bool WriteProjectStream(const std::u16string& FileName);
    // Unpacks into the unpack folder: the project (or mobile-edition song) found there, or empty
    // (after its message).
    std::u16string UnzipProject(const std::u16string& FileName);
    // A song of the mobile edition as a new project (ProjectMobileImport.cpp).
    void ImportMobileSong(const std::u16string& FileName);
    // The render dialog with the box of the save filter's index ticked.
    bool ShowRenderDialog(const std::u16string& FileName, int32_t FilterIndex, bool RenderNow);
    void ResetWindows();

    TTamborelMainForm& Form;
    TEngineObjects& Engine;
    TProjectState& Project;
};
