#pragma once
// Dragging files out of the program with the program's own look: the drag thumbnail follows
// the pointer in place of a drag image, the drag cursors come from the cursor font, and the
// caller's OnDrop may run before the drag starts, so that a file exists before a target asks
// for it. Outside a drag the component carries the caller's handlers.
#include "Units/gui/DIBmp.h"
#include "Units/gui/DragThumb.h"
#include "platform/vcl/DropFileSource.h"

class TDropFileSource : public dragdrop::TDropFileSource {
public:
    explicit TDropFileSource(TComponent* AOwner);

    // The drag with a thumbnail of DragImage, else of Images' ImageIndex, when ShowImage is set
    // and the animation level is above 0. DragImage and Images are nullptr afterwards.
    dragdrop::TDragResult Execute() override;

    bool SaveFileBeforeDrag = false;
    // The drag carries a tile out of the plugin picker.
    bool FromPlugList = false;
    // The thumbnail of the current drag, or nullptr; the thumbnail clears it.
    TDragThumbForm* DragThumbForm = nullptr;
    // Borrowed for one drag: the caller keeps and frees it.
    TDIB* DragImage = nullptr;

private:
    dragdrop::TDragResult RunDrag();
    void ThumbFeedback(DWORD Effect, bool& UseDefaultCursors);
    void ThumbDrop(dragdrop::TDragType DragType, bool& ContinueDrop);
    void ThumbAfterDrop(dragdrop::TDragResult DragResult, bool Optimized);
    // The caller's handlers back; a thumbnail no drop ended goes as refused.
    void EndDrag();

    dragdrop::TFeedbackEvent OldOnFeedback;
    dragdrop::TDropEvent OldOnDrop;
    dragdrop::TAfterDropEvent OldOnAfterDrop;
};
