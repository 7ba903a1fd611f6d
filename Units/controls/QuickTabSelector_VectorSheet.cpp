/*
 * Slides a page sideways while the picture of the page it replaces fades out over it. AnimateSheet
 * serves both pages of a change: the leaving one paints itself into AnimSheetDIB and hides, and
 * the arriving one takes that picture over, so the leaving page has to go first for there to be a
 * fade. Ticks of the shared animation timer then move AnimStep, from which the pixel offset, the
 * margins, the child positions and the fade are derived.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "Units/base/Rounding.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickWindowPaint.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/WindowTree.h"

namespace {

// The prefill of a snapshot, overwritten wherever the sheet paints.
constexpr uint32_t SnapshotPrefill = 0xFF00FF00u;
// A full slide takes 150 ms.
constexpr double SlideMs = 150;

int32_t SignOf(double V) { return V > 0 ? 1 : V < 0 ? -1 : 0; }

} // namespace

TVectorSheet::TVectorSheet(TComponent* AOwner) : TVectorPanel(AOwner)
{
    ControlStyle |= csAcceptsControls;
    SetBorderStyle(bsDouble);
}

TVectorSheet::~TVectorSheet()
{
    MarkDestroying();
    AnimSheetDIB.reset();
    // The timer holds a bare pointer to this sheet, so it has to be disconnected before the object
    // goes.
    DisconnectSharedAnimTimer_ByObj(this);
    SetSelector(nullptr);
}

void TVectorSheet::SetSelector(TQuickSheetSelector* Value) { SetSheetSelector(*this, Props, Value); }

void TVectorSheet::UpdateCaptionRect()
{
    // The tab shows the caption: no caption bar of its own.
    FCaptionR = {0, 0, 0, 0};
    Invalidate();
}

void TVectorSheet::WndProc(TMessage& Message)
{
    // The inherited handling runs first, so that the tab and OnVisibleChanged see the state it
    // leaves. The event comes for hiding as well as for showing.
    TVectorPanel::WndProc(Message);
    SheetMessageHandled(*this, Props, Message);
    if (Message.Msg == CM_SHOWINGCHANGED && OnVisibleChanged)
        OnVisibleChanged(*this);
}

void TVectorSheet::Notification(TComponent& AComponent, TOperation Operation)
{
    TVectorPanel::Notification(AComponent, Operation);
    ForgetFreedSheetButton(Props, AComponent, Operation);
}

void TVectorSheet::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    // The ordinary pass draws the panel; the old page's picture goes on top in the post-paint
    // pass, which AnimateSheet asks for with csPostPaint.
    if (!(QuickCanvas().PaintState & psPostPaint)) {
        TVectorPanel::Paint();
        return;
    }
    if (!DIB)
        return;
    TRect Clip;
    DIB->SaveClipR(Clip);
    if (DIB->MergeClipR(GetControlRect(*this), 1) && AnimSheetDIB)
        AnimSheetDIB->AlphaBlend_Alt(*DIB, AnimSheetOfs, 0,
                                     {0, 0, AnimSheetDIB->GetWidth(), AnimSheetDIB->GetHeight()}, -AnimSheetAlpha);
    DIB->RestoreClipR(Clip, 1);
}

bool TVectorSheet::CanAnimate()
{
    // When one condition fails, AnimateSheet switches the visibility at once, without a timer.
    if (Loading() || !Props.FSelector || !(Props.FSelector->Options() & tsFadeAnim) || FancyAnimationsLevel <= 1)
        return false;
    TWinControl* P = Parent();
    return P && P->HandleAllocated() && IsWindowVisible(P->Handle());
}

void TVectorSheet::TakeSnapshot()
{
    AnimSheetDIB.reset();
    // At least one pixel each way, so that a sheet without area still gives a bitmap.
    auto DIB = std::make_unique<TDIB>(std::max(1, Width()), std::max(1, Height()), 32, false);
    DIB->FillRect({0, 0, DIB->GetWidth(), DIB->GetHeight()}, SnapshotPrefill, 256);
    PaintControlIntoDIB(*this, *DIB, 0, 0);
    DIB->FreeHandle();
    AnimSheetDIB = std::move(DIB);
}

void TVectorSheet::AnimateSheet(TQuickCustomControl* Previous, int32_t Mode)
{
    const bool Show = Mode == 2 || Mode == -2;
    if (!CanAnimate()) {
        SetVisible(Show);
        return;
    }
    if (Show) {
        if (Previous && Previous != this) {
            SetQuickControlStyle(QuickControlStyle() | csPostPaint);
            AnimSheetDIB.reset();
            // The picture changes owner. A previous page that is no vector sheet has none, and
            // this one then slides in without a fade.
            if (auto* From = dynamic_cast<TVectorSheet*>(Previous))
                AnimSheetDIB = std::move(From->AnimSheetDIB);
            SetZOrderNextTo(*Previous, true);
        }
        // A slide in progress goes on from where it is.
        if (AnimStep == 0)
            AnimStep = float(SignOf(Mode));
        SetVisible(true);
        AnimTo = 0;
    } else {
        // The picture is taken while the sheet is still visible; the slide that follows runs on
        // the hidden sheet.
        TakeSnapshot();
        AnimTo = Mode;
        SetVisible(false);
    }
    ConnectSharedAnimTimer({&AnimTick, this}, true);
}

void TVectorSheet::SheetAnimTick()
{
    // The share of a full slide this tick covers: 15 ms give 0.1.
    const double C = GetSharedAnimStep_MS() / SlideMs;
    if (AnimTo == 0) {
        const double Left = std::fabs(AnimStep);
        // The step is cut to what is left, so a long tick ends at 0 instead of swinging past it.
        AnimStep -= float(SignOf(AnimStep) * std::min(C, Left));
        if (std::fabs(AnimStep) < 1.0 / 256) {
            AnimStep = 0;
            DisconnectSharedAnimTimer({&AnimTick, this});
            AnimSheetDIB.reset();
        }
        // The square lets the picture fade quickly at first and slowly at the end: 256 at step 1,
        // 64 at 0.5, 0 at rest.
        AnimSheetAlpha = int32_t(Round(double(AnimStep) * AnimStep * 256));
        RedrawControlArea(*this);
    } else {
        AnimStep += float(SignOf(AnimTo) * C);
        // Within 1/256 of the end the hidden sheet goes back to step 0, so the code below returns
        // its margins and children to their resting place for the next show.
        if (std::fabs(AnimStep) > 0.99609375) {
            AnimStep = 0;
            DisconnectSharedAnimTimer({&AnimTick, this});
        }
    }
    const TDispMetrics* M = GetDispMetrics(*this);
    const int32_t S12 = M ? M->ScalePixels(12) : 12;
    const int32_t G = int32_t(Round(S12 * double(AnimStep)));
    if (G != AnimOfs) {
        // Only the change since the last tick is applied. With AnimOfs 0 and G 6, Delta is -6: the
        // left margin shrinks by 6, the right one grows by 6 and the children move 6 to the left;
        // the way back to 0 undoes exactly that.
        const int32_t Delta = AnimOfs - G;
        Invalidate();
        Margins().SetBounds(Margins().Left() + Delta, Margins().Top(), Margins().Right() - Delta, Margins().Bottom());
        ScrollChildControls(*this, Delta, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    AnimOfs = G;
    AnimSheetOfs = S12 * SignOf(G) - G;
}
