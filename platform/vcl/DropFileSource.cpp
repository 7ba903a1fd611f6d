/*
 * Runs a file drag for a component and reports how it ended. Execute copies the file list into the
 * drag data and hands DoDragDrop an adapter, which turns the loop's callbacks into the component's
 * events. The effect from the latest GiveFeedback stays in the component, where QueryContinueDrag
 * reads it at the button's release to tell OnDrop the drag type.
 */
#include "platform/vcl/DropFileSource.h"

#include "platform/win/DragDrop.h"
#include "platform/win/MouseInput.h"

namespace dragdrop {

namespace {

// Indexed by TDragType, so the order must follow dtCopy, dtMove, dtLink.
constexpr DWORD EffectOf[] = {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK};

DWORD EffectsOf(TDragTypes Types)
{
    DWORD Effects = 0;
    for (const TDragType Type : {dtCopy, dtMove, dtLink})
        if (Types & DragTypeBit(Type))
            Effects |= EffectOf[Type];
    return Effects;
}

TDragResult ResultOf(HRESULT Result, DWORD Effect)
{
    TDragType Type;
    // The sum relies on both enums having the same order: dtLink (2) gives drDropLink (2). A drop
    // with none of the three effects counts as cancelled.
    if (Result == DRAGDROP_S_DROP && DropEffectToDragType(Effect, Type))
        return TDragResult(int32_t(drDropCopy) + Type);
    return Result == E_OUTOFMEMORY ? drOutOfMemory : drCancel;
}

} // namespace

bool DropEffectToDragType(DWORD Effect, TDragType& DragType)
{
    // The order sets the precedence: an effect with both the copy and move bits gives dtCopy.
    for (const TDragType Type : {dtCopy, dtMove, dtLink})
        if (Effect & EffectOf[Type]) {
            DragType = Type;
            return true;
        }
    return false;
}

// The core's view of the component during one drag.
class TDropFileSource::TSourceAdapter final : public IDropSource {
public:
    explicit TSourceAdapter(TDropFileSource& Source) : FSource(Source) {}

    HRESULT QueryContinueDrag(bool EscapePressed, DWORD Keys) override
    {
        if (EscapePressed)
            return DRAGDROP_S_CANCEL;
        // The drag goes on while at least one of these buttons is held.
        if (Keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
            return S_OK;
        TDragType Type;
        bool ContinueDrop = true;
        if (FSource.OnDrop && DropEffectToDragType(FSource.FFeedbackEffect, Type))
            FSource.OnDrop(FSource, Type, ContinueDrop);
        return ContinueDrop ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }

    HRESULT GiveFeedback(DWORD Effect) override
    {
        // Stored before the handler runs, so FeedbackEffect() is already current inside
        // OnFeedback.
        FSource.FFeedbackEffect = Effect;
        bool UseDefaultCursors = true;
        if (FSource.OnFeedback)
            FSource.OnFeedback(FSource, Effect, UseDefaultCursors);
        return UseDefaultCursors ? DRAGDROP_S_USEDEFAULTCURSORS : S_OK;
    }

private:
    TDropFileSource& FSource;
};

TDropFileSource::TDropFileSource(TComponent* AOwner) : TComponent(AOwner) {}

TDropFileSource::~TDropFileSource() = default;

TDragResult TDropFileSource::Execute()
{
    TDragData Data;
    Data.Files = Files;
    TSourceAdapter Adapter(*this);
    DWORD Effect = DROPEFFECT_NONE;
    const HRESULT Result = DoDragDrop(Data, Adapter, EffectsOf(DragTypes), Effect);
    const TDragResult DragResult = ResultOf(Result, Effect);
    if (OnAfterDrop)
        OnAfterDrop(*this, DragResult, false);
    return DragResult;
}

} // namespace dragdrop
