#pragma once
// The window tools that act on forms and controls: held redrawing and window updates, window
// regions, the form or ancestor of a control, minimising the program, toggling a tool form, and
// mouse messages handed between controls.
#include "platform/vcl/Forms.h"

// WM_SETREDRAW off or on for a visible control's window; on redraws it with Flags (RDW_).
void DisableRedraw(TWinControl& Control);
void EnableRedraw(TWinControl& Control, UINT Flags);
// Nested, counted in the control's Tag: the first begin holds the redrawing, the end that
// brings the count to 0 redraws the window whole.
void BeginNoRedraw(TWinControl& Control);
void EndNoRedraw(TWinControl& Control);
// One window at a time: the lock is taken when no other window holds it and the system agrees;
// the end unlocks and redraws the window whole.
void BeginLockWindowUpdate(TWinControl& Control);
void EndLockWindowUpdate(TWinControl& Control);

// An empty region hides the whole window; the reset shows it whole again and repaints it.
void HideWindowRegion(TWinControl& Control);
void ResetWindowRegion(TWinControl& Control);

// A window moved into NewParent (nullptr: the desktop) where it stood on the screen: the main
// window's detach command for one window.
void MoveParentKeepingPosition(TControl& Window, TWinControl* NewParent);

// The first form up the parent chain, the control itself included.
TCustomForm* FindParentForm(TControl* Control);
// Whether Ancestor is met walking up from Control (the same control counts).
bool IsControlWithin(const TControl* Control, const TControl* Ancestor);

// The main form minimised (stay-on-top forms normal meanwhile), or restored from it.
void MinimizeApplication();
void RestoreApplication();
// A hidden form is shown; an active one, or a parentless one with CloseWhenFree, is closed;
// any other is focused.
void ToggleFormVisible(TCustomForm& Form, bool CloseWhenFree);

// Hands a held button (0 left, 1 right, 2 middle, 3 and 4 the extra buttons) from Source to
// Target: the button's up message to Source at (X, Y), then its down message to Target at the
// same screen point. Shift adds MK_SHIFT and MK_CONTROL.
void TransferMouseButton(TControl& Source, TControl* Target, int32_t Button, TShiftState Shift, int32_t X,
                         int32_t Y);
// WM_MOUSEMOVE at the cursor, in the control's client coordinates and without keys: performed
// on the control, or posted to a windowed control's window.
void PerformMouseMove(TControl& Control);
void PostMouseMove(TWinControl& Control);
// The control has the mouse and it has moved beyond the drag threshold.
bool IsCaptureDragging(TControl& Control, int32_t X, int32_t Y, int32_t Threshold);
