#pragma once
// The mixer window in the program: the form factory makes it inside the main window's work
// panel, on the engine's track table, and the table's window hooks reach it while it exists. Its
// view options are the mixer's, which the main window's settings read and write.
void InstallMixerWindow();
