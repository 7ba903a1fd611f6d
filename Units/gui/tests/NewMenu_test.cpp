#include "Units/gui/NewMenu.h"

#include <string>
#include <vector>

#include "Units/gui/tests/QuickPopupRunFixture.h"
#include "Units/base/AllTools_Color.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/tests/RecordingCachedFont.h"

namespace {

class NewMenu : public QuickPopupRunTest {
protected:
    // A bar at the top of the main form mirroring the menu's top-level items.
    TNewMenu& MakeBar(const std::vector<std::u16string>& Titles, int32_t Width = 600)
    {
        for (const std::u16string& T : Titles)
            if (TQuickMenuItem* Item = Add(Menu->Items(), T); T != u"-")
                Build(*Item, {T + u" 1", T + u" 2"});
        auto* Bar = new TNewMenu(Main);
        Bar->SetBounds(10, 20, Width, 24);
        Bar->SetParent(Main);
        Bar->SetMirrorMenu(Menu);
        Pump();
        return *Bar;
    }
    static TPoint TitlePoint(TNewMenu& Bar, int32_t I)
    {
        const TNewMenuItem& T = Bar.MenuItems()[size_t(I)];
        return Bar.ClientToScreen({(T.Left + T.Right) / 2, Bar.Height() / 2});
    }
    // The selected title, and the items the open menu shows ("-" for none).
    std::string Showing(TNewMenu& Bar)
    {
        const std::string Title = Bar.SelectedItem() < 0 ? "none" : std::to_string(Bar.SelectedItem());
        return Title + " " + (Open.empty() ? "-" : std::string(Open[0]->ParentItem->Caption.begin(), Open[0]->ParentItem->Caption.end()));
    }
    // Presses on title I, which opens its menu at once; the script runs in it.
    void PressOn(TNewMenu& Bar, int32_t I)
    {
        FeedMouseMove(TitlePoint(Bar, I));
        FeedMouseButton(VK_LBUTTON, true);
        Pump();
    }
};

} // namespace

// Each title gets its own width plus an equal share of the rest; separators take SepWidth.
TEST_F(NewMenu, TitlesFillTheWholeWidth)
{
    TRecordingFontScope Recorder;
    Recorder.Font.WidthPerChar = 20;
    struct TArrangeCase {
        std::vector<std::u16string> Titles;
        int32_t Width, FixedWidth, SepWidth;
        std::vector<std::pair<int32_t, int32_t>> Extents;
    };
    const TArrangeCase Cases[] = {
        {{u"abc", u"abcd", u"&abcde"}, 600, -1, 0, {{0, 180}, {180, 380}, {380, 600}}},
        {{u"ab", u"-", u"abc"}, 300, -1, 10, {{0, 103}, {103, 177}, {177, 300}}},
        {{u"ab", u"abcd", u"a"}, 600, 50, 0, {{0, 200}, {200, 400}, {400, 600}}},
    };
    for (const TArrangeCase& C : Cases) {
        Menu->Items().Clear();
        TNewMenu& Bar = MakeBar(C.Titles, C.Width);
        Bar.Arrange(C.FixedWidth, C.SepWidth);
        std::vector<std::pair<int32_t, int32_t>> Extents;
        for (const TNewMenuItem& T : Bar.MenuItems())
            Extents.push_back({T.Left, T.Right});
        EXPECT_EQ(Extents, C.Extents);
        delete &Bar;
    }
}

TEST_F(NewMenu, TitlesAreTheVisibleItemsInUpperCaseWithoutAmpersands)
{
    TNewMenu& Bar = MakeBar({u"&File", u"&Правка", u"View", u"R&&D"});
    Menu->Items().Items(2)->SetVisible(false);
    Bar.SetMirrorMenu(Menu);
    std::vector<std::u16string> Captions;
    for (const TNewMenuItem& T : Bar.MenuItems())
        Captions.push_back(T.Caption);
    EXPECT_EQ(Captions, (std::vector<std::u16string>{u"FILE", u"ПРАВКА", u"RD"}));
}

// A press opens the title's menu at once, below the bar or above it; Left and Right that the
// menu cannot use go round the titles past the separator; sliding onto a title switches to it.
TEST_F(NewMenu, KeysAndTheMouseMoveBetweenTitles)
{
    TNewMenu& Bar = MakeBar({u"A", u"-", u"B", u"C"});
    std::vector<std::string> Seen;
    auto Note = [&] { Seen.push_back(Showing(Bar)); };
    TMenuScript Script;
    Script.Release().Then(Note);
    for (uint16_t Key : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT})
        Script.Key(Key).Then(Note);
    Script.Then([&] { FeedMouseMove(TitlePoint(Bar, 3)); }).Then(Note);
    Script.Then([&] { FeedMouseMove(TitlePoint(Bar, 1)); }).Then(Note); // the separator
    PressOn(Bar, 0);
    EXPECT_EQ(Seen, (std::vector<std::string>{"0 A", "2 B", "3 C", "0 A", "3 C", "2 B", "0 A", "3 C", "3 C"}));
    EXPECT_EQ(Showing(Bar), "none -");
    EXPECT_FALSE(Bar.InMenu());
}

