/*
 * Loads and saves the mixer window's view options, walking one table of keys and fields in both
 * directions so that the two stay in step, with the two numeric options handled apart because they
 * need a range check.
 */
#include "engine/mixer/MixerViewSettings.h"

#include "Units/base/QuickRegIniFile.h"

#include <algorithm>

namespace {

constexpr char16_t ViewSection[] = u"General";

struct TViewFlag {
    const char16_t* Name;
    bool TMixerOptions::*Field;
};

constexpr TViewFlag ViewFlags[] = {
    {u"NamesTop", &TMixerOptions::NamesOnTop},       {u"TracksRight", &TMixerOptions::InspectorOnLeft},
    {u"ViewWave", &TMixerOptions::WaveformView},     {u"ViewSS", &TMixerOptions::ShowStereo},
    {u"ViewPPanel", &TMixerOptions::ShowSharedPanel}, {u"CompPlugList", &TMixerOptions::CompactSlots},
    {u"ViewCables", &TMixerOptions::ShowCables},     {u"MaxEQ", &TMixerOptions::LargeEQ},
    {u"MixerVerticalLines", &TMixerOptions::LinesBetweenTracks},
};

} // namespace

void LoadMixerViewSettings(TQuickRegIniFile& Settings, TMixerOptions& Options)
{
    // A missing key falls back to these fresh defaults, not to what Options held before the call.
    const TMixerOptions Defaults;
    const int32_t Mode = Settings.ReadInteger(ViewSection, u"FXViewMode", Defaults.FXViewMode);
    // An out-of-range number is replaced, not clamped: a stored 6 gives the default 0, not 5.
    Options.FXViewMode = Mode >= 0 && Mode <= 5 ? Mode : Defaults.FXViewMode;
    // Any stored number but 0 reads as true; saving writes 1 or 0.
    for (const TViewFlag& Flag : ViewFlags)
        Options.*Flag.Field = Settings.ReadInteger(ViewSection, Flag.Name, Defaults.*Flag.Field) != 0;
    const int32_t Level = Settings.ReadInteger(ViewSection, u"ColorfulMixerLvl", Defaults.ColorfulMixer);
    Options.ColorfulMixer = Level >= 0 && Level <= 3 ? Level : Defaults.ColorfulMixer;
}

void SaveMixerViewSettings(TQuickRegIniFile& Settings, const TMixerOptions& Options)
{
    Settings.WriteInteger(ViewSection, u"FXViewMode", Options.FXViewMode);
    for (const TViewFlag& Flag : ViewFlags)
        Settings.WriteInteger(ViewSection, Flag.Name, Options.*Flag.Field ? 1 : 0);
    Settings.WriteInteger(ViewSection, u"ColorfulMixerLvl", Options.ColorfulMixer);
}
