#include "Units/base/FormPlacement.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "testing/TempVelvonaHome.h"
#include "platform/win/CodePage.h"

namespace {

// Exists opens its sections below this same key, so the ini file in each test must be created with
// it as well.
const std::u16string FileKey = u"Software\\Quorvane\\Velvona 12";

// Stand-ins for the GUI framework's controls and forms.
class TStandInControl : public TPlacedControl {
public:
    explicit TStandInControl(std::u16string AName) : Name(std::move(AName)) {}
    std::u16string GetName() const override { return Name; }
    TPlacementBounds GetBounds() const override { return Bounds; }
    void SetBounds(const TPlacementBounds& B) override { Bounds = B; }
    bool GetVisible() const override { return Visible; }
    void SetVisible(bool V) override { Visible = V; }
    TPlacedControl* GetParent() const override { return Parent; }
    std::span<TPlacedControl* const> GetChildren() const override { return Children; }

    std::u16string Name;
    TPlacementBounds Bounds{10, 20, 300, 200};
    bool Visible = true;
    TPlacedControl* Parent = nullptr;
    std::vector<TPlacedControl*> Children;
};

// Adds the docking state to the plain control. FloatAt and DockInto change it directly, and
// EndDockSites keeps one entry per EndDock call, so a test sees both how often the handler ran and
// with which site.
class TStandInTool : public TStandInControl {
public:
    using TStandInControl::TStandInControl;
    bool IsDockable() const override { return true; }
    bool IsFloating() const override { return Floating; }
    TPlacedControl* GetHostDockSite() const override { return Host; }
    void FloatAt(const TPlacementBounds& B) override
    {
        // Host is left as it was; only Floating tells whether the tool is docked.
        Floating = true;
        Bounds = B;
    }
    void DockInto(TPlacedControl* Site) override
    {
        Floating = false;
        Host = Site;
    }
    bool HasEndDockHandler() const override { return true; }
    void EndDock(TPlacedControl* Site, int32_t, int32_t) override { EndDockSites.push_back(Site); }

    bool Floating = false;
    TPlacedControl* Host = nullptr;
    std::vector<TPlacedControl*> EndDockSites;
};

// Covers two kinds of form, chosen in the constructor: an ordinary one, and a vector form that has
// outer bounds and a rolled-up state, here called captionized.
class TStandInForm : public TPlacedForm {
public:
    explicit TStandInForm(bool AVector) : Vector(AVector) {}
    std::u16string GetName() const override { return u"Form"; }
    TPlacementBounds GetBounds() const override { return Bounds; }
    void SetBounds(const TPlacementBounds& B) override { Bounds = B; }
    bool GetVisible() const override { return Visible; }
    void SetVisible(bool V) override { Visible = V; }
    TPlacementWindowState GetWindowState() const override { return State; }
    void SetWindowState(TPlacementWindowState S) override
    {
        // Going from another state to maximized saves the current bounds as the restored ones.
        // Maximizing a form that already is maximized must not do so, or the saved bounds would be
        // replaced.
        if (S == TPlacementWindowState::wsMaximized && State != S) Restored = Bounds;
        State = S;
    }
    TPlacementBounds GetRestoredBounds() const override { return Restored; }
    void SetRestoredBounds(const TPlacementBounds& B, bool) override { Restored = B; }
    void SetPositionDesigned() override { Designed = true; }
    void SetParentNone() override { ParentCleared = true; }
    bool IsVectorForm() const override { return Vector; }
    // Outer bounds are the client bounds widened by a 4-pixel frame.
    TPlacementBounds GetBounds_Safe() const override
    {
        // Turns 100, 100, 640, 480 into 96, 96, 648, 488. SetBounds_Safe is the exact inverse, so
        // a round trip through the outer bounds brings the same client bounds back.
        return {Bounds.Left - 4, Bounds.Top - 4, Bounds.Width + 8, Bounds.Height + 8};
    }
    void SetBounds_Safe(const TPlacementBounds& B) override { Bounds = {B.Left + 4, B.Top + 4, B.Width - 8, B.Height - 8}; }
    bool GetCaptionized() const override { return Captionized; }
    void SetCaptionizedEx(bool V, int32_t) override { Captionized = V; }
    // Goes through SetWindowState so that the restored bounds are saved on this path too.
    void SetMaximized(bool V) override { SetWindowState(V ? TPlacementWindowState::wsMaximized : TPlacementWindowState::wsNormal); }

