/*
 * Creates the window of one menu level, lays out its rows and handles selection, hit-testing and
 * horizontal scrolling. LayoutWindow leads: it settles gutter and arrows, lets LayRows measure the
 * items and break them into columns, lets SizeColumns fix widths and horizontal positions, then
 * places the window and selects the first item. The results stay in Columns and ItemInfos, in
 * unscrolled coordinates; hit-testing and repainting apply XOfs to them. ParentItem, PopupMenu and
 * Prop must be set before LayoutWindow runs. Requests to the running menu go through Driver, which
 * may be null.
 */
#include "Units/gui/QuickPopup_Window.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/ControlFactory.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickWindowPaint.h"
#include "platform/vcl/Application.h"
#include "platform/win/Monitors.h"

TQuickPopupMenuWindow* PaintingMenuWindow = nullptr;

namespace {

// WS_EX_PALETTEWINDOW without the edge, which the window core does not draw.
constexpr DWORD MenuPaletteWindow = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

int32_t RoundMenuI(double X) { return int32_t(Round(X)); }

// The share of a value left after one frame when it decays to 1 % in T ms.
float MenuDecayPerFrame(double T) { return float(std::exp(std::log(0.01) * SharedAnimInterval / T)); }

uint8_t SeparatorKindOf(const TMenuItem& Item)
{
    // The result of the caption test is stored as a TMenuSeparatorKind, so the numbering of that
    // enum must keep matching it.
    if (!Item.IsLine())
        return skNone;
    return uint8_t(IsMenuSeparatorCaption(Item.Caption));
}

// The high word of ImageIndex is the character code of an icon glyph, with 0xFFFF for none; the
// low word is tested on its own in FindGutterAndArrows. An index of -1 has neither.
bool HasIcon(const TMenuItem& Item) { return (uint32_t(Item.ImageIndex) >> 16) != 0xFFFF; }

int32_t TextWidth(TQuickFont& Font, const std::u16string& s, uint32_t Format)
{
    int32_t W = 0, H = 0;
    Font.GetTextMinWH(s, W, H, Format);
    return W;
}

TRect MenuWorkArea(TPoint At)
{
    TMonitorInfo Info;
    // The nearest monitor is taken even for a point that lies on none. If the query fails, the
    // work area of the primary monitor stands in.
    if (HMONITOR Monitor = MonitorFromPoint(At, MONITOR_DEFAULTTONEAREST); Monitor && GetMonitorInfo(Monitor, Info))
        return Info.rcWork;
    TRect R;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
    return R;
}

} // namespace

TQuickPopupMenuWindow::TPaintingScope::TPaintingScope(TQuickPopupMenuWindow& Window) : FOuter(PaintingMenuWindow)
{
    // The previous window is kept in FOuter and put back at the end, so scopes can nest when
    // laying out one window leads to laying out another.
    PaintingMenuWindow = &Window;
}

TQuickPopupMenuWindow::TPaintingScope::~TPaintingScope() { PaintingMenuWindow = FOuter; }

TQuickPopupMenuWindow::TQuickPopupMenuWindow(TComponent* AOwner) : TCustomWPForm(AOwner)
{
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetColor(clMenu);
    // Gestures stay off until LayoutWindow finds that there is something to pan.
    Touch.InteractiveGestures = 0;
    OnGesture = [this](TObject& Sender, const TGestureEventInfo& Info, bool& Handled) {
        FormGesture(Sender, Info, Handled);
    };
    // Without this style a press does not make the window capture the mouse for itself, which
    // would disturb the capture the first window holds for the whole menu.
    ControlStyle &= ~TControlStyle(csCaptureMouse);
    SetDispMetricsTree(*this, PopupsDispMetrics);

    // The factor is 0.01 to the power of interval / T, so about 1 % is left after T ms at any
    // frame rate. With a 15 ms interval, 300 ms is 20 frames and a factor of about 0.794 each.
    ArrowAnimSpeed = MenuDecayPerFrame(750);
    SelAnimSpeed = MenuDecayPerFrame(300);
    StartAnimSpeed = MenuDecayPerFrame(200);
    // At level 2 and below the step starts at 0, its settled value, so the rows do not slide in.
    StartAnimStep = FancyAnimationsLevel > 2 ? 1.0f : 0.0f;

    ScrollBar = &CreateNumBar(this);
    TQuickWinControl& Bar = ScrollBar->Control();
    Bar.SetVisible(false);
    Bar.SetParent(this);
    ScrollBar->SetOrientation(trHorizontal);
    ScrollBar->SetOptions(nbInteger | nbElastic | nbSlideKnob | nbUpdateOnChange | nbPaint_Arrows | nbPaint_Handle);
    ScrollBar->SetLineSize(50);
    ScrollBar->SetPageSize(100);
    ScrollBar->SetSmoothingTime(350);
    ScrollBar->SetInertiaTime(1500);
    ScrollBar->SetArrowsWidth(23);
    ScrollBar->SetBtnStyle(FS_VectorTransparent);
    ScrollBar->SetStyle(ssSimpleOpaque);
    Bar.QuickFont().SetName("P_Normal");
    ScrollBar->SetOnChange([this](TObject& Sender) { ScrollBarChange(Sender); });
    ScrollBar->SetOnSetKnobWidth([this](TObject& Sender, int32_t& W) { ScrollBarSetKnobWidth(Sender, W); });
}

