/*
 * Formats the sample sheet's file line and hint texts. Each function works from its arguments
 * alone and keeps no state.
 */
#include "Units/host/engine/PluginSampleText.h"

#include <cmath>
#include <cstdio>

#include "engine/channels/ChannelSampleLoad.h"

namespace {

constexpr char16_t FileExtGlyph = u'\uE5A0';
constexpr int32_t TwoBeats = 384;

std::u16string Widened(const std::string& S) { return std::u16string(S.begin(), S.end()); }

} // namespace

std::u16string SampleFileLineText(const std::u16string& FileName)
{
    if (FileName.empty())
        return NoFileName;
    const size_t Slash = FileName.find_last_of(u"/\\");
    const std::u16string Name = Slash == std::u16string::npos ? FileName : FileName.substr(Slash + 1);
    // Searched after the folder is cut off, so dots in folder names do not count. "beat.120.wav"
    // splits before "wav".
    const size_t Dot = Name.find_last_of(u'.');
    if (Dot == std::u16string::npos)
        return Name;
    return Name.substr(0, Dot) + FileExtGlyph + Name.substr(Dot + 1);
}

std::u16string StretchTempoText(int32_t StretchTime, int32_t Length, double SampleRate, double MixingRate)
{
    if (StretchTime < TwoBeats || MixingRate <= 0)
        return {};
    const double Frames = std::round(Length * SampleRate / MixingRate);
    if (Frames <= 0)
        return {};
    // The factor is 60 / 192, from 1/192 beats to beats per minute: 768 over 88200 frames with
    // both rates at 44100 gives 120.
    const auto Tempo = int64_t(std::llround(StretchTime * MixingRate * 0.3125 / Frames));
    if (Tempo < 60 || Tempo > 240)
        return u"Unrealistic tempo";
    return u"Original clip is " + Widened(std::to_string(Tempo)) + u" BPM";
}

std::u16string PitchShiftText(int32_t Cents)
{
    // to_string writes a minus itself, so only the plus is added.
    std::string S = (Cents > 0 ? "+" : "") + std::to_string(Cents) + " cent";
    if (Cents != 0)
        S += "s";
    return Widened(S);
}

std::u16string StretchMulText(int32_t Value)
{
    char Text[32];
    // Dividing by 100.0 keeps the hundredths: 12345 becomes "123.45%".
    std::snprintf(Text, sizeof Text, "%.2f%%", Value / 100.0);
    return Widened(Text);
}
