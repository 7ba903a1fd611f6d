/*
 * Draws the channel's caption button and passes its mouse input on to the editor, the rack's row
 * hooks and the mixer track selector. SetBtnColor starts a fade, and PaintedColor works out the
 * colour of the moment for Paint. Click acts on the Down state it finds, so the fifth button and
 * the wheel set that state first and then call Click to open the editor.
 */
#include "engine/channels/ChannelSetBtn.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/SkinImageWindows.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/SongState.h"
#include "platform/win/Monitors.h"

namespace {

constexpr uint32_t HoverOutlineColor = 0xFFA8E44A;
// The mix runs to 256, so a fade is complete after 48 * 256 = 12288 steps.
constexpr int32_t ColorFadeSteps = 48; // the effect's steps to the full new colour
constexpr int32_t IconEdge = 23;        // a rename this near the right edge chooses the icon
constexpr int32_t PromptIconChooser = 2;
constexpr int32_t ExtraButton2 = 4; // the fifth button, as a held button is handed on
constexpr uint32_t CaptionFormat = 0x8020; // left, centred vertically
constexpr uint32_t IconFormat = 0x8021;    // centred both ways
constexpr char16_t FirstIconGlyph = 0xF400; // icon N is this glyph + N

int32_t Scaled(float V)
{
    // Unscaled default metrics serve until the skin windows exist.
    static const TDispMetrics Default;
    return (SkinImageWindows ? SkinImageWindows->RackContext() : Default).ScalePixels(V);
}

} // namespace

TChannelSetBtn::TChannelSetBtn(TComponent* AOwner, TPublicChannel& Channel, TSSGridRack& Rack)
    : TQuickBtn(AOwner), FChannel(Channel), FRack(Rack), FHooks(Rack.Hooks)
{
    SetTransparent(true);
    SetFXType(FX_Blend);
    SetFXWhen(FX_OnDemand);
    SetStayDown(true);
    // With both colours equal, the first paint shows no fade.
    OldColor = BtnColor = uint32_t(Channel.Color);
}

void TChannelSetBtn::SetBtnColor(uint32_t Value, TFXSpeed Speed)
{
    // The fade starts from the colour now on screen, so a change in mid-fade does not jump. It
    // must be read before BtnColor and the counter change.
    OldColor = PaintedColor();
    BtnColor = Value;
    SetFXAttack(Speed);
    // The effect's counter runs only as the fade here: from 0 up, staying at the end.
    FX_Step = 0;
    FX_Pressed = false;
    AnimateTo(true);
}

void TChannelSetBtn::SetHovered(bool Value)
{
    if (FHovered == Value)
        return;
    FHovered = Value;
    Invalidate();
}

uint32_t TChannelSetBtn::PaintedColor() const
{
    // 2400 steps give 50 of 256; beyond 12288 the new colour stays.
    const int32_t Amount = std::min(FXStep() / ColorFadeSteps, 256);
    return MixColors(BtnColor, OldColor, Amount) & 0xFFFFFF;
}

void TChannelSetBtn::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    // A channel whose index is outside the rack's list draws nothing.
    if (!DIB || FChannel.ChanIndex < 0 || FChannel.ChanIndex >= FChannel.Rack.ChanList.Count())
        return;
    const uint32_t Painted = OpaqueFromTColor(PaintedColor());
    const TRect R{0, 0, Width(), Height()};
    DIB->FillRoundedRect_A(R, Scaled(3), Painted, 256, true, true, true, true);
    if (FHovered)
        DIB->DrawRoundedRect_A(R, Scaled(3), Scaled(1), HoverOutlineColor, 256, true, true, true, true);
    TQuickFont& Font = QuickFont();
    // A row no taller than its font shows only the coloured bar, without caption or icon.
    if (Height() <= Font.GetFullHeight())
        return;
    TRect Text{Scaled(5), 0, Width() - Scaled(5), Height()};
    const uint32_t TextColor = BrightenColor(OpaqueFromTColor(SwapRB(PaintedColor())), 128) | 0xFF000000;
    if (FChannel.IconIndex > 0) {
        // The icon takes its place at the right first, and the caption gets what is left. Icon 3
        // is glyph F403; index 0 means no icon.
        TRect Icon{Text.Right - Scaled(17), 0, Text.Right, Height()};
        Text.Right = Icon.Left - Scaled(2);
        TQuickFont Glyphs;
        Glyphs.SetName("P_QVGlyphs");
        Glyphs.SetHeight(Font.Height());
        DIB->DrawText(Glyphs, std::u16string(1, char16_t(FirstIconGlyph + FChannel.IconIndex)), Icon, IconFormat,
                      TextColor, 256);
    }
    DIB->DrawText(Font, FChannel.SetBtnCaption(), Text, CaptionFormat, TextColor, 256);
}

void TChannelSetBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    const bool Ctrl = Shift & ssCtrl, Alt = Shift & ssAlt;
    // Alt makes a Ctrl press plain again. Shift or the middle button never is; without Ctrl, those
    // go on to the name prompt below.
    const bool Plain = !(Shift & ssShift) && Button != TMouseButton::mbMiddle && (!Ctrl || Alt);
    if (Button == TMouseButton::mbX2 && !FChannel.Zipped) {
        SetDown(true);
        Click();
        // Checked after the click, which is what opens the editor; there may still be no form.
        if (FChannel.EditorForm)
            FChannel.EditorForm->DragMixerTrackSelector(*this, ExtraButton2, X, Y);
        return;
    }
    if (Button == TMouseButton::mbRight && FChannel.Zipped) {
        FChannel.Zip(false);
        FHooks.SelectOnly(FChannel);
        // The row's height changes with unzipping, so the rows are laid out again last.
        FHooks.RearrangeChannels();
        return;
    }
    if (Plain) {
        TQuickBtn::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (Ctrl) {
        // The preview lasts one beat.
        FHooks.Preview(FChannel, FChannel.Rack.Song.TicksPerBeat);
        return;
    }
    const TPoint Below = ClientToScreen({X, Height()});
    // On a button 150 pixels wide at normal scale, a press from X = 127 on opens the icon chooser,
    // and one further left the name prompt.
    FChannel.PromptName(Below.X, Below.Y, X >= Width() - Scaled(IconEdge) ? PromptIconChooser : 0);
}

void TChannelSetBtn::Click()
{
    TQuickBtn::Click();
    // A click that left the button up only takes the editor away; the selection and the playlist's
    // paint item stay.
    if (!Down()) {
        FChannel.ShowEditor(0);
        return;
    }
    const bool AutoSelect = FRack.Layout.AutoSelectLinked;
    // Click gets no shift state, so Alt is read from the keyboard. Holding it keeps the other
    // editors open.
    if (AutoSelect && !(KeyboardStateToShiftState() & ssAlt))
        FHooks.HideOtherSelectedEditors(FChannel);
    FHooks.SetPlaylistPaintItem(FChannel);
    FChannel.ShowEditor(1);
    FChannel.FocusEditor();
    if (AutoSelect)
        FHooks.SelectOnly(FChannel);
}

bool TChannelSetBtn::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (Shift & (ssAlt | ssCtrl)) {
        // The editor has to be open before its track selector can be turned.
        if (!Down()) {
            SetDown(true);
            Click();
        }
        if (FChannel.EditorForm)
            FChannel.EditorForm->WheelMixerTrackSelector(-WheelDelta);
        return true;
    }
    if (Shift & ssShift) {
        FHooks.SelectOnly(FChannel);
        FHooks.MoveRow(FChannel, WheelDelta < 0);
        // The row has moved, so the pointer follows to its new middle; the next wheel step then
        // hits the same channel.
        SetCursorPos(MousePos.X, ClientToScreen({0, Height() / 2}).Y);
        return true;
    }
    return TQuickBtn::DoMouseWheel(Shift, WheelDelta, MousePos);
}
