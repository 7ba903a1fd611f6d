#pragma once
// The mixer window in the program: the form factory makes it inside the main window's work
// panel, on the engine's track table, and the table's window hooks reach it while it exists. Its
// view options come from the program's settings and go back there as it closes.
void InstallMixerWindow();