TEST_F(NewMenu, MenusOpenBelowOrAboveTheTitle)
{
    TNewMenu& Bar = MakeBar({u"A", u"B"});
    Bar.SetBounds(10, 400, 600, 24); // room above
    for (const TPopupAlign Align : {Popup_Right, Popup_Top}) {
        SCOPED_TRACE(int(Align));
        Menu->PopupAlign = Align;
        TRect Window;
        TMenuScript Script;
        Script.Release().Then([&] { Window = Open[0]->BoundsRect(); });
        PressOn(Bar, 1);
        const TPoint Title = Bar.ClientToScreen({Bar.MenuItems()[1].Left, 0});
        EXPECT_EQ(Window.Left, Title.X);
        if (Align == Popup_Top)
            EXPECT_EQ(Window.Bottom, Title.Y + 1);
        else
            EXPECT_EQ(Window.Top, Title.Y + Bar.Height() - 1);
    }
}

// Execute opens the first menu, but not while one of the bar's menus is open.
TEST_F(NewMenu, ExecuteOpensTheFirstMenuOnlyWhenNoneIsOpen)
{
    TNewMenu& Bar = MakeBar({u"A", u"B"});
    int32_t Popups = 0;
    Bar.OnPopup = [&](TObject&) { ++Popups; };
    std::vector<std::string> Seen;
    TMenuScript Script;
    Script.Key(VK_RIGHT).Then([&] { Bar.Execute(); }).Then([&] { Seen.push_back(Showing(Bar)); });
    Bar.Execute();
    Pump();
    EXPECT_EQ(Seen, std::vector<std::string>{"1 B"});
    EXPECT_EQ(Popups, 1);
    EXPECT_TRUE(Script.LeftOpen);
    EXPECT_EQ(Showing(Bar), "none -");
}

// The bar's frame and fill, a separator's bar, and the open title's highlight: its own fill
// between a top band half-way to the menu frame's colour and a bottom band in it.
TEST_F(NewMenu, PaintsFrameSeparatorsAndTheOpenTitle)
{
    TNewMenu& Bar = MakeBar({u"A", u"-", u"B"});
    Bar.SetColor(0x606060);
    auto Pixel = [&](int32_t X, int32_t Y) {
        const TPoint P = Bar.ClientToScreen({X, Y});
        const auto S = HeadlessBackend()->Shown(Main->Handle());
        return S ? S->Pixels[size_t(P.Y * S->Width + P.X)] : 0;
    };
    const uint32_t Line = 0xFF454545, Fill = 0xFF606060, Highlight = 0xFF3F3F3F;
    const uint32_t Border = OpaqueFromTColor(DefaultMenuProp->BorderColor);
    const TNewMenuItem& A = Bar.MenuItems()[0];
    const TNewMenuItem& Sep = Bar.MenuItems()[1];
    const int32_t SepX = (Sep.Left + Sep.Right) / 2, MidA = (A.Left + A.Right) / 2;
    std::vector<uint32_t> Highlighted;
    TMenuScript Script;
    Script.Release().Then([&] {
        UpdateWindow(Main->Handle());
        Highlighted = {Pixel(MidA, 0), Pixel(MidA, 2), Pixel(MidA, Bar.Height() - 1)};
    });
    PressOn(Bar, 0);
    UpdateWindow(Main->Handle());
    EXPECT_EQ(Highlighted, (std::vector<uint32_t>{MixColors(Highlight, Border, 128), Highlight, Border}));
    EXPECT_EQ(Pixel(MidA, 0), Line);
    EXPECT_EQ(Pixel(MidA, 2), Fill);
    EXPECT_EQ(Pixel(SepX, Bar.Height() / 2), Line);
    EXPECT_EQ(Pixel(SepX + 1, Bar.Height() / 2), Fill);
    EXPECT_EQ(Pixel(SepX, 3), Fill);
}

// The open title's text: ExtraColor when set, else the colour of the other titles.
TEST_F(NewMenu, TheOpenTitleIsWrittenInExtraColorOrTheTitlesColour)
{
    TRecordingFontScope Recorder;
    TNewMenu& Bar = MakeBar({u"A", u"B"});
    Bar.SetColor(0x303030);
    const uint32_t Titles = Bar.QuickFont().GetDrawColor();
    for (const TColor Extra : {TColor(0), TColor(0x0080FF)}) {
        SCOPED_TRACE(Extra);
        Bar.ExtraColor = Extra;
        std::vector<uint32_t> Colours;
        TMenuScript Script;
        Script.Release().Then([&] {
            Recorder.Font.Calls.clear();
            Recorder.Font.Texts.clear();
            Bar.Invalidate();
            UpdateWindow(Main->Handle());
            for (const TRecordedTextCall& Call : Recorder.Font.Calls)
                Colours.push_back(Call.Color);
        });
        PressOn(Bar, 0);
        ASSERT_EQ(Colours.size(), 2u);
        EXPECT_EQ(Colours[0], Extra ? OpaqueFromTColor(Extra) : Titles);
        EXPECT_EQ(Colours[1], Titles);
    }
    delete &Bar;
}