TQuickPopupMenuWindow::~TQuickPopupMenuWindow()
{
    // The shared clock holds a plain pointer to this window; a tick after destruction would use
    // freed memory.
    DisconnectSharedAnimTimer_ByObj(this);
    if (PaintingMenuWindow == this)
        PaintingMenuWindow = nullptr;
}

void TQuickPopupMenuWindow::CreateParams(TCreateParams& Params)
{
    TCustomWPForm::CreateParams(Params);
    // A menu of the start-up, before the main form: a palette window, on top and off the task bar.
    if (!Application || !Application->MainForm()) {
        // The style is replaced as a whole, so nothing the base class put there remains, while the
        // extended style keeps the base's bits.
        Params.Style = WS_POPUP;
        Params.ExStyle |= MenuPaletteWindow;
    }
    // The opacity is the constant alpha of a layered window.
    Params.ExStyle |= WS_EX_LAYERED;
}

void TQuickPopupMenuWindow::CreateWindowHandle(const TCreateParams& Params)
{
    TCustomWPForm::CreateWindowHandle(Params);
    // The alpha belongs to the window handle and is lost with it, so it is applied again each time
    // a handle is created.
    ApplyOpacity();
}

void TQuickPopupMenuWindow::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        // A click on the menu leaves the active window active and is still delivered as a mouse
        // message.
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_GESTURENOTIFY:
        // The form base blocks gestures while a menu is open; the menu's own windows take them.
        TForm::WndProc(Message);
        return;
    case CM_RELEASE:
        TCustomWPForm::WndProc(Message); // frees the window
        // The object no longer exists here, so no member may be touched, and the return keeps the
        // message from reaching the base a second time.
        DiscardMouseMoves(nullptr);
        return;
    }
    TCustomWPForm::WndProc(Message);
}

// ---------------------------------------------------------------- layout

int32_t TQuickPopupMenuWindow::ScrollBarHeight() const { return RoundMenuI(17 * Prop.Scale()) | 1; }

void TQuickPopupMenuWindow::MeasureItem(TMenuItem& Item, int32_t& W, int32_t& H)
{
    // The caller sets CurItemIndex first, as the entry of ItemInfos is found through it. W leaves
    // out gutter, icon and arrow widths, which SizeColumns adds to every column.
    CurItem = &Item;
    const TMenuInfo& Info = ItemInfos[size_t(CurItemIndex)];
    const TQuickMenuProp& P = Prop;
    if (Info.SeparatorKind == skPlain) {
        W = 0;
        H = 2 * P.SepVSpacing + P.SepHeight;
    } else if (Info.SeparatorKind == skLabelled) {
        H = P.LSepVSpacing;
        if (Info.Flags & (qmfStartEllipsis | qmfEndEllipsis)) {
            W = 0;
        } else {
            // The arrow width is subtracted because SizeColumns adds it again: a label may run
            // over the arrow column. With an indent the gutter cancels out in the same way, and
            // the indent counts on both sides instead.
            W = TextWidth(Prop.FontT[2], Item.Caption.substr(1), 0x8000) + 2 * P.HSpacing + 1 -
                (HasSubMenus ? P.SubArrowWidth : P.NoSubArrowWidth);
            W += P.LSepIndent > 0 ? 2 * P.LSepIndent - (HasGutter ? P.GutterWidth : P.NoGutterWidth) : P.HSpacing;
        }
    } else {
        int32_t Text = TextWidth(Prop.FontT[Item.Default ? 1 : 0], Item.Caption,
                                 (Info.Flags & qmfNormalCaption) ? 0x8000 : 0);
        if (HasIcon(Item)) {
            const std::u16string Icon(1, char16_t(uint32_t(Item.ImageIndex) >> 16));
            // Icons share one column as wide as the widest of them, so the maximum is collected
            // over all rows and added once per column, not to W.
            Prop.ImageWidth = std::max(Prop.ImageWidth, TextWidth(Prop.FontT[4], Icon, 0) + P.ImageSpacing);
        }
        if (const std::u16string ShortCut = ShortCutToText(Item.ShortCut); !ShortCut.empty())
            Text += TextWidth(Prop.FontT[3], ShortCut, 0) + P.ShortCutSpacing;
        W = 2 * P.HSpacing + Text + 1;
        H = P.VSpacing;
    }
    // Comes last, so that the item's own measuring starts from the built-in size.
    Item.MeasureItem(*Canvas(), W, H);
}

