#include "engine/app/AppSettings.h"

#include "engine/files/ProjectBackup.h"

TAppSettings* AppSettings = nullptr;

TAppSettings::TAppSettings()
{
    AppSettings = this;
    InstallBackupList(&BackupFiles);
}

TAppSettings::~TAppSettings()
{
    if (AppSettings == this) {
        AppSettings = nullptr;
        InstallBackupList(nullptr);
    }
}
