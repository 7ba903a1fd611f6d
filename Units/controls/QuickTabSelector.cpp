/*
 * Builds a strip of tab buttons, sizes and shapes them, and keeps one of them looking active.
 * ArrangeTabs is the centre: it asks the virtual GetTabBtn for the buttons, computes widths and
 * corners, then has UpdateTabBtn give them their colours, height and stacking. A click or a wheel
 * turn ends in SetValue, which restyles just the tab left and the tab entered. In the string-list
 * strip FSheets holds the buttons themselves, so a change of lines, font or button style throws
 * them away and makes new ones. FValue outlives such a rebuild and is clamped to the new count.
 */
#include "Units/controls/QuickTabSelector.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowTree.h"

namespace {

// Rounding down as the layout has it.
constexpr double JustBelowHalf = 0.49999999999999994;

// Falls back to default-constructed metrics when the control has none, so callers get a usable
// reference and need no null check.
const TDispMetrics& TabMetricsOf(const TControl& Control)
{
    static const TDispMetrics DesignSize;
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? *M : DesignSize;
}

// Corners named on the tab's outer edge: the top one, or the bottom one when the tabs hang.
class TTabCorners {
public:
    TTabCorners(TQuickBtn& Button, bool BottomUp) : FButton(Button), FBottomUp(BottomUp) {}
    // Hanging tabs are mirrored top to bottom only: TopLeft then sets FrameBottomLeft, while left
    // stays left. The layout can so describe an upright tab whatever tsBottomUp says.
    void TopLeft(TBtnCornerStyle S) { FButton.SetCorner(FBottomUp ? FrameBottomLeft : FrameTopLeft, S); }
    void TopRight(TBtnCornerStyle S) { FButton.SetCorner(FBottomUp ? FrameBottomRight : FrameTopRight, S); }
    void BottomLeft(TBtnCornerStyle S) { FButton.SetCorner(FBottomUp ? FrameTopLeft : FrameBottomLeft, S); }
    void BottomRight(TBtnCornerStyle S) { FButton.SetCorner(FBottomUp ? FrameTopRight : FrameBottomRight, S); }
    void Left(TBtnCornerStyle S) { TopLeft(S), BottomLeft(S); }
    void Right(TBtnCornerStyle S) { TopRight(S), BottomRight(S); }

private:
    TQuickBtn& FButton;
    bool FBottomUp;
};

// Relies on the order of TTabSelectorStyle: the styles from tsItalic on have slanted or arrow
// edges. A new style must be placed on the right side of tsItalic.
bool IsShapedStyle(TTabSelectorStyle S) { return S >= tsItalic; }

} // namespace

TQuickCustomTabSelector::TQuickCustomTabSelector(TComponent* AOwner) : TQuickBorderedControl(AOwner)
{
    QuickFont();
    SetNoFlicker(true);
}

void TQuickCustomTabSelector::SetMaxWidth(int32_t Value)
{
    if (Value == FMaxWidth)
        return;
    FMaxWidth = Value;
    ArrangeTabs();
}

void TQuickCustomTabSelector::TabClick(TObject& Sender)
{
    // With tsStayDown and no tsActiveUp the pressed look marks the active tab, so the button must
    // stay down. In the other modes a click must not leave it pressed.
    if ((FOptions & tsStayDown) && !(FOptions & tsActiveUp))
        return;
    if (auto* Button = dynamic_cast<TQuickBtn*>(&Sender))
        Button->SetDown(false);
}

void TQuickCustomTabSelector::SetBtnStyle(TBtnFrameStyle Value)
{
    if (Value == FBtnStyle)
        return;
    FBtnStyle = Value;
    ArrangeTabs();
    SetTransparent(IsVectorBtnStyle());
}

