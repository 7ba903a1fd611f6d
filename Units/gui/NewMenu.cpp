/*
 * Lays out and paints a row of menu titles and opens their sub-menus one at a time. SetMirrorMenu
 * copies the titles into FMenuItems, Arrange gives them their extents, and the mouse, the arrow
 * keys and Execute change FSelectedItem through SelectTitle. None of these opens a menu directly:
 * they post WM_OPENMENUTITLE, and OpenTitle then opens it and stays on the stack, with FInMenu
 * set, until it closes. Moving to another title therefore closes the open menu and lets the posted
 * message start the next one.
 */
#include "Units/gui/NewMenu.h"

#include <cwctype>
#include <locale>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "platform/win/Keyboard.h"

namespace {

// Titles are upper case in every script, not only in ASCII.
std::u16string UpperTitle(const std::u16string& Caption)
{
    // Built on the first call and kept. Where the system has no C.UTF-8 locale the constructor
    // throws, and the classic locale then converts ASCII letters only.
    static const std::locale Unicode = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    const auto& Case = std::use_facet<std::ctype<wchar_t>>(Unicode);
    std::u16string Title;
    // "&File" becomes "FILE"; every "&" goes, doubled ones too. Surrogate halves are copied as
    // they are, since half a pair is no character to convert.
    for (char16_t C : Caption)
        if (C != u'&')
            Title += (C >= 0xD800 && C < 0xE000) ? C : char16_t(Case.toupper(wchar_t(C)));
    return Title;
}

// The scaling context's one pixel, whole and exact.
int32_t PixelSize(const TControl& Control)
{
    const TDispMetrics* Metrics = GetDispMetrics(Control);
    return Metrics ? Metrics->PixelSizeRI : 1;
}

float ExactPixelSize(const TControl& Control)
{
    const TDispMetrics* Metrics = GetDispMetrics(Control);
    return Metrics ? Metrics->PixelSizeR : 1;
}

// A vertical gradient over R from From at FromY to To at ToY.
void FillVGradient(TDIB& DIB, const TRectA<double>& R, double FromY, double ToY, uint32_t From, uint32_t To,
                   float Tension, TAgg2DGradientFlags Flags)
{
    TAgg2D& Agg = DIB.Agg2D();
    // The gradient's ends are independent of R, so a caller can let the blend end outside the
    // rectangle it fills, as PaintHighlight does for its left strip.
    Agg.linearGradient(R.Left, FromY, R.Left, ToY, TAgg2D::FillGradient);
    DIB.Agg2D_Gradient(From, To, Tension, Flags, 1);
    Agg.noLine();
    Agg.rectangle(R.Left, R.Top, R.Right, R.Bottom);
}

// Alpha must fit in 0..255, as it gets the top byte alone: 0xFF102030 with 175 becomes 0xAF102030.
uint32_t WithAlpha(uint32_t Pixel, uint32_t Alpha) { return (Pixel & 0x00FFFFFF) | (Alpha << 24); }

} // namespace

TNewMenu::TNewMenu(TComponent* AOwner) : TQuickCustomControl(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csNoDC);
    QuickFont();
    // With csDoubleClicks off, a quick second press arrives as an ordinary one.
    ControlStyle &= ~TControlStyle(csDoubleClicks);
}

void TNewMenu::SetStyle(TNewMenuStyle Value)
{
    FStyle = Value;
    SetTransparent(Value == TNewMenuStyle::CS_Transparent);
    Invalidate();
}

void TNewMenu::SetMirrorMenu(TMenu* Value)
{
    // The titles hold raw pointers to the old menu's items, so they go first. They are a snapshot:
    // a caption or visibility changed later does not show until the menu is set again.
    FMenuItems.clear();
    if (FMirrorMenu)
        FMirrorMenu->RemoveFreeNotification(*this);
    FMirrorMenu = Value;
    if (!Value)
        return;
    Value->FreeNotification(*this);
    TMenuItem& Root = Value->Items();
    for (int32_t I = 0; I < Root.Count(); ++I)
        if (TMenuItem* Item = Root.Items(I); Item->Visible())
            FMenuItems.push_back({Item, 0, 0, UpperTitle(Item->Caption)});
    Arrange(-1, 0);
}

void TNewMenu::Notification(TComponent& AComponent, TOperation Operation)
{
    TQuickCustomControl::Notification(AComponent, Operation);
    // The free notification asked for in SetMirrorMenu brings this call when the menu is
    // destroyed; the item pointers would dangle as well, so the titles go with it.
    if (Operation == TOperation::opRemove && &AComponent == FMirrorMenu) {
        FMirrorMenu = nullptr;
        FMenuItems.clear();
    }
}

