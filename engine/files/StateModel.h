#pragma once
// Everything a state stream is written from and read into: the song with its patterns and
// playlist, the channel rack, and the hooks of the windows and layers built later.
#include "engine/files/StateControllerLinks.h"
#include "engine/files/StateEditorLinks.h"
#include "engine/files/StateEngineEvents.h"
#include "engine/files/StateMainWindowLinks.h"
#include "engine/files/StateSettingsLinks.h"

class TChannelRack;
class TChannelSteps;
class TProjectFinishLinks;
class TExPlugin;
class TMixerTracks;
class TPublicChannel;
class TRecChannel;
class TSongPatterns;
class TSongState;

// What a stream of one format is written from or read into; a project needs none of it.
struct TStateTarget {
    TRecChannel* Events = nullptr;     // sfNoteEvents, sfCtrlEvents
    TPublicChannel* Channel = nullptr; // sfChannel
    TExPlugin* Plugin = nullptr;       // sfPlugin
    int32_t FXTrack = 0;               // sfFXTrack
    bool KeepChannelFXTrack = false;   // sfChannel: the channel's own loading keeps its mixer track
};

struct TStateModel {
    TSongState& Song;
    TSongPatterns& Patterns;
    TChannelRack& Rack;
    TStateMainWindowLinks& MainWindow;
    TStateControllerLinks& Controllers;
    TStateEditorLinks& Editor;
    TStateSettingsLinks& Settings;
    TStateEngineEvents& Engine;
    // Finishing a project: the step data of older files becomes notes through Steps (none: it
    // stays step data); the windows' part goes through Finish (none: nothing is refreshed).
    TChannelSteps* Steps = nullptr;
    TProjectFinishLinks* Finish = nullptr;
    // A mixer-track state resets its track through the table first (none: the track keeps what
    // the state does not set).
    TMixerTracks* Mixer = nullptr;
};

// The program's version, written into every stream.
inline constexpr char16_t ProgramVersionText[] = u"12.0.0";
