#pragma once
// What controls and windowed controls declare for docking: the size constraints, the drag
// states, the dock events and the marker of "no dock site". The machinery is in Docking.h.
#include <cstdint>
#include <functional>

#include "platform/win/WinTypes.h"

class TObject;
class TComponent;
class TControl;
class TWinControl;
class TDragDockObject;

// Limits of a control's size; 0 is no limit.
struct TSizeConstraints {
    int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};

// A size change asked of a control: Resize false refuses it.
using TCanResizeEvent = std::function<void(TObject& Sender, int32_t& NewWidth, int32_t& NewHeight, bool& Resize)>;

enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

// Makes the window a control floats in (owned by Owner).
using TFloatingDockSiteClass = std::function<TWinControl*(TComponent* Owner)>;
using TStartDockEvent = std::function<void(TObject& Sender, TDragDockObject*& DragObject)>;
// Target is the dock site the control was dropped on, nullptr when it floats or the drag was
// cancelled.
using TEndDragEvent = std::function<void(TObject& Sender, TObject* Target, int32_t X, int32_t Y)>;
using TDockOverEvent = std::function<void(TObject& Sender, TDragDockObject& Source, int32_t X, int32_t Y,
                                          TDragState State, bool& Accept)>;
using TDockDropEvent = std::function<void(TObject& Sender, TDragDockObject& Source, int32_t X, int32_t Y)>;
using TUnDockEvent = std::function<void(TObject& Sender, TControl& Client, TWinControl* NewTarget, bool& Allow)>;
using TGetSiteInfoEvent = std::function<void(TObject& Sender, TControl& DockClient, TRect& InfluenceRect,
                                             TPoint MousePos, bool& CanDock)>;

// Dock (NoDockSite, R) only forgets the host dock site: the control stays where it is.
inline TWinControl* const NoDockSite = reinterpret_cast<TWinControl*>(~uintptr_t(0));

// CM_DOCKNOTIFICATION: WParam the client, LParam this record of the message the client heard.
struct TDockNotifyRec {
    UINT ClientMsg = 0;
    WPARAM MsgWParam = 0;
    LPARAM MsgLParam = 0;
};
