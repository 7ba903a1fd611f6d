#pragma once
// Samples rendered by outside libraries: synth presets (".SYN") through the preset renderer and
// VaziZozur patches (".DS") through the drum-synth renderer. Each library is loaded on first use
// and kept; while it is missing, each load answers -1 and the next one tries again.
#include <cstddef>
#include <cstdint>
#include <string>

class TWAVSample;

// Progress callback of the preset renderer: the user pointer (the record), position, total.
using TRenderProgressProc = void (*)(void* User, int32_t Position, int32_t Total);

// The record exchanged with the preset renderer, laid out as the library reads it.
#pragma pack(push, 1)
struct TPresetRenderInfo {
    int32_t Size = 0;              // in: the record size value
    uint32_t Flags = 0;            // out: PRF_RiffBars
    int16_t* Buffer = nullptr;     // out: stereo 16-bit at 44100 Hz, owned by the library
    int32_t ValueCount = 0;        // out: 16-bit values rendered (two per frame)
    uint8_t Unused[4] = {};
    int32_t Note = -1;             // in: note to render; out: the render's base note
    int32_t Tempo = 120;           // in: BPM (30..240); out: the render's tempo
    int32_t Riff = 0;              // in: riff switch; out: riff length in bars
    TRenderProgressProc Callback = nullptr;
    void* User = nullptr;
    int32_t LastStep = -1;
};
#pragma pack(pop)
static_assert(offsetof(TPresetRenderInfo, Note) == 24 && offsetof(TPresetRenderInfo, Callback) == 36 &&
              offsetof(TPresetRenderInfo, LastStep) == 52 && sizeof(TPresetRenderInfo) == 56);
constexpr int32_t PresetRenderInfoSizeValue = 48;
constexpr uint32_t PRF_RiffBars = 4; // the render is a tempo-synced riff of Riff bars

// A channel's VaziZozur settings.
struct TDSParams {
    int32_t Tune = 60; // MIDI note; 60 is the patch's own pitch
    float Tone = 1, Overtone = 1, Noise = 1, NoiseBand = 1, Time = 1;
};

// Installed by the main window: shows the thread's progress text with a mark per step.
extern TRenderProgressProc RenderProgressCallback;

// Results besides 0 and -1 (library missing).
enum : int32_t { DS_NothingRendered = 5, SYN_PresetNotLoaded = 10, SYN_RenderFailed = 11 };

// File names are 8-bit text.
int32_t LoadSynthPresetSample(const std::string& FileName, TWAVSample& Sample, TPresetRenderInfo& Info);
int32_t LoadVaziZozurSample(const std::string& FileName, TWAVSample& Sample, const TDSParams& Params);

// The bound entry points; a null handle: not loaded yet.
struct TPresetRendererLibrary {
    void* Handle = nullptr;
    uint32_t (*CreatePreset)() = nullptr;
    void (*DeletePreset)(uint32_t Preset) = nullptr;
    uint8_t (*LoadPreset)(uint32_t Preset, const char* FileName) = nullptr;
    uint8_t (*GenPreset)(uint32_t Preset, TPresetRenderInfo* Info) = nullptr;
};
struct TDrumSynthLibrary {
    void* Handle = nullptr;
    int32_t (*DS2Mem)(const char* FileName, void** Scratch, float Tone, float Overtone, float Noise,
                      float NoiseBand, float Tune, float Time) = nullptr;
    void (*DS2Buf)(int32_t Count, int16_t* Dest) = nullptr;
};
extern TPresetRendererLibrary PM2WAV;
extern TDrumSynthLibrary DS2WAV;
