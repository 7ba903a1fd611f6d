#pragma once
// Texts of the plugin window's sample sheet.
#include <cstdint>
#include <string>

// The file line: name without folder and extension, the separator glyph, the extension
// (without its dot); "(нет) " for no file.
std::u16string SampleFileLineText(const std::u16string& FileName);
// The original tempo that a stretch time (1/192 beats) implies for a sample of Length frames at
// SampleRate played at MixingRate; empty below two beats or for an empty sample.
std::u16string StretchTempoText(int32_t StretchTime, int32_t Length, double SampleRate, double MixingRate);
// "+150 cents", "-1 cents", "0 cent".
std::u16string PitchShiftText(int32_t Cents);
// The stretch multiplier as a percentage with two decimals: 10000 -> "100.00%".
std::u16string StretchMulText(int32_t Value);