    bool Vector;
    TPlacementBounds Bounds{100, 100, 640, 480}, Restored;
    // Designed and ParentCleared are set by nothing but the matching calls, so they prove that the
    // reading side made them.
    bool Visible = true, Designed = false, ParentCleared = false, Captionized = false;
    TPlacementWindowState State = TPlacementWindowState::wsNormal;
};

// One class plays every kind of value control. Kind decides which As... method returns the object,
// and the others return null; a Button gets null from all five. All kinds share the one Value
// field, so a test can check any of them in the same way.
class TStandInValues : public TValueControl, public TValueSelector, public TValuePanel, public TValueScroller,
                       public TValueTrackSlider, public TValueCheckBox {
public:
    enum TKind { Selector, Panel, Scroller, Slider, CheckBox, Button } Kind;
    TStandInValues(std::u16string AName, TKind AKind, int32_t AValue) : Kind(AKind), Name(std::move(AName)), Value(AValue) {}
    std::u16string GetName() const override { return Name; }
    TValueSelector* AsSelector() override { return Kind == Selector ? this : nullptr; }
    TValuePanel* AsPanel() override { return Kind == Panel ? this : nullptr; }
    TValueScroller* AsScroller() override { return Kind == Scroller ? this : nullptr; }
    TValueTrackSlider* AsTrackSlider() override { return Kind == Slider ? this : nullptr; }
    TValueCheckBox* AsCheckBox() override { return Kind == CheckBox ? this : nullptr; }
    int32_t GetValue() const override { return Value; }
    // Changed keeps the flag of the last update, which shows whether the caller asked for the
    // change to be announced.
    void UpdateValue(int32_t V, bool Change) override { Value = V; Changed = Change; }
    // -1 is a value that no test stores, so it can only come from a reset.
    void Reset() override { Value = -1; }
    bool GetCollapsed() const override { return Value != 0; }
    // The bool is stored as 0 or 1, so the number read from the entry does not survive in Value.
    void SetCollapsed(bool V) override { Value = V; }
    int32_t GetPositionI() const override { return Value; }
    // The conversion cuts off the fraction, so a position of 41.9 would become 41.
    void UpdatePositionSmoothed(double P, bool Change) override { Value = int32_t(P); Changed = Change; }
    void SetValue(int32_t V) override { Value = V; }
    bool GetChecked() const override { return Value != 0; }
    void SetChecked(bool V) override { Value = V; }

    std::u16string Name;
    int32_t Value;
    bool Changed = false;
};

// Asks the registry directly whether a value is there. Reading through the ini file could not tell
// a missing value from one equal to the default. A missing section also gives false.
bool Exists(const std::u16string& Section, const std::u16string& Ident)
{
    HKEY K = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, FileKey + u"\\" + Section, KEY_READ, &K) != ERROR_SUCCESS)
        return false;
    // With null for type, data and size the query only tests for presence. The result is kept so
    // that the key can be closed before returning.
    const bool Found = RegQueryValueEx(K, Ident, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(K);
    return Found;
}

} // namespace

TEST(FormPlacement, MinimizedAndMaximizedForms)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(FileKey);
    TStandInForm Minimized(false);
    Minimized.State = TPlacementWindowState::wsMinimized;
    WriteFormPlacement(Minimized, Ini, "Min", fpPosition);
    // The default of -1 is no state that these tests expect, so a missing entry would fail here
    // instead of passing as minimized.
    EXPECT_EQ(Ini.ReadInteger(u"Min\\Form", u"State", -1), 0);
    EXPECT_FALSE(Exists(u"Min\\Form", u"Width")); // position only

    TStandInForm Maximized(false);
    Maximized.State = TPlacementWindowState::wsMaximized;
    // The form fills the screen, but its restored bounds are what must be stored. Width 700 below
    // shows that, where the current bounds would give 1920.
    Maximized.Restored = {5, 6, 700, 500};
    Maximized.Bounds = {0, 0, 1920, 1080};
    WriteFormPlacement(Maximized, Ini, "Max", 0x93);
    EXPECT_EQ(Ini.ReadInteger(u"Max\\Form", u"State", -1), 2);
    EXPECT_EQ(Ini.ReadInteger(u"Max\\Form", u"Width", -1), 700);
    EXPECT_EQ(Ini.ReadString(u"Max\\Form", u"Parent", u""), u"Desktop");

    TStandInForm Fresh(false);
    ReadFormPlacement(Fresh, Ini, "Max");
    EXPECT_EQ(Fresh.State, TPlacementWindowState::wsMaximized);
    // The order matters on the reading side: maximizing first and then calling only SetBounds
    // would leave the form's initial 100, 100, 640, 480 here.
    EXPECT_EQ(Fresh.Restored, (TPlacementBounds{5, 6, 700, 500}));
    EXPECT_TRUE(Fresh.Designed);
    EXPECT_TRUE(Fresh.ParentCleared);
}

