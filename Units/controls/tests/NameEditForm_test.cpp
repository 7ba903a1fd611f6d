// The rename dialog on the headless desktop with the real controls: its palette and icon table,
// the recent colours and names, preset files, keys, previews in its menus, its menu-only modes
// and its place on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <functional>

#include "Units/base/AllTools_Color.h"
#include "Units/base/mt19937.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/NameEditForm.h"
#include "Units/controls/NameEditTables.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/MemoKit.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/MenuScript.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

// Null when no form is active or when the active one is of another class.
TNameEditForm* ShownNameForm() { return dynamic_cast<TNameEditForm*>(Screen->ActiveForm()); }

// The recent colours, recent names and the preset path are globals, so they are cleared around
// each test; otherwise the results would depend on the order in which tests run.
class NameEditTest : public ::testing::Test {
protected:
    NameEditTest()
    {
        ClearRecentNames();
        // Kit is a member, so it is complete before this body runs and is destroyed only after the
        // destructor's body. The popup unit therefore starts and ends while the kit exists.
        InitQuickPopupUnit();
    }
    ~NameEditTest() override
    {
        DoneQuickPopupUnit();
        MenuAnimLevel = 0;
        ClearRecentNames();
        NamePresetsFile.clear();
    }
    // Inside runs while the dialog shows; then the dialog's answer.
    bool Answer(std::u16string& Name, int32_t& Color, int32_t& Icon, std::function<void(TNameEditForm&)> Inside,
                TPEOptions Options = 0)
    {
        // EditNameColorIcon does not return until the dialog closes, so the work is queued
        // beforehand and runs from the dialog's own message loop. Inside has to close the dialog,
        // by a key or by setting ModalResult, or the call would not come back.
        QueueCall([Inside] {
            TNameEditForm* F = ShownNameForm();
            // A failed ASSERT returns from this lambda only, so Inside is skipped but the
            // enclosing call goes on.
            ASSERT_NE(F, nullptr);
            Inside(*F);
        });
        return EditNameColorIcon(300, 300, u"Rename", Name, Color, Icon, 0, Options);
    }
    TMemoKit Kit;
};

} // namespace

TEST(NameEditTables, PaletteColumnsHueSaturationAndLightness)
{
    // A column holds 25 colours of one hue. Entry 4 is the dark end at the first saturation, entry
    // 24 the dark end at the last, and entry 25 opens the next column, whose hue is 1/21 further
    // on.
    EXPECT_EQ(PaletteColor(0), HSLToColor(0.2428571f, 0.45f, 0.4f));
    EXPECT_EQ(PaletteColor(4), HSLToColor(0.2428571f, 0.45f, 0.075f));
    EXPECT_EQ(PaletteColor(24), HSLToColor(0.2428571f, 0.25f, 0.075f));
    EXPECT_EQ(PaletteColor(25), HSLToColor(0.2904762f, 0.45f, 0.4f));
    // The last column's hue wraps past 1.
    EXPECT_EQ(PaletteColor(500), HSLToColor(0.2428571f + 20.0f / 21 - 1, 0.45f, 0.4f));
}

TEST(NameEditTables, IconTableNamesAndPresetTags)
{
    EXPECT_EQ(MixerIcons.front().I, -1);
    EXPECT_EQ(MixerIconName(70), u"Score");
    EXPECT_EQ(MixerIconName(129), u"Shaker");
    EXPECT_EQ(MixerIconName(52), u"7.1 center + sub");
    // An icon number that the table lacks gives an empty name, not an error.
    EXPECT_EQ(MixerIconName(500), u"");
    // A tag packs colour and icon into one integer. Icon 129 is a telling value, because read as a
    // signed byte it would come back as -127.
    const intptr_t Tag = PresetTag(0x123456, 129);
    EXPECT_GT(Tag, 0);
    EXPECT_EQ(PresetColor(Tag), 0x123456);
    EXPECT_EQ(PresetIcon(Tag), 129);
}

