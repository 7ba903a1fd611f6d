/*
 * Checks that the mixer's view options survive saving and loading, and that loading falls back to
 * defaults for values that are missing or out of range. Each test declares its temporary home
 * first, so the settings are opened after it and closed before it goes away.
 */
#include "engine/mixer/MixerViewSettings.h"

#include "Units/base/QuickRegIniFile.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

namespace {

constexpr char16_t MixerSettingsKey[] = u"Software\\Quorvane\\Velvona 12";

// Compares field by field, so an option added to the view settings has to be added here too, or
// the tests will not notice its loss.
void ExpectSameView(const TMixerOptions& A, const TMixerOptions& B)
{
    EXPECT_EQ(A.FXViewMode, B.FXViewMode);
    EXPECT_EQ(A.NamesOnTop, B.NamesOnTop);
    EXPECT_EQ(A.InspectorOnLeft, B.InspectorOnLeft);
    EXPECT_EQ(A.WaveformView, B.WaveformView);
    EXPECT_EQ(A.ShowStereo, B.ShowStereo);
    EXPECT_EQ(A.ShowSharedPanel, B.ShowSharedPanel);
    EXPECT_EQ(A.CompactSlots, B.CompactSlots);
    EXPECT_EQ(A.ShowCables, B.ShowCables);
    EXPECT_EQ(A.LargeEQ, B.LargeEQ);
    EXPECT_EQ(A.LinesBetweenTracks, B.LinesBetweenTracks);
    EXPECT_EQ(A.ColorfulMixer, B.ColorfulMixer);
}

} // namespace

TEST(MixerViewSettings, DefaultsWhenMissingOrOutOfRange)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Settings(MixerSettingsKey);
    TMixerOptions Options;
    // Starting from values other than the defaults shows that loading overwrites them when nothing
    // is stored.
    Options.FXViewMode = 4;
    Options.ShowStereo = false;
    Options.ColorfulMixer = 3;
    LoadMixerViewSettings(Settings, Options);
    ExpectSameView(Options, TMixerOptions{});
    EXPECT_EQ(Options.FXViewMode, 0);
    EXPECT_TRUE(Options.ShowStereo && Options.ShowSharedPanel && Options.ShowCables && Options.LinesBetweenTracks);
    EXPECT_EQ(Options.ColorfulMixer, 1);

    // A value out of range gives the default and not the nearest allowed one: 9 turns into 0,
    // although 5 is accepted below.
    Settings.WriteInteger(u"General", u"FXViewMode", 9);
    Settings.WriteInteger(u"General", u"ColorfulMixerLvl", -2);
    LoadMixerViewSettings(Settings, Options);
    EXPECT_EQ(Options.FXViewMode, 0);
    EXPECT_EQ(Options.ColorfulMixer, 1);
}

TEST(MixerViewSettings, AllElevenRoundTrip)
{
    vntest::TTempVelvonaHome Home;
    TMixerOptions Written;
    Written.FXViewMode = 5;
    Written.NamesOnTop = true;
    Written.InspectorOnLeft = true;
    Written.WaveformView = true;
    Written.ShowStereo = false;
    Written.ShowSharedPanel = false;
    Written.CompactSlots = true;
    Written.ShowCables = false;
    Written.LargeEQ = true;
    Written.LinesBetweenTracks = false;
    Written.ColorfulMixer = 3;
    {
        // The inner scope closes the writer before the reader opens.
        TQuickRegIniFile Settings(MixerSettingsKey);
        SaveMixerViewSettings(Settings, Written);
    }
    TQuickRegIniFile Settings(MixerSettingsKey);
    // Reading by key name fixes the stored names as well; the -1 tells a missing key from a stored
    // 0.
    EXPECT_EQ(Settings.ReadInteger(u"General", u"TracksRight", -1), 1);
    EXPECT_EQ(Settings.ReadInteger(u"General", u"ViewPPanel", -1), 0);
    TMixerOptions Read;
    LoadMixerViewSettings(Settings, Read);
    ExpectSameView(Read, Written);
}