void TQuickPopupMenuWindow::FindGutterAndArrows()
{
    const TQuickPopupOptions Options = PopupMenu->Options();
    // The options only set the starting point: with poHideGutter the gutter still appears as soon
    // as one item has a mark or an image, and the arrow column likewise with one sub-menu. The
    // loop ends once both are on.
    HasGutter = !(Options & poHideGutter);
    HasSubMenus = !(Options & poHideSubArrows);
    for (int32_t I = 0; I < ParentItem->Count() && (!HasGutter || !HasSubMenus); ++I) {
        const TMenuItem& Item = *ParentItem->Items(I);
        if (Item.Checked() || Item.RadioItem() || Item.AutoCheck || (Item.ImageIndex & 0xFFFF) != 0xFFFF)
            HasGutter = true;
        if (Item.Count() > 0)
            HasSubMenus = true;
    }
}

int32_t TQuickPopupMenuWindow::LayRows(int32_t AvailH, TMenuItem*& Initial)
{
    const TQuickMenuProp& P = Prop;
    const TRect& B = P.Border;
    const int32_t Frame = P.BorderFrameSize, BarH = ScrollBarHeight(), Count = ParentItem->Count();
    Columns.assign(1, TColumnInfo{});
    // One entry per child, hidden ones included, so the same index serves ItemInfos and
    // ParentItem. Rebuilding also resets the animation steps of every row.
    ItemInfos.assign(size_t(Count), TMenuInfo{});
    int32_t RowY = Frame + B.Top, ColH = B.Top + B.Bottom, MaxH = 0;
    // Counts down for each visible radio item, so it reaches 0 only when every child is one.
    int32_t NotRadio = Count;
    TMenuItem* CheckedRadio = nullptr;
    Initial = nullptr;
    for (int32_t I = 0; I < Count; ++I) {
        TMenuItem& Item = *ParentItem->Items(I);
        TMenuInfo& Info = ItemInfos[size_t(I)];
        const auto* Quick = dynamic_cast<const TQuickMenuItem*>(&Item);
        Info.Flags = Quick ? Quick->Flags : 0;
        // Written before Visible is read below. It is set anew at each layout, because the same
        // item may be shown in the first window and in a sub-menu.
        if (Info.Flags & qmfHideIfChild)
            Item.SetVisible(SubLevel < 1);
        Info.Selectable = TQuickPopupMenu::IsSelectableItem(Item);
        Info.SeparatorKind = SeparatorKindOf(Item);
        // Hidden items get the current column too, so Column never decreases along the list;
        // SizeColumns relies on that.
        Info.Column = int32_t(Columns.size()) - 1;
        if (!Item.Visible())
            continue;
        if (Item.Default && Info.Selectable)
            Initial = &Item;
        if (Item.RadioItem()) {
            --NotRadio;
            if (Item.Checked())
                CheckedRadio = &Item;
        }
        int32_t W = 0, H = 0;
        CurItemIndex = I;
        MeasureItem(Item, W, H);
        // Room for a scroll bar is kept from the start, as the need for one is known only after
        // the columns are sized. With AvailH 600 and a bar of 17, a column may reach 584;
        // LayoutWindow later adds 16 for the bar, which makes 600 again.
        if (AvailH - BarH + 1 < ColH + H || Item.Break != mbNone) {
            // The gap belongs to the column being closed. mbBreak leaves only a frame's width
            // between the borders; a bar break or an overflow takes ColSepWidth.
            Columns.back().SepWidth = (Item.Break == mbBreak ? Frame : P.ColSepWidth) + B.Right + B.Left;
            MaxH = std::max(MaxH, ColH);
            ColH = B.Top + B.Bottom + H;
            Columns.push_back({I, W, 0});
            RowY = Frame + B.Top;
            Info.Column = int32_t(Columns.size()) - 1;
        } else {
            ColH += H;
            Columns.back().Width = std::max(Columns.back().Width, W);
        }
        Info.Bounds.Top = RowY;
        Info.Bounds.Bottom = RowY + H;
        RowY += H;
    }
    ColumnCount = int32_t(Columns.size());
    // An all-radio menu opens on its choice, unless a Default item says otherwise.
    if (!Initial && NotRadio == 0)
        Initial = CheckedRadio;
    return std::max(MaxH, ColH) + 2 * Frame;
}