// The new button is not in FSheets yet; the caller has to enter it there, directly or through its
// sheet, before UpdateTabBtn can find its index. Font, style and border are copied once here, so
// later changes to the strip don't reach an existing button by themselves.
TQuickBtn* TQuickCustomTabSelector::CreateTabBtn(TComponent* Owner, const std::u16string& Caption)
{
    auto* B = new TQuickBtn(Owner);
    B->QuickFont().Assign(QuickFont());
    B->SetQuickControlStyle(B->QuickControlStyle() | csDesignClick);
    B->SetParent(this);
    // Parked left of the visible area until ArrangeTabs gives it a place, so it does not flash at
    // the strip's left edge.
    B->SetBounds(-1000, 0, B->Width(), ClientHeight());
    B->SetStyle(FBtnStyle);
    B->SetCaption(Caption);
    TTransBtnOptions O = B->Options() | tbDirectClick | tbNoLostFocus;
    O = (FOptions & tsActiveUp) ? O & ~TTransBtnOptions(tbNoRelease) : O | tbNoRelease;
    if (FOptions & tsShowPressed)
        O |= tbShowPressed;
    B->SetOptions2((FOptions & tsStayDown) ? B->Options2() | tbStayDown : B->Options2() & ~tbStayDown);
    B->SetBorderStyle(FBtnBorderStyle);
    B->SetTransparent(IsVectorBtnStyle());
    if (FBtnBorderStyle != bsNone)
        O |= tbBorder;
    B->SetOptions(O);
    if (FOptions & (tsLeftAlign | tsRightAlign)) {
        // ArrangeTabs adds the whole FTextSpacing to the caption's width; half of it is the margin
        // on the aligned side, 5 of the default 10. Centred text needs no margin, as the rest
        // splits evenly.
        B->SetSpacing(std::max(0, FTextSpacing / 2));
        B->SetTextAlign((FOptions & tsLeftAlign) ? ttaLeft : ttaRight);
    } else {
        B->SetSpacing(0);
    }
    // TabClick is virtual, so the descendant's version runs and turns the button into a change of
    // value. The handler keeps a plain pointer to this strip.
    B->OnClick = [this](TObject& Sender) { TabClick(Sender); };
    return B;
}

int32_t TQuickCustomTabSelector::TabIndexOf(const TQuickBtn& Button)
{
    for (int32_t I = 0; I < TabCount(); ++I)
        if (GetTabBtn(I) == &Button)
            return I;
    return -1;
}

// Sets the looks and the vertical placing of one tab, keeping its left edge and width from
// ArrangeTabs. It has to undo what the other state set, because the same button passes through
// both.
void TQuickCustomTabSelector::UpdateTabBtn(TQuickBtn& Button, bool Active)
{
    if (FOptions & tsStayDown)
        Button.SetDown(Active != bool(FOptions & tsActiveUp));
    const int32_t Px = TabMetricsOf(*this).PixelSizeRI;
    const TColor StripColor = TColor(ColorToRGB(Color()));
    const TColor FontColor = QuickFont().Color();
    if (Active) {
        // The second branch gives back the border a tab lost while it was inactive. The inactive
        // half below mirrors this pair.
        if (FOptions & tsActiveNoBorder)
            Button.SetBorderStyle(bsRoomSingle);
        else if (FOptions & tsInactiveNoBorder)
            Button.SetBorderStyle(FBtnBorderStyle);
        // A colour of -1 means none was chosen, and the active tab is then derived from the
        // strip's colour, with a stronger shift for FS_Plain than for the vector styles.
        // StripColor is already resolved to RGB, since a system colour's index can't be
        // brightened.
        if (FBtnPressedColor != -1)
            Button.SetColor(FBtnPressedColor);
        else if (FBtnStyle == FS_Plain)
            Button.SetColor(TColor(BrightenColor(uint32_t(StripColor), -32)));
        else if (IsVectorBtnStyle())
            Button.SetColor(TColor(BrightenColor(uint32_t(StripColor), -8)));
        else
            Button.SetColor(StripColor);
        if (FTextPressedColor != -1)
            Button.QuickFont().SetColor(FTextPressedColor);
        else if (IsVectorBtnStyle())
            Button.QuickFont().SetColor(TColor(BrightenColor(ColorToRGB(FontColor), 24)));
        // With tsConnectToPanel the active tab reaches one scaled pixel past the client area,
        // while the inactive ones end at it.
        const int32_t H = ClientHeight() + ((FOptions & tsConnectToPanel) ? Px : 0);
        Button.SetBounds(Button.Left(), 0, Button.Width(), H);
        // Neighbours can overlap, by a shared border or a slanted edge, so the active tab must lie
        // on top to show its outline whole.
        Button.BringToFront();
        return;
    }
    if (FOptions & tsInactiveNoBorder)
        Button.SetBorderStyle(bsRoomSingle);
    else if (FOptions & tsActiveNoBorder)
        Button.SetBorderStyle(FBtnBorderStyle);
    Button.SetColor(FBtnColor >= 0 ? FBtnColor : StripColor);
    Button.QuickFont().SetColor(FontColor);
    // The active tab looks larger because the others shrink: at a pixel size of 1 and a client
    // height of 24 they start at 2 and are 22 high.
    if (FOptions & tsEnlargeActive)
        Button.SetBounds(Button.Left(), 2 * Px, Button.Width(), ClientHeight() - 2 * Px);
    else
        Button.SetBounds(Button.Left(), 0, Button.Width(), ClientHeight());
    // A button that is not listed has no place in the order and keeps its own. Of four tabs the
    // first gets child position 3 and the last 0; tsAltZOrder turns that round.
    const int32_t I = TabIndexOf(Button);
    if (I >= 0)
        SetChildOrder(Button, (FOptions & tsAltZOrder) ? I : TabCount() - 1 - I);
}

