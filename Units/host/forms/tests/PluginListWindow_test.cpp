#include "Units/host/forms/PluginListWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/base/FileFolderTools.h"
#include "Units/controls/Edit.h"
#include "Units/host/forms/tests/PluginListRig.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Synchronize.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/DragDrop.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/WindowBackend.h"

namespace pluginlistwindow_test {

using Names = std::vector<std::string>;

// Columns 1078: favourite box, name, format, bits, vendor.
constexpr TPluginListColumns EngineColumns = 1078;

TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

class PluginListWindow : public ::testing::Test {
protected:
    TPluginListRig Rig;
};

TEST_F(PluginListWindow, TheTrimmedFindTextFiltersAnyShownColumnIgnoringCase)
{
    Rig.Add("Echo", "Acme Audio", 0, srfWasVerified);
    Rig.Add("Lead", "Brick Labs", 4, srfWasVerified);
    Rig.Add("Reverb", "acme audio", 7, srfWasVerified);
    TPluginListForm& Form = Rig.Open(0, EngineColumns, pltEffect | pltGenerator);
    struct TCase {
        std::u16string Find;
        Names Shown;
    };
    for (const TCase& C : {TCase{u"  ACME ", {"Echo", "Reverb"}}, TCase{u"vst3", {"Reverb"}}, TCase{u"lea", {"Lead"}},
                           TCase{u"nothing", {}}, TCase{u"", {"Echo", "Lead", "Reverb"}}}) {
        Form.FindEdit->SetText(C.Find);
        EXPECT_EQ(Rig.Names(), C.Shown) << Utf16ToUtf8(C.Find);
        EXPECT_EQ(Form.FilterText, Trim(C.Find));
    }
}

TEST_F(PluginListWindow, TheFavouriteHeaderSortsFavouritesLastThenFirstAndOtherColumnsIgnoreCase)
{
    Rig.Add("beta", "", 0, srfWasVerified);
    Rig.Add("Alpha", "", 0, srfWasVerified);
    Rig.Add("Gamma", "", 0, srfWasVerified);
    TPluginListForm& Form = Rig.Open(0, EngineColumns, pltEffect);
    TListView& View = *Form.PluginListView;
    ASSERT_TRUE(View.Checkboxes());
    EXPECT_EQ(View.Columns()[0].Caption, u"F");
    EXPECT_EQ(Rig.Names(), (Names{"Alpha", "beta", "Gamma"}));

    Rig.Kit.Click(View, Middle(View.CheckBoxRect(Rig.Item("Alpha"))));
    ASSERT_TRUE(Rig.Item("Alpha").Checked());
    const TPoint FavouriteHeader{10, View.HeaderHeight() / 2};
    Rig.Kit.Click(View, FavouriteHeader);
    EXPECT_EQ(Rig.Names().back(), "Alpha");
    Rig.Kit.Click(View, FavouriteHeader);
    EXPECT_EQ(Rig.Names().front(), "Alpha");

    // The name column, twice: descending.
    const TPoint NameHeader{View.Columns()[0].Width() + 20, View.HeaderHeight() / 2};
    Rig.Kit.Click(View, NameHeader);
    EXPECT_EQ(Rig.Names(), (Names{"Alpha", "beta", "Gamma"}));
    Rig.Kit.Click(View, NameHeader);
    EXPECT_EQ(Rig.Names(), (Names{"Gamma", "beta", "Alpha"}));
}

TEST_F(PluginListWindow, ShowRulesAndTheCountLabel)
{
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
    constexpr TPluginListOptions Engine = ploShowScannerBtn | ploCloseOnExecuteItem | ploAutoFocusFindEdit;
    for (const TCase& C : {TCase{Engine, pltGenerator, {"Kars", "Nekobi"}, "2 generators found"},
                           TCase{Engine, pltEffect, {"EQ"}, "1 effect found"},
                           TCase{ploShowFailed, pltEffect, {"Broken", "EQ"}, "2 effects found"},
                           TCase{Engine, pltEffect | pltGenerator, {"EQ", "Kars", "Nekobi"}, "3 plugins found"}}) {
        TPluginListForm& Form = Rig.Open(C.Options, EngineColumns, C.Types, false);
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
    Empty.FindEdit->SetText(u"zzz");
    QueueCall([] {
        FeedKey(VK_ESCAPE, true);
        FeedKey(VK_ESCAPE, false);
    });
    EXPECT_FALSE(Empty.Execute());
    EXPECT_EQ(Utf16ToUtf8(Empty.lblProgress->Caption()), "0 plugin found");
}

} // namespace pluginlistwindow_test
