/*
 * Empties the clipboard's containers before noting a new kind, so no stale data sits under it.
 */
#include "engine/channels/InternalClipboard.h"

#include "engine/channels/EventScan.h"

TInternalClipboard::TInternalClipboard(TEventScan& Scan)
{
    // The callback captures this, so the clipboard must outlive the scan's use of it.
    Scan.Register(ssUndoHistory, "internal playlist clipboard", [this](TEventFilterProc Proc) {
        PLEvents.FilterEvents(Proc);
    });
}

void TInternalClipboard::ClearInternalClipboard()
{
    StepLines.clear();
    CtrlEvents.Clear();
    NoteEvents.Clear();
    PLEvents.Clear();
    Stream.Clear();
}

void TInternalClipboard::SetClipboardKind(int32_t SetKind)
{
    ClearInternalClipboard();
    Kind = SetKind;
}
