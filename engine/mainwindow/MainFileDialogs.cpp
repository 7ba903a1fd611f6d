/*
 * Runs the project commands' requests through two lasting dialogs, copying each request in before
 * showing and the outcome back after. The constructor sets both up before installing the object,
 * so no request meets a half-prepared dialog.
 */
#include "engine/mainwindow/MainFileDialogs.h"

namespace {

const std::u16string FavoritesKey = u"\\Software\\Quorvane\\Velvona 12\\Favorite dirs";

bool RunDialog(TFavOpenDialog& Dialog, TProjectFileDialog& Request)
{
    Dialog.FileName = Request.FileName;
    Dialog.InitialDir = Request.InitialDir;
    Dialog.FilterIndex = Request.FilterIndex;
    Dialog.DefaultExt = Request.DefaultExt;
    const bool Confirmed = Dialog.Execute(nullptr);
    // The filter choice is kept even after a cancel; the file name changes only on confirmation.
    Request.FilterIndex = Dialog.FilterIndex;
    if (Confirmed)
        Request.FileName = Dialog.FileName;
    return Confirmed;
}

} // namespace

TMainFileDialogs::TMainFileDialogs()
{
    OpenDialog.Filter = ProjectOpenFilter;
    OpenDialog.Options |= ofFileMustExist;
    SaveDialog.Filter = ProjectSaveFilter;
    SaveDialog.Options |= ofOverwritePrompt;
    OpenDialog.SetAssociated(&SaveDialog);
    SaveDialog.SetAssociated(&OpenDialog);
    InstallProjectFileDialogs(this);
}

// Removes only its own installation, leaving a later one in place.
TMainFileDialogs::~TMainFileDialogs()
{
    // A test's own dialogs may stand in for these.
    if (&ProjectFileDialogs() == this)
        InstallProjectFileDialogs(nullptr);
}

bool TMainFileDialogs::ExecuteOpen(TProjectFileDialog& Dialog) { return RunDialog(OpenDialog, Dialog); }

bool TMainFileDialogs::ExecuteSave(TProjectFileDialog& Dialog) { return RunDialog(SaveDialog, Dialog); }

// The associated dialogs share one favourites list, so going through OpenDialog serves both.
void TMainFileDialogs::LoadFavorites() { OpenDialog.FavFromRegistry(HKEY_CURRENT_USER, FavoritesKey); }

void TMainFileDialogs::SaveFavorites() { OpenDialog.FavToRegistry(HKEY_CURRENT_USER, FavoritesKey); }
