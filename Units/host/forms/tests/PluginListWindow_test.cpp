/*
 * Drives a plugin list form on a headless window backend: a test adds scan results to the rig,
 * opens the form with chosen options, columns and kinds, feeds it keys, clicks or a drag, then
 * compares rows, labels, files or pixels. The results go in before the form opens. Execute blocks
 * while the form is modal, so the input that ends it is queued beforehand. Where clicks must count
 * singly although they fall on the same place, the rig's clock is stepped on between them.
 */
#include "Units/host/forms/PluginListWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Units/base/FileFolderTools.h"
#include "Units/controls/Edit.h"
#include "Units/gui/GlyphCursors.h"
#include "Units/host/forms/tests/PluginListRig.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Synchronize.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/DragDrop.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace pluginlistwindow_test {

using Names = std::vector<std::string>;

// Columns 1078: favourite box, name, format, bits, vendor.
constexpr TPluginListColumns EngineColumns = 1078;

// The division drops the remainder, so edges 3 and 16 give 9, which still lies inside the box.
TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

class PluginListWindow : public ::testing::Test {
protected:
    TPluginListRig Rig;
};

TEST_F(PluginListWindow, TheTrimmedFindTextFiltersAnyShownColumnIgnoringCase)
{
    // The same vendor is spelled in two cases, so one find text has to match both. The word vst3
    // stands in no name or vendor here: only the format column of the row added with 7 can match
    // it.
    Rig.Add("Echo", "Acme Audio", 0, srfWasVerified);
    Rig.Add("Lead", "Brick Labs", 4, srfWasVerified);
    Rig.Add("Reverb", "acme audio", 7, srfWasVerified);
    TPluginListForm& Form = Rig.Open(0, EngineColumns, pltEffect | pltGenerator);
    struct TCase {
        std::u16string Find;
        Names Shown;
    };
    // The cases share one form, so each text replaces the filter before it, and the empty text at
    // the end must bring all three rows back.
    for (const TCase& C : {TCase{u"  ACME ", {"Echo", "Reverb"}}, TCase{u"vst3", {"Reverb"}}, TCase{u"lea", {"Lead"}},
                           TCase{u"nothing", {}}, TCase{u"", {"Echo", "Lead", "Reverb"}}}) {
        Form.FindEdit->SetText(C.Find);
        EXPECT_EQ(Rig.Names(), C.Shown) << Utf16ToUtf8(C.Find);
        // Only the ends are trimmed: "  ACME " is kept as "ACME", capitals and all. Ignoring case
        // belongs to the matching, not to the stored text.
        EXPECT_EQ(Form.FilterText, Trim(C.Find));
    }
}

TEST_F(PluginListWindow, TheFavouriteHeaderSortsFavouritesLastThenFirstAndOtherColumnsIgnoreCase)
{
    // The mixed case matters: compared by character code, "beta" would come after "Gamma", because
    // small letters have higher codes than capitals.
    Rig.Add("beta", "", 0, srfWasVerified);
    Rig.Add("Alpha", "", 0, srfWasVerified);
    Rig.Add("Gamma", "", 0, srfWasVerified);
    TPluginListForm& Form = Rig.Open(0, EngineColumns, pltEffect);
    TListView& View = *Form.PluginListView;
    // The clicks below aim at check boxes, so without them the test stops here.
    ASSERT_TRUE(View.Checkboxes());
    EXPECT_EQ(View.Columns()[0].Caption, u"F");
    EXPECT_EQ(Rig.Names(), (Names{"Alpha", "beta", "Gamma"}));

    Rig.Kit.Click(View, Middle(View.CheckBoxRect(Rig.Item("Alpha"))));
    ASSERT_TRUE(Rig.Item("Alpha").Checked());
    const TPoint FavouriteHeader{10, View.HeaderHeight() / 2};
    // Ascending puts unchecked rows before checked ones, so Alpha, first by name, goes last. The
    // second click on the same header turns the order round.
    Rig.Kit.Click(View, FavouriteHeader);
    EXPECT_EQ(Rig.Names().back(), "Alpha");
    Rig.Kit.Click(View, FavouriteHeader);
    EXPECT_EQ(Rig.Names().front(), "Alpha");

    // The name column, twice: descending.
    const TPoint NameHeader{View.Columns()[0].Width() + 20, View.HeaderHeight() / 2};
    // A click on another column starts ascending again, although the favourites were left
    // descending.
    Rig.Kit.Click(View, NameHeader);
    EXPECT_EQ(Rig.Names(), (Names{"Alpha", "beta", "Gamma"}));
    Rig.Kit.Click(View, NameHeader);
    EXPECT_EQ(Rig.Names(), (Names{"Gamma", "beta", "Alpha"}));
}

