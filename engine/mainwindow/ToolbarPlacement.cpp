/*
 * Saves and restores tool bar placement by wrapping each bar in a small adapter and handing that
 * to the shared placement routines. The site adapters live as long as the placement object, while
 * a bar's adapter is built on the stack for a single Read or Write. Together they form a tree: a
 * root, its top and bottom sites, and a bar whose parent is one of those sites. Sites and bars
 * report the real controls' state, but only the bar adapter passes changes on to its control.
 */
#include "engine/mainwindow/ToolbarPlacement.h"

#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "engine/mainwindow/MainForm.h"

class TToolbarPlacement::TSite final : public TPlacedControl {
public:
    TSite(TQuickControlBar& S, TPlacedControl& Owner) : Site(S), FOwner(Owner) {}
    std::u16string GetName() const override { return Site.Name(); }
    TPlacementBounds GetBounds() const override { return {Site.Left(), Site.Top(), Site.Width(), Site.Height()}; }
    // Ignored, like SetVisible below: placing a bar must not move or hide the site that holds it.
    void SetBounds(const TPlacementBounds&) override {}
    bool GetVisible() const override { return Site.Visible(); }
    void SetVisible(bool) override {}
    TPlacedControl* GetParent() const override { return &FOwner; }

    TQuickControlBar& Site;

private:
    TPlacedControl& FOwner;
};

// The root holds pointers to its own members, and the sites refer back to it, so it must stay at
// one address; the owner keeps it in a unique_ptr.
class TToolbarPlacement::TSites final : public TPlacedControl {
public:
    explicit TSites(TTamborelMainForm& Main)
        : Top(*Main.TopDockSite, *this), Bottom(*Main.BottomDockSite, *this), Children{&Top, &Bottom}
    {
    }
    std::u16string GetName() const override { return {}; }
    TPlacementBounds GetBounds() const override { return {}; }
    void SetBounds(const TPlacementBounds&) override {}
    bool GetVisible() const override { return true; }
    void SetVisible(bool) override {}
    std::span<TPlacedControl* const> GetChildren() const override { return Children; }

    TSite* SiteOf(const TWinControl* Control)
    {
        // Matches by address; a control that is neither site gives null, which callers must
        // handle.
        return Control == &Bottom.Site ? &Bottom : Control == &Top.Site ? &Top : nullptr;
    }

    TSite Top, Bottom;
    std::array<TPlacedControl*, 2> Children;
};

class TToolbarPlacement::TBar final : public TPlacedControl {
public:
    TBar(TQuickToolBar& B, TSites& Sites) : Bar(B), FSites(Sites) {}
    std::u16string GetName() const override { return Bar.GetName(); }
    TPlacementBounds GetBounds() const override { return Bar.GetBounds(); }
    void SetBounds(const TPlacementBounds& B) override { Bar.SetBounds(B); }
    bool GetVisible() const override { return Bar.GetVisible(); }
    void SetVisible(bool Value) override { Bar.SetVisible(Value); }
    // A floating bar still finds the sites through the top one.
    TPlacedControl* GetParent() const override
    {
        TSite* Site = FSites.SiteOf(Bar.Parent());
        return Site ? Site : &FSites.Top;
    }
    bool IsDockable() const override { return true; }
    bool IsFloating() const override { return Bar.IsFloating(); }
    TPlacedControl* GetHostDockSite() const override
    {
        if (Bar.IsFloating())
            return Bar.GetHostDockSite();
        // The host site wins when set, otherwise the parent is tried. The result is the site's
        // adapter, not the control itself.
        return FSites.SiteOf(Bar.HostDockSite() ? Bar.HostDockSite() : Bar.Parent());
    }
    void FloatAt(const TPlacementBounds& B) override { Bar.FloatAt(B); }
    void DockInto(TPlacedControl* Site) override
    {
        // A target that is not a TSite is ignored. A bar already docked in that site is left alone
        // too, so it is not docked a second time.
        if (auto* S = dynamic_cast<TSite*>(Site); S && (Bar.Parent() != &S->Site || Bar.IsFloating()))
            Bar.ManualDock(&S->Site, Bar.BoundsRect());
    }

private:
    TQuickToolBar& Bar;
    TSites& FSites;
};

TToolbarPlacement::TToolbarPlacement(TTamborelMainForm& Main) : FSites(std::make_unique<TSites>(Main)) {}

// Defined here because the unique_ptr needs the complete TSites to delete it, and the header only
// declares that class.
TToolbarPlacement::~TToolbarPlacement() = default;

void TToolbarPlacement::Read(TQuickToolBar& Bar, TQuickRegIniFile& IniFile, const std::string& Section)
{
    TBar Placed(Bar, *FSites);
    ReadFormPlacement(Placed, IniFile, Section);
}

void TToolbarPlacement::Write(TQuickToolBar& Bar, TQuickRegIniFile& IniFile, const std::string& Section,
                              uint8_t Flags)
{
    TBar Placed(Bar, *FSites);
    WriteFormPlacement(Placed, IniFile, Section, Flags);
}
