/*
 * Borrows a window DC for a control outside a paint; FWindow marks a borrowed DC, so Release
 * leaves a paint's alone.
 */
#include "platform/vcl/ControlCanvas.h"

#include "platform/vcl/WinControl.h"

void TControlCanvas::Acquire()
{
    if (Handle)
        return;
    TWinControl* Window = FControl.ParentWindowed();
    if (!Window || !Window->HandleAllocated())
        return;
    FWindow = Window->Handle();
    Handle = GetDC(FWindow);
    if (Window != &FControl) {
        // With Left 10, the negative origin puts logical x 0 at window x 10.
        SetWindowOrgEx(Handle, -FControl.Left(), -FControl.Top(), nullptr);
        IntersectClipRect(Handle, 0, 0, FControl.Width(), FControl.Height());
    }
}

void TControlCanvas::Release()
{
    if (!FWindow)
        return;
    ReleaseDC(FWindow, Handle);
    Handle = nullptr;
    FWindow = nullptr;
}
