/*
 * Passes the menu's init request on to the recording held by the engine's note input; without an
 * engine object the request does nothing.
 */
#include "engine/mainwindow/ParamMenuRecordingLinks.h"

#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/SongRecording.h"

void TEngineParamMenuRecordingLinks::InitAutomationEvent(int32_t EventID)
{
    if (EngineObjects)
        EngineObjects->NoteInput().Recording().InitAutomationEvent(EventID, -1);
}

TEngineParamMenuRecordingLinks& EngineParamMenuRecordingLinks()
{
    static TEngineParamMenuRecordingLinks Links;
    return Links;
}
