// The menu window's scroll bar is the real whole-number scroller, made by the control factory
// the controls install: columns wider than the work area scroll by it.
#include <gtest/gtest.h>

#include "Units/controls/NumB.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

class TSilentMenu : public TQuickPopupMenu, public IQuickMenuDriver {
public:
    using TQuickPopupMenu::TQuickPopupMenu;
    void HoverWindow(TQuickPopupMenuWindow&) override {}
    void ExecuteItem(TMenuItem&) override {}
    void CloseWindowsAbove(TQuickPopupMenuWindow&) override {}
};

} // namespace

TEST(NumBarInMenuWindow, SixtyWideItemsScrollByTheRealBar)
{
    TControlKit Kit(TKitFonts::Real);
    // The real fonts bring the font-cache library's own clock: the bar animates on the kit's.
    DoneAnimClockConnection();
    const vntest::TScopedOverride<TSharedAnimTimer* (*)()> KitClock(FontCacheEntries().AcquireSharedAnimTimer,
                                                                     +[]() -> TSharedAnimTimer* { return AnimTestClock; });
    InitSharedAnimTimer();
    InitQuickPopupUnit();
    HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 600, 500}, 96, 96}});
    {
        TSilentMenu Menu(nullptr);
        Menu.SetPopupItem(&Menu.Items());
        for (int32_t I = 0; I < 60; ++I) {
            auto* Item = new TQuickMenuItem(nullptr);
            Item->Caption = u"A rather long caption for a menu item";
            Menu.Items().Add(Item);
        }
        auto* W = new TQuickPopupMenuWindow(&Menu);
        W->PopupMenu = &Menu;
        W->Driver = &Menu;
        W->ParentItem = &Menu.Items();
        W->Prop.Assign(*DefaultMenuProp);
        W->LayoutWindow(0, 10, paLeft);
        W->ShowNoActivate();
        TControlKit::Pump();

        auto* Bar = dynamic_cast<TNumBar*>(&W->ScrollBar->Control());
        ASSERT_NE(Bar, nullptr);
        ASSERT_TRUE(Bar->Visible());
        EXPECT_LE(W->Width(), 600);
        EXPECT_GT(Bar->Max(), 0);
        EXPECT_EQ(W->XOfs, 0);

        // A click on the right arrow glides one line on; the rows follow the shown position.
        Kit.Click(*Bar->RightBtn(), {5, 5});
        ASSERT_NE(Bar->IsSmoothing(), 0);
        Kit.Step(1000);
        EXPECT_EQ(Bar->IsSmoothing(), 0);
        EXPECT_EQ(Bar->Position(), Bar->GetLineSize());
        EXPECT_EQ(W->XOfs, Bar->Position());
        Bar->UpdatePosition(Bar->Max(), true, nbpSmoothed);
        Kit.Step(2000);
        EXPECT_EQ(W->XOfs, Bar->Max());
    }
    DoneQuickPopupUnit();
}
