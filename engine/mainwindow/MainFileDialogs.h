#pragma once
// The main window's project open and save dialogs: favourite-folder dialogs sharing one list,
// which the window's settings read and write. Installed as the project commands' dialogs for
// their life.
#include "Units/controls/FavOpenDialog.h"
#include "engine/mainwindow/ProjectFileDialogs.h"

class TMainFileDialogs final : public TProjectFileDialogs {
public:
    TMainFileDialogs();
    ~TMainFileDialogs() override;
    TMainFileDialogs(const TMainFileDialogs&) = delete;
    TMainFileDialogs& operator=(const TMainFileDialogs&) = delete;

    bool ExecuteOpen(TProjectFileDialog& Dialog) override;
    bool ExecuteSave(TProjectFileDialog& Dialog) override;
    void LoadFavorites();
    void SaveFavorites();

    TFavOpenDialog OpenDialog{nullptr};
    TFavSaveDialog SaveDialog{nullptr};
};
