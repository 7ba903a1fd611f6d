// The picker's input over a small plugin database: keys, typing, the mouse and touch, what a
// choice does for each kind of target, and a drag out of it.
#include "Units/host/engine/PlugList.h"

#include <gtest/gtest.h>

#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/host/engine/tests/PlugListFixture.h"
#include "platform/win/Keyboard.h"

namespace {

// Stands in for the program around the picker. Each request becomes one line in Calls, in order,
// so a test can compare the whole sequence; cursor moves and the dragged tile are kept apart.
struct TRecordingPlugListLinks : TPlugListLinks {
    std::vector<std::string> Calls;
    std::vector<TPoint> Cursor;
    std::unique_ptr<TPlugItem> Dragged;
    TPoint DragOffset;
    bool WirrowizingWhileLoading = false;

    // Keeps only the last part of the path. The search for a slash starts one character before the
    // end, so a folder keeps its closing slash: ".../Keys/" is noted as "Keys/" and ".../Deep.bst"
    // as "Deep.bst".
    void Record(const std::string& What, const std::u16string& File)
    {
        const size_t Slash = File.find_last_of(u'/', File.size() - 2);
        Calls.push_back(What + " " + Utf16ToUtf8(File.substr(Slash + 1)));
        // Sampled during the call, because the flag is already cleared by the time a test can
        // look. Each recorded file overwrites it, so it tells of the last one.
        WirrowizingWhileLoading = PickerWirrowizing;
    }
    void LoadIntoFreeEffectSlot(const std::u16string& F) override { Record("free-slot", F); }
    void LoadIntoNewChannel(const std::u16string& F, int32_t Mode) override
    {
        Record("new-channel " + std::to_string(Mode), F);
    }
    void LoadIntoSlot(int32_t ID, const std::u16string& F) override { Record("slot " + std::to_string(ID), F); }
    void LoadIntoChannel(int32_t C, const std::u16string& F) override { Record("channel " + std::to_string(C), F); }
    void BrowseLoadedPresets() override { Calls.push_back("browse-presets"); }
    void AddRecentFile(const std::u16string& F) override { Record("recent", F); }
    void PreviewFile(const std::u16string& F) override { Record("preview", F); }
    void ShowDatabaseFolder(const std::u16string& F, bool Expand) override
    {
        Record(Expand ? "expand" : "jump", F);
    }
    void StartDrag(std::unique_ptr<TPlugItem> Item, TPoint Offset) override
    {
        // Takes ownership, so the tile outlives the list it was dragged from.
        Dragged = std::move(Item);
        DragOffset = Offset;
    }
    void MoveCursor(TPoint P) override { Cursor.push_back(P); }
};

// Drives a real TPlugList through its input methods, without a window. Links and DB are declared
// before List, so they are still there when the list is destroyed.
class PlugListInput : public ::testing::Test {
public: // the table of WaysToCloseWithoutAChoice reaches in
    void SetUp() override { InitDispMetrics(); }
    void TearDown() override
    {
        // The list goes before the metrics are freed, not later with the other members.
        List.reset();
        FreeDispMetrics();
    }
    // Replaces the list of an earlier call, so a reference returned before is dead afterwards. The
    // defaults open all kinds of preset for target -10. Closes and Links are not reset here; a
    // test that opens several lists clears them itself.
    TPlugList& Open(int32_t Mode = 0, int32_t ListKind = -1, int32_t Target = -10)
    {
        List = std::make_unique<TPlugList>(Mode, Target, Links);
        List->OnClose = [this] { ++Closes; };
        // Moves client points 1000 pixels to the right, so a cursor position left in client
        // coordinates cannot pass for a screen one.
        List->ClientToScreen = [](TPoint P) { return TPoint{P.X + 1000, P.Y}; };
        List->OpenPluginPicker(ListKind, {Utf8ToUtf16(DB.Root.Slashed()), FindFontPreset("P_Large")}, {1920, 1080, 1, false, true});
        List->Shown = true;
        return *List;
    }
    int32_t Index(const std::u16string& Title) const
    {
        for (int32_t i = 0; i < int32_t(List->PlugItems.size()); ++i)
            if (List->PlugItems[i]->Title == Title)
                return i;
        return -1;
    }
    // The title must be in the list: the -1 that Index gives for a missing one is not checked
    // here.
    TPoint CentreOf(const std::u16string& Title) const
    {
        const TRect& R = List->PlugItems[Index(Title)]->ZoneR;
        return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    // Moves to the tile before pressing, as a real mouse would. The press may already close the
    // list; the object stays alive in List, so the release can still be sent.
    void Click(TMouseButton B, const std::u16string& Title, TShiftState Shift = 0)
    {
        const TPoint P = CentreOf(Title);
        List->MouseMove(P.X, P.Y);
        List->MouseDown(B, Shift, P.X, P.Y);
        List->MouseUp();
    }
    std::u16string Current() const { return List->CurCat()->Title; }

    TFontUnitScope Fonts;
    TPlugListFixture DB;
    TRecordingPlugListLinks Links;
    std::unique_ptr<TPlugList> List;
    int32_t Closes = 0;
};

} // namespace

TEST_F(PlugListInput, TheWallHoldsEveryPresetOnceAndEveryCategory)
{
    TPlugList& L = Open();
    EXPECT_EQ(Current(), u"All");
    for (const char16_t* Title : {u"Bass", u"Keys", u"Pads", u"Dynamics", u"Voice", u"Squash", u"Shared Pad"})
        EXPECT_GE(Index(Title), 0) << Utf16ToUtf8(Title);
    EXPECT_EQ(Index(u"Talker"), -1); // a voice effect
    for (const auto& I : L.PlugItems) {
        EXPECT_TRUE(I->Bitmap) << Utf16ToUtf8(I->Title);
        EXPECT_TRUE(I->Visible);
    }
}

TEST_F(PlugListInput, UpAndDownWrapAndTakeTheCursorAlong)
{
    TPlugList& L = Open(0, 0);
    // Nothing is selected yet, so Up enters at the end of the list, and Down from there wraps to
    // the first tile.
    L.KeyDown(VK_UP, 0);
    const int32_t Last = L.SelItemNum;
    EXPECT_EQ(L.PlugItems[Last]->Title, u"Warm");
    L.KeyDown(VK_DOWN, 0);
    EXPECT_EQ(L.PlugItems[L.SelItemNum]->Title, u"ab Sub");
    const TPoint C = CentreOf(u"ab Sub");
    ASSERT_EQ(Links.Cursor.size(), 2u);
    // The 1000 comes from ClientToScreen in Open. One pixel of tolerance leaves room for rounding
    // of the tile's centre.
    EXPECT_NEAR(Links.Cursor.back().X, C.X + 1000, 1);
    EXPECT_NEAR(Links.Cursor.back().Y, C.Y, 1);
    // With Ctrl the wheel moves the selection, as Down does; without it the wheel changes the
    // category.
    L.MouseWheel(-120, ssCtrl);
    EXPECT_EQ(L.PlugItems[L.SelItemNum]->Title, u"Abc Piano");
}

TEST_F(PlugListInput, TypingFiltersAndSelectsTheLastPrefixMatch)
{
    TPlugList& L = Open();
    for (char16_t C : std::u16string(u" ab"))
        L.KeyPress(C);
    EXPECT_EQ(L.SearchS, u"ab");
    EXPECT_EQ(L.PlugItems[L.SelItemNum]->Title, u"Abyss");
    EXPECT_FALSE(L.PlugItems[Index(u"Abc Piano")]->Filtered);
    EXPECT_TRUE(L.PlugItems[Index(u"Cabcade")]->Filtered);
    // The third letter changes the rule from prefixes to substrings: Cabcade returns and Abyss
    // drops out. The selection still prefers the prefix match, Abc Piano.
    L.KeyPress(u'c');
    EXPECT_FALSE(L.PlugItems[Index(u"Cabcade")]->Filtered);
    EXPECT_TRUE(L.PlugItems[Index(u"Abyss")]->Filtered);
    EXPECT_EQ(L.PlugItems[L.SelItemNum]->Title, u"Abc Piano");
    EXPECT_FALSE(Links.Cursor.empty());
    L.KeyPress(8);
    EXPECT_EQ(L.SearchS, u"ab");
}

TEST_F(PlugListInput, PageKeysTheWheelAndPansStepThroughTheCategories)
{
    TPlugList& L = Open();
    L.KeyDown(VK_NEXT, 0);
    EXPECT_EQ(Current(), u"Dynamics");
    L.KeyDown(VK_PRIOR, 0);
    // The first Page Up returns from Dynamics to All, the second wraps from All to the last
    // category, Pads.
    L.KeyDown(VK_PRIOR, 0);
    EXPECT_EQ(Current(), u"Pads");
    EXPECT_FALSE(L.PlugItems[Index(u"Deep")]->Visible);
    EXPECT_TRUE(L.PlugItems[Index(u"Warm")]->Visible);
    L.MouseWheel(-120, 0);
    EXPECT_EQ(Current(), u"All");
    L.MouseWheel(120, 0);
    EXPECT_EQ(Current(), u"Pads");
    // A pan to the right brings the category on the left, one for each 64 pixels.
    L.Pan(500, true);
    // 563 is 63 pixels from the start at 500, one short of a step; 564 completes it. Going on to
    // 436 is 128 pixels to the left, two steps: Keys, Pads, and round to All.
    L.Pan(563, false);
    EXPECT_EQ(Current(), u"Pads");
    L.Pan(564, false);
    EXPECT_EQ(Current(), u"Keys");
    L.Pan(436, false);
    EXPECT_EQ(Current(), u"All");
}

TEST_F(PlugListInput, WaysToCloseWithoutAChoice)
{
    // Each action takes the fixture as an argument, because the table is built once while the loop
    // opens a new list for each case.
    struct TCase {
        const char* Name;
        std::function<void(PlugListInput&)> Do;
    };
    const TCase Cases[] = {
        {"Esc", [](PlugListInput& T) { T.List->KeyDown(VK_ESCAPE, 0); }},
        {"F8", [](PlugListInput& T) { T.List->KeyDown(VK_F8, 0); }},
        {"X1", [](PlugListInput& T) { T.List->MouseDown(TMouseButton::mbX1, 0, 5, 5); }},
        {"X2", [](PlugListInput& T) { T.List->MouseDown(TMouseButton::mbX2, 0, 5, 5); }},
        {"right click outside", [](PlugListInput& T) { T.List->MouseDown(TMouseButton::mbRight, 0, 5, 5); }},
        {"middle click on a category", [](PlugListInput& T) { T.Click(TMouseButton::mbMiddle, u"Bass"); }},
        {"two-finger tap", [](PlugListInput& T) { T.List->TwoFingerTap(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Closes = 0;
        Links.Calls.clear();
        // Mode 0x80 makes the open picker hold PickerWirrowizing, which lets each case check that
        // closing clears it again.
        Open(0x80);
        EXPECT_TRUE(PickerWirrowizing);
        C.Do(*this);
        EXPECT_TRUE(List->Closing());
        EXPECT_EQ(Closes, 1);
        EXPECT_FALSE(PickerWirrowizing);
        // The closing list still receives input, but a second Esc must not run OnClose again.
        List->KeyDown(VK_ESCAPE, 0);
        EXPECT_EQ(Closes, 1);
        // Moving over a tile may preview it, so previews are allowed; a load or a folder jump
        // would mean that something was chosen.
        for (const std::string& Call : Links.Calls)
            EXPECT_TRUE(Call.starts_with("preview")) << Call;
    }
}

TEST_F(PlugListInput, EachTargetGetsThePresetItsOwnWay)
{
    struct TCase {
        int32_t Target;
        const char16_t* Preset;
        TMouseButton Button;
        TShiftState Shift;
        std::vector<std::string> Calls;
    };
    // Targets -9 and -8 make a new channel with mode 1 and 2. 0x20000105 is a slot ID, 536871173
    // in decimal, and 0x30000 means channel 3, the number in its upper 16 bits. A double click
    // only loads, while a right click also opens the presets browser. The effect, Squash, is added
    // to the recent files as well.
    const TCase Cases[] = {
        {-10, u"Squash", TMouseButton::mbLeft, ssDouble, {"free-slot Squash.bst", "recent Squash.bst"}},
        {-9, u"Deep", TMouseButton::mbLeft, ssDouble, {"new-channel 1 Deep.bst"}},
        {-8, u"Deep", TMouseButton::mbRight, 0, {"new-channel 2 Deep.bst", "browse-presets"}},
        {0x20000105, u"Squash", TMouseButton::mbRight, 0,
         {"slot 536871173 Squash.bst", "recent Squash.bst", "browse-presets"}},
        {0x30000, u"Organ", TMouseButton::mbLeft, ssDouble, {"channel 3 Organ.bst"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Target);
        Links.Calls.clear();
        Closes = 0;
        Open(0x80, -1, C.Target);
        Click(C.Button, C.Preset, C.Shift);
        std::vector<std::string> Loads;
        for (const std::string& Call : Links.Calls)
            if (!Call.starts_with("preview"))
                Loads.push_back(Call);
        EXPECT_EQ(Loads, C.Calls);
        EXPECT_EQ(Closes, 1);
        // The load has to run before the picker lets go of the flag, and closing clears it
        // afterwards.
        EXPECT_TRUE(Links.WirrowizingWhileLoading);
        EXPECT_FALSE(PickerWirrowizing);
    }
}

TEST_F(PlugListInput, ASingleClickArmsADragAndAClickOnACategoryChoosesIt)
{
    TPlugList& L = Open();
    // One click on a preset neither loads it nor closes the list; that takes a double or a right
    // click. A category is chosen by the first click.
    Click(TMouseButton::mbLeft, u"Deep");
    EXPECT_FALSE(L.Closing());
    Click(TMouseButton::mbLeft, u"Keys");
    EXPECT_TRUE(L.Closing());
    EXPECT_EQ(Links.Calls.back(), "jump Keys/");
    Links.Calls.clear();
    Open();
    Click(TMouseButton::mbLeft, u"...");
    EXPECT_EQ(Links.Calls.back(), "expand Generators/");
}

TEST_F(PlugListInput, ADraggedTileLeavesTheListForTheMainWindow)
{
    for (const int32_t Target : {-10, 0x20000105}) {
        SCOPED_TRACE(Target);
        Closes = 0;
        TPlugList& L = Open(0, -1, Target);
        const size_t Count = L.PlugItems.size();
        const TPoint P = CentreOf(u"Deep");
        // Copied before the drag, since the tile and its zone leave the list with it.
        const TRect Zone = L.PlugItems[Index(u"Deep")]->ZoneR;
        L.MouseMove(P.X, P.Y);
        L.MouseDown(TMouseButton::mbLeft, 0, P.X, P.Y);
        // Exactly DragThreshold pixels is still a click; the drag starts one pixel further.
        L.MouseMove(P.X + L.DragThreshold, P.Y);
        EXPECT_FALSE(Links.Dragged);
        L.MouseMove(P.X + L.DragThreshold + 1, P.Y);
        ASSERT_TRUE(Links.Dragged);
        EXPECT_EQ(Links.Dragged->Title, u"Deep");
        // Only target -10 keeps the tile's preset type; for a slot target it is dragged as type
        // -1.
        EXPECT_EQ(Links.Dragged->ItemType, Target == -10 ? itGeneratorPreset : -1);
        EXPECT_EQ(Links.DragOffset.X, P.X - Zone.Left);
        EXPECT_EQ(Links.DragOffset.Y, P.Y - Zone.Top);
        EXPECT_EQ(L.PlugItems.size(), Count - 1);
        EXPECT_EQ(Closes, 1);
        // Emptied so that the next round's check for no drag yet starts from nothing.
        Links.Dragged.reset();
    }
}
