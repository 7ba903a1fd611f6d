#include "engine/mainwindow/GUIRefreshLinks.h"

namespace {

TGUIRefreshLinks NoLinks;
TGUIRefreshLinks* InstalledLinks = &NoLinks;

} // namespace

TGUIRefreshLinks& GUIRefreshLinks() { return *InstalledLinks; }

void InstallGUIRefreshLinks(TGUIRefreshLinks* Links) { InstalledLinks = Links ? Links : &NoLinks; }
