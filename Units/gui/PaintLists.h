#pragma once
// Building and keeping the paint lists of windows, and finding the window that paints a
// control (its paint host).
#include "Units/gui/QuickControlCanvas.h"

class TControl;
class TWinControl;

// The quick style of the control's vector canvas; empty for another canvas.
TQuickControlStyle GetQuickControlStyle(const TControl& Control);
// A window with csPaintParent: it paints its whole subtree into one buffer.
bool IsPaintHost(const TControl& Control);
// A vector window without csPaintParent: drawn by its host.
bool IsQuickPaintedWindow(const TControl& Control);

// From the control up to the first paint host, adding each passed control's Left/Top to
// Offset; the control itself (Offset unchanged) when no ancestor is a host.
TControl* GetPaintHost(TControl& Control, TPoint* Offset);
// A window's ancestors are windows: so is its host.
TWinControl* GetPaintHost(TWinControl& Control, TPoint* Offset);
// The same from the parent, with the control's own Left/Top added; nullptr without parent.
TWinControl* GetPaintHostOfControl(TControl& Control, TPoint* Offset);

// R and Rgn in the control's coordinates; ClipRgn limits a host's own drawing.
void BuildPaintList(TControl& Control, HRGN ClipRgn, HRGN Rgn, const TRect& R);
void RebuildPaintList(TControl& Control);
void EnsurePaintListValid(TControl& Control);
// False without a list or while it is locked; rebuilds an invalid one.
bool IsPaintListUsable(TControl& Control);
void InvalidatePaintList(TControl& Control);
void InvalidateParentPaintList(TControl& Control);
void DisableAlignAndPaint(TControl& Control);
void EnableAlignAndPaint(TControl& Control);
// Every windowed child drawn by its host gets an empty, valid list.
void ResetChildPaintLists(TControl& Control);