int32_t TQuickPopupMenuWindow::SizeColumns(bool SingleColumn, int32_t& MaxColW)
{
    const TQuickMenuProp& P = Prop;
    const TRect& B = P.Border;
    const int32_t Frame = P.BorderFrameSize;
    const int32_t Extra = (HasGutter ? P.GutterWidth : P.NoGutterWidth) +
                          (HasSubMenus ? P.SubArrowWidth : P.NoSubArrowWidth) + P.ImageWidth;
    int32_t Widest = PopupMenu->ColumnWidth();
    for (TColumnInfo& C : Columns) {
        // Must happen before the widest column is looked for, as ColumnWidth of the menu is
        // compared with complete widths.
        C.Width += Extra;
        Widest = std::max(Widest, C.Width);
    }
    if (SingleColumn)
        for (TColumnInfo& C : Columns)
            C.Width = Widest;
    int32_t TotalW = 2 * Frame + B.Left + B.Right;
    MaxColW = 0;
    for (size_t I = 0; I < Columns.size(); ++I) {
        TotalW += Columns[I].Width + (I + 1 < Columns.size() ? Columns[I].SepWidth : 0);
        MaxColW = std::max(MaxColW, Columns[I].Width);
    }
    // The last column takes up the slack: with MinWidth 120 and a total of 90 it grows by 30. This
    // precedes the loop below, so its rows get the full width.
    if (TotalW < P.MinWidth) {
        Columns.back().Width += P.MinWidth - TotalW;
        TotalW = P.MinWidth;
    }
    int32_t X0 = Frame + B.Left, Column = 0;
    for (int32_t I = 0; I < int32_t(ItemInfos.size()); ++I) {
        TMenuInfo& Info = ItemInfos[size_t(I)];
        // X0 moves on only when an item belongs to a later column, adding each passed column with
        // its gap.
        for (; Column < Info.Column; ++Column)
            X0 += Columns[size_t(Column)].Width + Columns[size_t(Column)].SepWidth;
        if (!ParentItem->Items(I)->Visible())
            continue;
        Info.Bounds.Left = X0;
        Info.Bounds.Right = X0 + Columns[size_t(Column)].Width;
    }
    return TotalW;
}