void TNewMenu::Arrange(int32_t FixedWidth, int32_t SepWidth)
{
    if (FMenuItems.empty())
        return;
    std::vector<double> Widths;
    double Sum = 0;
    for (const TNewMenuItem& Item : FMenuItems) {
        int32_t W = FixedWidth, H = 0;
        if (Item.MirrorMenuItem->IsLine())
            W = SepWidth;
        else if (FixedWidth < 0)
            QuickFont().GetTextMinWH(Item.Caption, W, H, 0);
        Widths.push_back(W);
        Sum += W;
    }
    // What is left over is split evenly. The share turns negative when the titles are too wide
    // together, and each then shrinks by the same amount. Width 100 with titles of 20, 30 and 25
    // gives a share of 8.33.
    const double Share = (Width() - Sum) / double(FMenuItems.size());
    double T = 0;
    for (size_t I = 0; I < FMenuItems.size(); ++I) {
        FMenuItems[I].Left = I == 0 ? 0 : FMenuItems[I - 1].Right;
        // Rounding the running total instead of each width keeps errors from adding up: the titles
        // of that example end at 28, 67 and 100, so the last one meets the control's edge.
        FMenuItems[I].Right = int32_t(Round(Widths[I] + Share + T));
        T += Widths[I] + Share;
    }
    Invalidate();
}

void TNewMenu::Resize()
{
    Arrange(-1, 0);
    TQuickCustomControl::Resize();
}

bool TNewMenu::SelectTitle(int32_t I)
{
    if (I == FSelectedItem || (I >= 0 && FMenuItems[size_t(I)].MirrorMenuItem->IsLine()))
        return false;
    FSelectedItem = I;
    Invalidate();
    return true;
}

void TNewMenu::Execute()
{
    if (FInMenu || FMenuItems.empty() || !SelectTitle(0))
        return;
    if (OnPopup)
        OnPopup(*this);
    // The title is highlighted at once, but its menu opens from the message queue, after this call
    // has returned.
    PostMessage(Handle(), WM_OPENMENUTITLE, 0, 0);
}

void TNewMenu::OpenSelected()
{
    // A mirror menu of another type still shows its titles, but they open nothing.
    auto* Menu = dynamic_cast<TQuickPopupMenu*>(FMirrorMenu);
    if (FSelectedItem < 0 || !Menu)
        return;
    const TNewMenuItem& Title = FMenuItems[size_t(FSelectedItem)];
    // The menu overlaps the bar by one scaled pixel, leaving no gap: with a bar 24 high and a
    // pixel size of 1, Y is 23, or 1 for Popup_Top.
    const int32_t Y = Menu->PopupAlign == Popup_Top ? PixelSize(*this) : Height() - PixelSize(*this);
    const TPoint At = ClientToScreen({Title.Left, Y});
    Menu->PopupEx(At.X, At.Y, this, Title.MirrorMenuItem);
}

void TNewMenu::SwitchTo(int32_t I)
{
    CloseActivePopupMenu();
    // Posted because OpenTitle may still be on the stack: while FInMenu is set, a direct call
    // would be turned away. With no menu open yet, the same message opens the first one.
    PostMessage(Handle(), WM_OPENMENUTITLE, WPARAM(I), 0);
}

void TNewMenu::OpenTitle(int32_t I)
{
    // The index came through the message queue and the titles may have changed meanwhile, hence
    // the range check.
    if (FInMenu || I < 0 || I >= int32_t(FMenuItems.size()))
        return;
    SetActiveMenuBar(this);
    FInMenu = true;
    // The destructor restores the bar on every way out, exceptions included. It clears the
    // selection too, so after a switch the next posted message has to select its title anew.
    struct TMenuEnd {
        TNewMenu& Bar;
        ~TMenuEnd()
        {
            Bar.FInMenu = false;
            SetActiveMenuBar(nullptr);
            Bar.SelectTitle(-1);
        }
    } End{*this};
    SelectTitle(I);
    OpenSelected();
}

void TNewMenu::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_OPENMENUTITLE:
        OpenTitle(int32_t(Message.WParam));
        return;
    case CM_FONTCHANGED:
        Arrange(-1, 0);
        break;
    case WM_KEYDOWN:
        if (Message.WParam == VK_LEFT || Message.WParam == VK_RIGHT) {
            // Adding N keeps the index from going negative: with 4 titles and title 0 selected,
            // Left gives (4 + 0 - 1) % 4 = 3. The last of the N tries is the selected title
            // itself, which SelectTitle refuses, so a bar with one usable title stays as it is.
            const int32_t D = Message.WParam == VK_LEFT ? -1 : 1, N = int32_t(FMenuItems.size());
            if (FSelectedItem < 0)
                return;
            // Separators are passed over, round both ends.
            for (int32_t I = (N + FSelectedItem + D) % N, Tried = 0; Tried < N; ++Tried, I = (I + D + N) % N)
                if (SelectTitle(I)) {
                    SwitchTo(I);
                    return;
                }
            return;
        }
        break;
    }
    TQuickCustomControl::WndProc(Message);
}

void TNewMenu::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
    // A press is handled as a move to the same spot, so the choice of a title is made in one
    // place.
    MouseMove(Shift, X, Y);
}

