/*
 * Loads the shared settings from the registry into globals and setters, one Read call per value,
 * so that one bad value doesn't stop the rest. The scaling is applied last, once PPISettings and
 * PPIFlags are filled.
 */
#include "Units/gui/SharedGUISettings.h"

#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"

const std::u16string SharedGUISettingsKey = u"Software\\Quorvane\\Shared\\General";

TPPISettings PPISettings;
bool SharedShowHints = true;

void ReadSharedGUISettings()
{
    TQuickRegIniFile Ini;
    // A value of another type (written by some other tool) counts as missing, so that the GUI
    // still starts with its defaults.
    const auto Read = [&Ini](const char16_t* Name, int32_t Default) {
        try {
            // Only registry errors fall back to the default; other exceptions leave the function
            // and skip the remaining settings.
            return Ini.ReadInteger(SharedGUISettingsKey, Name, Default);
        } catch (const ERegistryException&) {
            return Default;
        }
    };
    // The default is the current device type, so a missing value leaves it as it was.
    SetInputDeviceType(Read(u"Input device type", InputDeviceType), 1);
    SetFancyAnimationsLevel(Read(u"Fancy animations", 2));
    SetAnimSmoothingFactor(Read(u"Smoothing factor", 128));
    SharedShowHints = Read(u"Show hints", 1) != 0;
    PPISettings.Main = Read(u"Main PPI", 0);
    PPISettings.Popups = Read(u"Popups PPI", 0);
    PPISettings.Toolbars = Read(u"Toolbars PPI", 0);
    PPISettings.Cursors = Read(u"Cursors PPI", 0);
    PPISettings.Rounded = Read(u"Rounded PPI", 0);
    PPISettings.TruePPI = Read(u"True PPI", 0);
    PPIFlags = Read(u"PPI flags", 1);
    // Cursors isn't passed on here; its value is only stored in PPISettings.
    ApplyPPISettings(PPISettings.Main, PPISettings.Popups, PPISettings.Toolbars, PPISettings.Rounded,
                     PPISettings.TruePPI);
}
