/*
 * Checks the value logic shared by selector controls: stepping, clamping, resetting, normalized
 * conversion, storing in settings and the popup menu entries that copy, paste or type a value. A
 * small clamping selector records its events as text, which lets the tests tell quiet writes by
 * code from user actions, the latter firing a change and then a release. The menu tests fill a
 * popup from the selector, then run the entries' handlers with a prepared clipboard or a replaced
 * name dialog.
 */
#include "Units/controls/CommonQuickControls_Selector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Units/base/ClipboardTools.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/tests/ClampSelector.h"
#include "Units/gui/EditName.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

using Events = std::vector<std::string>;

TEST(CustomSelector, IncrementsWithAndWithoutWrapping)
{
    struct TCase {
        int32_t From, Step;
        bool Wrap;
        int32_t To;
    } Cases[] = {
        {0, -1, true, 9}, {2, 13, true, 5}, {9, 1, true, 0},   {5, -23, true, 2},  {3, 10, true, 3},
        {0, -1, false, 0}, {2, 13, false, 9}, {9, 1, false, 9}, {5, -3, false, 2},
    };
    // The range 0 to 9 holds ten values, so wrapping works modulo 10: 2 + 13 = 15 becomes 5, and 5
    // - 23 = -18 becomes 2. A full turn such as 3 + 10 ends where it began and must fire nothing.
    for (const TCase& C : Cases) {
        TClampSelector S(0, 9);
        S.SetValue(C.From);
        S.IncrementValue(C.Step, C.Wrap);
        EXPECT_EQ(S.Value(), C.To) << C.From << " by " << C.Step << (C.Wrap ? " wrapped" : "");
        EXPECT_EQ(S.Events, C.To == C.From ? Events{} : Events{"change " + std::to_string(C.To)});
    }
}

TEST(CustomSelector, DegenerateRangesStepWithoutFaults)
{
    // The count Max - Min + 1 is 0 here, so a wrap that took a remainder by it would divide by
    // zero.
    TClampSelector Empty(5, 4); // Max = Min - 1: no value to wrap over
    Empty.IncrementValue(3, true);
    EXPECT_EQ(Empty.Value(), 5);
    Empty.IncrementValue(-3, false);
    EXPECT_EQ(Empty.Value(), 5);

    // This range holds 2^32 values, a count that does not fit in 32 bits, and the sum of value and
    // step can overflow too. Stepping therefore needs wider arithmetic.
    TClampSelector Full(INT32_MIN, INT32_MAX);
    Full.SetValue(INT32_MAX);
    Full.IncrementValue(1, true);
    EXPECT_EQ(Full.Value(), INT32_MIN);
    Full.IncrementValue(-1, true);
    EXPECT_EQ(Full.Value(), INT32_MAX);
    Full.IncrementValue(INT32_MAX, false);
    EXPECT_EQ(Full.Value(), INT32_MAX);
}

TEST(CustomSelector, ResetFiresReleaseEvenWithoutAChange)
{
    TClampSelector S(0, 100);
    S.SetValue(30);
    EXPECT_EQ(S.DefaultValue(), NoSelectorValue);
    S.Reset(); // no default: nothing at all
    EXPECT_EQ(S.Value(), 30);
    EXPECT_EQ(S.Events, Events{});

    // The default equals the current value, so no change is reported, yet the release still is.
    S.SetDefaultValue(30);
    S.Reset();
    EXPECT_EQ(S.Events, Events{"release 30"});
    S.Events.clear();
    S.SetDefaultValue(70);
    S.Reset();
    EXPECT_EQ(S.Events, (Events{"change 70", "release 70"}));
}

TEST(CustomSelector, CodeWritesQuietlyIntoRange)
{
    TClampSelector S(-10, 10);
    S.SetValue(50);
    EXPECT_EQ(S.Value(), 10);
    // A quarter of the 20 wide range above -10 is -10 + 5 = -5.
    S.SetNormalizedValue(0.25);
    EXPECT_EQ(S.Value(), -5);
    S.SetValue_NoUpdate(99); // past the range on purpose
    EXPECT_EQ(S.Value(), 99);
    EXPECT_EQ(S.Events, Events{});
}

