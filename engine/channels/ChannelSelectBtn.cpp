/*
 * Draws a channel's activity light and turns mouse presses into selection. MouseDown changes the
 * selection and leaves in DragValue the state a drag is to spread, MouseMove gives it to the rows
 * at the pointer's height, and MouseUp ends the drag. The buttons share one list, which each joins
 * on construction and leaves on destruction, so the pressed button can reach the others while it
 * holds the mouse capture.
 */
#include "engine/channels/ChannelSelectBtn.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/QuickControlCanvas.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "platform/vcl/SystemColors.h"

namespace {

constexpr uint32_t HotLightColor = 0xFFA8E44A;
constexpr uint32_t FrameColor = 0xFF2D363B, HotFrameColor = 0xFF36423C;
// Added to the frame colour for an unlit light, so that it still stands out: 2D363B becomes
// 4D565B.
constexpr uint32_t DimLightOffset = 0x202020;

} // namespace

TChannelSelectBtn::TChannelSelectBtn(TComponent* AOwner, TPublicChannel& Channel, TRackRowHooks& Hooks,
                                     std::vector<TChannelSelectBtn*>& Buttons)
    : TQuickBtn(AOwner), FChannel(Channel), FHooks(Hooks), FButtons(Buttons)
{
    SetFXType(FX_Blend);
    ProcessClicks = false;
    Hint = u"|^^Up/Down^Выбор ";
    FButtons.push_back(this);
    SetDown_NoAnim(Channel.Selected);
}

// A button left in the list would be a dangling pointer for the next drag.
TChannelSelectBtn::~TChannelSelectBtn() { FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), this), FButtons.end()); }

void TChannelSelectBtn::ShowSelected()
{
    if (Down() != FChannel.Selected)
        SetDown(FChannel.Selected);
}

void TChannelSelectBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBtn::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::mbRight || (Button == TMouseButton::mbLeft && (Shift & ssShift))) {
        FChannel.Select(!FChannel.Selected);
        // With the capture, moves keep arriving here after the pointer has left this button.
        SetQuickCapture(*this);
    } else if (Button == TMouseButton::mbLeft) {
        // Zipped channels count as selected, so they do not keep a group from being complete.
        bool GroupSelected = true;
        const TChanList& Group = FChannel.Rack.FilteredChanList;
        for (int32_t I = 0; I < Group.Count(); ++I) {
            const TPublicChannel& C = *Group.GetChannel(I);
            GroupSelected = GroupSelected && (C.Selected || C.Zipped);
        }
        // A press on a selected channel alternates: with only this one selected it selects the
        // group, and the next press goes back to this one alone.
        if (!FChannel.Selected || GroupSelected)
            FHooks.SelectOnly(FChannel);
        else
            FHooks.SelectFilterGroup();
        SetQuickCapture(*this);
    } else
        return;
    ShowSelected();
    // Read after the selection has changed, so a drag repeats the result of the press.
    DragValue = FChannel.Selected ? 1 : 0;
}

void TChannelSelectBtn::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBtn::MouseMove(Shift, X, Y);
    if (DragValue < 0)
        return;
    // X and Y are relative to the pressed button, so rows are compared in screen coordinates. Only
    // the height counts, and the pointer may stray sideways.
    const int32_t ScreenY = ClientToScreen({X, Y}).Y;
    for (TChannelSelectBtn* B : FButtons) {
        if (!B->Visible() || !B->FChannel.IsInChanFilter())
            continue;
        const int32_t Top = B->ClientToScreen({0, 0}).Y;
        // The bottom edge belongs to the next row. Rows already in the wanted state are not
        // selected again.
        if (ScreenY < Top || ScreenY >= Top + B->Height() || B->FChannel.Selected == (DragValue == 1))
            continue;
        B->FChannel.Select(DragValue == 1);
        B->ShowSelected();
    }
}

void TChannelSelectBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBtn::MouseUp(Button, Shift, X, Y);
    DragValue = -1;
    ReleaseQuickCapture(*this);
}

// The light: the channel's activity colour, lit by its level, in a rounded frame; the press
// effect blends both towards the hot colours and adds a highlight.
void TChannelSelectBtn::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const int32_t W = Width(), H = Height();
    DIB->FillRect({0, 0, W, H}, OpaqueFromTColor(ColorToRGB(Color())), 256);
    uint32_t Light = uint32_t(FChannel.ActivityColor) | 0xFF000000;
    uint32_t Frame = FrameColor;
    // Runs from 0 to 256; the product is taken in 64 bits so that it cannot overflow.
    const int32_t Alpha = int32_t(int64_t(FXStep()) * 256 / FXFull);
    const TRect Outer{0, 1, W, H - 1};
    if (Alpha > 0) {
        Light = MixColors(HotLightColor, Light, Alpha);
        Frame = MixColors(HotFrameColor, FrameColor, Alpha);
        DIB->FillRoundedRect_A(Outer, 3, HotLightColor, Alpha / 4, true, true, true, true);
    }
    const TRect Box{1, 2, W - 1, H - 2};
    DIB->FillRoundedRect_A(Box, 2, Frame, 256, true, true, true, true);
    // A level of 0.25 gives 128, half way from dim to full light. From 0.5 on, at 256, the light
    // is brightened instead of mixed.
    const int32_t e = int32_t(FChannel.Activity.Level_Vis * 512);
    // The sum has no alpha of its own: the dim light stays opaque like the frame.
    const uint32_t Dim = AddColors(Frame, DimLightOffset) | 0xFF000000;
    const uint32_t Lit = e >= 256 ? BrightenColor(Light, e) : MixColors(Light, Dim, e);
    const TRect Inside{Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1};
    DIB->FillRect(Inside, Lit, 256);
    // The top and bottom pixel rows are half light and half frame, which softens the edge.
    const uint32_t Edge = MixColors(Lit, Frame, 128);
    DIB->FillRect({Inside.Left, Inside.Top, Inside.Right, Inside.Top + 1}, Edge, 256);
    DIB->FillRect({Inside.Left, Inside.Bottom - 1, Inside.Right, Inside.Bottom}, Edge, 256);
}