TEST_F(PluginListWindow, ShowRulesAndTheCountLabel)
{
    // Two generators (4), a working effect and a failed one (0): enough to give each label below
    // its own count.
    Rig.Add("Kars", "", 4, srfWasVerified);
    Rig.Add("Nekobi", "", 4, srfWasVerified);
    Rig.Add("EQ", "", 0, srfWasVerified);
    Rig.Add("Broken", "", 0, srfError);
    struct TCase {
        TPluginListOptions Options;
        TPluginListShowTypes Types;
        Names Shown;
        const char* Label;
    };
    // None of these options shows failed results, so Broken stays out of the cases that use them.
    constexpr TPluginListOptions Engine = ploShowScannerBtn | ploCloseOnExecuteItem | ploAutoFocusFindEdit;
    // The noun follows the kinds asked for, and the number follows the rows shown: effects alone
    // give "1 effect", and with ploShowFailed the failed row counts too, giving "2 effects". Both
    // kinds together are called plugins.
    for (const TCase& C : {TCase{Engine, pltGenerator, {"Kars", "Nekobi"}, "2 generators found"},
                           TCase{Engine, pltEffect, {"EQ"}, "1 effect found"},
                           TCase{ploShowFailed, pltEffect, {"Broken", "EQ"}, "2 effects found"},
                           TCase{Engine, pltEffect | pltGenerator, {"EQ", "Kars", "Nekobi"}, "3 plugins found"}}) {
        TPluginListForm& Form = Rig.Open(C.Options, EngineColumns, C.Types, false);
        // The rows are already in place before Execute runs; the label is checked after it.
        EXPECT_EQ(Rig.Names(), C.Shown) << C.Label;
        // Execute writes the count before it turns modal; Escape ends the turn.
        QueueCall([] {
            FeedKey(VK_ESCAPE, true);
            FeedKey(VK_ESCAPE, false);
        });
        EXPECT_FALSE(Form.Execute());
        EXPECT_EQ(Utf16ToUtf8(Form.lblProgress->Caption()), C.Label);
    }

    TPluginListForm& Empty = Rig.Open(0, EngineColumns, pltEffect | pltGenerator, false);
    // No row contains this text, so the label must count the filtered rows and not the four
    // results. Zero takes the singular, as one does.
    Empty.FindEdit->SetText(u"zzz");
    QueueCall([] {
        FeedKey(VK_ESCAPE, true);
        FeedKey(VK_ESCAPE, false);
    });
    EXPECT_FALSE(Empty.Execute());
    EXPECT_EQ(Utf16ToUtf8(Empty.lblProgress->Caption()), "0 plugin found");
}

TEST_F(PluginListWindow, ALetterTypedInTheListStartsTheSearchWithIt)
{
    Rig.Add("Synth", "", 4, srfWasVerified);
    Rig.Add("Delay", "", 0, srfWasVerified);
    TPluginListForm& Form = Rig.Open(ploAutoFocusFindEdit, EngineColumns, pltEffect | pltGenerator);
    // Sized before it showed, the window keeps its find box within the frame.
    EXPECT_EQ(Form.Panel->BoundsRect(), Form.GetClientRect());
    EXPECT_LE(Form.FindEdit->BoundsRect().Bottom, Form.ClientHeight());
    // The list needs the focus first, as the test is about a letter that arrives there and not in
    // the find box.
    Rig.Kit.Focus(*Form.PluginListView);
    Rig.Kit.Type(u"s");
    EXPECT_TRUE(Form.FindEdit->Focused());
    EXPECT_EQ(Form.FindEdit->Text(), u"s");
    // The caret must stand behind the letter, with nothing selected: at 0 the next letter would
    // give "ys", and a selected "s" would be replaced by it.
    EXPECT_EQ(Form.FindEdit->SelStart(), 1);
    EXPECT_EQ(Form.FilterText, u"s");
    // In the find box the letter is typed as usual.
    Rig.Kit.Type(u"y");
    EXPECT_EQ(Form.FindEdit->Text(), u"sy");
}

