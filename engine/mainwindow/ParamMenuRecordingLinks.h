#pragma once
// The parameter menu's init item as the program runs it: the value becomes the time-0 event of
// the song's global automation, through the recording the played notes write into.
#include "engine/mainwindow/ParamMenuLinks.h"

class TEngineParamMenuRecordingLinks final : public TParamMenuRecordingLinks {
public:
    void InitAutomationEvent(int32_t EventID) override;
};

// The program's, for as long as it runs.
TEngineParamMenuRecordingLinks& EngineParamMenuRecordingLinks();
