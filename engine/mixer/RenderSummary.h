#pragma once
// The render dialog's live summary: the bit-rate tables of its sliders, the estimate of the
// disk space a render takes, the length and time texts and the window's caption.
#include <array>
#include <cstdint>
#include <string>

class TSongState;

// kbps by slider value.
inline constexpr std::array<int32_t, 14> MP3BitRates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
inline constexpr std::array<int32_t, 16> OggBitRates{32,  40,  48,  56,  64,  80,  96,  112,
                                                     128, 160, 192, 224, 256, 320, 350, 450};

// The dialog's choices the summary depends on.
struct TRenderChoice {
    bool WAV = true, MP3 = false, OGG = false, FLAC = false, MID = false;
    int32_t WAVFormat = 0;  // the WAV box's item: 0 16-bit, 1 24-bit, 2 32-bit float
    int32_t MP3Rate = 9, OggRate = 9;  // slider values
    int32_t Files = 1;
};

// In kilobytes; FLAC and MIDI files are not counted.
int64_t RenderDiskKb(const TSongState& Song, int32_t Ticks, const TRenderChoice& Choice);
// "Length: 2 bars\t\tTotal time: 0'05''\t\tDisk space: 862Kb"
std::u16string RenderInfoText(const TSongState& Song, int32_t Ticks, const TRenderChoice& Choice);
// Minutes and two-digit seconds of a time in ms: 2'05''.
std::u16string SongTimeText(double MS);
// "Рендеринг в  " + the symbol, the base name and the chosen formats' extensions; or, rendering
// mixer tracks, their count.
std::u16string RenderCaption(const std::u16string& FileName, const TRenderChoice& Choice, bool MixerRendering);