TEST(FormPlacement, VectorFormRolledUpKeepsOuterBounds)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(FileKey);
    TStandInForm Form(true);
    // The form is rolled up but not maximized, and the entry must carry that through State 1.
    Form.Captionized = true;
    WriteFormPlacement(Form, Ini, "Tools", fpPosition | fpSize);
    EXPECT_EQ(Ini.ReadInteger(u"Tools\\Form", u"State", -1), 1);
    EXPECT_EQ(Ini.ReadInteger(u"Tools\\Form", u"Left", 0), 96); // outer bounds
    EXPECT_EQ(Ini.ReadInteger(u"Tools\\Form", u"Width", 0), 648);

    TStandInForm Fresh(true);
    // Bounds unlike the stored ones, so that the check below cannot pass on values the form
    // already had.
    Fresh.Bounds = {1, 1, 10, 10};
    ReadFormPlacement(Fresh, Ini, "Tools");
    EXPECT_TRUE(Fresh.Captionized);
    // The stored outer bounds 96, 96, 648, 488 lose the 4-pixel frame again on the way through
    // SetBounds_Safe.
    EXPECT_EQ(Fresh.Bounds, (TPlacementBounds{100, 100, 640, 480}));
    EXPECT_EQ(Fresh.State, TPlacementWindowState::wsNormal);
}

TEST(FormPlacement, DockableToolFloatingAndDocked)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(FileKey);
    // Main holds Panel and Site, while FloatWindow stands outside that tree and serves as the host
    // of the floating tool.
    TStandInControl FloatWindow(u"FloatHost"), Main(u"Main"), Panel(u"Panel"), Site(u"RightDock");
    FloatWindow.Bounds = {400, 300, 200, 150};
    Panel.Parent = &Main;
    Site.Parent = &Main;
    Main.Children = {&Panel, &Site};

    TStandInTool Tool(u"Browser");
    Tool.Floating = true;
    Tool.Host = &FloatWindow;
    WriteFormPlacement(Tool, Ini, "Docks", 0x53);
    EXPECT_TRUE(Exists(u"Docks\\Browser", u"Parent"));
    // The entry is present but empty, which is how a floating tool is recorded. The default "x"
    // shows that the empty text really was read.
    EXPECT_EQ(Ini.ReadString(u"Docks\\Browser", u"Parent", u"x"), u"");
    // The position comes from the floating host, 400, and not from the tool's own bounds, which
    // start at 10.
    EXPECT_EQ(Ini.ReadInteger(u"Docks\\Browser", u"Left", 0), 400);

    TStandInTool Back(u"Browser");
    Back.Parent = &Panel;
    Back.Host = &Site; // docked now; the entry says it floated
    ReadFormPlacement(Back, Ini, "Docks");
    EXPECT_TRUE(Back.Floating);
    // Left and top are the host's, but the size is the tool's 300 by 200 and not the host's 200 by
    // 150.
    EXPECT_EQ(Back.Bounds, (TPlacementBounds{400, 300, 300, 200}));
    // The handler runs once after floating, with null in place of a site.
    EXPECT_EQ(Back.EndDockSites, (std::vector<TPlacedControl*>{nullptr}));

    Tool.Floating = false;
    Tool.Host = &Site;
    // Writes into the same section, so the empty Parent from the first half gives way to the dock
    // site.
    WriteFormPlacement(Tool, Ini, "Docks", fpDockParent);
    TStandInTool Docked(u"Browser");
    Docked.Parent = &Panel;
    // Starts floating and without a host, so both the new state and the new host must come from
    // the entry. The entry holds only text, so the site has to be found again by going from the
    // tool to Panel, then to Main, then through Main's children.
    Docked.Floating = true;
    ReadFormPlacement(Docked, Ini, "Docks");
    EXPECT_FALSE(Docked.Floating);
    EXPECT_EQ(Docked.Host, &Site); // found among the children of its parent's parent
    EXPECT_EQ(Docked.EndDockSites, (std::vector<TPlacedControl*>{&Site}));
}

