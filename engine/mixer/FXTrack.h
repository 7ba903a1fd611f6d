#pragma once
// A mixer track: its kind and look, levels, EQ, sends and the tables derived from them, direct
// device input and output, recording state, meter and ten effect slots. The movable part is
// TFXTrackState (moving tracks moves it); the buffer lock and the view on the mix block stay
// with the index.
#include "Units/audio/AudioMeter.h"
#include "Units/base/Relaxed.h"
#include "Units/audio/DelayLine.h"
#include "Units/audio/FilterEx.h"
#include "Units/audio/SoundProcs.h"
#include "engine/mixer/MixBlock.h"
#include "platform/elastique/ElastiqueStretch.h"
#include "platform/win/PICriticalSection.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPluginRack;
class TLocalRenderer;
class TParallelFileStream;

inline constexpr int32_t FXSlotCount = 10;
inline constexpr int32_t MasterFXTrack = 0;
inline constexpr int32_t LastInsertFXTrack = 103;
inline constexpr int32_t CurrentFXTrackView = 104;  // shows the current track
inline constexpr int32_t FXEQBandCount = 3;
// A new track's band frequency (90 Hz) and width.
inline constexpr int32_t FXDefaultEQFreq = 5777;
inline constexpr int32_t FXDefaultEQBW = 17500;
inline constexpr int32_t DefaultFXTrackColor = 0x716C63;
inline constexpr int32_t FXUnityLevel = 12800;
inline constexpr int32_t FXMaxLevel = 16000;

enum : int32_t { FXTrackMaster = 0, FXTrackInsert = 1, FXTrackCurrentView = 3 };

struct TFXRouteSend {
    int32_t Vol_I = 0;  // 0..16000, 12800 unity; a send at 0 still orders its tracks
    TRelaxed<bool> Active = false;
};

struct TFXRouteItem {
    int32_t TrackNum = 0;
    float Vol = 0;      // linear gain
    float LastVol = 0;  // the previous slice's
};

struct TFXEQBand {
    int32_t Level = 0;   // hundredths of a dB, -1800..1800
    int32_t Freq = 0;    // 0..65536, logarithmic
    int32_t BW = 0;      // 0..65536
    int32_t TailLeft = 0;  // -1 while Level is not 0; else samples the band still runs
    TFilterExParams Filter;
};

// Called with the track number after the track's processing of a slice, sends included.
using TFXTrackMixProc = std::function<void(int32_t TrackNum)>;

struct TFXTrackState {
    int32_t TrackType = FXTrackInsert;
    std::u16string Name;  // empty: the default name
    int32_t Color = DefaultFXTrackColor;  // 0x00BBGGRR
    int32_t IconIndex = 0;
    TRelaxed<bool> Enabled = true;  // solo writes it without the lock
    bool Selected = false;
    bool Separator = false;
    uint8_t DockSide = 1;  // 0 left, 1 middle, 2 right
    TFXTrackMixProc MixProc;
    int32_t MixTrackNum = -1;
    float DelayMS = 0;
    bool DelayPost = true;
    int32_t FinalDelayS = 0;
    std::unique_ptr<TBasicDelay_32FS> DelayLine;
    TFXEQBand EQBandParams[FXEQBandCount];
    int32_t EQActive = 0;
    int32_t OutputChanNum = -1;
    int32_t OldOutputChanNum = -1;
    int32_t AsioOutBufferNum = -1;
    TVSTInput TempOutput{nullptr, nullptr};
    int32_t InputChanNum = -1;
    int32_t OldInputChanNum = -1;
    std::vector<int32_t> AsioInBufferNum;
    TVSTInput TempInput{nullptr, nullptr};
    TLocalRenderer* Renderer = nullptr;
    bool WantTP = true;
    std::string WAVFileName;
    TParallelFileStream* WAVStream = nullptr;  // owned by the recording while it runs
    int32_t WAVFormat = 0;
    int32_t WFFrameSize = 0;
    int32_t DataChunkPos = 0;
    int32_t SilenceToAdd = 0;
    bool RecEnabled = false;
    std::string RecWAVFileName;
    int32_t RecStartTime = -1;
    int32_t RecPrecount = 0;
    int32_t RecPostcount = 0;
    int32_t RecLatency = 0;
    int64_t RecDataRoom = 0;             // data bytes the file takes before the WAV size limit
    TRelaxed<bool> RecFileFull = false;  // set by the audio thread at that limit
    std::u16string RecFailure;           // the file's write failure, until it is shown
    int32_t Vol = FXUnityLevel;
    int32_t Pan = 0;        // -6400..6400
    int32_t StereoSep = 0;  // -64..64
    bool FlipY = false;
    bool ReverseStereo = false;
    TVolTable GoalVolT;
    std::array<TFXRouteSend, FXTrackCount> RouteSends;
    std::vector<TFXRouteItem> RouteItems;
    std::vector<int32_t> RouteInTracks;   // the track, then every track sending to it
    std::vector<int32_t> RouteOutTracks;  // the track, then every track it sends to
    TAudioMeter AudioMeter;
    TPluginRack* PluginsT[FXSlotCount] = {};
    // Slots with an opened, enabled plugin that produces audio; changed under the mixer lock.
    std::vector<TPluginRack*> EnabledPluginsT;
    bool HasPlugins = false;
    TRelaxed<bool> EnablePlugins = true;
    int32_t LinkStartValue = 0;
    TRelaxed<int32_t> Used = 0;  // 2: something was rendered into it this slice
    int32_t UsedReset = 0;
    bool Filled = false;
};

struct TFXTrack : TFXTrackState {
    // Taken by whoever adds audio into the track's buffer from another thread.
    TPICriticalSection BufferLock;
    TTrackMixBuffers* MixBuffers = nullptr;  // this index's entry of the mix block

    float* Buffer() const { return MixBuffers ? MixBuffers->Buffer : nullptr; }
    float* SumBuffer() const { return MixBuffers ? MixBuffers->SumBuffer : nullptr; }
    void LockBuffer() { BufferLock.Enter(); }
    void UnlockBuffer() { BufferLock.Leave(); }
    bool IsSelected() const { return Selected; }
    bool IsEnabled() const { return Enabled; }
};
