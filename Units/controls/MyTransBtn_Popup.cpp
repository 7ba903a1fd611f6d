// How a button opens its popup menu: against one of its edges (a combo box's list at least as
// wide as the straight part of that edge), the button down meanwhile, its corners and effect
// adjusted while the menu is open and put back afterwards, whatever the menu's handlers do.
#include <algorithm>
#include <array>
#include <utility>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/MyTransBtn.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Messages.h"

namespace {

// The menu's own OnOpenWindow while the button's handler stands in for it, for the one modal
// showing in progress.
TOnOpenWindow& SavedOnOpenWindow()
{
    // One slot serves all buttons. ShowPopupAt empties it into a local first and refills it at the
    // end, so a menu shown from inside another menu's handlers gives the outer one its handler
    // back.
    static TOnOpenWindow Slot;
    return Slot;
}

// Runs its step when the scope ends, an exception included.
template <class TStep> class TOnScopeEnd {
public:
    explicit TOnScopeEnd(TStep Step) : FStep(std::move(Step)) {}
    ~TOnScopeEnd() { FStep(); }
    TOnScopeEnd(const TOnScopeEnd&) = delete;
    TOnScopeEnd& operator=(const TOnScopeEnd&) = delete;

private:
    // Held by value, but the steps used here are lambdas that capture by reference. The guard must
    // therefore be declared after the variables its step reads: destruction runs backwards, so
    // they are still alive when it fires.
    TStep FStep;
};

// The corners at the side a menu opens at.
std::array<int, 2> OpeningCorners(TPopupAlign Align)
{
    if (Align == Popup_Right)
        return {FrameTopRight, FrameBottomRight};
    if (Align == Popup_Bottom)
        return {FrameBottomRight, FrameBottomLeft};
    // Reached for Popup_Top, since OpenPopup asks for no corners with the other alignments.
    return {FrameTopLeft, FrameTopRight};
}

} // namespace

void TCustomQuickBtn::GetPopupMetrics(TPopupAlign APopupAlign, int32_t& Pos, int32_t& Size)
{
    int32_t b = GetBorderSize();
    if (FStyle <= FS_VectorTransparent) {
        // The simpler styles lose the same strip on both sides: a border of 3 on a width of 100
        // gives Pos 2 and Size 96. Without a border Pos stays at 0 instead of going to -1.
        Pos = std::max(b - 1, 0);
        Size = Width() - 2 * Pos;
        return;
    }
    const TDispMetrics* M = GetDispMetrics(*this);
    const int32_t p = M ? M->PixelSizeRI : 1;
    // A missing border counts as one pixel, so that b and p cancel out in the sums below.
    if (b == 0)
        b = p;
    TFrameDesc D;
    FillFrameParams(D, TRect{0, 0, Width(), Height()});
    float Start = 0, Stop = 0;
    GetFramePopupMetrics(D, APopupAlign == Popup_Bottom ? 0 : 1, Start, Stop);
    // Start is rounded down and Stop up to whole pixels. The constant lies just under a half so
    // that whole values stay put: 3.0 and 3.7 both give 3, while 96.2 gives 97. With b and p at 1,
    // Start 3.7 and Stop 96.2 yield Pos 3 and Size 94.
    Pos = b + int32_t(Round(Start - 0.4999999701976776)) - p;
    Size = int32_t(Round(Stop + 0.4999999701976776)) + p - b - Pos;
}

