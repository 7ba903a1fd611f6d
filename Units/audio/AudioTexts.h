#pragma once
// Texts of levels, pans and pitches for hints and displays. Numbers are fixed-point with "." as
// the decimal separator, from their 15 significant digits.
#include <cstdint>
#include <string>

std::u16string BalanceToText(double X);     // "Centered", "25% left", "40% right"
std::u16string SeparationToText(double X);  // "Original", "25% merged", "25% separated"
std::u16string VolToDBText(double V);       // "-6.02dB  0.50"
std::u16string DBToText(double D);          // "-6.00dB  0.50"
std::u16string FloatToPercentText(double X);
// Unit -1 octave, 0 semitone, 1 cent, 2 Hz.
std::u16string PitchToText(double X, int32_t Unit, int32_t Digits);
