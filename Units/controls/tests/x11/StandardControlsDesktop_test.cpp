#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Units/controls/Edit.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Panel.h"
#include "platform/win/CodePage.h"
#include "testing/GoldenPng.h"
#include "testing/OutsideTools.h"

// A plain form of a lowered panel with a label, a one-line edit, a default button and a report
// list shows on the server as the headless core composes it (the picture is written for review);
// text typed with xdotool reaches the edit and Enter clicks the default button.
TEST(StandardControlsDesktop, APlainFormShowsAsComposedAndTypingReachesTheEdit)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& Panel = Kit.Place<TPanel>({10, 10, 390, 290}, nullptr);
    Panel.SetBevelOuter(bvLowered);
    auto* Label = new TLabel(&Panel);
    Label->SetParent(&Panel);
    Label->SetBounds(10, 12, 60, 17);
    Label->SetCaption(u"Find");
    auto* Edit = new TEdit(&Panel);
    Edit->SetParent(&Panel);
    Edit->SetBounds(80, 10, 180, 21);
    auto* Ok = new TButton(&Panel);
    Ok->SetParent(&Panel);
    Ok->SetBounds(290, 8, 75, 25);
    Ok->SetCaption(u"OK");
    Ok->SetDefault(true);
    int32_t Clicks = 0;
    Ok->OnClick = [&](TObject&) { ++Clicks; };
    auto* List = new TListView(&Panel);
    List->SetParent(&Panel);
    List->SetBounds(10, 45, 360, 220);
    List->SetCheckboxes(true);
    for (const char16_t* Caption : {u"F", u"Name", u"Vendor"})
        List->Columns().Add().Caption = Caption;
    List->Columns()[0].SetWidth(25);
    List->Columns()[1].SetWidth(150);
    List->Columns()[2].SetWidth(150);
    for (const char16_t* Name : {u"Delay", u"Echo", u"Reverb"}) {
        TListItem& Item = List->Items().Add();
        Item.SubItems = {Name, u"Studio"};
    }
    List->Items()[1].SetChecked(true);
    List->SetItemIndex(2);
    ASSERT_TRUE(Kit.Shown());

    const TRect Area = TDesktopKit::HostBounds;
    std::vector<uint32_t> Screen, Composed;
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        const int32_t W = Area.Right - Area.Left;
        // The panel's bevel and the button's frame, which have no text on them.
        for (size_t At : {size_t(10) * W + 100, size_t(18) * W + 300})
            if ((Screen[At] & 0xFFFFFF) != (Composed[At] & 0xFFFFFF))
                return false;
        return true;
    };
    EXPECT_TRUE(x11test::PumpUntil(Agrees));
    int32_t Off = 0;
    for (size_t i = 0; i < Screen.size(); ++i)
        if (!NearColor(Screen[i], Composed[i], 1, 3))
            ++Off;
    EXPECT_EQ(Off, 0);
    // The server's pixels carry no alpha.
    for (uint32_t& P : Screen)
        P |= 0xFF000000u;
    const std::string Review = std::string(VN_BUILD_TREE) + "StandardControlsDesktop.png";
    std::ofstream(Review, std::ios::binary) << EncodePng(reinterpret_cast<const uint8_t*>(Screen.data()),
                                                         (Area.Right - Area.Left) * 4, Area.Right - Area.Left,
                                                         Area.Bottom - Area.Top);
    RecordProperty("review", Review);

    // The host's client area starts at the screen's (0, 100): the edit's middle is at (100, 130).
    ASSERT_TRUE(Kit.User("mousemove 150 130 click 1", [&] { return Edit->Focused(); }));
    EXPECT_TRUE(Kit.User("type --delay 30 Plugin", [&] { return Edit->Text() == u"Plugin"; }))
        << Utf16ToUtf8(Edit->Text());
    // Dialog keys take the application's loop, where the key chain runs.
    x11test::RunOnDisplay("xdotool key Return");
    EXPECT_TRUE(x11test::WaitUntil([&] { Application->ProcessMessages(); return Clicks == 1; }, 5000));
}