TEST(NameEditTables, RecentNamesMoveToTheFrontAndTenPushTheOldestOut)
{
    ClearRecentNames();
    // The remainder turns the tenth name into n0, so the names go in as n1 to n9 and then n0.
    for (int32_t I = 1; I <= 10; ++I)
        RememberRecentName({u"n" + std::u16string(1, char16_t(u'0' + I % 10)), I, 0});
    EXPECT_EQ(RecentNames[0].Name, u"n0");
    EXPECT_EQ(RecentNames[9].Name, u"n1");
    // The list now reads n5, n0, n9, n8, n7, n6, n4, n3, n2, n1: nothing was dropped, so n1 is
    // still last.
    RememberRecentName({u"n5", 5, 0}); // the same in all three: moved, not doubled
    EXPECT_EQ(RecentNames[0].Name, u"n5");
    EXPECT_EQ(RecentNames[1].Name, u"n0");
    EXPECT_EQ(RecentNames[9].Name, u"n1");
    RememberRecentName({u"n5", 6, 0}); // another colour: a new entry, the oldest goes
    EXPECT_EQ(RecentNames[1].Name, u"n5");
    EXPECT_EQ(RecentNames[9].Name, u"n2");
    // Colours follow the same rule: 7, 8, 7 leaves 7 then 8, and the third place keeps the 0 of an
    // empty entry.
    RememberRecentColor(7);
    RememberRecentColor(8);
    RememberRecentColor(7);
    EXPECT_EQ(RecentColors[0].Color, 7);
    EXPECT_EQ(RecentColors[1].Color, 8);
    EXPECT_EQ(RecentColors[2].Color, 0);
    // These tests run without the fixture, so they have to clear the global lists themselves.
    ClearRecentNames();
}

TEST(NameEditTables, PresetFilesInEitherEncodingWithBadNumbers)
{
    vntest::TTempFolder Folder;
    // A line is name, colour, icon, with the colour in decimal or as hex after $. A field that is
    // absent or no number counts as 0, and an icon keeps its low byte, so 257 becomes 1. Bytes
    // that are not valid UTF-8 are read as code page 1251, and a last line without a line break
    // still counts.
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<TNamePreset> Expected;
    } Cases[] = {
        {"UTF-8", "Бас,$FF0000,129\r\nKick,255\n", {{u"Бас", PresetTag(0xFF0000, 129)}, {u"Kick", PresetTag(255, 0)}}},
        {"code page 1251", "\xC1\xE0\xF1,16,3\n", {{u"Бас", PresetTag(16, 3)}}},
        {"bad numbers count 0", "Lead,$XYZ,12a\nPad,,", {{u"Lead", 0}, {u"Pad", 0}}},
        {"icons keep their low byte", "Hat,1,257", {{u"Hat", PresetTag(1, 1)}}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The temporary stream closes the file at the end of this statement, before it is read.
        // Binary mode keeps the line ends and code page bytes exactly as written.
        std::ofstream(Folder.Path("p.txt"), std::ios::binary) << C.Bytes;
        const std::vector<TNamePreset> Got = ReadNamePresets(Utf8ToUtf16(Folder.Path("p.txt")));
        // The loop indexes Expected by Got's size, so differing sizes must end the test here.
        ASSERT_EQ(Got.size(), C.Expected.size());
        for (size_t I = 0; I < Got.size(); ++I) {
            EXPECT_EQ(Got[I].Name, C.Expected[I].Name);
            EXPECT_EQ(Got[I].Tag, C.Expected[I].Tag);
        }
    }
    EXPECT_TRUE(ReadNamePresets(Utf8ToUtf16(Folder.Path("missing.txt"))).empty());
}

