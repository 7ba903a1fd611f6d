/*
 * Checks what InitDispMetrics makes of the shared settings, once with none stored and once with a
 * full set. Each test opens a TGuiServicesScope, prepares globals or stored values, calls
 * InitDispMetrics and then reads the global settings and the four display metrics. The results are
 * process-wide globals, so the tests set what they depend on first.
 */
#include "Units/gui/SharedGUISettings.h"

#include <gtest/gtest.h>

#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "platform/win/Registry.h"

namespace {

void WriteSharedSetting(const char16_t* Name, int32_t Value)
{
    TQuickRegIniFile Ini;
    Ini.WriteInteger(SharedGUISettingsKey, Name, Value);
}

} // namespace

TEST(SharedGUISettings, MissingValuesTakeTheirDefaults)
{
    TGuiServicesScope Scope;
    // Start values differ from the expected defaults, for example 5 against 128, so a setting that
    // was never written would show up. InputDeviceType is the exception, since it has to survive.
    FancyAnimationsLevel = 0;
    AnimSmoothingFactor = 5;
    PPIFlags = 0;
    InputDeviceType = 2; // the current setting stays
    SharedShowHints = false;

    InitDispMetrics();
    EXPECT_TRUE(SharedShowHints);
    EXPECT_EQ(FancyAnimationsLevel, 2);
    EXPECT_EQ(AnimSmoothingFactor, 128);
    EXPECT_EQ(PPIFlags, 1);
    EXPECT_EQ(InputDeviceType, 2);
    EXPECT_EQ(PPISettings.Cursors, 0);
    for (TDispMetrics* M : {MainDispMetrics, PopupsDispMetrics, ToolbarsDispMetrics, RoundedDispMetrics}) {
        EXPECT_EQ(M->PPI, 96);
        EXPECT_EQ(M->TruePPI, 96); // the headless monitor's raw PPI
    }
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(SharedGUISettings, StoredValuesApplyAndAMainPPIOverTheLimitIsClipped)
{
    TGuiServicesScope Scope;
    WriteSharedSetting(u"Input device type", 2);
    WriteSharedSetting(u"Fancy animations", 3);
    WriteSharedSetting(u"Smoothing factor", 0);
    WriteSharedSetting(u"Main PPI", 240);
    WriteSharedSetting(u"Popups PPI", 120);
    WriteSharedSetting(u"Cursors PPI", 192);
    WriteSharedSetting(u"Rounded PPI", 100);
    WriteSharedSetting(u"True PPI", 110);
    WriteSharedSetting(u"PPI flags", 0);
    WriteSharedSetting(u"Show hints", 0);
    // Another tool's number: read as missing, the default stays.
    HKEY Key = nullptr;
    // Written past WriteSharedSetting on purpose, to get a binary REG_DWORD under a name that
    // InitDispMetrics reads.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, SharedGUISettingsKey, KEY_ALL_ACCESS, &Key), ERROR_SUCCESS);
    const uint32_t Dword = 288;
    RegSetValueEx(Key, u"Toolbars PPI", REG_DWORD, &Dword, sizeof Dword);
    RegCloseKey(Key);
    int32_t CursorsMade = 0;
    CreateGlyphCursorsHook = [&] { ++CursorsMade; };

    InitDispMetrics();
    EXPECT_EQ(InputDeviceType, 2);
    EXPECT_EQ(CursorsMade, 1); // at start-up only: the stored device type keeps the cursors
    EXPECT_EQ(FancyAnimationsLevel, 3);
    EXPECT_EQ(AnimSmoothingFactor, 0);
    EXPECT_EQ(AnimSmoothingCoef, 1.0f);
    EXPECT_FALSE(SharedShowHints);
    // Puts the global back on, since this test's stored 0 turned it off.
    SharedShowHints = true;
    EXPECT_EQ(PPISettings.Cursors, 192);
    EXPECT_EQ(PPISettings.Toolbars, 0);
    EXPECT_EQ(MainDispMetrics->PPI, 192); // 240 cut to 202 on a 1080-high desktop
    EXPECT_EQ(PopupsDispMetrics->PPI, 120);
    // With its own value rejected, the toolbar PPI equals the clipped main PPI of 192, not the 288
    // written above.
    EXPECT_EQ(ToolbarsDispMetrics->PPI, 192);
    // 100 was stored, yet 96 is expected here, while the true PPI below keeps its uneven 110.
    EXPECT_EQ(RoundedDispMetrics->PPI, 96);
    EXPECT_EQ(MainDispMetrics->TruePPI, 110);
    EXPECT_EQ(MainDispMetrics->PixelSize, 1.0f); // half of the scaling 2
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
}
