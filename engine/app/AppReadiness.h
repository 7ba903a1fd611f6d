#pragma once
// Whether outside requests (other programs, controller scripts, a second start) may act now.
// GUI thread only.

// No render to file, no project being read, not shutting down.
bool IsAppNotBusy();
// Also no modal window open and the main window enabled: the project may change and windows open.
bool IsAppReady();
