// The plugin window's sizing: the editor's limits, the window's limits around them, where the
// editor goes and whether it shows.
#include "Units/host/engine/PluginForm.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/MsgBoxes.h"
#include "engine/mixer/DSP_Plugins.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

#include <algorithm>
#include <climits>

namespace {

TPoint SizeOf(const TRect& R) { return {R.Right - R.Left, R.Bottom - R.Top}; }

// The largest size from Min in whole steps within Space, kept within Min and Max.
int32_t StepFit(int32_t Space, int32_t Min, int32_t Max, int32_t Step)
{
    // Integer division drops the partial step: Space 107, Min 50 and Step 8 give 50 + 7 * 8 = 106.
    // Step must not be zero, which UpdateEditorMetrics ensures.
    const int32_t Fit = Space > Min ? Min + (Space - Min) / Step * Step : Min;
    // The inner max keeps the bounds in order when Max is below Min, since std::clamp is undefined
    // for reversed bounds.
    return std::clamp(Fit, Min, std::max(Min, Max));
}

} // namespace

// Bit 0 of NoResize is a switch and not a counter: after nested calls, a single true lets
// FormResize run again. The other bits are left alone.
void TPluginForm::EnableResizeUpdate(bool Value)
{
    if (Value)
        NoResize &= ~1;
    else
        NoResize |= 1;
}

bool TPluginForm::PanWheelShown() const { return FChannelControls->ControlByName(u"PanWheel")->Visible(); }

bool TPluginForm::PluginSheetShown() { return FSheetSelect->ActiveSheet() == FSheets[psPlugin] && !GetCaptionized(); }

// The limits are reset first, so a missing editor or a failed measurement leaves zero limits and
// steps of 1 instead of the previous editor's. The measured handle is recorded even when null, for
// UpdatePlugEditorVisible to compare.
void TPluginForm::UpdateEditorMetrics()
{
    EditorMinMax = {0, 0, 0, 0};
    EditorSizingSnap = {1, 1};
    const HWND Editor = EditorHandle();
    FMeasuredEditor = Editor;
    if (!Editor)
        return;
    TRect Client;
    if (!::GetClientRect(Editor, Client)) {
        ShowMsgBox(u"Debug|Invalid editor window handle!", MB_ICONASTERISK);
        return;
    }
    // A client rectangle starts at 0, 0, so Right and Bottom are the size. Using it as both
    // minimum and maximum makes the editor fixed unless the plugin answers with other limits.
    EditorMinMax = {Client.Right, Client.Bottom, Client.Right, Client.Bottom};
    // EditorRect holds a size in Right and Bottom. A size set earlier is kept; just an empty one
    // is filled in.
    if (Plugin->EditorRect.Right == 0 && Plugin->EditorRect.Bottom == 0) {
        Plugin->EditorRect.Right = Client.Right;
        Plugin->EditorRect.Bottom = Client.Bottom;
    }
    int32_t Limits[4] = {EditorMinMax.Left, EditorMinMax.Top, EditorMinMax.Right, EditorMinMax.Bottom};
    int32_t Step[2] = {1, 1};
    // The plugin may overwrite both arrays in place: minimum width, minimum height, maximum width,
    // maximum height, then the two steps. What it leaves alone keeps the values filled in above.
    Plugin->BrivoPlug->Dispatcher(PlugMsg_EditorLimits, reinterpret_cast<intptr_t>(Limits), reinterpret_cast<intptr_t>(Step));
    EditorMinMax = {Limits[0], Limits[1], Limits[2], Limits[3]};
    // StepFit and UpdateSize divide by these, so a zero or negative answer becomes 1.
    EditorSizingSnap = {std::max(Step[0], 1), std::max(Step[1], 1)};
    const bool Fixed = EditorMinMax.Left == EditorMinMax.Right && EditorMinMax.Top == EditorMinMax.Bottom;
    SetBorderStyle(Fixed ? vfbsSingle : vfbsSizable);
}

void TPluginForm::UpdateSize()
{
    LayoutControls();  // the margins below are measured from the sheets' places
    const int32_t MinWidth = ScaledPixels(59);
    const TPoint Smallest = KeyboardPanelExtent();
    // Without a visible editor, the keyboard panel's extent is the minimum and growth is bounded
    // by MaxFormExtent. With one, the editor's limits plus margins replace this.
    TRect Limits{Smallest.X, Smallest.Y, MaxFormExtent, MaxFormExtent};
    TPoint Step{1, 1};
    TPoint Margins{0, 0};
    const bool HasEditor = EditorHandle() && Plugin->EditorParent;
    if (FSheets[psPlugin]->Visible() && HasEditor) {
        // The sheet's own border, and the caption bar above it.
        TVectorSheet& Sheet = *FSheets[psPlugin];
        const TPoint Inside = SizeOf(Sheet.InnerRect());
        Margins = {Sheet.Width() - Inside.X, CaptionHeight() + Sheet.Height() - Inside.Y};
        Limits = {EditorMinMax.Left + Margins.X, EditorMinMax.Top + Margins.Y, EditorMinMax.Right + Margins.X,
                  EditorMinMax.Bottom + Margins.Y};
        Step = EditorSizingSnap;
        if (FTopPanel->Visible()) {
            // The top panel's controls right of the selector need room too.
            const int32_t W = FSheetSelect->Width() + (PanWheelShown() ? ScaledPixels(216) : 0);
            if (Limits.Left < W) {
                // Here the window has exactly two widths. With Left 200, Right 500, Step 300 and W
                // 260, the step becomes 240 and Left 260, so 500 is still reached in one step.
                if (Limits.Right == Limits.Left + Step.X) {
                    Step.X = Limits.Right - W;
                    Limits.Left = W;
                } else
                    Limits.Left += (W - Limits.Left) / Step.X * Step.X;
            }
            Limits.Right = std::max(Limits.Right, W);
        }
    }
    Limits.Left = std::max(Limits.Left, MinWidth);
    Limits.Right = std::max(Limits.Right, MinWidth);

    // While the bit is set, FormResize returns at once. Resizes caused below therefore cannot
    // store an editor size taken from half-applied limits; one full pass runs at the end.
    EnableResizeUpdate(false);
    if (!GetCaptionized())
        SetMinMaxSteps(Limits, {std::max(Step.X, 1), std::max(Step.Y, 1)});
    FMaxBtn->SetVisible(MinMax().Right > 8191);
    SetCaptionSize({ScaledPixels(200), CaptionHeight() + 2 * CaptionMargin()[0].Y});
    if (HasEditor) {
        // Worked out even for a collapsed or maximized window, whose bounds are then left as they
        // are.
        LastSize = {Plugin->EditorRect.Right + Margins.X, Plugin->EditorRect.Bottom + Margins.Y};
        if (!GetCaptionized() && !GetMaximized())
            SetClientBounds(INT_MAX, INT_MAX, CheckWidth(LastSize.X), CheckHeight(LastSize.Y));
    }
    EnableResizeUpdate(true);
    FormResize();
}

