/*
 * Builds menus of many shapes, opens a window for each, and checks its geometry against a layout
 * worked out independently by a Python script. A case fills a fresh menu, the opened window and
 * its settings are written out as JSON, and the script turns that JSON into lines of text. The
 * same lines are then printed from the window itself, and the two texts must be equal. The JSON is
 * taken first, because printing the window also selects items in it, which can scroll it.
 */
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "Units/base/Rounding.h"
#include "Units/gui/tests/QuickPopupWindowFixture.h"
#include "platform/vcl/MenuShortCuts.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// Text widths are measured here and passed in the JSON, so the script works from the same numbers
// as the window instead of measuring text itself. The height is not needed and is dropped.
int32_t MeasuredWidth(TQuickFont& Font, const std::u16string& s, uint32_t Format)
{
    int32_t W = 0, H = 0;
    Font.GetTextMinWH(s, W, H, Format);
    return W;
}

// The case as quick_menu_layout.py reads it: the look's metrics, the menu and window settings,
// and each child with the widths of its texts in the fonts the look gives them.
std::string LayoutCaseJson(TQuickPopupMenuWindow& W, TQuickPopupMenu& Menu, const TRect& Work, TPoint At,
                           TPopupAlignment Alignment, const std::vector<TPoint>& Hits, const std::vector<int32_t>& Keys)
{
    // The window's own copy of the look, which Open assigns from DefaultMenuProp. A metric that a
    // case changes in its Fill is therefore already in it.
    TQuickMenuProp& P = W.Prop;
    std::ostringstream J;
    J << "{\"prop\": {";
    // ImageWidth is not in this list, although LaidOut prints it, so the script has to derive it
    // from the items.
    const std::pair<const char*, int32_t> Metrics[] = {
        {"BorderFrameSize", P.BorderFrameSize}, {"MinWidth", P.MinWidth},         {"VSpacing", P.VSpacing},
        {"HSpacing", P.HSpacing},               {"ColSepWidth", P.ColSepWidth},   {"GutterWidth", P.GutterWidth},
        {"NoGutterWidth", P.NoGutterWidth},     {"SubArrowWidth", P.SubArrowWidth}, {"NoSubArrowWidth", P.NoSubArrowWidth},
        {"ImageSpacing", P.ImageSpacing},       {"LSepIndent", P.LSepIndent},     {"LSepVSpacing", P.LSepVSpacing},
        {"SepHeight", P.SepHeight},             {"SepVSpacing", P.SepVSpacing},   {"ShortCutSpacing", P.ShortCutSpacing}};
    for (const auto& [Name, Value] : Metrics)
        J << "\"" << Name << "\": " << Value << ", ";
    // Nine significant digits are enough to carry a 32-bit float through text unchanged; the
    // stream's default of six could shift a rounded size by a pixel.
    J.precision(9);
    J << "\"Scale\": " << P.Scale() << ", \"Border\": [" << P.Border.Left << ", " << P.Border.Top << ", "
      << P.Border.Right << ", " << P.Border.Bottom << "]}, ";
    // Both name tables are indexed directly by enum value, so their order has to follow the enums.
    // Reordering an enum would send the wrong name without any compile error.
    const char* Aligns[] = {"left", "right", "center"};
    const char* PopupAligns[] = {"right", "bottom", "normal", "left", "top"};
    J << "\"options\": " << int32_t(Menu.Options()) << ", \"column_width\": " << Menu.ColumnWidth()
      << ", \"first_window\": " << (W.ParentItem == Menu.PopupItem() ? "true" : "false")
      << ", \"sub_level\": " << W.SubLevel << ", \"popup_align\": \"" << PopupAligns[Menu.PopupAlign]
      << "\", \"alignment\": \"" << Aligns[Alignment] << "\", \"work\": [" << Work.Left << ", " << Work.Top << ", "
      << Work.Right << ", " << Work.Bottom << "], \"margins\": [" << MenuScreenMargins.Left << ", "
      << MenuScreenMargins.Top << ", " << MenuScreenMargins.Right << ", " << MenuScreenMargins.Bottom
      << "], \"point\": [" << At.X << ", " << At.Y << "], \"items\": [";
    // JSON wants the words true and false, while the stream would print a bool as 1 or 0.
    auto Bool = [](bool B) { return B ? "true" : "false"; };
    for (int32_t I = 0; I < W.ParentItem->Count(); ++I) {
        TMenuItem& Item = *W.ParentItem->Items(I);
        const auto* Quick = dynamic_cast<const TQuickMenuItem*>(&Item);
        // A child that is not a TQuickMenuItem has no flags and is described as having none set.
        const TQuickMenuItemFlags Flags = Quick ? Quick->Flags : 0;
        const bool Line = Item.IsLine();
        // The high half of ImageIndex holds an icon character and the low half an image index. The
        // cast to unsigned comes before the shift because 0xF05BFFFF is negative as an int32_t,
        // and shifting it signed would give 0xFFFFF05B instead of 0xF05B. An ImageIndex of -1
        // gives 0xFFFF here, which is reported below as no icon.
        const uint32_t Icon = uint32_t(Item.ImageIndex) >> 16;
        const std::u16string ShortCut = ShortCutToText(Item.ShortCut);
        // Each text is measured in the font for its role: 0 for a plain caption, 1 for a Default
        // item, 2 for a label, 3 for a shortcut and 4 for an icon. A label is measured without its
        // leading dash. Width -1 means there is no shortcut or icon, which keeps that apart from a
        // text of width 0. Invisible children are written too, so positions in the list stay equal
        // to the menu's own indexes.
        J << (I ? ", " : "") << "{\"kind\": \"" << (!Line ? "item" : Item.Caption == u"-" ? "line" : "label")
          << "\", \"visible\": " << Bool(Item.Visible()) << ", \"hide_if_child\": " << Bool(Flags & qmfHideIfChild)
          << ", \"break\": " << int32_t(Item.Break) << ", \"default\": " << Bool(Item.Default)
          << ", \"radio\": " << Bool(Item.RadioItem()) << ", \"checked\": " << Bool(Item.Checked())
          << ", \"autocheck\": " << Bool(Item.AutoCheck) << ", \"enabled\": " << Bool(Item.Enabled)
          << ", \"children\": " << Bool(Item.Count() > 0) << ", \"image_low\": " << (uint32_t(Item.ImageIndex) & 0xFFFF)
          << ", \"ellipsis\": " << Bool(Flags & (qmfStartEllipsis | qmfEndEllipsis)) << ", \"caption_w\": "
          << (Line ? 0
                   : MeasuredWidth(P.FontT[Item.Default ? 1 : 0], Item.Caption, (Flags & qmfNormalCaption) ? 0x8000 : 0))
          << ", \"label_w\": " << (Line ? MeasuredWidth(P.FontT[2], Item.Caption.substr(1), 0x8000) : 0)
          << ", \"shortcut_w\": " << (ShortCut.empty() ? -1 : MeasuredWidth(P.FontT[3], ShortCut, 0))
          << ", \"icon_w\": " << (Icon == 0xFFFF ? -1 : MeasuredWidth(P.FontT[4], std::u16string(1, char16_t(Icon)), 0))
          << "}";
    }
    J << "], \"hits\": [";
    for (size_t I = 0; I < Hits.size(); ++I)
        J << (I ? ", " : "") << "[" << Hits[I].X << ", " << Hits[I].Y << "]";
    J << "], \"keys\": [";
    for (size_t I = 0; I < Keys.size(); ++I)
        J << (I ? ", " : "") << Keys[I];
    J << "]}";
    return J.str();
}

