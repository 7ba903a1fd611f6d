// The rack's keys, wheel, messages, activation and the mouse on its header, footer and rows.
#include "engine/channels/StepSeqForm.h"

#include <algorithm>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/NumB.h"
#include "Units/gui/NavigationMessage.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickControls.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/StepGrid.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "platform/vcl/Gestures.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/WindowTree.h"

namespace {

// Turns keys, wheel, window messages and mouse input into calls on the rack and on FModel.Main.
// Each drag or pan records an anchor when it starts, and every later move works out the new height
// or scroll position from that anchor, so rounding errors do not add up. FPanAnchor is shared by
// the footer drag, middle-button panning and touch panning. CurrentAction on the form, and the
// separate one on BackWP, keep a second action from starting over a running one.
constexpr int32_t FooterGripWidth = 32;
// BackWP's actions besides its own middle-button panning (1).
constexpr int32_t GesturePanning = 2;

// The main menu's item an application command clicks; false for the commands left to others.
bool EditItemOf(int16_t Command, TRackEditItem& Item)
{
    switch (Command) {
    case APPCOMMAND_UNDO:
    case APPCOMMAND_REDO: Item = TRackEditItem::Undo; return true;
    case APPCOMMAND_COPY: Item = TRackEditItem::Copy; return true;
    case APPCOMMAND_CUT: Item = TRackEditItem::Cut; return true;
    case APPCOMMAND_PASTE: Item = TRackEditItem::Paste; return true;
    // Item is left unwritten here, so a caller may read it only after a true result.
    default: return false;
    }
}

} // namespace

void TStepSeqForm::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Without a parent the main window sees the key first, and a Key set to zero means it was used
    // up there.
    if (!Parent()) {
        FModel.Main.KeyDown(Key, Shift);
        if (Key == 0)
            return;
    }
    if (Shift & ssAlt)
        return;
    TChannelRack& Rack = FModel.Rack;
    const int32_t Groups = Rack.FilterGroups.Count();
    const bool ShiftCtrl = (Shift & ssShift) && (Shift & ssCtrl);
    switch (Key) {
    // The filter runs in a ring from -1 to Groups - 1. With 3 groups, Page Up goes from -1 to 2
    // and Page Down from 2 back to -1; with no groups both stay at -1.
    case VK_PRIOR: SetChanFilter(ChanFilter <= -1 ? Groups - 1 : ChanFilter - 1); break;
    case VK_NEXT: SetChanFilter(ChanFilter + 1 >= Groups ? -1 : ChanFilter + 1); break;
    case VK_END: BackWP->SetVPos(BackWP->VMax()); break;
    case VK_HOME: BackWP->SetVPos(0); break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool Right = Key == VK_RIGHT;
        // The arrows have three uses, tested in this order: Shift+Ctrl rotates notes, a visible
        // step scroller scrolls by its line size (at least 1), and otherwise the pattern selector
        // steps.
        if (ShiftCtrl)
            FModel.Main.RotateSelectedNotes(Right);
        else if (TimeScroller->Visible())
            MoveTimeScroller(TimeScroller->Position() + (Right ? 1 : -1) * std::max(1, TimeScroller->GetLineSize()));
        else
            FModel.Main.StepPatternSelector(Right ? 1 : -1);
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        const int32_t Chan = SelectNextChan(Key == VK_UP ? -1 : 1);
        if (Chan >= 0)
            ScrollRackTo(*Rack.ChanList.GetChannel(Chan), 0);
        break;
    }
    default:
        // Keys 1 to 9 give channel indexes 0 to 8, and 0 gives index 9. Ctrl solos the channel
        // instead of toggling its mute.
        if (Key >= '0' && Key <= '9') {
            const int32_t Chan = Key == '0' ? 9 : Key - '1';
            if (Shift & ssCtrl)
                SoloChannelAt(Rack, Chan);
            else
                ToggleChannelMuteAt(Rack, Chan);
            break;
        }
        TChildVectorForm::KeyDown(Key, Shift);
        return;
    }
    // Marks the key as handled, even when nothing moved, such as Up with no channel selected. The
    // default branch returns earlier so that the base class decides for itself.
    Key = 0;
}

// Searches from the first selected channel, wrapping at the ends and skipping folded or
// filtered-out channels. Returns the index it selected, or -1 when no channel was selected or none
// qualifies. The last step tried is the starting channel itself, so a lone eligible channel is
// selected again.
int32_t TStepSeqForm::SelectNextChan(int32_t Direction)
{
    TChannelRack& Rack = FModel.Rack;
    const int32_t Count = Rack.ChanList.Count();
    int32_t From = -1;
    for (int32_t I = 0; I < Count && From < 0; ++I)
        if (Rack.ChanList.GetChannel(I)->Selected)
            From = I;
    if (From < 0)
        return -1;
    for (int32_t Step = 1; Step <= Count; ++Step) {
        // The remainder of a negative number is negative in C++, so a large multiple of Count is
        // added first. With 5 channels, From 0 and Direction -1, 20479 % 5 gives 4, the last
        // channel.
        const int32_t I = (From + Direction * Step + Count * 4096) % Count;
        TPublicChannel& C = *Rack.ChanList.GetChannel(I);
        if (!C.Zipped && C.IsInChanFilter()) {
            SelectOnly(C);
            return I;
        }
    }
    return -1;
}

