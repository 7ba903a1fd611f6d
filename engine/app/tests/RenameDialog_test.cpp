// The rename dialog as the engine's graph reaches it: a channel renamed through its prompt gets
// the name, colour and icon the user gave it, and the program's boxes and names go to the real
// windows once the GUI has started on the desktop only.
#include <gtest/gtest.h>

#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/NameEditForm.h"
#include "Units/controls/NameEditTables.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/EditName.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Keyboard.h"
#include "testing/TempVelvonaHome.h"

namespace {

struct TRenameRig {
    TRenameRig() { InstallNameEditDialog(); }
    ~TRenameRig()
    {
        RemoveNameEditDialog();
        ClearRecentNames();
    }
    TControlKit Kit;
    vntest::TTempVelvonaHome Home;
    TEngineRig Engine;
};

} // namespace

TEST(RenameDialog, AChannelRenamedThroughItsPromptGetsNameColourAndIcon)
{
    TRenameRig Rig;
    TPublicChannel& Channel = *Rig.Engine.E.Rack().ChanList.GetChannel(0);
    std::u16string Title;
    QueueCall([&] {
        auto* F = dynamic_cast<TNameEditForm*>(Screen->ActiveForm());
        ASSERT_NE(F, nullptr);
        Title = F->Caption();
        EXPECT_TRUE(F->MenuBtn->Control().Visible()); // the channel's presets
        Rig.Kit.Type(u"Lead");
        F->SetCurrentColor(0x3050A0);
        F->SetCurrentIcon(20);
        Rig.Kit.Press(VK_RETURN);
    });
    Channel.PromptName(200, 200, 0);
    EXPECT_EQ(Title, u"  Канал #1 Имя ");
    EXPECT_EQ(Channel.GetValidName(0), u"Lead");
    EXPECT_EQ(Channel.Color, NormalizeChannelColor(0x3050A0));
    EXPECT_EQ(Channel.IconIndex, 20);
    EXPECT_TRUE(NamePresetsFile.ends_with(u"NamePresets_Channel.txt"));
}

TEST(RenameDialog, TheValueControlsNameHookShowsTheDialogWithoutColourOrIcon)
{
    TRenameRig Rig;
    QueueCall([&] {
        auto* F = dynamic_cast<TNameEditForm*>(Screen->ActiveForm());
        ASSERT_NE(F, nullptr);
        EXPECT_FALSE(F->ColorBtn->Visible());
        EXPECT_FALSE(F->IconBtn->Visible());
        Rig.Kit.Type(u"0.5");
        Rig.Kit.Press(VK_RETURN);
    });
    std::u16string Text = u"0.25";
    EXPECT_TRUE(EditName(-1, -1, u"Value", Text));
    EXPECT_EQ(Text, u"0.5");
}