// Measures in up to two passes and places in the third. Pass 0 finds the widest tab for
// tsFixedWidth, pass 1 the total width for tsFillWidth, and pass 2 sets the bounds. The passes
// share one loop body so that measured and placed widths agree; a change to the width of a style
// must hold in all of them.
void TQuickCustomTabSelector::ArrangeTabs()
{
    const TDispMetrics& M = TabMetricsOf(*this);
    const bool BottomUp = FOptions & tsBottomUp;
    const int32_t H = ClientHeight() + ((FOptions & tsConnectToPanel) ? M.PixelSizeRI : 0);
    // Neighbouring vector tabs share their border.
    const int32_t G =
        IsVectorBtnStyle() ? -(BorderStyleWidths[FBtnBorderStyle] * M.PixelSizeRI) + FBtnGap : 1 + FBtnGap;
    // A short caption still gets a tab three quarters as wide as it is high: 18 for a height of
    // 24.
    const int32_t MinW = (3 * H) / 4;
    // N counts the visible tabs, F and L are the indexes of the first and the last of them. Hidden
    // tabs take no room and no share of the spare width.
    int32_t N = 0, F = -1, L = -1;
    for (int32_t I = 0; I < TabCount(); ++I) {
        TQuickBtn* B = GetTabBtn(I);
        if (!B || !B->Visible())
            continue;
        ++N;
        if (F < 0)
            F = I;
        L = I;
    }
    // Cend shapes the outer ends of an italic strip, Cinner the edges between tabs. Tabs closer
    // than 5 scaled pixels get the sharp variant there; with a wider gap they look like the ends.
    const TBtnCornerStyle Cend = FStyle == tsAltItalic ? BC_AltSkew_H : BC_Skew_H;
    TBtnCornerStyle Cinner;
    if (FStyle == tsClassic || FStyle == tsClassicClipped)
        Cinner = BC_Skew_H;
    else if (FStyle == tsAltClassic)
        Cinner = BC_AltSkew_H;
    else
        Cinner = FBtnGap < M.ScalePixels(5) ? BC_SharpSkew_H : Cend;
    // With nothing visible the strip keeps its size and OnArrange is not called. It also keeps N
    // from being a zero divisor below.
    if (N == 0)
        return;

    bool Shaped = false;
    int32_t X = 0, Wmax = 0, Extra = 0;
    for (int32_t Pass = 0; Pass < 3; ++Pass) {
        if ((Pass == 0 && !(FOptions & tsFixedWidth)) || (Pass == 1 && !(FOptions & tsFillWidth)))
            continue;
        X = 0;
        int32_t T = 0;
        for (int32_t I = 0; I < TabCount(); ++I) {
            TQuickBtn* B = GetTabBtn(I);
            if (!B || !B->Visible())
                continue;
            ++T;
            const int32_t Left = X;
            // Vector styles draw borders in scaled pixels, the older ones in single device pixels.
            // A button without tbBorder has no border to allow for.
            const int32_t bw = (B->Options() & tbBorder)
                                   ? BorderSizeOfFlags(B->BorderStyleEx()) *
                                         (B->Style() >= FS_VectorTransparent ? TabMetricsOf(*B).PixelSizeRI : 1)
                                   : 0;
            const int32_t D = 2 * bw;
            int32_t W = std::max(B->GetCaptionWidth() + 2 * bw + FTextSpacing, MinW);
            TTabSelectorStyle S = FStyle;
            // The last tab of tsAltNormalLeft borrows the hybrid shape, which changes S but not
            // FStyle.
            if (S == tsAltNormalLeft && I == L)
                S = tsHybridLeft;
            else if (S == tsAltNormalRight && I == 0)
                S = tsHybridRight;
            Shaped = Shaped || IsShapedStyle(S);
            TTabCorners C(*B, BottomUp);
            switch (S) {
            case tsRoundEnds:
                if (I == 0)
                    C.Left(BC_Rounded_Rel_Light);
                if (I == L)
                    C.Right(BC_Rounded_Rel_Light);
                break;
            case tsItalic:
            case tsAltItalic: {
                // The slant takes room from the caption. At an inner height of 24, E is 12 and V
                // is 8.2, so the first tab grows by 8; a later one slants on both sides, doubles V
                // to 16.4 and grows by 16.
                const double E = (H - D) * 0.5;
                double V = E * 0.6 + 1;
                if (I != F) {
                    C.BottomLeft(Cinner);
                    V = 2 * V;
                }
                W += int32_t(Round(V));
                C.TopRight(I == L ? Cend : Cinner);
                // Pulls the next tab back so that its slanted edge lies along this one. The last
                // tab has no neighbour, and its full width must count in X.
                if (I != L)
                    X -= int32_t(Round(E - TabMetricsOf(*B).PixelSizeR * 4 / 3 - JustBelowHalf));
                break;
            }
            case tsClassic:
            case tsClassicClipped:
            case tsAltClassic:
                if (!(S == tsClassicClipped && I == 0))
                    C.TopLeft(Cinner);
                if (!(S == tsClassicClipped && I == L))
                    C.TopRight(Cinner);
                // Room for two slanted sides: an inner height of 24 adds 16 + 2 = 18.
                W += int32_t(Round((H - D) * 2 / 3.0)) + 2;
                break;
            case tsHybridLeft:
            case tsHybrid2Left:
            case tsHybridRight:
            case tsHybrid2Right: {
                // Taking off JustBelowHalf before rounding drops the half: an inner height of 25
                // gives 12.5 and E becomes 12.
                const double E = double(Round((H - D) * 0.5 - JustBelowHalf));
                W += int32_t(Round(E * 0.6)) + 1;
                if (S == tsHybridLeft || S == tsHybrid2Left) {
                    C.TopRight(BC_AltSkew_H);
                    // Asks FStyle and not S, so the tab that merely borrowed this shape keeps its
                    // top left corner unrounded.
                    if (FStyle == tsHybridLeft)
                        C.TopLeft(BC_Rounded_Medium);
                } else {
                    C.TopLeft(BC_Skew_H);
                    if (FStyle == tsHybridRight)
                        C.TopRight(BC_Rounded_Medium);
                }
                break;
            }
            case tsArrow:
            case tsArrowEndless: {
                // At an inner height of 24 a middle tab gets 4 for the notch on its left and 3 for
                // the point on its right, 7 in all. The next tab then moves back by 3, so the
                // point sits in its notch.
                const double E = (H - D) * 0.5;
                double V = 0;
                if (I != F) {
                    C.Left(BC_Arrow_In_H);
                    V = double(Round(E * 0.371));
                }
                if (I < L || (S == tsArrowEndless && I == L)) {
                    C.Right(BC_Arrow_Out_H);
                    const double E2 = E * 0.25;
                    V += E2;
                    if (I < L)
                        X -= int32_t(Round(E2));
                }
                W += int32_t(Round(V));
                break;
            }
            default: break;
            }
            if (Pass == 0)
                Wmax = std::max(Wmax, W);
            else if (FOptions & tsFixedWidth)
                W = Wmax;
            // Hands out Extra by running totals, so the shares add up to it exactly. With 10
            // pixels for three tabs they get 3, 4 and 3, where a plain division would lose one.
            if (Pass == 2 && (FOptions & tsFillWidth))
                W += ((T + 1) * Extra) / N - (T * Extra) / N;
            X += W + G;
            if (Pass == 2) {
                B->SetBounds(Left, 0, W, H);
                // Shaped tabs overlap as rectangles, so clicks near an edge are decided by the
                // real outline unless tsRoughHitTest asks for the box.
                B->SetPreciseHitTest(Shaped && !(FOptions & tsRoughHitTest));
            }
        }
        // X - G leaves out the gap after the last tab. A width limit can only shrink the tabs: 260
        // wanted and 200 allowed gives -60. Without a limit they stretch or shrink to the client
        // width.
        if (Pass == 1)
            Extra = FMaxWidth > 0 ? std::min(0, FMaxWidth - (X - G)) : ClientWidth() - (X - G);
    }
    // Has to follow the placing, because UpdateTabBtn reads back left and width and then sets the
    // final top and height.
    const int32_t Active = GetValue();
    for (int32_t I = 0; I < TabCount(); ++I)
        if (TQuickBtn* B = GetTabBtn(I))
            UpdateTabBtn(*B, I == Active);
    if (OnArrange)
        OnArrange(*this);
    const TAlign A = Align();
    // Only these alignments leave the width to the strip. Filling without a limit is left out
    // below, since there the tabs take their width from the strip and not the other way round.
    const bool FreeWidth = A == alNone || A == alLeft || A == alRight || A == alCustom;
    if (FreeWidth && (FMaxWidth > 0 || !(FOptions & tsFillWidth)) && X > 0) {
        SetBoundsNoAlign(*this, Left(), Top(), X - G + 2 * BorderStyleWidths[BorderStyle()], Height());
        // Resized from within its own WM_SIZE the host's list still holds the old bounds, and
        // the area given up is not repainted.
        if (Parent()) {
            InvalidatePaintList(*Parent());
            Parent()->Invalidate();
        }
    }
}