// Runs the script on the JSON and returns the text it wrote. If the script leaves no output file,
// the result is an empty string, so the caller's comparison fails as well.
std::string WorkedOutLayout(const std::string& Case)
{
    vntest::TTempFolder Folder;
    // The stream is a temporary that closes at the end of this statement, so the case is
    // completely on disk before the script starts.
    std::ofstream(Folder.Path("case.json")) << Case;
    const std::string Command = "python3 " VN_TEST_DATA "/quick_menu_layout.py " + Folder.Path("case.json") + " " +
                                Folder.Path("layout.txt");
    // An EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    EXPECT_EQ(std::system(Command.c_str()), 0);
    std::ifstream In(Folder.Path("layout.txt"));
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

std::string IndexOrNone(TMenuItem& Parent, TMenuItem* Item)
{
    return Item ? std::to_string(Parent.IndexOf(Item)) : "none";
}

// The same lines from the window itself, asking it the same points and keys.
std::string LaidOut(TQuickPopupMenuWindow& W, TFakeNumBar& Bar, TRecordingMenu& Menu, const std::vector<TPoint>& Hits,
                    const std::vector<int32_t>& Keys)
{
    // The wording, spacing and order of these lines form the format shared with the script; a
    // change here needs the same change there.
    std::ostringstream S;
    S << "window " << W.Left() << " " << W.Top() << " " << W.Width() << " " << W.Height() << "\n";
    if (Bar.Visible())
        S << "bar " << Bar.Left() << " " << Bar.Top() << " " << Bar.Width() << " " << Bar.Height() << " " << Bar.Max
          << " " << Bar.LineSize << " " << Bar.PageSize << "\n";
    else
        S << "bar hidden\n";
    S << "gutter " << W.HasGutter << " arrows " << W.HasSubMenus << " image " << W.Prop.ImageWidth << "\n";
    for (int32_t C = 0; C < W.ColumnCount; ++C)
        S << "column " << C << " " << W.Columns[C].First << " " << W.Columns[C].Width << " " << W.Columns[C].SepWidth
          << "\n";
    for (size_t I = 0; I < W.ItemInfos.size(); ++I) {
        const TRect& B = W.ItemInfos[I].Bounds;
        S << "item " << I << " " << B.Left << " " << B.Top << " " << B.Right << " " << B.Bottom << " "
          << W.ItemInfos[I].Column << "\n";
    }
    // The selection, the first executed item and the scroll offset are read before the keys below
    // are played, so they show the state right after layout.
    S << "selected " << IndexOrNone(*W.ParentItem, W.SelectedItem) << "\n";
    S << "executed " << IndexOrNone(*W.ParentItem, Menu.Executed.empty() ? nullptr : Menu.Executed[0]) << "\n";
    S << "xofs " << W.XOfs << "\n";
    // Captures by reference, so a second call asks about the window as it has been scrolled by
    // then.
    auto AskHits = [&] {
        for (const TPoint& P : Hits)
            S << "hit " << P.X << " " << P.Y << " " << IndexOrNone(*W.ParentItem, W.ItemAtPos(P.X, P.Y)) << "\n";
    };
    AskHits();
    for (int32_t K : Keys) {
        // K is a zero-based index among the parent's children, so 59 is the last of sixty. The
        // offset printed after each selection depends on those before it, so the order of the keys
        // matters.
        W.SelectItem(W.ParentItem->Items(K), true, false);
        S << "key " << K << " " << W.XOfs << "\n";
    }
    // Without keys nothing has moved, and a second round would only repeat the first.
    if (!Keys.empty())
        AskHits();
    return S.str();
}

// One menu to lay out. The members with defaults come last so that a case can leave them out of
// its braces.
struct TLayoutCase {
    const char* Name;
    TRect Work;
    TPoint At;
    // Runs before the window is opened, so it may change the menu's options and DefaultMenuProp as
    // well as add items.
    std::function<void(TMenuItem& Root, TQuickPopupMenu& Menu)> Fill;
    TPopupAlignment Alignment = paLeft;
    int32_t Level = 0;
    // Passed to ItemAtPos as they stand, without adding At.
    std::vector<TPoint> Hits = {};
    std::vector<int32_t> Keys = {};
};

// Keeps one menu per case and ties opening, describing and comparing together.
class QuickPopupWindowLayout : public QuickPopupWindowTest {
protected:
    // A work area high enough for exactly Rows plain items in a column, and a bit more.
    int32_t RowsHigh(int32_t Rows)
    {
        const TQuickMenuProp& P = *DefaultMenuProp;
        // Setting the lowest bit makes the height odd: a scale of 1 gives 17, and a scale of 1.5
        // gives 25.5, rounded to 26 and then made 27.
        const int32_t BarH = int32_t(Round(17 * P.Scale())) | 1;
        // The spare half row leaves room for Rows rows but not for one more. With a VSpacing of
        // 20, 25 rows take 500 and the spare is 10, while a 26th row would need 20.
        return MenuScreenMargins.Top + MenuScreenMargins.Bottom + 2 * P.BorderFrameSize + BarH - 1 + P.Border.Top +
               P.Border.Bottom + Rows * P.VSpacing + P.VSpacing / 2;
    }
    TQuickPopupMenuWindow& Run(const TLayoutCase& C)
    {
        // The work area has to be in place before Open, which lays the window out at once.
        SetWorkArea(C.Work);
        Menu->SetPoint(C.At);
        TQuickPopupMenuWindow& W = Open(Menu->Items(), C.At, C.Alignment, C.Level);
        // Worked out before LaidOut is called, since that one plays the keys and changes the
        // window.
        const std::string Expected =
            WorkedOutLayout(LayoutCaseJson(W, *Menu, C.Work, C.At, C.Alignment, C.Hits, C.Keys));
        EXPECT_EQ(LaidOut(W, BarOf(W), *Menu, C.Hits, C.Keys), Expected);
        // The menu owns the window, so the reference is good only until the next Reset. For a case
        // with keys it shows the state after the last of them.
        return W;
    }
    // Deleting the menu takes its windows along, so options, selections and recorded executions do
    // not carry over into the next case.
    void Reset()
    {
        delete Menu;
        Menu = new TRecordingMenu(nullptr);
        Menu->SetPopupItem(&Menu->Items());
    }
};

// Numbers start at 1 while item indexes start at 0, so "Item 60" is child 59.
void AddNumbered(TMenuItem& Root, int32_t Count, const std::u16string& Text)
{
    for (int32_t I = 1; I <= Count; ++I) {
        auto* Item = new TQuickMenuItem(nullptr);
        const std::string N = std::to_string(I);
        // Decimal digits are plain ASCII, so widening them one char at a time gives correct
        // UTF-16.
        Item->Caption = Text + std::u16string(N.begin(), N.end());
        Root.Add(Item);
    }
}

} // namespace

