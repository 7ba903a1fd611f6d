// Dragging a menu item out as files, with the picture the menu took of its row.
#include "Units/gui/DragThumb.h"
#include "Units/gui/DropSourceEx.h"
#include "Units/gui/QuickPopup.h"

dragdrop::TDragResult TQuickPopupMenu::ExecuteDrag(TDropFileSource& Source)
{
    if (TempDragDIB) {
        Source.DragImage = TempDragDIB.get();
        Source.ImageHotSpotX = TempDragPoint.X;
        Source.ImageHotSpotY = TempDragPoint.Y;
    }
    // The row as it was, appearing at once.
    ThumbZoomMode = 2;
    ThumbNoShowAnim = true;
    Source.ShowImage = true;
    dragdrop::TDragResult Result = dragdrop::drCancel;
    try {
        Result = Source.Execute();
    } catch (const std::exception&) {
    }
    ThumbZoomMode = 0;
    ThumbNoShowAnim = false;
    TempDragDIB.reset();
    return Result;
}