bool TStepSeqForm::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint) { return FormMouseWheel(Shift, WheelDelta); }

bool TStepSeqForm::FormMouseWheel(TShiftState Shift, int32_t WheelDelta)
{
    // The wheel is swallowed while a control holds the mouse, so the pattern cannot change in the
    // middle of a drag.
    if (GetCaptureControl())
        return true;
    if (Shift & ssShift)
        FModel.Main.MoveCurrentPattern(WheelDelta > 0);
    else
        FModel.Main.StepPatternSelector(WheelDelta > 0 ? -1 : 1);
    FModel.Main.SetPLPaintPattern();
    return true;
}

// Takes the cursor's position from the system because WM_MOUSEACTIVATE carries no coordinates,
// only the hit test and the mouse message.
bool TStepSeqForm::ClickOnOverview(UINT MouseMessage) const
{
    if (MouseMessage != WM_LBUTTONDOWN && MouseMessage != WM_RBUTTONDOWN)
        return false;
    TPoint Cursor;
    GetCursorPos(Cursor);
    const auto* Grid = dynamic_cast<const TSSGrid*>(FindDragTarget(Cursor, false));
    return Grid && Grid->Mode() != PRViewSteps;
}

void TStepSeqForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_NAVIGATE) {
        if (Message.WParam == NavigateStep || Message.WParam == NavigateStepAlt) {
            const int32_t Chan = SelectNextChan(int32_t(Message.LParam) < 0 ? -1 : 1);
            if (Chan >= 0)
                ScrollRackTo(*FModel.Rack.ChanList.GetChannel(Chan), 0);
            Message.Result = 1;
            return;
        }
        if (Message.WParam == NavigateDropDown) {
            // A zero LParam is still answered with 1 but leaves the list closed.
            if (Message.LParam)
                FilterSelect->DropDown();
            Message.Result = 1;
            return;
        }
    }
    if (Message.Msg == WM_APPCOMMAND) {
        TRackEditItem Item;
        if (EditItemOf(GET_APPCOMMAND_LPARAM(Message.LParam), Item)) {
            FModel.Main.ClickEditItem(Item);
            Message.Result = 1;
            return;
        }
    }
    // The high word of LParam is the mouse message. MA_NOACTIVATE does not discard the click, so
    // the grid still receives it.
    if (Message.Msg == WM_MOUSEACTIVATE && ClickOnOverview(UINT(Message.LParam >> 16))) {
        // Opening a piano roll from the overview keeps the window that was active.
        Message.Result = MA_NOACTIVATE;
        return;
    }
    // This message arrives before the size is applied, so changing cy in place limits the height
    // without a second resize. With SWP_NOSIZE cy has no meaning.
    if (Message.Msg == WM_WINDOWPOSCHANGING && Message.LParam) {
        auto& Pos = *reinterpret_cast<TWindowPos*>(Message.LParam);
        if (!(Pos.flags & SWP_NOSIZE))
            StopAtBottom(Pos.y, Pos.cy);
    }
    TChildVectorForm::WndProc(Message);
}

void TStepSeqForm::Activate()
{
    TChildVectorForm::Activate();
    if (!FModel.Main.Loading() && Visible())
        FModel.Main.FocusChanged(true);
}

void TStepSeqForm::Deactivate()
{
    TChildVectorForm::Deactivate();
    // Sent without the loading and visibility checks of Activate, so it can arrive with no earlier
    // true.
    FModel.Main.FocusChanged(false);
}

void TStepSeqForm::TopPanelMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft && (Shift & ssDouble)) {
        if (!AutoSelectLinked())
            return;
        // StopAtBottom rewrites Full only when it has to limit the height; otherwise Full stays
        // one above the client height.
        int32_t Full = ClientHeight() + 1;
        StopAtBottom(Top(), Full);
        if (Height() >= Full && RememberedHeight > 0)
            SetBounds(Left(), Top(), Width(), RememberedHeight);
        else {
            RememberedHeight = Height();
            // MinMax().Bottom is a client height, so the borders are added. A limit of 400 with
            // Height 320 and client height 300 gives 420.
            SetBounds(Left(), Top(), Width(), MinMax().Bottom + Height() - ClientHeight());
        }
        return;
    }
    if (CurrentAction != 0)
        return;
    if (Button == TMouseButton::mbRight) {
        CurrentAction = RackHeightDragAction;
        // Kept in screen coordinates, so the anchor does not depend on where the panel is.
        FDragY = TopPanel->ClientToScreen({X, Y}).Y;
        FDragHeight = Height();
        TopPanel->SetMouseCapture(true);
    } else if (Button == TMouseButton::mbLeft) {
        const TPoint P = MapClientPoint(*this, *TopPanel, {X, Y});
        StartMoveResize(*this, Shift, P.X, P.Y, GetHitZone(P.X, P.Y));
        SetQuickCapture(*this);
    }
}

