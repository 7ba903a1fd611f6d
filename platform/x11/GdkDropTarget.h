#pragma once
// Drags of other programs over this program's windows, by XDND. The display thread fetches
// the data the core can use when a drag comes in, then hands each position and the drop to
// the core on the feeding thread and sends back its answers; it never waits for them.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

typedef union _GdkEvent GdkEvent;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GdkWindow GdkWindow;

class TIncomingDrag;

namespace gdkdesk {

class TGdkDisplayThread;
class TInputFeeder;

class TGdkDropTarget {
public:
    TGdkDropTarget(TGdkDisplayThread& Display, TInputFeeder& Feeder) : FDisplay(Display), FFeeder(Feeder) {}
    ~TGdkDropTarget();
    // Display thread: handles a drag event or a fetch's answer on one of our windows; false
    // for other events.
    bool Handle(GdkEvent* Event);

private:
    struct TDrag;
    void Enter(GdkDragContext* Context, GdkWindow* Window, uint32_t Time);
    void FetchNext();
    void Fetched(GdkWindow* Window, bool Converted);
    void Pump();
    void Answered(const std::shared_ptr<TDrag>& Drag, DWORD Effect, bool Drop);
    void Leave();

    TGdkDisplayThread& FDisplay;
    TInputFeeder& FFeeder;
    std::shared_ptr<TDrag> FDrag; // display thread only
};

} // namespace gdkdesk
