/*
 * Publishes the settings object and connects its backup list and the browser's rescan for as long
 * as it lives.
 */
#include "engine/app/AppSettings.h"

#include "engine/app/MainWindowLinks.h"
#include "engine/files/ProjectBackup.h"

TAppSettings* AppSettings = nullptr;

TAppSettings::TAppSettings()
{
    AppSettings = this;
    InstallBackupList(&BackupFiles);
    BackupFolderChanged = [](const std::u16string& Folder) { MainWindowLinks().Browser->RescanFolderIfListed(Folder); };
}

TAppSettings::~TAppSettings()
{
    // If a later object has taken over, its links are left alone.
    if (AppSettings == this) {
        AppSettings = nullptr;
        InstallBackupList(nullptr);
        BackupFolderChanged = [](const std::u16string&) {};
    }
}
