#include "engine/app/AppSettings.h"

TAppSettings* AppSettings = nullptr;

TAppSettings::TAppSettings() { AppSettings = this; }

TAppSettings::~TAppSettings()
{
    if (AppSettings == this)
        AppSettings = nullptr;
}
