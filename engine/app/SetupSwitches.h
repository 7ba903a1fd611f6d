#pragma once
// What the command line's set-up switches do: register the program with the desktop (file
// types, menu and desktop shortcuts, the shared paths), install the plugin builds, reset the
// user's settings. Installed as the set-up action of the start (SetupActions.h).
#include <string>

void RunSetupSwitch(bool Full);
void CreateDesktopIcon();
void InstallPluginVersion();
// True when every library took the (un)registration.
bool RegisterDXiPlugins(bool Unregister);
bool RegisterReWireClient(bool Unregister);
void ResetSettings();
void RegisterFileTypes();

// The host program's own file.
std::u16string SetupProgramPath();

// Makes the switches run these actions.
void InstallSetupSwitches();