TEST_F(NameEditTest, PresetsMenuPutsEveryTenPresetsInANewColumnAfterTheRecentNames)
{
    vntest::TTempFolder Folder;
    {
        // The inner block closes the stream, so the whole file is on disk before the menu reads
        // it.
        std::ofstream Out(Folder.Path("presets.txt"), std::ios::binary);
        for (int32_t I = 0; I < 11; ++I)
            Out << "P" << I << "," << I + 1 << "\n";
    }
    NamePresetsFile = Utf8ToUtf16(Folder.Path("presets.txt"));
    RememberRecentName({u"Recent", 0x102030, 129});
    TNameEditForm F(Application);
    F.BuildPresetsMenu();
    TMenuItem& Items = F.PresetsMenu->Items();
    // One recent name and eleven presets make 12 items.
    ASSERT_EQ(Items.Count(), 12);
    EXPECT_EQ(Items.Items(0)->Caption, u"Recent");
    EXPECT_EQ(PresetIcon(Items.Items(0)->Tag), 129);
    // Item 1 is P0 and starts the presets' first column. Ten presets later, item 11 is P10 and
    // starts the next one, this time with a bar.
    EXPECT_EQ(Items.Items(1)->Break, mbBreak);
    EXPECT_EQ(Items.Items(2)->Break, mbNone);
    EXPECT_EQ(Items.Items(11)->Break, mbBarBreak);
    EXPECT_EQ(Items.Items(11)->Caption, u"P10");
}

TEST_F(NameEditTest, ReturnAcceptsTheNameColourAndIcon)
{
    std::u16string Name = u"Old";
    int32_t Color = 0x112233, Icon = 5;
    EXPECT_TRUE(Answer(Name, Color, Icon, [&](TNameEditForm& F) {
        EXPECT_EQ(F.NameEdit->Text(), u"Old");
        // The result is New and not OldNew: typing replaces the name that the dialog opened with.
        Kit.Type(u"New");
        F.SetCurrentColor(0x445566);
        F.SetCurrentIcon(70);
        Kit.Press(VK_RETURN);
    }));
    EXPECT_EQ(Name, u"New");
    EXPECT_EQ(Color, 0x445566);
    EXPECT_EQ(Icon, 70);
    // Accepting records the colour on its own and also the name, colour and icon together.
    EXPECT_EQ(RecentColors[0].Color, 0x445566);
    EXPECT_EQ(RecentNames[0], (TNameColor{u"New", 0x445566, 70}));
}

TEST_F(NameEditTest, CancellingStillPutsTheStartingColourFirst)
{
    RememberRecentColor(0x999999);
    std::u16string Name = u"Keep";
    int32_t Color = 0x123456, Icon = 0;
    EXPECT_FALSE(Answer(Name, Color, Icon, [&](TNameEditForm& F) {
        F.SetCurrentColor(0x654321); // a preview the user leaves
        Kit.Press(VK_ESCAPE);
    }));
    EXPECT_EQ(Name, u"Keep");
    EXPECT_EQ(Color, 0x123456);
    // The colour that the dialog started with goes in front and pushes 0x999999 to second place,
    // while the abandoned 0x654321 appears in neither.
    EXPECT_EQ(RecentColors[0].Color, 0x123456);
    EXPECT_EQ(RecentColors[1].Color, 0x999999);
}