// Escape cancels; a double click on an item chooses it and closes the window.
TEST_F(PluginListWindow, EscapeAnswersFalseAndADoubleClickTheItemsRecord)
{
    Rig.Add("Delay", "Acme", 0, srfWasVerified);
    Rig.Add("Echo", "Brick", 0, srfWasVerified);
    TPluginListForm& Form = Rig.Open(ploCloseOnExecuteItem, EngineColumns, pltEffect, false);
    QueueCall([] {
        FeedKey(VK_ESCAPE, true);
        FeedKey(VK_ESCAPE, false);
    });
    EXPECT_FALSE(Form.Execute());

    TListView& View = *Form.PluginListView;
    // The row is measured inside the queued call, when Execute is already running. Capturing by
    // reference holds because Execute returns only after the call has done its work.
    QueueCall([&] {
        const TRect Row = View.ItemRect(Rig.Item("Echo"));
        // The point is 80 pixels into the row to keep clear of the check box at its left. The feed
        // takes screen positions, hence the conversion.
        const TPoint At = View.ClientToScreen({Row.Left + 80, (Row.Top + Row.Bottom) / 2});
        FeedMouseMove(At);
        // No clock step stands between the two clicks, so they count as a double click.
        for (int32_t Click = 0; Click < 2; ++Click) {
            FeedMouseButton(VK_LBUTTON, true);
            FeedMouseButton(VK_LBUTTON, false);
        }
    });
    EXPECT_TRUE(Form.Execute());
    // The choice must still be readable after the window has closed.
    const TPluginScanResult Chosen = Form.GetCurrentPluginInfo();
    EXPECT_EQ(Chosen.Name, u"Echo");
    EXPECT_EQ(Chosen.VendorName, u"Brick");
}

// Records what the window tells it, and keeps the favourites as the engine's does.
class TRecordingCallback : public TMoreWindowCallback {
public:
    void SelectItem(int32_t Index) override { Log.push_back("select " + std::to_string(Index)); }
    void CheckItem(int32_t Index, bool IsChecked) override
    {
        Log.push_back("check " + std::to_string(Index) + (IsChecked ? " on" : " off"));
        // The base class does the work on the favourite files; without this call the file checks
        // in the test below would fail.
        TMoreWindowCallback::CheckItem(Index, IsChecked);
    }
    std::vector<std::string> Log;
};

TEST_F(PluginListWindow, CheckingAnItemAddsItsFavouriteCopiesAndUncheckingRemovesThem)
{
    Rig.Add("Echo", "", 0, srfWasVerified); // an effect
    Rig.Add("Lead", "", 4, srfWasVerified); // a generator
    Rig.Add("Odd", "", 0, 0);               // never verified: either kind
    TPluginListForm& Form = Rig.Open(0, EngineColumns, pltEffect | pltGenerator);
    TRecordingCallback Callback;
    Form.SetCallback(&Callback);
    // Setting the callback links both ways: the form knows the callback, and the callback learns
    // its form.
    EXPECT_EQ(Callback.Form, &Form);
    TListView& View = *Form.PluginListView;
    struct TCase {
        const char* Name;
        // The index the callback should report, which is the place in the order of the Add calls:
        // 0 for Echo, 2 for Odd.
        int32_t Index;
        // The folders where a favourite copy should appear. Odd has no verified flag, so its copy
        // goes into both.
        bool InEffects, InGenerators;
    };
    const std::string Root = "Data/Patches/Plugin database/";
    for (const TCase& C : {TCase{"Echo", 0, true, false}, TCase{"Lead", 1, false, true}, TCase{"Odd", 2, true, true}}) {
        SCOPED_TRACE(C.Name);
        const std::string Effects = Rig.Tree.Path(Root + "Effects/" + C.Name + ".bst");
        const std::string Generators = Rig.Tree.Path(Root + "Generators/" + C.Name + ".bst");
        Callback.Log.clear();
        // Keeps this click from pairing with the last one of the case before.
        Rig.Kit.Step(1000);
        Rig.Kit.Click(View, Middle(View.CheckBoxRect(Rig.Item(C.Name))));
        // One click makes two calls in a fixed order: the row is selected first, then its box
        // changes.
        EXPECT_EQ(Callback.Log, (std::vector<std::string>{"select " + std::to_string(C.Index),
                                                          "check " + std::to_string(C.Index) + " on"}));
        EXPECT_EQ(SafeFileExists(Utf8ToUtf16(Effects)), C.InEffects);
        EXPECT_EQ(SafeFileExists(Utf8ToUtf16(Generators)), C.InGenerators);

        // A rebuild shows the box from the files and tells nobody.
        Callback.Log.clear();
        Form.ListChanged();
        // The item is looked up again by name because the rebuild has filled the list anew.
        EXPECT_TRUE(Rig.Item(C.Name).Checked());
        EXPECT_TRUE(Callback.Log.empty());

        Rig.Kit.Step(1000); // no double click
        Rig.Kit.Click(View, Middle(View.CheckBoxRect(Rig.Item(C.Name))));
        // For Odd both copies must go; for the others one of the two files was not there to begin
        // with.
        EXPECT_FALSE(SafeFileExists(Utf8ToUtf16(Effects)));
        EXPECT_FALSE(SafeFileExists(Utf8ToUtf16(Generators)));
    }
    // Shown as effects only, a generator's box adds no effect copy.
    Form.SetShowTypes(pltEffect);
    Form.ListChanged();
    Rig.Kit.Step(1000);
    // Odd left the loop unchecked, so this click checks it. It could be either kind, but just the
    // kind now shown gets a copy.
    Rig.Kit.Click(View, Middle(View.CheckBoxRect(Rig.Item("Odd"))));
    EXPECT_TRUE(SafeFileExists(Rig.Tree.Path16(Root + "Effects/Odd.bst")));
    EXPECT_FALSE(SafeFileExists(Rig.Tree.Path16(Root + "Generators/Odd.bst")));
}