// Leaves the editor alone unless it is a child of the plugin sheet, so one shown on the settings
// sheet is not moved.
void TPluginForm::RelocatePluginEditor()
{
    const HWND Editor = EditorHandle();
    if (GetCaptionized() || !Editor || ::GetParent(Editor) != FSheets[psPlugin]->Handle())
        return;
    const TRect R = GetEditorRect();
    // A maximized size is not stored, so EditorRect still has the normal size to go back to.
    if (!IsReallyMaximized()) {
        Plugin->EditorRect.Right = R.Right - R.Left;
        Plugin->EditorRect.Bottom = R.Bottom - R.Top;
    }
    TRect Now;
    GetWindowRect(Editor, Now);
    TPoint At{Now.Left, Now.Top};
    ::ScreenToClient(FSheets[psPlugin]->Handle(), At);
    // GetWindowRect answers in screen coordinates, hence the conversion to the sheet's before
    // comparing. When nothing differs no call is made, which spares the plugin needless move and
    // size messages.
    if (At.X != R.Left || At.Y != R.Top || Now.Right - Now.Left != R.Right - R.Left || Now.Bottom - Now.Top != R.Bottom - R.Top)
        SetWindowPos(Editor, nullptr, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, SWP_NOACTIVATE | SWP_NOZORDER);
}

TRect TPluginForm::GetEditorRect()
{
    const TRect Inner = FSheets[psPlugin]->InnerRect();
    if (GetMaximized())
        return Inner;
    const TPoint Space = SizeOf(Inner);
    const int32_t W = StepFit(Space.X, EditorMinMax.Left, EditorMinMax.Right, EditorSizingSnap.X);
    const int32_t H = StepFit(Space.Y, EditorMinMax.Top, EditorMinMax.Bottom, EditorSizingSnap.Y);
    // Centred across the sheet, aligned to its top: 500 of space and a width of 400 leave 50 at
    // the left. The floor of 0 keeps the left edge in view when the editor's minimum is wider than
    // the sheet.
    const int32_t Left = Inner.Left + std::max(0, Space.X - W) / 2;
    return {Left, Inner.Top, Left + W, Inner.Top + H};
}

void TPluginForm::UpdatePlugEditorVisible()
{
    if (!Plugin)
        return;
    TVectorSheet& PluginSheet = *FSheets[psPlugin];
    TVectorSheet& VSTSheet = *FSheets[psVST];
    // The editor is hosted by whichever of the two sheets is visible, the plugin sheet taking
    // precedence. A native plugin is told which one before its editor is shown there.
    if (PlugEditorVisible && !GetCaptionized() && (PluginSheet.Visible() || VSTSheet.Visible())) {
        const bool OnSettings = !PluginSheet.Visible();
        if (Plugin->IsNative())
            Plugin->BrivoPlug->Dispatcher(PlugMsg_EditorSheet, 0, OnSettings ? 1 : 0);
        Plugin->ShowBrivoEditor(reinterpret_cast<intptr_t>((OnSettings ? VSTSheet : PluginSheet).Handle()));
        // Showing the editor may yield a different window, which has to be measured anew.
        // UpdateSize comes back here through FormResize, and the recursion ends because
        // UpdateEditorMetrics has by then recorded the handle.
        if (EditorHandle() != FMeasuredEditor) {
            UpdateEditorMetrics();
            UpdateSize();
        }
        if (HWND Editor = EditorHandle())
            InvalidateRect(Editor, nullptr, true);
    } else if (Plugin->EditorParent)
        Plugin->ShowBrivoEditor(0);
}

// The order matters: visibility is settled before layout, and the editor is shown before it is
// placed, since RelocatePluginEditor needs it to be a child of the sheet already.
void TPluginForm::FormResize()
{
    if ((NoResize & 1) || !FHooked)
        return;
    const bool Collapsed = GetCaptionized();
    FTopPanel->SetVisible(!Collapsed && !(Plugin && (Plugin->EditorFlags & EditorFlag_PluginEditor)));
    if (TQuickCustomControl* Active = FSheetSelect->ActiveSheet())
        Active->SetVisible(!Collapsed);
    LayoutControls();
    UpdatePlugEditorVisible();
    RelocatePluginEditor();
    FMaxBtn->SetCaption(GetMaximized() ? u"p" : u"o");
    FCaptionizeBtn->SetVisible(Width() > 128);
}
