/*
 * Holds the single table of links the main window calls through, filled at first with idle
 * objects.
 */
#include "engine/app/MainWindowLinks.h"

namespace {

TSettingsWindowLinks IdleSettings;
TEditorWindowLinks IdleEditors;
TControllerLinkLinks IdleControllerLinks;
TBrowserLinks IdleBrowser;

TMainWindowLinks Links{&IdleSettings, &IdleEditors, &IdleControllerLinks, &IdleBrowser};

} // namespace

TMainWindowLinks& MainWindowLinks() { return Links; }

// The table does not own what is installed: install null before destroying the object, or the
// entry would dangle.
void InstallSettingsWindowLinks(TSettingsWindowLinks* L) { Links.Settings = L ? L : &IdleSettings; }
void InstallEditorWindowLinks(TEditorWindowLinks* L) { Links.Editors = L ? L : &IdleEditors; }
void InstallControllerLinkLinks(TControllerLinkLinks* L) { Links.ControllerLinks = L ? L : &IdleControllerLinks; }
void InstallBrowserLinks(TBrowserLinks* L) { Links.Browser = L ? L : &IdleBrowser; }