// Columns where the work area ends, a scroll bar when they are too wide (the window as wide as
// the work area less 2), keyboard selections scrolled into view, single-column mode, the radio
// and Default selections, the placement near the bottom and above the point, and hits over
// columns, separators and the frame: all against the script.
TEST_F(QuickPopupWindowLayout, MatchesTheWorkedOutLayouts)
{
    VN_REQUIRE_TOOLS("python3");
    // With 25 rows to a column, sixty items fall into columns of 25, 25 and 10, which is the count
    // of 3 expected below.
    const int32_t H25 = RowsHigh(25);
    const TRect Work25{0, 0, 1920, H25};
    // The frame's four sides, both sides of a column gap, a row, and beside the last column's rows.
    const std::vector<TPoint> SixtyHits{{1, 20}, {10, 1}, {223, 30}, {10, 481}, {75, 30},
                                        {76, 30}, {200, 100}, {200, 300}};
    const TLayoutCase Cases[] = {
        {"sixty items", Work25, {100, 10}, [](TMenuItem& R, TQuickPopupMenu&) { AddNumbered(R, 60, u"Item "); }, paLeft,
         0, SixtyHits},
        {"too wide", {0, 0, 600, H25}, {100, 10},
         [](TMenuItem& R, TQuickPopupMenu&) { AddNumbered(R, 60, u"A rather long caption for the item "); }, paLeft, 0,
         {{100, 30}, {420, 30}, {590, 30}}, {59, 0, 40, 59}},
        {"all radio", Work25, {300, 300},
         [](TMenuItem& R, TQuickPopupMenu&) {
             for (int32_t I = 0; I < 5; ++I)
                 AddItem(R, u"Choice")->SetRadioItem(true);
             R.Items(2)->SetChecked(true);
         }},
        {"all radio, one Default", Work25, {300, 300},
         [](TMenuItem& R, TQuickPopupMenu&) {
             for (int32_t I = 0; I < 5; ++I)
                 AddItem(R, u"Choice")->SetRadioItem(true);
             R.Items(2)->SetChecked(true);
             // Item 2 is checked and item 4 is Default; the check below expects 4, so Default has
             // to win over the checked radio item.
             R.Items(4)->Default = true;
         }},
        {"radio and a plain item", Work25, {300, 300},
         [](TMenuItem& R, TQuickPopupMenu&) {
             for (int32_t I = 0; I < 3; ++I)
                 AddItem(R, u"Choice")->SetRadioItem(true);
             R.Items(1)->SetChecked(true);
             // One item that is not a radio item makes this differ from the all-radio cases; its
             // selection is checked only against the script.
             AddItem(R, u"Plain");
         }},
        {"near the bottom", Work25, {300, H25 - 5},
         [](TMenuItem& R, TQuickPopupMenu&) { AddNumbered(R, 4, u"Item "); }},
        {"full column near the bottom", Work25, {300, H25 - 5},
         [](TMenuItem& R, TQuickPopupMenu&) { AddNumbered(R, 30, u"Item "); }},
        {"above the point", {0, 0, 1920, 1040}, {300, 500},
         [](TMenuItem& R, TQuickPopupMenu& M) {
             AddNumbered(R, 4, u"Item ");
             M.PopupAlign = Popup_Top;
         }},
        {"left of the point, centred", {0, 0, 1920, 1040}, {300, 500},
         [](TMenuItem& R, TQuickPopupMenu& M) {
             AddNumbered(R, 4, u"Item ");
             M.PopupAlign = Popup_Left;
             // Added to the options already set, so the menu's defaults stay in force.
             M.SetOptions(M.Options() | poHideGutter | poHideSubArrows);
         },
         paCenter},
        {"single column", Work25, {100, 10},
         [](TMenuItem& R, TQuickPopupMenu& M) {
             AddNumbered(R, 60, u"Item ");
             M.SetColumnWidth(120);
             M.SetOptions(M.Options() | poSingleColumn);
         },
         paLeft, 0, {{100, 30}}, {30, 59, 10}},
        {"separators, icons, shortcuts, breaks", {0, 0, 1920, 1040}, {900, 100},
         [](TMenuItem& R, TQuickPopupMenu& M) {
             M.SetOptions(M.Options() | poHideGutter | poHideSubArrows);
             AddItem(R, u"-Files");
             AddItem(R, u"Open")->ShortCut = scCtrl | 'O';
             AddItem(R, u"Save as && more")->Flags = qmfNormalCaption;
             AddItem(R, u"-");
             // The unsigned suffix keeps the shift out of the sign bit. The low half is 0xFFFF, so
             // this item reaches the script with icon character 0xF05B measured and image_low
             // 65535.
             AddItem(R, u"Search")->ImageIndex = int32_t((0xF05Bu << 16) | 0xFFFFu);
             AddItem(R, u"Hidden")->SetVisible(false);
             // The case runs at level 1, yet its parent is still the menu's popup item, so the
             // script sees sub_level 1 together with first_window true.
             AddItem(R, u"Top level only")->Flags = qmfHideIfChild;
             AddItem(R, u"-A label that is shortened")->Flags = qmfEndEllipsis;
             TQuickMenuItem* Wrap = AddItem(R, u"Wrap lines");
             Wrap->AutoCheck = true;
             Wrap->Break = mbBreak;
             TQuickMenuItem* Recent = AddItem(R, u"Recent");
             // The child is there only to make Recent count as a submenu; no window is opened for
             // it.
             AddItem(*Recent, u"Song.qvp");
             Recent->Default = true;
             AddItem(R, u"Disabled")->Enabled = false;
             AddItem(R, u"Last")->Break = mbBarBreak;
             // Changes the shared look, which Open copies afterwards. The loop sets it back to 0
             // once the case has run.
             DefaultMenuProp->MinWidth = 500;
         },
         paRight, 1, {{30, 10}, {30, 62}, {148, 30}, {149, 30}, {300, 10}, {300, 100}}},
    };
    for (const TLayoutCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Reset();
        C.Fill(Menu->Items(), *Menu);
        TQuickPopupMenuWindow& W = Run(C);
        // DefaultMenuProp outlives the menu, so a minimum width left here would widen the later
        // cases. The open window has its own copy and is not affected.
        DefaultMenuProp->MinWidth = 0;
        // Made a std::string so that the comparisons below look at the text and not at pointers.
        const std::string Name = C.Name;
        if (Name == "sixty items") {
            EXPECT_EQ(W.ColumnCount, 3);
        } else if (Name == "too wide") {
            EXPECT_TRUE(BarOf(W).Visible());
            EXPECT_EQ(W.Width(), 598);
        } else if (Name == "all radio") {
            EXPECT_EQ(W.SelectedItem, Menu->Items().Items(2));
        } else if (Name == "all radio, one Default") {
            EXPECT_EQ(W.SelectedItem, Menu->Items().Items(4));
        } else if (Name == "near the bottom" || Name == "full column near the bottom") {
            // The point lies only 5 above the bottom of the work area, yet the window has to end
            // 12 above it, with 4 items as well as with 30.
            EXPECT_EQ(H25 - W.BoundsRect().Bottom, 12);
        } else if (Name == "above the point") {
            // 500 is the case's own Y, so the window's bottom edge has to touch the point exactly.
            EXPECT_EQ(W.BoundsRect().Bottom, 500);
        }
    }
}