// The shown pixels (0xAARRGGBB) of the item's row, off its check box.
std::vector<uint32_t> RowPixels(TPluginListForm& Form, TListItem& Item)
{
    TListView& View = *Form.PluginListView;
    // This is the picture of the whole window, so a point in the list is turned into a screen
    // position and then taken relative to the window's corner.
    const auto Shown = HeadlessBackend()->Shown(Form.Handle());
    TRect Window;
    // An ASSERT cannot be used here, since it returns without a value. If there is no picture the
    // failure is noted and the empty result contains no colour.
    EXPECT_TRUE(Shown && GetWindowRect(Form.Handle(), Window));
    std::vector<uint32_t> Pixels;
    if (!Shown)
        return Pixels;
    const TRect Row = View.ItemRect(Item);
    for (int32_t Y = Row.Top; Y < Row.Bottom; ++Y)
        for (int32_t X = View.CheckBoxRect(Item).Right + 2; X < Row.Right; ++X) {
            // With the window's left edge at 100, a screen X of 130 becomes column 30 of the
            // picture.
            const TPoint At = View.ClientToScreen({X, Y});
            const int32_t WX = At.X - Window.Left, WY = At.Y - Window.Top;
            // Parts of a row that reach outside the window are skipped, as their index would miss
            // the pixel array or land in another line. The alpha byte is set to full, so colours
            // compare equal whatever alpha the picture holds.
            if (WX >= 0 && WY >= 0 && WX < Shown->Width && WY < Shown->Height)
                Pixels.push_back(Shown->Pixels[size_t(WY * Shown->Width + WX)] | 0xFF000000u);
        }
    return Pixels;
}

// One exact pixel is enough. Shades blended at the edges of letters do not count as the colour.
bool Shows(const std::vector<uint32_t>& Pixels, uint32_t Argb)
{
    return std::find(Pixels.begin(), Pixels.end(), Argb) != Pixels.end();
}

TEST_F(PluginListWindow, ANewPluginsRowIsGreenAndAFailedOnesRed)
{
    Rig.Add("Fresh", "", 0, srfWasVerified);
    // This file under New is what sets Fresh apart from Plain, as both were added with the same
    // kind and flags.
    Rig.Tree.File("Data/Patches/Plugin database/Installed/Effects/New/Fresh.bst");
    Rig.Add("Broken", "", 0, srfError);
    Rig.Add("Plain", "", 0, srfWasVerified);
    // Without ploShowFailed there would be no row for Broken to look at.
    TPluginListForm& Form = Rig.Open(ploShowFailed, EngineColumns, pltEffect);
    // The repaint is asked for and the messages pumped first, so that the picture read below is up
    // to date.
    Form.Repaint();
    Rig.Kit.Pump();
    constexpr uint32_t Green = 0xFF40B040, Red = 0xFFFF0000;
    const std::vector<uint32_t> Fresh = RowPixels(Form, Rig.Item("Fresh"));
    const std::vector<uint32_t> Broken = RowPixels(Form, Rig.Item("Broken"));
    const std::vector<uint32_t> Plain = RowPixels(Form, Rig.Item("Plain"));
    EXPECT_TRUE(Shows(Fresh, Green));
    EXPECT_FALSE(Shows(Fresh, Red));
    EXPECT_TRUE(Shows(Broken, Red));
    EXPECT_FALSE(Shows(Broken, Green));
    EXPECT_FALSE(Shows(Plain, Green) || Shows(Plain, Red));
    EXPECT_TRUE(Shows(Plain, 0xFF000000u)) << "the list's own text colour";

    // The find box on this plain form shows the window colour, not a system colour's index.
    const auto Shown = HeadlessBackend()->Shown(Form.Handle());
    TRect Window;
    ASSERT_TRUE(Shown && GetWindowRect(Form.Handle(), Window));
    // Four pixels in from the right edge and half way down, the empty box shows its background.
    const TPoint InFind = Form.FindEdit->ClientToScreen({Form.FindEdit->Width() - 4, Form.FindEdit->Height() / 2});
    EXPECT_EQ(Shown->Pixels[size_t((InFind.Y - Window.Top) * Shown->Width + InFind.X - Window.Left)] | 0xFF000000u,
              0xFFFFFFFFu);
}

