#pragma once
// The one context menu that every automatable control opens on a right click; the main window
// installs it as it is made, before the other windows make their controls. GUI thread only.
class TComponent;
class TControl;

// nullptr: none (controls made then open no menu).
void InstallValueControlMenu(TComponent* Menu);
TComponent* ValueControlMenu();
// Control opens the menu.
void UseValueControlMenu(TControl& Control);