void TCustomQuickBtn::OpenPopup(TComponent* Menu, TPopupAlign APopupAlign, int32_t Flags)
{
    const TBtnCorners SavedCorners = FCorners;
    bool CornersChanged = false;
    if ((FOptions & tbFlatCornersOnPopup) &&
        (APopupAlign == Popup_Right || APopupAlign == Popup_Bottom || APopupAlign == Popup_Top)) {
        for (int C : OpeningCorners(APopupAlign)) {
            TBtnCornerStyle& S = FCorners.Styles[size_t(C)];
            // These three styles are left as they are. If no corner needs squaring, CornersChanged
            // stays false and both the repaint and the restoring are skipped.
            if (S != BC_Square && S != BC_Bulge_H && S != BC_Arrow_Out_H) {
                S = BC_Square;
                CornersChanged = true;
            }
        }
        if (CornersChanged)
            Invalidate();
    }
    const TButtonState SavedState = FState;
    const TFXWhen SavedWhen = FX_When;
    const TFXBlink SavedBlink = FX_Blink;
    const bool Hover = FX_When == FX_OnOver;
    const int32_t SavedMinWidth = DefaultMenuProp ? DefaultMenuProp->MinWidth : 0;
    // A raising handler leaves the button as it was.
    TOnScopeEnd Restore([&] {
        // The minimum width belongs to the shared menu properties, not to this button, so leaving
        // it changed would widen menus opened elsewhere.
        if (DefaultMenuProp)
            DefaultMenuProp->MinWidth = SavedMinWidth;
        if (Hover) {
            FX_When = SavedWhen;
            FX_Blink = SavedBlink;
            StartPressAnim(false, false);
            // The hover states where the mouse is now.
            if (Parent())
                PerformMouseMove(*Parent());
        }
        if (CornersChanged) {
            FCorners = SavedCorners;
            Invalidate();
        }
        // Goes back to the earlier state rather than simply up, so a toggle button that was down
        // stays down.
        SetChecked(SavedState == TButtonState::bsDown);
    });
    // Comes after the guard is in place, because overrides of SetChecked can run OnGetText and an
    // exception from it must still undo everything.
    SetChecked(true);

    const int32_t b = GetBorderSize();
    int32_t Pos = 0, Size = 0;
    GetPopupMetrics(APopupAlign, Pos, Size);
    TPoint P;
    if (APopupAlign == Popup_Right) {
        P = {Width() - b, Pos};
    } else {
        const auto* Popup = dynamic_cast<TPopupMenu*>(Menu);
        const TPopupAlignment Alignment = Popup ? Popup->Alignment : paLeft;
        // Picks the anchor the menu aligns itself to: for a width of 80 that is 79 for paRight, 40
        // for paCenter and Pos otherwise.
        P.X = Alignment == paRight ? Width() - 1 : Alignment == paCenter ? Width() / 2 : Pos;
        P.Y = APopupAlign == Popup_Top ? b : Height() - b;
    }
    if ((Flags & 1) && DefaultMenuProp)
        DefaultMenuProp->MinWidth = Size;
    if (Hover) {
        // An effect that runs on hovering would fade once the mouse moves into the menu. Tying it
        // to the press keeps the button lit while the menu is open.
        FX_When = FX_OnPress;
        FX_Blink = FX_NoBlink;
        StartPressAnim(true, false);
    }
    // The handler gets client coordinates; the conversion to the screen follows once it has
    // returned.
    if (FBeforePopup)
        FBeforePopup(*this, P);
    ShowPopupAt(Menu, ClientToScreen(P), int32_t(FPopupButton));
}

void TCustomQuickBtn::ShowPopupAt(TComponent* Menu, TPoint P, int32_t TrackFlag)
{
    auto* Popup = dynamic_cast<TPopupMenu*>(Menu);
    // Also covers a null Menu, which SwitchPopup can pass when only a FBeforePopup handler is set.
    if (!Popup)
        return;
    auto* Quick = dynamic_cast<TQuickPopupMenu*>(Popup);
    TOnOpenWindow Outer = std::move(SavedOnOpenWindow());
    if (Quick) {
        Quick->PopupAlign = FPopupAlign;
        // Saved even when the handler is not replaced below, because the restoring step copies the
        // slot back in either case.
        SavedOnOpenWindow() = Quick->OnOpenWindow;
        if (FOptions & tbOwnPopupProp)
            Quick->OnOpenWindow = [this](TObject& Sender, TQuickPopupMenuWindow& Window) {
                PopupMenuOpenWindow(Sender, Window);
            };
    }
    const TTrackButton SavedTrack = Popup->TrackButton;
    TOnScopeEnd Restore([&] {
        Popup->TrackButton = SavedTrack;
        // Must precede the next statement, which refills the slot with the outer showing's
        // handler; the other way round this menu would end up with that one.
        if (Quick)
            Quick->OnOpenWindow = SavedOnOpenWindow();
        SavedOnOpenWindow() = std::move(Outer);
    });
    Popup->SetPopupComponent(this);
    Popup->TrackButton = TrackFlag == 0 ? tbLeftButton : tbRightButton;
    Popup->Popup(P.X, P.Y);
}

void TCustomQuickBtn::PopupMenuOpenWindow(TObject& Sender, TQuickPopupMenuWindow& Window)
{
    float H, S, L;
    ColorToHSL(BrightenColor(FontColor(), -48), H, S, L);
    // The selection keeps the hue of the darkened font colour at twice its lightness, capped at
    // full: 0.3 becomes 0.6, and 0.5 or more becomes white.
    const TColor Sel = HSLToColor(H, S, std::min(L * 2, 1.0f));
    const TColor Back = BrightenColor(FBevelCol.Color, 128);
    Window.Prop.SetGlassColors(Back, Sel);
    if (LooksDisabled())
        Window.Prop.DimColors(160);
    // The menu's own handler runs last, so it can still override the colours set here.
    if (SavedOnOpenWindow())
        SavedOnOpenWindow()(Sender, Window);
}

void TCustomQuickBtn::SwitchPopup(bool AtCursorPos)
{
    if (!PopupMenu() && !FBeforePopup)
        return;
    // A menu that was open is only closed, which makes a second call act as the other half of a
    // toggle.
    if (CloseActivePopupMenu())
        return;
    if (!AtCursorPos) {
        MouseDown(TMouseButton::mbLeft, 0, 0, 0);
        return;
    }
    TPoint Cursor{0, 0};
    if (!GetCursorPos(Cursor))
        Cursor = {0, 0};
    TPoint P = ScreenToClient(Cursor);
    if (FBeforePopup)
        FBeforePopup(*this, P);
    // PopupMenu() is read after the handler has run, so a menu assigned there is the one shown.
    ShowPopupAt(PopupMenu(), Cursor, 0);
}
