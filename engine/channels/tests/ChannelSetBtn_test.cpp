#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/tests/RackRowFixture.h"
#include "platform/win/Keyboard.h"

namespace {

// The second row's name button, 120 x 24.
class ChannelSetBtn : public TRackRowFixture {
protected:
    TPublicChannel& C = F.Chan(1);
    TChannelSetBtn& Btn = Kit.Place<TChannelSetBtn>({10, 10, 130, 34}, nullptr, C, Rack);
};

TEST_F(ChannelSetBtn, CtrlClickPreviewsOneBeat)
{
    Kit.Key(VK_CONTROL, true);
    Kit.Click(Btn, {20, 12});
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(Hooks.Calls, std::vector<std::string>{"Preview 1 96"});
    EXPECT_FALSE(Btn.Down());
}

// Shift or the middle button renames below the pointer, choosing the icon near the right edge;
// the dialog's name, colour and icon are applied.
TEST_F(ChannelSetBtn, ShiftOrMiddleClickRenames)
{
    F.PluginLinks.NewName = u"Kick";
    const struct {
        bool Shift;
        uint16_t Button;
        int32_t X, Options;
    } Cases[] = {{true, VK_LBUTTON, 20, 4}, {false, VK_MBUTTON, 20, 4}, {true, VK_LBUTTON, 100, 6}, {false, VK_MBUTTON, 97, 6}, {false, VK_MBUTTON, 96, 4}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.X);
        F.PluginLinks.DialogOptions = 0;
        if (K.Shift)
            Kit.Key(VK_SHIFT, true);
        Kit.Click(Btn, {K.X, 12}, K.Button);
        if (K.Shift)
            Kit.Key(VK_SHIFT, false);
        EXPECT_EQ(F.PluginLinks.DialogOptions, K.Options);
    }
    EXPECT_EQ(F.PluginLinks.DialogCaption, u"  Канал #2 Имя ");
    EXPECT_EQ(C.PluginName, u"Kick");
    EXPECT_EQ(C.IconIndex, 7);
    EXPECT_EQ(C.SetBtnCaption(), u"Kick");
}

// A folded row's right click unfolds it alone and has the rack re-arranged.
TEST_F(ChannelSetBtn, RightClickUnfoldsAFoldedRow)
{
    C.Zip(true);
    Kit.Click(Btn, {20, 12}, VK_RBUTTON);
    EXPECT_FALSE(C.Zipped);
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"SelectOnly 1", "RearrangeChannels"}));
}

// Shift with the wheel moves the row (towards the user: down), selected alone, and puts the
// pointer on the button's vertical centre; Ctrl or Alt with the wheel opens the window and turns
// its mixer-track selector by the negated delta.
TEST_F(ChannelSetBtn, ShiftWheelMovesTheRowAndThePointer)
{
    Kit.Key(VK_SHIFT, true);
    Kit.Wheel(Btn, {30, 3}, -120);
    Kit.Wheel(Btn, {30, 3}, 120);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"SelectOnly 1", "MoveRow 1 down", "SelectOnly 1", "MoveRow 1 up"}));
    EXPECT_EQ(TControlKit::CursorPos(), Kit.ScreenOf(Btn, {30, 12}));

    for (uint16_t Key : {VK_CONTROL, VK_MENU}) {
        Kit.Key(Key, true);
        Kit.Wheel(Btn, {30, 3}, -120);
        Kit.Key(Key, false);
    }
    EXPECT_TRUE(Btn.Down());
    ASSERT_EQ(F.PluginLinks.Editors.size(), 1u);
    EXPECT_TRUE(F.PluginLinks.Editors[0]->IsVisible);
    EXPECT_EQ(F.PluginLinks.Editors[0]->SelectorCalls, (std::vector<std::string>{"Wheel 120", "Wheel 120"}));
}

// The painted colour fades from the old colour; a hovered button is outlined.
TEST_F(ChannelSetBtn, ColourFadesAndHoverOutlines)
{
    Btn.OldColor = Btn.BtnColor = 0x00202020;
    Btn.SetBtnColor(0x00A04060, 32);
    EXPECT_EQ(Btn.PaintedColor(), 0x00202020u);
    Kit.Step(1000);
    EXPECT_EQ(Btn.PaintedColor(), 0x00A04060u);
    const auto Plain = Kit.Render(Btn);
    EXPECT_EQ(Plain->ReadPixel(60, 12), OpaqueFromTColor(0x00A04060));
    Btn.SetHovered(true);
    const auto Hovered = Kit.Render(Btn);
    EXPECT_EQ(Hovered->ReadPixel(60, 0), 0xFFA8E44Au);
    EXPECT_EQ(Hovered->ReadPixel(60, 12), OpaqueFromTColor(0x00A04060));
}

// A click presses the button and opens the settings window, a second one closes it; with the
// auto-select setting the other selected channels' windows close and the channel is selected
// alone. The fifth button opens it too and drags its mixer-track selector.
TEST_F(ChannelSetBtn, ClickOpensAndClosesTheSettingsWindow)
{
    Layout.AutoSelectLinked = true;
    Kit.Click(Btn, {20, 12});
    EXPECT_TRUE(Btn.Down());
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"HideOthers 1", "PaintItem 1", "SelectOnly 1"}));
    ASSERT_EQ(F.PluginLinks.Editors.size(), 1u);
    TFakeEditorWindow& Window = *F.PluginLinks.Editors[0];
    EXPECT_TRUE(Window.IsVisible);
    Hooks.Calls.clear();
    Kit.Click(Btn, {20, 12});
    EXPECT_FALSE(Btn.Down());
    EXPECT_FALSE(Window.IsVisible);
    EXPECT_TRUE(Hooks.Calls.empty());
    Kit.Click(Btn, {20, 12}, VK_XBUTTON2);
    EXPECT_TRUE(Btn.Down());
    EXPECT_TRUE(Window.IsVisible);
    EXPECT_EQ(Window.SelectorCalls, std::vector<std::string>{"Drag 4 20,12"}) << "the held fifth button";
    C.Zip(true);
    Kit.Click(Btn, {20, 12}, VK_XBUTTON2);
    EXPECT_EQ(Window.SelectorCalls.size(), 1u) << "not on a folded row";
}

} // namespace