TEST(FormPlacement, ControlValuesByKind)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(FileKey);
    // The button sits between the two others on purpose: it offers none of the value interfaces,
    // and writing ends there.
    TStandInValues Sel(u"Sel", TStandInValues::Selector, 4), Btn(u"Btn", TStandInValues::Button, 1),
        Sld(u"Sld", TStandInValues::Slider, 9);
    TValueControl* const Written[] = {&Sel, &Btn, &Sld};
    ControlsFromToReg(Written, Ini, "Values", true);
    EXPECT_TRUE(Exists(u"Values", u"Sel"));
    EXPECT_FALSE(Exists(u"Values", u"Sld")); // writing stopped at the button

    // These values are stored directly, since the write above never got past the button and the
    // stored numbers have to be odd ones.
    Ini.WriteInteger(u"Values", u"Pnl", 3);
    Ini.WriteInteger(u"Values", u"Scr", 42);
    Ini.WriteInteger(u"Values", u"Chk", 2);
    Ini.WriteInteger(u"Values", u"Sld", 2147483647);
    TStandInValues Sel2(u"Sel", TStandInValues::Selector, 0), Pnl(u"Pnl", TStandInValues::Panel, 0),
        Scr(u"Scr", TStandInValues::Scroller, 0), Chk(u"Chk", TStandInValues::CheckBox, 1),
        Sld2(u"Sld", TStandInValues::Slider, 7), Btn2(u"Btn", TStandInValues::Button, 5);
    // The button comes second here too, yet the controls after it are still filled: reading passes
    // over it where writing stopped.
    TValueControl* const Read[] = {&Sel2, &Btn2, &Pnl, &Scr, &Chk, &Sld2};
    ControlsFromToReg(Read, Ini, "Values", false);
    EXPECT_EQ(Sel2.Value, 4);
    EXPECT_TRUE(Sel2.Changed);
    EXPECT_EQ(Pnl.Value, 1);
    EXPECT_EQ(Scr.Value, 42);
    // The box started checked, so 0 proves that the stored 2 was applied as unchecked and not just
    // skipped.
    EXPECT_EQ(Chk.Value, 0); // checked only by 1
    EXPECT_EQ(Sld2.Value, 7); // the "missing" value leaves it alone
    // Resets selectors only; the panel in the same list keeps its value.
    ResetSelectors(Read);
    EXPECT_EQ(Sel2.Value, -1);
    EXPECT_EQ(Pnl.Value, 1);
}

TEST(FormPlacement, NamedVariablesAndRememberedFiles)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(FileKey);
    int32_t A = 3, B = -4;
    bool On = true;
    std::u16string Text = u"t";
    // Names and pointers are matched by index, so each pair of arrays must have the same order and
    // length.
    const std::u16string IntNames[] = {u"A", u"B"}, BoolNames[] = {u"On"}, TextNames[] = {u"Text"};
    int32_t* const Ints[] = {&A, &B};
    bool* const Bools[] = {&On};
    std::u16string* const Texts[] = {&Text};
    IntegersFromToReg(IntNames, Ints, Ini, "Vars", true);
    BoolsFromToReg(BoolNames, Bools, Ini, "Vars", true);
    StringsFromToReg(TextNames, Texts, Ini, "Vars", true);
    // Clears the variables between writing and reading, or the checks would pass even if nothing
    // were read.
    A = B = 0;
    On = false;
    Text.clear();
    IntegersFromToReg(IntNames, Ints, Ini, "Vars", false);
    BoolsFromToReg(BoolNames, Bools, Ini, "Vars", false);
    StringsFromToReg(TextNames, Texts, Ini, "Vars", false);
    EXPECT_EQ(A, 3);
    EXPECT_EQ(B, -4);
    EXPECT_TRUE(On);
    EXPECT_EQ(Text, u"t");
    int32_t* const Missing[] = {&A};
    const std::u16string MissingNames[] = {u"Nope"};
    IntegersFromToReg(MissingNames, Missing, Ini, "Vars", false);
    EXPECT_EQ(A, 3); // the current value is the default

    const std::string File = Home.Folder + "song.vnp";
    // The temporary stream closes at the end of the statement, so the file exists on disk before
    // its name is read back.
    std::ofstream(File) << "x";
    std::u16string Remembered = AnsiToUnicode(File);
    StringFromToReg(u"LastFile", Remembered, Ini, "Vars", true);
    Remembered = u"other";
    StringFromToReg(u"LastFile", Remembered, Ini, "Vars", false);
    EXPECT_EQ(Remembered, AnsiToUnicode(File));
    std::filesystem::remove(File);
    Remembered = u"kept";
    StringFromToReg(u"LastFile", Remembered, Ini, "Vars", false);
    // The entry still holds the path, but a remembered name is taken only while its file exists;
    // otherwise the variable keeps its value.
    EXPECT_EQ(Remembered, u"kept");
}
