#pragma once
// The one way in for sample files: the loader is picked by the file's extension, runs under a
// progress text, and a slice grid beside the file is applied afterwards.
#include <cstdint>
#include <string>

#include "Units/audio/SmpLoader_Render.h"

class TWAVSample;

// Sample file types; the channel-only kinds (XI to speech) are rendered or decoded for channels.
enum : int32_t {
    SFT_None = -1, SFT_WAV = 0, SFT_XI = 1, SFT_SynthPreset = 2, SFT_VaziZozur = 3, SFT_Speech = 4,
    SFT_REX = 5, SFT_MP3 = 6, SFT_AIFF = 7, SFT_Ogg = 8, SFT_WavPack = 9, SFT_FLAC = 10,
};

// The channel's settings for the kinds it renders; the preset record gets the render's results.
struct TSampleRenderSettings {
    TPresetRenderInfo Preset;
    TDSParams DSParams;
};

// The audio file type of the name's extension (letter case ignored), SFT_None for anything else.
int32_t GetSampleFileType(const std::u16string& FileName);
// The same, also knowing the channel-only kinds.
int32_t GetChannelSampleFileType(const std::u16string& FileName);

// The speech loader's result while there is no speech library.
constexpr int32_t SpeechLibraryMissing = 5;

// 0 on success, -1 when the type is not one to load (nothing is done), else the loader's failure
// code. The channel-only kinds load only for a caller that gives its render settings.
int32_t LoadSampleFile(TWAVSample& Sample, const std::u16string& FileName,
                       TSampleRenderSettings* RenderSettings = nullptr);

// Sets the thread's progress text to Verb, ": " and the lower-case file name, and reports it.
void ShowLoadingText(const std::string& Verb, const std::u16string& FileName);
