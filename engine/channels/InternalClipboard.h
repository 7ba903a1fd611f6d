#pragma once
// The program's own clipboard of editing data: step lines, controller, note and playlist
// events, a stream, and the kind of data the copying command last put there. Made with the
// song state; the event scan reaches its playlist events with the undo history.
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/StepLines.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <vector>

class TEventScan;

using TPatClipboard = std::vector<TStepLine>;

class TInternalClipboard {
public:
    explicit TInternalClipboard(TEventScan& Scan);

    // Everything emptied, then Kind kept.
    void SetClipboardKind(int32_t SetKind);
    void ClearInternalClipboard();

    TPatClipboard StepLines;
    TCtrlRecChannel CtrlEvents;
    TNoteRecChannel NoteEvents;
    TPLRecChannel PLEvents;
    TMemoryStream Stream;
    int32_t Kind = 0;
};
