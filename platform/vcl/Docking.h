#pragma once
// Dock drags: a control with DragKind dkDock follows the pointer under the mouse capture from
// BeginDrag to the button's release (dropped: docked into the dock site under the pointer
// that accepts it, else floating at the drop rectangle) or to Escape or a lost capture
// (cancelled, nothing moves). The drag object carries the rectangle where the control would
// land and draws it; the dock sites are the shown windowed controls with DockSite set.
#include "platform/vcl/WinControl.h"

class TDragDockObject {
public:
    explicit TDragDockObject(TControl& AControl) : FControl(AControl) {}
    virtual ~TDragDockObject() = default;
    TDragDockObject(const TDragDockObject&) = delete;
    TDragDockObject& operator=(const TDragDockObject&) = delete;

    TControl& Control() const { return FControl; }
    // Where the control would land, screen coordinates.
    TRect DockRect{0, 0, 0, 0};
    // The pointer, screen coordinates.
    TPoint DragPos{0, 0};
    // The site that accepts the control at DragPos, nullptr where it would float.
    TWinControl* DragTarget = nullptr;

    // The rectangle is moved to hold the pointer.
    virtual void AdjustDockRect(TRect& ARect);
    // The drag image is drawn at DockRect (nothing by default: there is no desktop outline to
    // draw here), and erased; with EraseWhenMoving it is erased before each move.
    virtual void DrawDragDockImage() {}
    virtual void EraseDragDockImage() {}
    virtual bool EraseWhenMoving() const { return true; }
    // Objects that free themselves are freed by the drag at its end; others are their maker's.
    virtual bool FreesItself() const { return false; }

private:
    TControl& FControl;
};

// A dock drag object freed at the end of its drag.
class TDragDockObjectEx : public TDragDockObject {
public:
    using TDragDockObject::TDragDockObject;
    bool FreesItself() const override { return true; }
};

// A message to a windowed control that the dock drag under way takes: the mouse at the
// window that holds the capture, the keys at any window. True when taken.
bool DockDragMessage(TWinControl& Control, TMessage& Message);
// Escape cancels the dock drag under way, before any control sees the key. True when taken.
bool DockDragKey(UINT Msg, WPARAM Key);
// CM_DOCKNOTIFICATION to the host dock site of Client for a message it heard.
void SendDockNotification(TControl& Client, const TMessage& Message);