void TStepSeqForm::DoMoveResize(TControl& Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    // While this is set, StopAtBottom also adjusts heights that would fit, which is meant for
    // sizing by hand only.
    FUserMoveResize = true;
    TChildVectorForm::DoMoveResize(Sender, Shift, X, Y);
    FUserMoveResize = false;
}

void TStepSeqForm::TopPanelMouseMove(int32_t Y)
{
    if (CurrentAction != RackHeightDragAction)
        return;
    const int32_t ScreenY = TopPanel->ClientToScreen({0, Y}).Y;
    // Dragging up grows the rack by three pixels for each pixel moved: from 300, moving up 20
    // gives 360.
    SetBounds(Left(), Top(), Width(), std::max(0, FDragHeight + 3 * (FDragY - ScreenY)));
}

void TStepSeqForm::BottomPanelMouseDown(int32_t X, int32_t Y)
{
    FPanAnchor = {X >= BottomPanel->Width() - FooterGripWidth ? X : 0, BottomPanel->ClientToScreen({0, Y}).Y};
    FDragHeight = Height();
}

void TStepSeqForm::BottomPanelMouseMove(TShiftState Shift, int32_t Y)
{
    // Moves count only while the left button is down and the footer itself holds the capture.
    if (!(Shift & ssLeft) || GetCaptureControl() != BottomPanel)
        return;
    const int32_t ScreenY = BottomPanel->ClientToScreen({0, Y}).Y;
    SetBounds(Left(), Top(), Width(), std::max(0, FDragHeight + ScreenY - FPanAnchor.Y));
}

// Returns true when the pan was started, and false for other buttons, during another BackWP action
// or with nothing to scroll.
bool TStepSeqForm::ForwardPanning(TControl& Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y)
{
    const bool CanH = TimeScroller->Visible();
    const bool CanV = BackWP->ScrollerActive(1);
    if (Button != TMouseButton::mbMiddle || BackWP->CurrentAction != 0 || !(CanH || CanV))
        return false;
    const TPoint P = &Sender == BackWP ? TPoint{X, Y} : MapClientPoint(*BackWP, Sender, {X, Y});
    BackWP->CancelInertia();
    BackWP->CurrentAction = 1;
    // The anchor is the pointer plus the current scroll offset, so subtracting a later pointer
    // position gives the new offset directly. Steps are converted to pixels for this.
    FPanAnchor = {P.X + TimeScroller->Position() * BaseStepWidth, P.Y + BackWP->VPos()};
    BackWP->HitPoint = {P.X + BackWP->HPos(), FPanAnchor.Y};
    SetQuickCapture(*BackWP);
    ::SetCursor(Screen->Cursors(CanH && CanV ? crSizeAll : CanH ? crSizeWE : crSizeNS));
    return true;
}

void TStepSeqForm::BackWPMouseMove(TShiftState, int32_t X, int32_t)
{
    if (BackWP->CurrentAction != 1 || !TimeScroller->Visible())
        return;
    // Were BaseStepWidth 16, a pan begun at X 100 with position 4 has anchor 164; at X 68 that
    // leaves 96 pixels, position 6.
    MoveTimeScroller(RoundInt32(double(FPanAnchor.X - X) / BaseStepWidth));
}

void TStepSeqForm::BackWPGesture(const TGestureEventInfo& Info)
{
    if (Info.GestureID != igiPan)
        return;
    if (Info.Flags & gfBegin) {
        // If another action is running the gesture is not taken up, and its later events fail the
        // GesturePanning test below.
        if (BackWP->CurrentAction != 0)
            return;
        BackWP->CancelInertia();
        BackWP->CurrentAction = GesturePanning;
        FPanAnchor = {Info.Location.X, Info.Location.Y + BackWP->VPos()};
        return;
    }
    if (BackWP->CurrentAction != GesturePanning)
        return;
    if (BackWP->ScrollerActive(1))
        BackWP->SetPosEx(1, FPanAnchor.Y - Info.Location.Y, nbpInertia);
    if (Info.Flags & gfEnd) {
        // The rows coast on from the finger's speed.
        if (auto* Scroller = BackWP->VScroller())
            Scroller->DoRelease();
        BackWP->CurrentAction = 0;
    }
}
