#pragma once
// The state every plugin slot of one engine shares: the mixing resources, the settings the
// slots read, the song values the plugins are told, the processing lists the mixing code
// walks, the opened slots, the missing-plugin bookkeeping and the mixer tracks.
#include "Units/base/QuickLists.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixBlock.h"
#include "engine/mixer/PluginID.h"
#include "engine/mixer/PluginLinks.h"
#include "engine/mixer/PluginPresetLinks.h"
#include "platform/vcl/StringList.h"
#include "platform/win/PICriticalSection.h"
#include <cstdint>
#include <string>

class TMixResources;
class TEngineGUIPosts;
class TExPlugin;

struct TPluginSettings {
    bool DetachAllPluginWindows = false;
    bool SmartDisable = true;
    bool MultithreadedGenerators = true;
    bool MultithreadedMixer = true;
    int32_t Interpolation = 0;  // the plugins get it shl 8
    int32_t GUIRefreshMS = 50;
    double DisplayScale = 1.0;
    // Web searches of the missing-plugin warning; the encoded query is appended.
    std::u16string WebSearchURL = u"https://www.google.com/search?q=";
    std::u16string CatalogueSearchURL = u"https://www.kvraudio.com/plugins/the-newest-plugins/search/";
};

// What the song and the output tell the plugins.
struct TPluginSongState {
    bool Loading = false;  // a project or state is being loaded
    bool Playing = false;
    bool OfflineRendering = false;
    int32_t StepsPerBar = 16;
    int32_t StepsPerBeat = 4;
    int32_t PPQ = 96;
    double Tempo = 140;  // BPM
    int32_t OutputKind = 0;  // 0 none, 1 DirectSound, 2 ASIO
    int32_t ASIOInputLatency = 0;
    int32_t ASIOOutputLatency = 0;
    intptr_t WorkAreaHandle = 0;  // the main window's work area
};

class TPluginHosting {
public:
    TPluginHosting(TMixResources& Mix, TEngineGUIPosts& Posts, TPluginLinks& Links);
    TPluginHosting(const TPluginHosting&) = delete;
    TPluginHosting& operator=(const TPluginHosting&) = delete;

    double SamplesPerTick() const;
    int32_t SmartDisableSamples() const;
    int32_t DefaultEditorFlags() const { return Settings.DetachAllPluginWindows ? 4 : 0; }
    // The next editor position of the cascade, 0..7, then 0 again.
    int32_t NextCascadeStep() { const int32_t K = FCascade; FCascade = (FCascade + 1) % 8; return K; }

    TMixResources& Mix;
    TEngineGUIPosts& Posts;
    TPluginLinks& Links;
    TPluginPresetLinks* PresetLinks = &DefaultPluginPresetLinks();
    TPluginSettings Settings;
    TPluginSongState Song;

    // Changed only under the mixer lock; MIDITickPluginList only under MIDIClockLock.
    TQuickList IdlePluginList;
    TQuickList GenRenderList;
    TQuickList ThreadedGenList;
    TQuickList NewTickList;  // the native instances
    TQuickList MIDIInPluginList;
    TQuickList MIDITickPluginList;
    TPICriticalSection MIDIClockLock;

    TQuickList GlobalPluginList;  // every slot with an opened plugin, in opening order
    TStringList MissingPluginWarnedList;
    TStringList MissingPluginFileList;
    TStringList HelpPluginUIDs;   // plugins documented in the main help file
    std::u16string MainHelpFile;
    TPluginID LastPluginID;  // the identity being opened
    bool SlotClosing = false;  // a mixer slot is being closed: its SetEnabled gives false

    TFXTrack FXTracks[FXTrackCount];

private:
    int32_t FCascade = 0;
};
