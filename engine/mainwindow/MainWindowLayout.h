#pragma once
// The arrangement of the main window's tool bars, the shortcut items, the hint bar, the other
// windows and the work splitter, kept in the registry under the screen configuration's
// section (LayoutSection). GUI thread only.
class TTamborelMainForm;
class TQuickControlBar;
class TQuickRegIniFile;

// A missing value keeps the designed or current place; unknown item tags are skipped; a hint
// bar stored outside the work area comes back inside it.
void LoadWindowLayout(TTamborelMainForm& Main, TQuickRegIniFile& IniFile);
void SaveWindowLayout(TTamborelMainForm& Main, TQuickRegIniFile& IniFile);
// After the displays changed (LayoutSection rebuilt): the defaults, then this screen's layout.
void RestoreLayoutAfterDisplayChange(TTamborelMainForm& Main, TQuickRegIniFile& IniFile);
// Every bar's height to a whole number of rows.
void SnapToolbarHeights(TQuickControlBar& DockSite);