TColor TQuickCustomTabSelector::GetBackColor()
{
    if ((QuickControlStyle() & csTransparent) && Parent())
        return Parent()->GetBackColor();
    return TQuickBorderedControl::GetBackColor();
}

void TQuickCustomTabSelector::Paint()
{
    if (Transparent())
        return;
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    DIB->FillRect(GetClientRect(), IsVectorBtnStyle() ? ColorA() : 0xFF000000u, 256);
}

void TQuickCustomTabSelector::ChangeScale(int32_t M, int32_t D)
{
    // Scaled before the inherited call, so that a layout set off by the resizing there already
    // uses the new values. Multiplying first keeps precision: 10 at 120 to 96 gives 12.
    FTextSpacing = M * FTextSpacing / D;
    FMaxWidth = M * FMaxWidth / D;
    FBtnGap = M * FBtnGap / D;
    TQuickBorderedControl::ChangeScale(M, D);
}

bool TQuickCustomTabSelector::DoMouseWheel(TShiftState, int32_t WheelDelta, TPoint)
{
    // Forward selects the previous tab.
    NextTab(WheelDelta > 0 ? -1 : WheelDelta < 0 ? 1 : 0);
    return true;
}

void TQuickCustomTabSelector::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // The mouse passes through the strip's empty area; the tabs get theirs.
    case WM_NCHITTEST:
        Message.Result =
            ControlAtPos(ScreenToClient(PointFromLParam(Message.LParam)), false) ? HTCLIENT : HTTRANSPARENT;
        return;
    case WM_SIZE:
        TQuickBorderedControl::WndProc(Message);
        // The inherited handling comes first so the layout sees the new client size. While
        // loading, the properties it depends on may still be incomplete.
        if (!Loading())
            ArrangeTabs();
        return;
    default: TQuickBorderedControl::WndProc(Message);
    }
}

