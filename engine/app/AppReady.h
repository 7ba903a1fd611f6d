#pragma once
// Whether an outside request (a host's, another copy's) may run now. Not busy: no render to a
// file, no project being opened and no shut-down under way; ready: not busy, no modal window
// and the main window enabled. Any thread: the flags they read are atomic, though a request
// may still act on a value about to change.
bool IsAppNotBusy();
bool IsAppReady();
