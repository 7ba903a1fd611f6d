#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/QuickStringGrid.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Component.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

namespace {

// An editable grid of 3 columns of 60 and 5 rows, as a form leaves it.
class TDesktopGrid : public TQuickStringGrid {
public:
    TDesktopGrid() : TQuickStringGrid(nullptr)
    {
        TLoadingBracket Loading(*this);
        SetColor(TColor(0xF4F4F4));
        SetTabStop(true);
        SetOptions(goEditing);
        SetColCount(3);
        SetRowCount(5);
        SetFixedRows(1);
        for (int32_t C = 0; C < 3; ++C)
            SetColWidths(C, 60);
    }
};

} // namespace

// In a real window a cell is clicked, Return opens its field, a word is typed with xdotool and
// another cell clicked: the word is in the first cell, and the server shows the grid as the
// headless core composes it.
TEST(StringGridDesktop, AWordTypedIntoACellStaysThereAndShowsAsComposed)
{
    VN_REQUIRE_X11("xdotool", "xwd", "xmodmap");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& G = Kit.Place<TDesktopGrid>({20, 20, 220, 120});
    G.QuickFont().SetName("P_Normal");
    for (int32_t C = 0; C < 3; ++C)
        G.SetCells(C, 0, u"Col " + std::u16string(1, char16_t(u'A' + C)));
    ASSERT_TRUE(Kit.Shown());

    // The host's client area starts at the screen's (0, 100); cell (1, 2) spans x 80..140 and
    // y 52..68 there.
    ASSERT_TRUE(Kit.User("mousemove 110 160 click 1", [&] { return G.SelectedCell() == TPoint{1, 2} && G.Focused(); }));
    ASSERT_TRUE(Kit.User("key Return", [&] { return G.Editor() != nullptr; }));
    // A key of its own for the umlaut: xdotool would otherwise map one just for the keystroke and
    // take it back at once, and a loaded client can read the keyboard map after it is gone.
    x11test::RunOnDisplay("xmodmap -e 'keycode 232 = udiaeresis Udiaeresis'");
    EXPECT_TRUE(Kit.User("type --delay 40 Überblick",
                         [&] { return G.Editor() && G.Editor()->Text() == u"Überblick"; }))
        << (G.Editor() ? Utf16ToUtf8(G.Editor()->Text()) : std::string("no field"));
    ASSERT_TRUE(Kit.User("mousemove 170 190 click 1", [&] { return G.SelectedCell() == TPoint{2, 4}; }));
    EXPECT_EQ(G.GetCells(1, 2), u"Überblick");
    EXPECT_EQ(G.Editor(), nullptr);

    const TRect Area{TDesktopKit::HostBounds.Left + 20, TDesktopKit::HostBounds.Top + 20,
                     TDesktopKit::HostBounds.Left + 220, TDesktopKit::HostBounds.Top + 120};
    EXPECT_LE(ScreenDifferenceOnceSettled(*X11, Area), 1);
}
