#pragma once
// A second start with a file hands the file to the main window already running and ends.

// The class the main window registers, by which other processes find it.
inline constexpr const char* MainWindowClass = "TTamborelMainForm";
// The copy-data identifier of a file to open.
inline constexpr unsigned CopyDataOpenFile = 10;

// True when a running main window was found and given the first file of the command line, made
// absolute against this process's working folder. Without a file: false, so that a second copy
// starts as a full program.
bool FindRunningInstance();
