/*
 * Runs the base drag with a thumbnail and the program's cursors by swapping its own handlers in
 * for the caller's. Execute keeps the caller's handlers aside, RunDrag installs the wrappers and
 * starts the base drag, and a wrapper updates the thumbnail, if there is one, before the caller's
 * handler runs. EndDrag undoes the swap. The saved handlers are members, so a component can run
 * one drag at a time.
 */
#include "Units/gui/DropSourceEx.h"

#include "Units/gui/AnimationSettings.h"
#include "Units/gui/GlyphCursors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/DragDrop.h"

using dragdrop::DragTypeBit;
using dragdrop::DropEffectToDragType;
using dragdrop::TDragResult;
using dragdrop::TDragType;
using enum dragdrop::TDragType;
using enum dragdrop::TDragResult;

namespace {

// In the screen's cursor list: copy, move and link by drag type, then no drop.
constexpr int32_t FirstDragCursor = 50;
constexpr int32_t NoDropCursor = 53;
constexpr int32_t NoDropColor = int32_t(0xFF007BFF);

// Once per run where the cursor font is there; retried while it is not.
void CreateDragCursors()
{
    // This cursor is created last, so finding it means the other three have had their turn too.
    if (Screen->Cursors(NoDropCursor))
        return;
    CreateGlyphCursor(u'p', FirstDragCursor + dtCopy, -1, nullptr);
    CreateGlyphCursor(u'n', FirstDragCursor + dtMove, -1, nullptr);
    CreateGlyphCursor(u'o', FirstDragCursor + dtLink, -1, nullptr);
    CreateGlyphCursor(u'q', NoDropCursor, NoDropColor, nullptr);
}

} // namespace

TDropFileSource::TDropFileSource(TComponent* AOwner) : dragdrop::TDropFileSource(AOwner) {}

TDragResult TDropFileSource::Execute()
{
    OldOnDrop = OnDrop;
    OldOnAfterDrop = OnAfterDrop;
    OldOnFeedback = OnFeedback;
    // The caller's handlers come back however the drag ends.
    try {
        const TDragResult Result = RunDrag();
        EndDrag();
        return Result;
    } catch (...) {
        EndDrag();
        throw;
    }
}

TDragResult TDropFileSource::RunDrag()
{
    // The early call offers ContinueDrop as true only when the feedback effect maps to a type that
    // DragTypes allows.
    if (OldOnDrop && SaveFileBeforeDrag) {
        TDragType Type = dtCopy;
        bool ContinueDrop = DropEffectToDragType(FeedbackEffect(), Type) && (DragTypes & DragTypeBit(Type));
        OldOnDrop(*this, Type, ContinueDrop);
    }
    OnDrop = [this](TObject&, TDragType Type, bool& ContinueDrop) { ThumbDrop(Type, ContinueDrop); };
    OnFeedback = [this](TObject&, DWORD Effect, bool& UseDefault) { ThumbFeedback(Effect, UseDefault); };
    if (FancyAnimationsLevel <= 0)
        ShowImage = false;
    TPoint Pointer;
    if ((DragImage || Images) && ShowImage && GetCursorPos(Pointer)) {
        DragThumbForm = new TDragThumbForm(Application);
        // Set before Init, so that the thumbnail can clear the pointer whenever it goes; nothing
        // here deletes it.
        DragThumbForm->Reference = &DragThumbForm;
        // The hot spot is the pointer's place inside the picture: pointer (500, 300) with hot spot
        // (16, 8) puts the corner at (484, 292).
        const int32_t X = Pointer.X - ImageHotSpotX, Y = Pointer.Y - ImageHotSpotY;
        if (DragImage)
            DragThumbForm->Init(X, Y, *DragImage);
        else
            DragThumbForm->Init(X, Y, *Images, ImageIndex);
        // Replaced only when there is a thumbnail to finish; otherwise the caller's own handler
        // stays in place.
        OnAfterDrop = [this](TObject&, TDragResult Result, bool Optimized) { ThumbAfterDrop(Result, Optimized); };
    }
    // The base shows no picture of its own.
    Images = nullptr;
    DragImage = nullptr;
    return dragdrop::TDropFileSource::Execute();
}

void TDropFileSource::EndDrag()
{
    OnDrop = OldOnDrop;
    OnAfterDrop = OldOnAfterDrop;
    OnFeedback = OldOnFeedback;
    // After a normal drop ThumbAfterDrop has called Done and the thumbnail has cleared this
    // pointer, so Done is not called twice.
    if (DragThumbForm)
        DragThumbForm->Done(false);
}

void TDropFileSource::ThumbFeedback(DWORD Effect, bool& UseDefaultCursors)
{
    if (DragThumbForm)
        DragThumbForm->Forbidden = Effect == DROPEFFECT_NONE;
    if (OldOnFeedback)
        OldOnFeedback(*this, Effect, UseDefaultCursors);
    // A caller that cleared the flag has set its own cursor, which must not be replaced.
    if (!UseDefaultCursors)
        return;
    CreateDragCursors();
    TDragType Type;
    const HCURSOR Cursor = Screen->Cursors(DropEffectToDragType(Effect, Type) ? FirstDragCursor + Type : NoDropCursor);
    // Without the cursor font the drag loop's cursor stays rather than none.
    if (!Cursor)
        return;
    SetCursor(Cursor);
    UseDefaultCursors = false;
}

void TDropFileSource::ThumbDrop(TDragType DragType, bool& ContinueDrop)
{
    // The float starts before the caller's handler, which may take a while to produce the file.
    if (DragThumbForm)
        DragThumbForm->PredictAccepted();
    // With SaveFileBeforeDrag the handler already ran in RunDrag, and a second call would repeat
    // its work.
    if (OldOnDrop && !SaveFileBeforeDrag)
        OldOnDrop(*this, DragType, ContinueDrop);
}

void TDropFileSource::ThumbAfterDrop(TDragResult DragResult, bool Optimized)
{
    // Any result but a cancel or lack of memory counts as accepted.
    if (DragThumbForm)
        DragThumbForm->Done(DragResult != drCancel && DragResult != drOutOfMemory);
    if (OldOnAfterDrop)
        OldOnAfterDrop(*this, DragResult, Optimized);
}