void TQuickPopupMenuWindow::LayoutWindow(int32_t X, int32_t Y, TPopupAlignment Alignment)
{
    // Measure handlers called during the layout find this window in PaintingMenuWindow.
    const TPaintingScope Painting(*this);
    TQuickMenuProp& P = Prop;
    const TRect& B = P.Border;
    const int32_t Frame = P.BorderFrameSize;
    TQuickWinControl& Bar = ScrollBar->Control();
    const int32_t BarH = ScrollBarHeight();
    Bar.SetBounds(Bar.Left(), Bar.Top(), Bar.Width(), BarH);
    // Setting the lowest bit makes the width odd: at scale 2, 46 becomes 47. ScrollBarHeight does
    // the same for the height.
    ScrollBar->SetArrowsWidth(RoundMenuI(23 * P.Scale()) | 1);
    Bar.SetVisible(false);
    // Settled before the rows are measured, because MeasureItem and SizeColumns both choose widths
    // by these two flags.
    FindGutterAndArrows();
    // Only ever grows while measuring, so a value from an earlier layout would keep the icon
    // column too wide.
    P.ImageWidth = 0;

    const TPoint PopupPoint = PopupMenu->PopupPoint();
    const TRect Work = MenuWorkArea({PopupPoint.X + Frame, PopupPoint.Y + Frame});
    const TRect& Margins = MenuScreenMargins;
    const int32_t AvailW = Work.Right - Work.Left - Margins.Left - Margins.Right;
    const int32_t AvailH = Work.Bottom - Work.Top - Margins.Top - Margins.Bottom - 2 * Frame;
    const int32_t MinX = Work.Left + Margins.Left, MinY = Work.Top + Margins.Top;
    const bool FirstWindow = ParentItem == PopupMenu->PopupItem();
    const bool SingleColumn = PopupMenu->ColumnWidth() > 0 && FirstWindow && (PopupMenu->Options() & poSingleColumn);

    TMenuItem* Initial = nullptr;
    int32_t WindowH = LayRows(AvailH, Initial);
    int32_t MaxColW = 0;
    const int32_t TotalW = SizeColumns(SingleColumn, MaxColW);
    // What shows of the columns, with a scroll bar when not all of them do.
    const int32_t V = SingleColumn ? MaxColW + 2 * Frame + B.Left + B.Right : std::min(TotalW, AvailW);
    const bool WithBar = ColumnCount > 1 && (V < TotalW || SingleColumn);
    if (WithBar) {
        // The range is the part that does not fit: 900 pixels of columns in a window of 600 give a
        // maximum of 300.
        ScrollBar->SetMax(TotalW - V);
        WindowH += BarH - 1;
        ScrollBar->SetLineSize(PopupMenu->ColumnWidth() != 0 ? MaxColW + P.ColSepWidth : 50);
        ScrollBar->SetPageSize(4 * ScrollBar->GetLineSize());
    }
    Touch.InteractiveGestures = WithBar ? igPan : 0;
    Touch.TabletOptions = toTouchSwitch;

    // PopupAlign shifts only the first window; a sub-menu is placed by X, Y and Alignment alone.
    if (FirstWindow) {
        if (PopupMenu->PopupAlign == Popup_Left)
            X -= V;
        else if (PopupMenu->PopupAlign == Popup_Top)
            Y -= WindowH;
    }
    if (Alignment == paRight)
        X += 1 - V;
    else if (Alignment == paCenter)
        X -= V / 2;
    // The outer max wins, so a window too wide for the work area keeps its left edge in view and
    // runs over on the right.
    X = std::max(MinX, std::min(X, MinX + AvailW - V));
    // AvailH is the rows' height: the window's frame fits beside it.
    Y = std::max(MinY, std::min(Y, MinY + AvailH + 2 * Frame - WindowH));
    SetBounds(X, Y, V, WindowH);
    if (WithBar) {
        Bar.SetBounds(Frame, ClientHeight() - BarH - Frame, ClientWidth() - 2 * Frame, BarH);
        Bar.SetVisible(true);
    }

    // Cleared first, so that SelectItem sees a change and does not animate or repaint a row of the
    // previous layout.
    SelectedItem = nullptr;
    SelectItem(Initial, true, false);
    if (Initial && Initial->Count() > 0 && ItemInfos[size_t(ParentItem->IndexOf(Initial))].Selectable && Driver)
        Driver->ExecuteItem(*Initial);
}

TMenuItem* TQuickPopupMenuWindow::ItemAtPos(int32_t X, int32_t Y)
{
    const int32_t Frame = Prop.BorderFrameSize;
    if (X < Frame || X >= ClientWidth() - Frame || Y < Frame)
        return nullptr;
    int32_t End = Frame + Prop.Border.Left;
    for (int32_t C = 0; C < ColumnCount; ++C) {
        End += Columns[size_t(C)].Width + Columns[size_t(C)].SepWidth;
        // The gap after a column counts as part of it. With a frame of 1, a left border of 2, a
        // width of 100 and a gap of 8, End is 111 and the next column begins at X + XOfs = 109.
        if (End - Prop.Border.Left <= X + XOfs)
            continue;
        const int32_t Last = C + 1 < ColumnCount ? Columns[size_t(C) + 1].First : int32_t(ItemInfos.size());
        for (int32_t I = Columns[size_t(C)].First; I < Last; ++I)
            if (ItemInfos[size_t(I)].Bounds.Bottom > Y)
                return ParentItem->Items(I);
        return nullptr;
    }
    return nullptr;
}

