/*
 * Sends a left press with Shift or Ctrl to Solo instead of the base button. FSoloing carries that
 * choice to MouseUp, so the base class sees neither half of the press.
 */
#include "engine/channels/ChannelMuteBtn.h"

#include "engine/channels/PublicChannel.h"

TChannelMuteBtn::TChannelMuteBtn(TComponent* AOwner, TPublicChannel& Channel) : TQuickBtn(AOwner), FChannel(Channel)
{
    SetStayDown(true);
    Hint = u"|^b^a^^(shift/ctrl+)0..9 ^Mute / solo";
    SetDown_NoAnim(Channel.MuteBtnDown);
}

void TChannelMuteBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft && (Shift & (ssShift | ssCtrl))) {
        FSoloing = true;
        FChannel.Solo(Shift & ssShift);
        return;
    }
    TQuickBtn::MouseDown(Button, Shift, X, Y);
}

void TChannelMuteBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FSoloing) {
        FSoloing = false;
        // The base class did not track this press, so the look is taken from the channel's state,
        // not toggled.
        SetDown_NoAnim(FChannel.MuteBtnDown);
        return;
    }
    TQuickBtn::MouseUp(Button, Shift, X, Y);
}

void TChannelMuteBtn::Click()
{
    TQuickBtn::Click();
    FChannel.SetMuteButton(Down());
}
