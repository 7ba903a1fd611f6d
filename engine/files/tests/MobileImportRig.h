#pragma once
// A headless project with a program folder that holds the mobile-edition data files (the
// template saved by our writer, effect states), a song folder with instrument definitions, a
// recording of the import's window calls, and effect plugins that log their parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define VN_PLUG_NAME "Mobile import test"
#include "Units/host/tests/plugins/TestPlug.h"
#include "engine/channels/RecordLinks.h"
#include "engine/channels/SongRecording.h"
#include "engine/files/MobileImportLinks.h"
#include "engine/files/tests/StateRig.h"
#include "engine/files/tests/VNMobileBuilder.h"
#include "engine/mixer/PluginRacks.h"

struct TMobileParamCall {
    int32_t Index, Value, Flags;
    bool operator==(const TMobileParamCall&) const = default;
};

// A native plugin that keeps every parameter set on it.
class TMobileLoggingPlug : public TTestPlug {
public:
    explicit TMobileLoggingPlug(std::vector<TMobileParamCall>& Log) : TTestPlug(nullptr, 0, 0, 16), FLog(Log) {}
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        FLog.push_back({Index, Value, RECFlags});
        return Value;
    }

private:
    std::vector<TMobileParamCall>& FLog;
};

// Makes a slot or channel plugin native with a logging instance; the slot frees it on closing.
void MakeMobileLoggingPlugin(TDSPPlugin& Plugin, std::vector<TMobileParamCall>& Log, const std::u16string& UID);

class TRecordingMobileImportLinks : public TMobileImportLinks {
public:
    int32_t NewProject(const std::u16string& TemplateFileName, TStateModel& Model) override;
    void ShowHint(const std::u16string& Text) override;
    void SetTempoControl(int32_t Value) override { Calls.push_back("Tempo " + std::to_string(Value)); }
    void SetMetronomeButton(bool Down) override { Calls.push_back("Metronome " + std::to_string(Down)); }
    void SelectPPQChoice(int32_t Index) override { Calls.push_back("PPQ choice " + std::to_string(Index)); }
    void AfterEdition() override;
    void RefreshProjectWindows() override;
    // A state file puts a logging plugin into the track's next slot; one named in MissingStates
    // reports its plugin missing instead.
    int32_t LoadFXTrackState(TStateModel& Model, int32_t Track, const std::u16string& FileName) override;
    TDSPPlugin* LastSlotPlugin(TStateModel& Model, int32_t Track) override;

    bool Cancel = false;
    std::vector<std::string> MissingStates;
    std::vector<std::string> Calls;
    std::vector<std::pair<int32_t, std::string>> TrackStates; // track, state file name
    std::vector<TMobileParamCall> ParamLog;
    TPICriticalSection* MixLock = nullptr; // the calls note whether it is held

private:
    std::vector<std::unique_ptr<TExPlugin>> FSlotPlugins[FXTrackCount];
};

// Channel samples ending in ".bst" open a logging plugin in the channel.
class TMobileImportEngineEvents : public TStateEngineEvents {
public:
    void LoadChannelSample(TPublicChannel& Chan, const std::u16string& FileName) override;
    std::vector<TMobileParamCall> ChannelParamLog;
};

struct TMobileImportRig : TStateProgramFolder, TStateRig {
    TMobileImportRig();

    // An ".INI" definition in the song folder; with Preset also its ".bst" sampler preset.
    void AddInstrument(uint32_t ID, const std::string& Name, bool Preset = false);
    // A file in the song folder (or below the program's mobile data folder with Data true).
    std::u16string WriteFile(const std::string& Name, const std::vector<uint8_t>& Bytes, bool Data = false);
    void Import(const std::vector<uint8_t>& Song, const std::string& Name = "My song.vnm");

    // The notes of a pattern as (time, key, length, velocity, pan) per note, and the playlist
    // clips as (track, pattern).
    struct Note {
        int32_t Time, Key, Length, Velocity, Pan;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> PatternNotes(int32_t PatNum);
    std::vector<std::pair<int32_t, int32_t>> PlaylistClips();
    TPublicChannel& Channel(int32_t Index) { return *Channels.Rack.ChanList.GetChannel(Index); }

    std::string SongFolder;
    TMobileImportEngineEvents ImportEngine;
    TStateModel ImportModel{Song, Patterns, Channels.Rack, MainWindow, Controllers, Editor,
                            Settings, ImportEngine, &Steps, &Finish, &Mixer};
    TRecordingRecordLinks RecordLinks;
    TSongRecording Recording{Patterns, Channels.Rack, RecordLinks};
    TRecordingMobileImportLinks Links;
};

// The shipped template "Velvona Mobile/song.vnp": an empty project whose mixer tracks 1 to 4 are
// named for the buses the import routes to.
void SaveMobileTemplate(const std::u16string& FileName);

// One chunked song track: "TINF" with its notes.
void AddMobileTrack(MobileSong& Song, const MobileSong::Info& Info, const std::vector<MobileSong::Note>& Notes = {});