TEST(CustomSelector, NormalizedValuesOfEmptyAndWideRanges)
{
    for (int32_t Max : {7, 3}) { // Min = Max, then Max < Min
        TClampSelector S(7, Max);
        // Puts the value outside the range without clamping, so the normalized value has a nonzero
        // distance to divide by an empty or negative width. The expected answer is still 0.
        S.SetValue_NoUpdate(9);
        EXPECT_EQ(S.NormalizedValue(), 0.0);
        S.SetNormalizedValue(0.8);
        EXPECT_EQ(S.Value(), 7);
    }
    TClampSelector S(-64, 64);
    S.SetValue(32);
    EXPECT_EQ(S.BipolarNormalizedValue(), 0.5);
    EXPECT_EQ(S.NormalizedValue(), 0.75);
    S.SetValue(-64);
    EXPECT_EQ(S.BipolarNormalizedValue(), -1.0);
    // Far outside 0..1 saturates instead of overflowing the conversion.
    S.SetNormalizedValue(1e300);
    EXPECT_EQ(S.Value(), 64);
    S.SetNormalizedValue(-1e300);
    EXPECT_EQ(S.Value(), -64);
    // Moves the value to the middle first. It stood at -64 already, so without this step the check
    // could not tell NaN going to the minimum from NaN being ignored.
    S.SetNormalizedValue(0.5);
    S.SetNormalizedValue(std::nan(""));
    EXPECT_EQ(S.Value(), -64);
    TClampSelector Full(INT32_MIN, INT32_MAX);
    Full.SetNormalizedValue(1.0);
    EXPECT_EQ(Full.Value(), INT32_MAX);
}

TEST(CustomSelector, KeepsItsValueInTheSettingsStore)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
    // Both selectors get the same name below, and the name is what lets B find the value A stored
    // under "Values". The last argument of ControlsFromToReg chooses writing (true) or reading
    // (false).
    TClampSelector A(0, 100), B(0, 100);
    A.SetName(u"Volume");
    B.SetName(u"Volume");
    A.SetValue(42);
    TValueControl* const Written[] = {&A};
    ControlsFromToReg(Written, Ini, "Values", true);
    TValueControl* const Read[] = {&B};
    ControlsFromToReg(Read, Ini, "Values", false);
    EXPECT_EQ(B.Value(), 42);
}

namespace {

class SelectorMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char16_t* Caption : {u"First", u"Second"}) {
            Menu.Items().Add(new TMenuItem(nullptr));
            Menu.Items().Items(Menu.Items().Count() - 1)->Caption = Caption;
        }
        S.SetValue(25);
    }
    std::vector<std::u16string> Captions()
    {
        std::vector<std::u16string> C;
        for (int32_t i = 0; i < Menu.Items().Count(); ++i)
            C.push_back(Menu.Items().Items(i)->Caption);
        return C;
    }
    TMenuItem& Item(int32_t Index) { return *Menu.Items().Items(Index); }
    // Opens the menu with the clipboard holding Text and runs the paste entry's handler, even
    // when the entry is disabled.
    void Paste(const std::u16string& Text)
    {
        SetClipboardText(Text);
        S.FillTCustomSelectorPopup(Menu, 0);
        Item(2).OnClick(Item(2));
    }
    TPopupMenu Menu{nullptr};
    TClampSelector S{0, 100};
    // The hook is shared by the whole program, and a test may install a lambda that captures its
    // own locals. It must not stay installed once that test has ended.
    vntest::TScopedOverride<TEditNameHook> Dialog{EditNameHook, nullptr};
};

} // namespace

