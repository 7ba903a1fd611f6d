#include <gtest/gtest.h>

#include "engine/channels/ChannelMuteBtn.h"
#include "engine/channels/tests/RackRowFixture.h"
#include "platform/win/Keyboard.h"

namespace {

class ChannelMuteBtn : public TRackRowFixture {
protected:
    TChannelMuteBtn& Btn = Kit.Place<TChannelMuteBtn>({10, 10, 24, 34}, nullptr, F.Chan(0));
};

// A click mutes and unmutes through the channel's enabled control (what the rig keeps of it).
TEST_F(ChannelMuteBtn, ClickSwitchesTheEnabledControl)
{
    ASSERT_TRUE(Btn.Down());
    Kit.Click(Btn, {5, 10});
    EXPECT_FALSE(Btn.Down());
    EXPECT_FALSE(F.Chan(0).MuteBtnDown);
    Kit.Click(Btn, {5, 10});
    EXPECT_TRUE(F.Chan(0).MuteBtnDown);
    EXPECT_EQ(Btn.Hint, u"|^b^a^^(shift/ctrl+)0..9 ^Mute / solo");
}

// Shift or Ctrl solos instead: the other channel is muted, this one stays on and its button
// down.
TEST_F(ChannelMuteBtn, ShiftOrCtrlClickSolos)
{
    for (const uint16_t Key : {VK_SHIFT, VK_CONTROL}) {
        SCOPED_TRACE(Key);
        Kit.Key(Key, true);
        Kit.Click(Btn, {5, 10});
        EXPECT_TRUE(Btn.Down());
        EXPECT_TRUE(F.Chan(0).MuteBtnDown);
        EXPECT_FALSE(F.Chan(1).MuteBtnDown);
        Kit.Key(Key, false);
        F.Chan(1).SetMuteButton(true);
    }
}

} // namespace
