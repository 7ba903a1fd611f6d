#pragma once
// A component that drags files out of the program (to the desktop, a file manager, other
// programs) through the window core's drag loop. The files leave as file:// URI lists; the
// target chooses to copy, move or link them among the drag types allowed. The core draws no
// drag image: Images, ImageIndex, ShowImage and the hot spot are there for descendants that
// show a picture of their own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinTypes.h"

namespace dragdrop {

enum TDragType : uint8_t { dtCopy, dtMove, dtLink };
using TDragTypes = uint8_t; // bits 1 << TDragType
constexpr TDragTypes DragTypeBit(TDragType Type) { return TDragTypes(1u << Type); }

enum TDragResult : int32_t { drDropCopy, drDropMove, drDropLink, drCancel, drOutOfMemory };

// The drag type of a drop effect (DROPEFFECT_ flags): copy, then move, then link; false for none.
bool DropEffectToDragType(DWORD Effect, TDragType& DragType);

// Effect: what the target under the pointer takes now (DROPEFFECT_NONE refuses). Leaving
// UseDefaultCursors true lets the drag loop show its own cursors.
using TFeedbackEvent = std::function<void(TObject& Sender, DWORD Effect, bool& UseDefaultCursors)>;
// The button was let go over a target that takes DragType; false in ContinueDrop cancels.
using TDropEvent = std::function<void(TObject& Sender, TDragType DragType, bool& ContinueDrop)>;
// The drag is over. Optimized: the target moved the files itself (never here).
using TAfterDropEvent = std::function<void(TObject& Sender, TDragResult DragResult, bool Optimized)>;

class TDropFileSource : public TComponent {
public:
    explicit TDropFileSource(TComponent* AOwner);
    ~TDropFileSource() override;

    // Runs the drag until the drop or its end; OnAfterDrop then hears the result. Exceptions of
    // the handlers pass to the caller.
    virtual TDragResult Execute();

    std::vector<std::u16string> Files;
    TDragTypes DragTypes = DragTypeBit(dtCopy);
    TImageList* Images = nullptr; // not owned
    int32_t ImageIndex = 0;
    bool ShowImage = false;
    int32_t ImageHotSpotX = 16, ImageHotSpotY = 16;

    TFeedbackEvent OnFeedback;
    TDropEvent OnDrop;
    TAfterDropEvent OnAfterDrop;

protected:
    // The effect of the latest feedback of this source's drags; none before the first.
    DWORD FeedbackEffect() const { return FFeedbackEffect; }

private:
    class TSourceAdapter;
    DWORD FFeedbackEffect = 0;
};

} // namespace dragdrop