// The string-list strip

TQuickTabSelector::TQuickTabSelector(TComponent* AOwner) : TQuickCustomTabSelector(AOwner) {}

TQuickTabSelector::~TQuickTabSelector()
{
    MarkDestroying();
    FreeTabButtons();
}

TQuickBtn* TQuickTabSelector::GetTabBtn(int32_t Index)
{
    return FSheets.InRange(Index) ? static_cast<TQuickBtn*>(FSheets[Index]) : nullptr;
}

void TQuickTabSelector::SetValue(int32_t Value)
{
    // An index outside the list is stored as well: GetTabBtn gives nullptr for it and no tab looks
    // active. This lets the value be set before the lines.
    if (Value == FValue)
        return;
    if (TQuickBtn* Old = GetTabBtn(FValue))
        UpdateTabBtn(*Old, false);
    FValue = Value;
    if (TQuickBtn* New = GetTabBtn(FValue))
        UpdateTabBtn(*New, true);
    if (!Loading() && OnChange)
        OnChange(*this);
}

void TQuickTabSelector::NextTab(int32_t Plus)
{
    const int32_t N = FTabs.Count();
    if (N == 0)
        return;
    // N * 1000 keeps the dividend positive when stepping back: with four tabs, from 0 by -1, 3999
    // % 4 is 3.
    SetValue((N * 1000 + FValue + Plus) % N);
}

