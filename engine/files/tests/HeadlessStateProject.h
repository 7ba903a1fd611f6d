#pragma once
// A project without windows for the state writer and reader: song, patterns and rack over
// recording fakes, the default hooks, recorded finishing calls and a clock held still.
#include <cstdint>
#include <utility>
#include <vector>

#include "Units/base/QuickLFLists.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/tests/ChannelRig.h"
#include "engine/files/StateModel.h"
#include "engine/files/tests/RecordingFinishLinks.h"
#include "engine/mixer/MixerTracks.h"

class TStillMainWindowLinks : public TStateMainWindowLinks {
public:
    double Now() override { return StillNow; }
    void CloseMainWindow() override { ++CloseRequests; }
    void UpdateFXTrackPanel(int32_t Track, int32_t Flags) override { PanelUpdates.push_back({Track, Flags}); }
    double StillNow = 46000.25;
    int32_t CloseRequests = 0;
    std::vector<std::pair<int32_t, int32_t>> PanelUpdates; // track, flags
};

// The windows answer these per pattern by marking something for repainting; the recording fake
// would build a string for each, which a real load does not pay.
class TQuietPatternLinks : public TRecordingPatternLinks {
public:
    void RemovePlayingChannels(TCtrlRecChannel*, TNoteRecChannel*) override {}
    void RefreshPatternSelector() override {}
    void ReapplyStepsShown() override {}
    void NotifyColorChanged(int32_t) override {}
    void RefreshProjectBrowserPattern(int32_t) override {}
    void UpdateEditorCaption() override {}
    void InvalidateEditorPanels() override {}
    void InvalidatePatInstances(int32_t, int32_t) override {}
    void EditorLengthChanged() override {}
};

// The pattern links are a recording fake unless a benchmark or a fuzz target puts in one as cheap
// as the windows'.
template <class TPatLinks = TRecordingPatternLinks> struct TBasicHeadlessStateProject {
    TBasicHeadlessStateProject() { PatLinks.NotesLock = &Song.NotesLock; }
    // The recording fakes keep every call; repeated loads drop them.
    void ForgetRecordedCalls()
    {
        PatLinks.Calls.clear();
        Channels.SongRig.Links.Calls.clear();
        Channels.Links.InvalidatedColors.clear();
        Channels.PluginLinks.Calls.clear();
        StepLinks.Calls.clear();
        Finish.Calls.clear();
    }

    TChannelRig Channels;
    TSongState& Song = Channels.SongRig.Song;
    TPatLinks PatLinks;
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
    TMixerTrackLinks MixerLinks;
    TMixerTracks Mixer{Channels.Hosting, MixerLinks};
    TStateModel Model{Song,   Patterns, Channels.Rack, MainWindow, Controllers, Editor,
                      Settings, Engine, &Steps,        &Finish,    &Mixer};
};

using THeadlessStateProject = TBasicHeadlessStateProject<>;
