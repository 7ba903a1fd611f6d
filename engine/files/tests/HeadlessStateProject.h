#pragma once
// A project without windows for the state writer and reader: song, patterns and rack over
// recording fakes, the default hooks, recorded finishing calls and a clock held still.
#include <cstdint>

#include "Units/base/QuickLFLists.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/tests/ChannelRig.h"
#include "engine/files/StateModel.h"
#include "engine/files/tests/RecordingFinishLinks.h"

class TStillMainWindowLinks : public TStateMainWindowLinks {
public:
    double Now() override { return StillNow; }
    void CloseMainWindow() override { ++CloseRequests; }
    double StillNow = 46000.25;
    int32_t CloseRequests = 0;
};

struct THeadlessStateProject {
    THeadlessStateProject() { PatLinks.NotesLock = &Song.NotesLock; }
    // The recording fakes keep every call; repeated loads drop them.
    void ForgetRecordedCalls()
    {
        PatLinks.Calls.clear();
        Channels.SongRig.Links.Calls.clear();
        StepLinks.Calls.clear();
        Finish.Calls.clear();
    }

    TChannelRig Channels;
    TSongState& Song = Channels.SongRig.Song;
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{Song, Channels.SongRig.Mix, PatLinks, VisMsgQueue};
    TStillMainWindowLinks MainWindow;
    TStateControllerLinks Controllers;
    TStateEditorLinks Editor;
    TStateSettingsLinks Settings;
    TStateEngineEvents Engine;
    TRecordingStepLinks StepLinks;
    TChannelSteps Steps{Channels.Rack, Patterns, StepLinks};
    TRecordingFinishLinks Finish;
    TStateModel Model{Song, Patterns, Channels.Rack, MainWindow, Controllers, Editor, Settings, Engine, &Steps, &Finish};
};