void TQuickTabSelector::TabClick(TObject& Sender)
{
    // The inherited call may release the button, so it must come before SetValue, which presses
    // the new active tab.
    TQuickCustomTabSelector::TabClick(Sender);
    SetValue(FSheets.IndexOf(&Sender));
}

void TQuickTabSelector::SetBtnStyle(TBtnFrameStyle Value)
{
    // Tested here too, because the inherited method returns silently on an equal style and the
    // buttons would be rebuilt for nothing.
    if (Value == BtnStyle())
        return;
    TQuickCustomTabSelector::SetBtnStyle(Value);
    RebuildTabs();
}

void TQuickTabSelector::SetTabs(const TStringList& Value)
{
    FTabs.Clear();
    for (int32_t I = 0; I < Value.Count(); ++I)
        FTabs.Add(Value.Strings(I));
    RebuildTabs();
}

void TQuickTabSelector::FreeTabButtons()
{
    for (int32_t I = 0; I < FSheets.Count(); ++I)
        delete static_cast<TQuickBtn*>(FSheets[I]);
    FSheets.Clear();
}

void TQuickTabSelector::RebuildTabs()
{
    FreeTabButtons();
    for (int32_t I = 0; I < FTabs.Count(); ++I) {
        TQuickBtn* B = CreateTabBtn(this, FTabs.Strings(I));
        // Listed before UpdateTabBtn, which looks up the index for the stacking order. That order
        // is provisional while the count still grows; ArrangeTabs sets it again.
        FSheets.Add(B);
        UpdateTabBtn(*B, false);
    }
    if (Destroying())
        return;
    ArrangeTabs();
    // Without lines the stored index waits for them (a font change comes before the lines).
    if (FSheets.Count() == 0)
        return;
    // The same tab (or the last one) stays active, without a change event.
    const int32_t Previous = std::clamp(FValue, -1, FSheets.Count() - 1);
    // The handler is put aside and OnChange emptied explicitly, as a moved-from function has no
    // specified content. FValue becomes -1 so that SetValue does not return early: a stored 5 with
    // three lines left selects 2.
    TNotifyEvent Saved = std::move(OnChange);
    OnChange = nullptr;
    FValue = -1;
    SetValue(Previous);
    OnChange = std::move(Saved);
}

void TQuickTabSelector::WndProc(TMessage& Message)
{
    TQuickCustomTabSelector::WndProc(Message);
    // The buttons hold copies of the strip's font, so they are made anew from the changed one.
    if (Message.Msg == CM_FONTCHANGED)
        RebuildTabs();
}
