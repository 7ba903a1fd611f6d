#pragma once
// The one entry through which controller scripts, plugins, other programs, media keys and a
// few keys drive the program without knowing where the focus is: a command is first offered
// to an open popup menu and the focused window, and only when nobody takes it does the
// program's own action run. GUI thread only.
#include <cstdint>

#include "engine/midi/PMEFlags.h"

class TCustomForm;

// Scope bits.
enum : int32_t { GC_PluginWindow = 1, GC_OtherWindow = 2, GC_PopupMenu = 4, GC_GlobalAction = 8, GC_All = 15 };
// Results.
enum : int32_t {
    GC_NotAllowed = -1,
    GC_NotTaken = 0,
    GC_TakenByPlugin = 1,
    GC_TakenByWindow = 2,
    GC_TakenByMenu = 4,
    GC_Posted = 5,
    GC_Global = 8,
};
// What the focused window is sent: WParam the command, LParam the value; above 0 it used it.
constexpr uint32_t WM_GlobalCommand = 1407;

int32_t ExecuteGlobalCommand(int32_t Command, int32_t Value, TPMEFlags Flags, int32_t Scope);
int32_t ExecuteGlobalCommandLocal(int32_t Command, int32_t Value, TPMEFlags Flags);
// The registered transport message to the main window; it runs from the message loop.
void PostTransportCommand(int32_t Command, int32_t Value);
// PME_System, with PME_System_Safe while the program is ready.
TPMEFlags GetCommandFlags();
// The window the user works in: the active form unless it is the main window, else the form of
// the main window's focused child window; nullptr for none.
TCustomForm* GetFocusedForm();

// Direction when nothing moved, 0 after a continuous move, or the step-edit move's result.
int32_t JogSongPos(int32_t Direction, int32_t Value);
// State below 2 stops, else the position slider moves continuously at Speed.
void MoveSongPosContinuous(int32_t Speed, int32_t State);
