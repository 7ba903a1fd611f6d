#include <gtest/gtest.h>

#include "platform/win/Monitors.h"
#include "platform/x11/GdkDisplayFacts.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace gdkdisplays_test {

using namespace x11test;

TEST(GdkDisplays, LogicalPixelsPerInchFollowXftDpiAsItChanges)
{
    VN_REQUIRE_X11("xrdb");
    RunOnDisplay("echo 'Xft.dpi: 144' | xrdb -merge");
    EXPECT_TRUE(PumpUntil([] { return LogicalPixelsPerInch() == 144; }));
    RunOnDisplay("echo 'Xft.dpi: 96' | xrdb -merge");
    EXPECT_TRUE(PumpUntil([] { return LogicalPixelsPerInch() == 96; }));
}

TEST(GdkDisplays, XftDpiIsReadFromResourceText)
{
    EXPECT_EQ(gdkdesk::XftDpiOf("Xft.antialias:\t1\nXft.dpi:\t120\n"), 120u);
    EXPECT_EQ(gdkdesk::XftDpiOf("Xft.dpi: 95.6"), 96u);
    EXPECT_EQ(gdkdesk::XftDpiOf("Xcursor.size: 24\n"), 0u);
    EXPECT_EQ(gdkdesk::XftDpiOf("Xft.dpi: -3\n"), 0u);
}

} // namespace gdkdisplays_test