TEST_F(SelectorMenu, RebuildsItsFourEntriesInPlace)
{
    SetClipboardText(u"abc");
    const std::u16string Four[] = {u"&Сброс", u"&Copy value", u"&Paste value", u"&Type in value..."};
    S.FillTCustomSelectorPopup(Menu, 2); // behind the menu's own items: fewer than four follow
    // A second fill at the same index must reuse the entries of the first instead of adding four
    // more.
    S.FillTCustomSelectorPopup(Menu, 2);
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"First", u"Second", Four[0], Four[1], Four[2], Four[3]}));
    Menu.Items().Clear();
    Menu.Items().Add(new TMenuItem(nullptr));
    Menu.Items().Items(0)->Caption = u"Own";
    // Filling from index 0 takes over the menu's own item as well, so the caption "Own"
    // disappears.
    for (int i = 0; i < 3; ++i)
        S.FillTCustomSelectorPopup(Menu, 0);
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{Four[0], Four[1], Four[2], Four[3]}));
    // The clipboard holds "abc", which is no number, so there is nothing to paste.
    EXPECT_FALSE(Item(2).Enabled);
    // The default is set after the menu was filled, so the reset entry has to read it when
    // clicked.
    S.SetDefaultValue(80);
    Item(0).Click();
    EXPECT_EQ(S.Events, (Events{"change 80", "release 80"}));
    Item(1).Click();
    std::u16string Copied;
    ASSERT_TRUE(GetClipboardText(Copied));
    // Copying gives the normalized value: 80 in the range 0 to 100 is 0.8.
    EXPECT_EQ(Copied, u"0.8");
}

TEST_F(SelectorMenu, PastesWhatTheClipboardHolds)
{
    struct TCase {
        const char16_t* Clipboard;
        const char16_t* Caption;
        int32_t Value;
        Events Fired;
    } Cases[] = {
        {u"150", u"&Paste value (100%)", 100, {"change 100", "release 100"}}, // clamped only after the paste
        {u"1e300", u"&Paste value (100%)", 100, {"change 100", "release 100"}},
        {u"0.6", u"&Paste value (60%)", 60, {"change 60", "release 60"}},
        {u"abc", u"&Paste value", 25, {}},
        {u"nan", u"&Paste value", 25, {}},
    };
    for (const TCase& C : Cases) {
        S.SetValue(25);
        S.Events.clear();
        Paste(C.Clipboard);
        // The text's length serves as the label of a failure, because a narrow stream does not
        // print char16_t text.
        EXPECT_EQ(Item(2).Caption, C.Caption) << std::u16string(C.Clipboard).size();
        EXPECT_EQ(Item(2).Enabled, !C.Fired.empty());
        EXPECT_EQ(S.Value(), C.Value);
        EXPECT_EQ(S.Events, C.Fired);
    }
}

TEST_F(SelectorMenu, TypedValuesSetTheValueThroughTheDialog)
{
    std::u16string Shown, Typed;
    bool Accept = true;
    // Stands in for the dialog: it records the text offered, replaces it with Typed and answers
    // with Accept. Both are captured by reference, so later assignments steer the next click.
    EditNameHook = [&](int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t, uint32_t) {
        EXPECT_EQ(Caption, u"Value");
        EXPECT_EQ(X, -1); // at the mouse cursor
        EXPECT_EQ(Y, -1);
        Shown = Name;
        Name = Typed;
        return Accept;
    };
    S.FillTCustomSelectorPopup(Menu, 0);
    // Four spellings of one half, each of which has to give 50.
    for (const char16_t* Text : {u"50%", u"0.5", u"50", u"1/2"}) {
        S.SetValue(25);
        S.Events.clear();
        Typed = Text;
        Item(3).Click();
        EXPECT_EQ(Shown, u"0.25");
        EXPECT_EQ(S.Value(), 50) << std::u16string(Text).size();
        EXPECT_EQ(S.Events, (Events{"change 50", "release 50"}));
    }
    S.Events.clear();
    // First a text that cannot be read is accepted, then a readable one is cancelled. Neither may
    // touch the value or fire an event.
    Typed = u"x";
    Item(3).Click();
    Accept = false;
    Typed = u"0.9";
    Item(3).Click();
    EXPECT_EQ(S.Value(), 50);
    EXPECT_EQ(S.Events, Events{});
    EditNameHook = nullptr; // no dialog installed: nothing happens
    Item(3).Click();
    EXPECT_EQ(S.Events, Events{});
}
