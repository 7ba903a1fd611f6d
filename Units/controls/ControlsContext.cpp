#include "Units/controls/ControlsContext.h"

#include "Units/base/AllTools_Geometry.h"
#include "Units/gui/QuickPopup.h"
#include "platform/win/Monitors.h"

TControlsContext::TControlsContext()
{
    GetClipCursor(CursorDragLock.Bounds);
    InflateRectAll(CursorDragLock.Bounds, -32);
}

TControlsContext::~TControlsContext() = default;

namespace {

std::unique_ptr<TControlsContext>& Holder()
{
    // Never destroyed with the statics: the timer must go while the timer queue still runs,
    // which the unit's end sees to.
    static auto* H = new std::unique_ptr<TControlsContext>(std::make_unique<TControlsContext>());
    return *H;
}

} // namespace

TControlsContext& ControlsContext()
{
    return *Holder();
}

void ResetControlsContext()
{
    EndCursorDragLock();
    Holder() = std::make_unique<TControlsContext>();
}