TEST_F(NameEditTest, FunctionKeysPickColoursAndTheIconsName)
{
    RememberRecentColor(0x0A0B0C);
    std::u16string Name = u"x";
    int32_t Color = 0x010203, Icon = 70;
    Answer(Name, Color, Icon, [&](TNameEditForm& F) {
        Kit.Press(VK_F3);
        EXPECT_EQ(F.CurrentColor(), 0x0A0B0C);
        // The colour that F2 picks is not fixed, so the test only asks whether the menu offers it.
        Kit.Press(VK_F2);
        bool Offered = false; // among the two oldest recent colours and the palette
        // The menu holds the custom swatch at 0, the random one at 1, ten recent colours at 2 to
        // 11 and the palette from 12.
        for (int32_t I = 10; I < F.ColMenu->Items().Count(); ++I)
            Offered |= F.ColMenu->Items().Items(I)->Tag == F.CurrentColor();
        EXPECT_TRUE(Offered);
        // The name of icon 70 replaces the text and is left selected, so that typing would
        // overwrite it.
        Kit.Press(VK_F5);
        EXPECT_EQ(F.NameEdit->Text(), u"Score");
        EXPECT_EQ(F.NameEdit->SelectionText(), u"Score");
        F.ModalResult = mrCancel;
    });
    // Without colour and icon buttons the keys do nothing.
    int32_t NoColor = NoNameColor, NoIcon = NoNameColor;
    QueueCall([&] {
        TNameEditForm& F = *ShownNameForm();
        Kit.Press(VK_F2);
        Kit.Press(VK_F5);
        EXPECT_EQ(F.NameEdit->Text(), u"plain");
        F.ModalResult = mrCancel;
    });
    // The queued call has not run yet, as it waits for the dialog's loop, so the name can still be
    // set here.
    Name = u"plain";
    EditNameColorIcon(300, 300, u"Rename", Name, NoColor, NoIcon, 0, 0);
}

TEST_F(NameEditTest, TheColourMenuHasItsSwatchesInTheirPlaces)
{
    RememberRecentColor(0x0000AA);
    TNameEditForm F(Application);
    F.SetCurrentColor(0x123456);
    F.BuildColMenu();
    TMenuItem& Items = F.ColMenu->Items();
    ASSERT_EQ(Items.Count(), 12 + PaletteSize);
    // A negative tag sets the custom swatch apart from the colours, whose values serve as their
    // tags.
    EXPECT_LT(Items.Items(0)->Tag, 0);
    EXPECT_EQ(Items.Items(0)->Hint, u"Свой цвет...  ");
    EXPECT_EQ(Items.Items(1)->Hint, u"Разный цвет ");
    EXPECT_EQ(Items.Items(2)->Tag, 0x0000AA);
    EXPECT_EQ(Items.Items(3)->Tag, 0x123456); // an empty recent entry shows the current colour
    EXPECT_EQ(Items.Items(11)->Hint, u"Недавно выбранный цвет   10");
    EXPECT_EQ(Items.Items(12)->Tag, intptr_t(PaletteColor(0)));
    EXPECT_EQ(Items.Items(12)->Break, mbBarBreak);
    EXPECT_EQ(Items.Items(13)->Break, mbNone);
    // A palette column has 25 swatches, so the second begins at 12 + 25 = 37.
    EXPECT_EQ(Items.Items(37)->Break, mbBarBreak);
    ClearRecentNames();
}

// The colour menu alone answers true, with the chosen colour or, closed without a choice, the
// old one; no recent entry moves.
TEST_F(NameEditTest, ColourMenuAloneAnswersTrueWithTheNewOrTheOldColour)
{
    const struct {
        const char* Name;
        uint16_t LastKey;
        int32_t Expected;
    } Cases[] = {{"chosen", VK_RETURN, 0x0000AA}, {"left", VK_ESCAPE, 0x101010}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        ClearRecentNames();
        RememberRecentColor(0x0000AA);
        TMenuScript Script;
        // The first VK_DOWN selects item 0, the second item 1 and the third item 2, the newest
        // recent colour. The script must be ready before the menu opens, because the call below
        // returns only once the menu has closed.
        Script.Key(VK_DOWN).Key(VK_DOWN).Key(VK_DOWN).Key(C.LastKey);
        std::u16string Name = u"n";
        int32_t Color = 0x101010, Icon = NoNameColor;
        EXPECT_TRUE(EditNameColorIcon(300, 300, u"Rename", Name, Color, Icon, 0, PE_OpenColorMenu));
        EXPECT_EQ(Color, C.Expected);
        EXPECT_FALSE(Script.LeftOpen);
        EXPECT_EQ(RecentColors[0].Color, 0x0000AA); // not moved for the old colour
        // Colour 0 in the first entry means that no name was recorded.
        EXPECT_EQ(RecentNames[0].Color, 0);
    }
}