// A window of ours that takes dropped files and keeps their names.
class TFileCatcher : public IDropTarget {
public:
    // Effect comes in with what the source allows, and the mask leaves at most the copy: a source
    // that allows no copy ends up with no effect at all.
    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD& Effect) override { return Effect &= DROPEFFECT_COPY, S_OK; }
    HRESULT DragOver(DWORD, TPoint, DWORD& Effect) override { return Effect &= DROPEFFECT_COPY, S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint, DWORD& Effect) override
    {
        // Each drop replaces the names of the one before.
        Dropped = Data.Files;
        Effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    std::vector<std::u16string> Dropped;
};

TEST_F(PluginListWindow, DraggingAnItemDropsItsPresetAndAGeneratorsFromTheGeneratorsFolder)
{
    Rig.Add("Echo", "", 0, srfWasVerified);
    // A generator whose preset is kept under Effects: the drag takes its Generators copy.
    TPluginScanResult& Lead = Rig.Add("Lead", "", 4, srfWasVerified);
    Lead.PresetFilename = Rig.Tree.Path16(TPluginListRig::InstalledPreset("Lead", false));
    // With this file on disk, a drag that merely followed PresetFilename would drop the Effects
    // copy, and the comparison below would catch it.
    Rig.Tree.File(TPluginListRig::InstalledPreset("Lead", false));
    TPluginListForm& Form = Rig.Open(ploDragPreset, EngineColumns, pltEffect | pltGenerator);
    TForm Target(Application);
    // The window covers 900 to 1200 across and 100 to 400 down, so the scripted drop at 1000, 200
    // falls inside it.
    Target.SetBounds(900, 100, 300, 300);
    Target.Show();
    auto Catcher = std::make_shared<TFileCatcher>();
    ASSERT_EQ(RegisterDragDrop(Target.Handle(), Catcher), S_OK);
    TListView& View = *Form.PluginListView;
    struct TCase {
        const char* Name;
        std::string Preset;
    };
    for (const TCase& C : {TCase{"Echo", TPluginListRig::InstalledPreset("Echo", false)},
                           TCase{"Lead", TPluginListRig::InstalledPreset("Lead", true)}}) {
        // Otherwise a drag that dropped nothing would still show the file of the case before.
        Catcher->Dropped.clear();
        const TRect Row = View.ItemRect(Rig.Item(C.Name));
        const TPoint From{Row.Left + 80, (Row.Top + Row.Bottom) / 2};
        // The drag takes its steps from this script, so it must be set before the mouse starts the
        // drag: a move with the left button held, then the release over the target.
        HeadlessBackend()->ScriptDrag({{TDragStep::Move, {1000, 200}, MK_LBUTTON, 16}, {TDragStep::Release, {1000, 200}, 0, 16}});
        Rig.Kit.MouseDown(View, From);
        // Moving ten pixels with the button down turns the press into a drag.
        Rig.Kit.MouseMove(View, {From.X + 10, From.Y});
        // Lets the button up in the input feed as well, so the next case starts with it unpressed.
        FeedMouseButton(VK_LBUTTON, false);
        Rig.Kit.Pump();
        // Keeps the next case's press from making a double click with this one.
        Rig.Kit.Step(1000);
        EXPECT_EQ(Catcher->Dropped, (std::vector<std::u16string>{Rig.Tree.Path16(C.Preset)})) << C.Name;
    }
    // Done while the target's handle is still valid, as the form is destroyed at the end of the
    // test.
    RevokeDragDrop(Target.Handle());
    DoneGlyphCursors(); // the drag's cursors
}

} // namespace pluginlistwindow_test