TRect TQuickPopupMenuWindow::ItemsArea()
{
    const int32_t Frame = Prop.BorderFrameSize;
    TRect R{Frame, Frame, ClientWidth() - Frame, ClientHeight() - Frame};
    if (ScrollBar->Control().Visible())
        R.Bottom = std::min(R.Bottom, ScrollBar->Control().Top());
    return R;
}

void TQuickPopupMenuWindow::InvalidateItem(TMenuItem& Item)
{
    // An item that is not a child of ParentItem gives -1 and is ignored, as it has no entry in
    // ItemInfos.
    if (const int32_t I = ParentItem->IndexOf(&Item); I >= 0)
        InvalidateRect_Self(ItemRowRect(I));
}

void TQuickPopupMenuWindow::SelectItem(TMenuItem* Item, bool ByKeyboard, bool Hover)
{
    if (Item != SelectedItem) {
        // A waiting drag belongs to the row that was selected at the press, and StartDrag would
        // otherwise pick up the new one.
        SetDragOrigin(INT32_MAX, 0);
        if (SelectedItem) {
            AnimateItem(*SelectedItem);
            InvalidateItem(*SelectedItem);
        }
        SelectedItem = Item;
        if (Item)
            InvalidateItem(*Item);
        if (Item && ByKeyboard && ScrollBar->Control().Visible()) {
            const TRect& Bounds = ItemInfos[size_t(ParentItem->IndexOf(Item))].Bounds;
            const int32_t Frame = Prop.BorderFrameSize, BL = Prop.Border.Left;
            const int32_t L = Bounds.Left + BL - Frame, R = Bounds.Right + 2 * BL - Frame;
            const int32_t C = ClientWidth() - 2 * Frame;
            // Scrolls by the least that brings the row into view: with a visible width of 200 and
            // R at 260 the position becomes 60.
            if (XOfs >= L)
                ScrollBar->SetPositionI(L);
            else if (R >= C + XOfs)
                ScrollBar->SetPositionI(R - C);
            // Called even if the position did not change, which also closes the windows above this
            // one.
            ScrollBarChange(ScrollBar->Control());
        }
        if (Hover && Driver)
            Driver->HoverWindow(*this);
        // Paints the change at once, before the OnSelectItem handler runs.
        if (HandleAllocated())
            Update();
        if (PopupMenu && PopupMenu->OnSelectItem)
            PopupMenu->OnSelectItem(*PopupMenu, Item);
        if (Item)
            AnimateItem(*Item);
    }
    const std::u16string ItemHint = SelectedItem ? SelectedItem->Hint : std::u16string();
    if (ItemHint != Hint) {
        Hint = GetLongHint(ItemHint);
        // The application has no hint control of its own to point at the menu's control.
        if (Visible() && Application)
            Application->SetHint(Hint);
    }
}

void TQuickPopupMenuWindow::ScrollBarChange(TObject& /*Sender*/)
{
    // Open sub-menus were placed beside rows that are about to move, so they are closed first.
    if (Driver)
        Driver->CloseWindowsAbove(*this);
    const int32_t Old = XOfs;
    XOfs = ScrollBar->GetSmoothedPosition();
    // The distance is negative when the offset grows: from 0 to 30 the rows move 30 pixels to the
    // left.
    ScrollPaintArea(*this, ItemsArea(), Old - XOfs, 0, 0);
}

void TQuickPopupMenuWindow::ScrollBarSetKnobWidth(TObject& /*Sender*/, int32_t& KnobWidth)
{
    // A quarter of the zone plus 2, at most 128: a zone of 300 gives 77, and from 504 on the width
    // stays at 128.
    KnobWidth = std::min(ScrollBar->GetKnobZoneWidth() / 4 + 2, 128);
}

void TQuickPopupMenuWindow::FormGesture(TObject& /*Sender*/, const TGestureEventInfo& EventInfo, bool& Handled)
{
    if (EventInfo.GestureID != igiPan)
        return;
    if (EventInfo.Flags & gfBegin) {
        // The anchor is position plus finger, so position is later anchor minus finger. At
        // position 40 with the finger at 300 it is 340; moving the finger to 250 gives position
        // 90.
        GestureX = ScrollBar->GetPositionI() + EventInfo.Location.X;
    } else {
        const TNumBarPosFlags Flags = (EventInfo.Flags & gfEnd) ? nbpSmoothed | nbpInertia | nbpReleased
                                                                : nbpSmoothed | nbpInertia;
        ScrollBar->UpdatePosition(GestureX - EventInfo.Location.X, true, Flags);
    }
    Handled = true;
}