// In the dialog, a swatch the selection passes over shows at once; leaving the menu restores.
TEST_F(NameEditTest, HoveredSwatchPreviewsAndLeavingRestores)
{
    RememberRecentColor(0x0000AA);
    std::u16string Name = u"n";
    int32_t Color = 0x101010, Icon = 0;
    int32_t Previewed = -1, After = -1;
    Answer(Name, Color, Icon, [&](TNameEditForm& F) {
        TMenuScript Script;
        // The callback runs between two keys, with the menu still open, so it sees the preview and
        // not a chosen colour.
        Script.Key(VK_DOWN).Key(VK_DOWN).Key(VK_DOWN).Then([&] { Previewed = F.CurrentColor(); }).Key(VK_ESCAPE);
        // Returns after the script's VK_ESCAPE has closed the menu, so the next line reads the
        // restored colour.
        F.ColorBtn->SwitchPopup(false);
        After = F.CurrentColor();
        F.ModalResult = mrCancel;
    });
    EXPECT_EQ(Previewed, 0x0000AA);
    EXPECT_EQ(After, 0x101010);
}

TEST_F(NameEditTest, ThePlaceIsClampedToTheWorkArea)
{
    // One place far to the lower right, one at negative coordinates, and one that fits and must
    // stay as asked.
    const struct {
        int32_t X, Y;
    } Cases[] = {{1919, 1079}, {-500, -500}, {300, 300}};
    for (const auto& C : Cases) {
        // Capturing C by reference is sound because the dialog opens and closes within this turn
        // of the loop.
        QueueCall([&] {
            TNameEditForm& F = *ShownNameForm();
            const TRect Work = Screen->WorkAreaRect();
            EXPECT_GE(F.Left(), Work.Left);
            EXPECT_GE(F.Top(), Work.Top);
            EXPECT_LE(F.Left() + F.Width(), Work.Right);
            EXPECT_LE(F.Top() + F.Height(), Work.Bottom);
            if (C.X == 300) {
                EXPECT_EQ(F.Left(), 300);
            }
            F.ModalResult = mrCancel;
        });
        std::u16string Name = u"n";
        int32_t Color = 1, Icon = 1;
        EditNameColorIcon(C.X, C.Y, u"Rename", Name, Color, Icon, 0, 0);
    }
}

// The colour menu's first columns as the user sees them: the custom colour's plus, the random
// and recent colours in a column as high as a palette column, the first palette column with the
// selected swatch ringed.
TEST_F(NameEditTest, ColourMenuFirstColumnsLookAsReviewed)
{
    for (int32_t C : {0x3050A0, 0x20A040})
        RememberRecentColor(C);
    // A fixed seed gives the random swatch the same colour on every run, without which the picture
    // could not be compared.
    GlobalRandom().init_genrand(20261218); // the random swatch's colour
    std::u16string Name = u"n";
    int32_t Color = 0x101010, Icon = NoNameColor;
    std::unique_ptr<TDIB> Picture;
    Answer(Name, Color, Icon, [&](TNameEditForm& F) {
        TQuickPopupMenuWindow* Window = nullptr;
        // The menu already has a handler for its opening window. It is kept and called first, so
        // that the window is set up as usual and the test only notes which window it is.
        const TOnOpenWindow Own = F.ColMenu->OnOpenWindow;
        F.ColMenu->OnOpenWindow = [&](TObject& Sender, TQuickPopupMenuWindow& W) {
            Own(Sender, W);
            Window = &W;
        };
        TMenuScript Script;
        Script.Key(VK_DOWN).Key(VK_RIGHT).Key(VK_DOWN).Then([&] {
            ASSERT_NE(Window, nullptr);
            // Paints what is still pending, so the pixels read next show the selection after the
            // last key.
            UpdateWindow(Window->Handle());
            const auto S = HeadlessBackend()->Shown(Window->Handle());
            ASSERT_TRUE(S);
            // Only the left 60 pixels are compared, or the whole width if the window is narrower,
            // so the row copy does not read past a row's end.
            const int32_t W = std::min(S->Width, 60);
            Picture = std::make_unique<TDIB>(W, S->Height, 32, true);
            for (int32_t y = 0; y < S->Height; ++y)
                std::memcpy(Picture->GetScanLine(y), &S->Pixels[size_t(y) * S->Width], size_t(W) * 4);
        }).Key(VK_ESCAPE);
        F.ColorBtn->SwitchPopup(false);
        F.ModalResult = mrCancel;
    });
    // The checks in the callback leave only the callback, so an empty Picture here is how a failed
    // capture ends the test.
    ASSERT_TRUE(Picture);
    ExpectDIBGolden(*Picture, VN_TEST_DATA "/NameEditColourMenu.png", 0);
}

