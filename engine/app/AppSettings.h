#pragma once
// The program's own settings that have no other home yet: what the main window reads at the
// start and writes at the close. Values of windows not built yet (the editors', the browser's,
// the settings window's controls) are kept here as read, so that what a user stored survives
// until those windows exist. One per process while the main window lives; GUI thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/ExternalTools.h"
#include "platform/vcl/StringList.h"

struct TAppSettings {
    TAppSettings();
    ~TAppSettings();
    TAppSettings(const TAppSettings&) = delete;
    TAppSettings& operator=(const TAppSettings&) = delete;

    int32_t RunCounter = 0;
    std::u16string BrivoTracksPath;
    int32_t MTCOffset = 0;
    int32_t SyncType = 0;

    // The work area's wallpaper as stored (the window may show another when this one fails).
    std::u16string BackPicFileName, BackHTMLFileName;
    int32_t BackMode = 2;

    uint8_t UseWAV = 0, UseMIDI = 0;
    int32_t PrecountTime = 1;
    bool OnlyWhenRecording = false;
    bool ScopeLong = false;
    int32_t ScopeMode = 1;

    TStringList BackupFiles;                  // newest first
    TExternalTools ExternalTools;
    std::vector<std::u16string> SearchPathsList;
    // The stored skin name, written back while no skin list chose one.
    std::u16string Skin;
    // The output's largest block: eight buffer lengths.
    int32_t DSLargestBlock = 4096 * 8;

    // The piano roll's and the editor's options.
    bool GhostChannels = true, EditableGhosts = false, BlackKeys = true, KeyDetection = false, NotePropLength = true;
    int32_t AUGlass = 2;
    bool AUZeroCrossing = false, AUStretch = false;
    int32_t NoteCol = 0, AUGrid = 0;
    bool AUStep = false, AUSlide = true;

    // The general option group's switches and numbers without another home.
    bool ShowAvailMem = false, EnableNews = true, RemSeekTime = true, SBAutoHide = false, SBThumbnails = true,
         PBAutoOnly = false, PBEmptyPat = false, TapMute = true, EELiveClipProg = true, EELiveTrackProg = true,
         EEShowClipContent = true, TimeDispMin = false, TimeDispBeat = false, PluginMenuFlatDisplay = false,
         SSShowMixerTracks = false, SSMuteRemovedSteps = false;
    int32_t PresetsListMode = 1, CurrentBrowserState = 0, CPUMeterSpeed = 20, EEKbViewMode = 0,
            TimeIndicatorVis = 1;
    std::u16string KbPianoName = u"Layout Piano";

    // Control values of controls not built yet, by name: only those that were stored.
    std::map<std::u16string, int32_t> KeptControlValues;
};

// The one made last, while it lives; nullptr before and after.
extern TAppSettings* AppSettings;