void TNewMenu::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    // Without an open menu only a press on the bar makes it follow the mouse.
    if (!FInMenu && !MouseCapture()) {
        TQuickCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    // Runs before the titles are searched, so changes the handler makes to them count for this
    // very move.
    if (!FInMenu && OnPopup)
        OnPopup(*this);
    // The first title starts at 0 and each next one where its neighbour ends, so the last title
    // with Left not beyond X is the one under the mouse. Outside the bar the selection stays.
    if (X >= 0 && X < Width() && Y >= 0 && Y < Height() && !FMenuItems.empty()) {
        int32_t Title = 0;
        while (Title + 1 < int32_t(FMenuItems.size()) && FMenuItems[size_t(Title) + 1].Left <= X)
            ++Title;
        if (SelectTitle(Title))
            SwitchTo(Title);
    }
    TQuickCustomControl::MouseMove(Shift, X, Y);
}

void TNewMenu::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const int32_t H = Height(), Px = PixelSize(*this);
    const TColor Back = Color();
    // The darkening follows the background's luminance: 200 gives 200 * 72 / 256 = 56, while a
    // nearly black bar gets hardly any.
    const uint32_t Line = OpaqueFromTColor(BrightenColor(Back, -int32_t(ColorLuminance(Back) * 72 / 256)));
    if (FStyle != TNewMenuStyle::CS_Transparent)
        DIB->FramedRect({0, 0, Width(), H}, Line, OpaqueFromTColor(Back), 256, Px);
    for (size_t I = 0; I < FMenuItems.size(); ++I) {
        const TNewMenuItem& Item = FMenuItems[I];
        if (Item.MirrorMenuItem->IsLine()) {
            // The separator's line stands in the middle of its extent and covers the middle third
            // of the height: 8 to 16 in a bar 24 high.
            const int32_t X = (Item.Left + Item.Right) / 2, Inset = int32_t(Round(H * 0.33333334));
            DIB->FillRect({X, Inset, X + 1, H - Inset}, Line, 256);
            continue;
        }
        const bool Selected = int32_t(I) == FSelectedItem;
        if (Selected)
            PaintHighlight(*DIB, Item, I);
        TRect R{Item.Left, 0, Item.Right, H};
        // Without a colour of its own the open title keeps the titles' colour: black by default
        // would vanish on the dark highlight.
        const uint32_t Text = Selected && ExtraColor ? OpaqueFromTColor(ExtraColor) : QuickFont().GetDrawColor();
        DIB->DrawText(QuickFont(), Item.Caption, R, 0x22, Text, 272);
    }
}

void TNewMenu::PaintHighlight(TDIB& DIB, const TNewMenuItem& Item, size_t Index)
{
    const int32_t H = Height(), Px = PixelSize(*this), L = Item.Left, R = Item.Right;
    const uint32_t B = OpaqueFromTColor(DefaultMenuProp->BorderColor);
    if (FStyle == TNewMenuStyle::CS_Transparent) {
        // The highlight rises from the bottom edge at alpha 175 and has faded out at half the
        // height; the side lines do the same from full opacity.
        const double Half = H / 2.0;
        FillVGradient(DIB, {double(L), 0, double(R), double(H)}, H, Half, WithAlpha(B, 175), WithAlpha(B, 0), -0.25f,
                      GradSmooth | GradAltCurve);
        for (const int32_t X : {L, R - 1})
            FillVGradient(DIB, {double(X), 0, X + 1.0, double(H)}, H, Half, B, WithAlpha(B, 0), -1.5f,
                          GradSmooth | GradAltCurve);
        return;
    }
    const TColor Back = Color();
    const uint32_t F = OpaqueFromTColor(BrightenColor(Back, -int32_t(ColorLuminance(Back) * 88 / 256)));
    // Halfway between the fill and the border colour, for the top line and the bar's outer sides.
    const uint32_t Edge = MixColors(F, B, 128);
    const int32_t Strip = DefaultMenuProp->BorderFrameSize;
    // The side strips start below the top line, which they would otherwise paint over.
    const double Top = ExactPixelSize(*this);
    DIB.FillRect({L, 0, R, H}, F, 256);
    DIB.FillRect({L, 0, R, Px}, Edge, 256);
    DIB.FillRect({L, H - Px, R, H}, B, 256);
    const TRectA<double> LeftStrip{double(L), Top, double(L + Strip), double(H)};
    const TRectA<double> RightStrip{double(R - Strip), Top, double(R), double(H)};
    // The first title's left side has no neighbour and blends into Edge. The others blend into the
    // fill, and with the end at -H / 2 the strip's top is about two thirds of the way there, so
    // some border colour remains.
    if (Index == 0)
        FillVGradient(DIB, LeftStrip, H, Top, B, Edge, 0, 0);
    else
        FillVGradient(DIB, LeftStrip, H, -H / 2.0, B, F, 0, 0);
    FillVGradient(DIB, RightStrip, H, Top, B, Index + 1 == FMenuItems.size() ? Edge : F, -1, GradAltCurve);
}