// The custom colour: the middle button or the menu's first swatch opens the toolkit's colour
// dialog at the colour in force, with sixteen custom colours stepping round its hue.
TEST_F(NameEditTest, CustomColourDialogStartsAtTheColourAndAroundItsHue)
{
    std::vector<std::u16string> Custom;
    TColorDialogOptions Options = 0;
    TColor Started = 0;
    int32_t Answers = 0;
    // The function stands in for the dialog on the screen: it notes what the dialog was given, and
    // its result says whether the user accepted.
    SetColorChooser([&](TColorDialog& D) {
        Options = D.Options;
        Started = D.Color;
        // Cleared on each call, so the list checked below is the second dialog's, which began at
        // 0x00FF00.
        Custom.clear();
        for (int32_t I = 0; I < D.CustomColors.Count(); ++I)
            Custom.push_back(D.CustomColors.Strings(I));
        D.Color = 0x00FF00;
        return ++Answers == 1; // the second one is cancelled
    });
    std::u16string Name = u"n";
    int32_t Color = 0x3050A0, Icon = 0;
    int32_t AfterMiddle = 0, AfterMenu = 0;
    Answer(Name, Color, Icon, [&](TNameEditForm& F) {
        F.ColorBtn->OnMouseDown(*F.ColorBtn, TMouseButton::mbMiddle, {}, 3, 3);
        AfterMiddle = F.CurrentColor();
        F.ColMenu->Items().Items(0)->Click(); // the custom swatch
        AfterMenu = F.CurrentColor();
        F.ModalResult = mrCancel;
    });
    // The chooser refers to locals of this test, so it must be removed before they go.
    SetColorChooser(nullptr);
    EXPECT_EQ(Answers, 2);
    EXPECT_EQ(AfterMiddle, 0x00FF00);
    EXPECT_EQ(AfterMenu, 0x00FF00); // cancelled: kept
    EXPECT_TRUE(Options & cdFullOpen);
    EXPECT_EQ(Started, 0x00FF00); // the second dialog started at the colour then in force
    ASSERT_EQ(Custom.size(), 16u);
    float H, S, L;
    ColorToHSL(0x00FF00, H, S, L);
    // Builds an entry in the dialog's own form, a letter and eight hex digits: for A and 0x00FF00
    // that is ColorA=0000FF00. Nine characters hold the digits and the closing zero.
    const auto Entry = [](char16_t Letter, uint32_t C) {
        char Hex[9];
        std::snprintf(Hex, sizeof Hex, "%08X", C);
        return u"Color" + std::u16string(1, Letter) + u"=" + Utf8ToUtf16(Hex);
    };
    EXPECT_EQ(Custom[0], Entry(u'A', HSLToColor(H, S, L)));
    // Entry 8 of 16 lies half way round the hue circle. Subtracting the floor wraps a sum of 1 or
    // more; green's 1/3 gives 0.833 and needs no wrap.
    const float Half = H + 0.5f;
    EXPECT_EQ(Custom[8], Entry(u'I', HSLToColor(Half - std::floor(Half), S, L)));
    EXPECT_EQ(Custom[15].substr(0, 7), u"ColorP=");
}
