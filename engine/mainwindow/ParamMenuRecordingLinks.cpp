#include "engine/mainwindow/ParamMenuRecordingLinks.h"

#include "engine/app/EngineMIDIProcessLinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/SongRecording.h"

void TEngineParamMenuRecordingLinks::InitAutomationEvent(int32_t EventID)
{
    if (EngineObjects)
        EngineObjects->MIDIProcess().Recording().InitAutomationEvent(EventID, -1);
}

TEngineParamMenuRecordingLinks& EngineParamMenuRecordingLinks()
{
    static TEngineParamMenuRecordingLinks Links;
    return Links;
}
