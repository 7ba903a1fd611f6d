/*
 * Runs the two bars between the track panels. A press outside a bar's grip collapses or restores
 * the side panel next to it, while a left press on the grip starts a vertical drag that changes
 * Options.SplitterRatio. The drag lives in FSplitterDrag from mouse down through mouse move to
 * mouse up, and both bars share it and the one ratio. The handlers store a width or the ratio
 * first and then call RebuildTracksPanels, which has to come last to lay out the new values.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"

#include <algorithm>

namespace {

constexpr uint32_t SplitterGripColor = 0x8A9096;

int32_t SplitterScaled(int32_t X) { return int32_t(X * (MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0)); }

// Splitter 0 sits right of the left panel, splitter 1 left of the right panel.
int32_t SideOfSplitter(int32_t Splitter) { return Splitter == 0 ? 0 : 2; }

std::u16string PercentText(float Ratio)
{
    const std::string Digits = std::to_string(std::clamp(int32_t(Round(double(Ratio) * 100)), 0, 100));
    return std::u16string(Digits.begin(), Digits.end()) + u"%";
}

} // namespace

void TFXForm::CreateSplitterBoxes()
{
    const char16_t* Names[2] = {u"SplitterBoxL", u"SplitterBoxR"};
    for (int32_t S = 0; S < 2; ++S) {
        TQuickPaintBox* Box = new TQuickPaintBox(this);
        Box->SetName(Names[S]);
        Box->SetParent(this);
        Box->Hint = u"|^^Shift+Enter^Скрыть панель / счетчик - контроля";
        Box->OnPaint = [this, S](TObject&) { SplitterBoxPaint(S); };
        Box->OnMouseDown = [this, S](TObject&, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
            SplitterBoxMouseDown(S, Button, Shift, X, Y);
        };
        Box->OnMouseMove = [this](TObject&, TShiftState, int32_t, int32_t Y) { SplitterBoxMouseMove(Y); };
        Box->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { SplitterBoxMouseUp(); };
        FSplitterBox[size_t(S)] = Box;
    }
}

// An empty result means there is no grip: painting stops early, and a press anywhere on the bar
// toggles panels.
TRect TFXForm::SplitterGripRect(int32_t Splitter) const
{
    // The largest mode has its pan knobs beside the meters, with nothing to line up with.
    if (FMixer.Options.FXViewMode == 5)
        return {};
    const int32_t Y = FLayout.PanCentreY, Half = SplitterScaled(8);
    return {0, Y - Half, FSplitterBox[size_t(Splitter)]->Width(), Y + Half};
}

void TFXForm::SplitterBoxPaint(int32_t Splitter)
{
    TQuickPaintBox& Box = *FSplitterBox[size_t(Splitter)];
    TDIB* DIB = Box.QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TRect G = SplitterGripRect(Splitter);
    if (G.Bottom <= G.Top)
        return;
    // Three squares with gaps of their own size: with Side 2 and Mid 100 their tops are at 95, 99
    // and 103.
    const int32_t Side = std::max(2, SplitterScaled(2)), X = (G.Left + G.Right - Side) / 2, Mid = (G.Top + G.Bottom) / 2;
    for (int32_t I = -1; I <= 1; ++I) {
        const int32_t Y = Mid + I * 2 * Side - Side / 2;
        DIB->FillRect({X, Y, X + Side, Y + Side}, SplitterGripColor, 255);
    }
}

void TFXForm::CollapseSidePanel(int32_t Side, bool Value)
{
    // Width 0 is collapsed; opening stores -1, not the width the panel had before.
    FLayout.PanelWidth[size_t(Side)] = Value ? 0 : -1;
}

void TFXForm::ToggleSidePanels()
{
    // The right panel decides for both, so panels in different states end up in the same one.
    const bool Collapse = !SidePanelCollapsed(2);
    CollapseSidePanel(0, Collapse);
    CollapseSidePanel(2, Collapse);
    RebuildTracksPanels();
}

void TFXForm::SplitterBoxMouseDown(int32_t Splitter, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    const TRect Grip = SplitterGripRect(Splitter);
    if (!PtInRect(Grip, {X, Y})) {
        const int32_t Side = SideOfSplitter(Splitter);
        const bool Collapse = !SidePanelCollapsed(Side);
        CollapseSidePanel(Side, Collapse);
        // 2 - Side is the opposite side panel (0 and 2 swap), which takes the state just given to
        // this one.
        if (Button == TMouseButton::mbRight)
            CollapseSidePanel(2 - Side, Collapse);
        RebuildTracksPanels();
        return;
    }
    if (Button != TMouseButton::mbLeft || (Shift & ssDouble)) {
        FMixer.Options.SplitterRatio = 0.5f;
        RebuildTracksPanels();
        return;
    }
    FSplitterDrag = {true, Y, FMixer.Options.SplitterRatio};
}

void TFXForm::SplitterBoxMouseMove(int32_t Y)
{
    if (!FSplitterDrag.Active)
        return;
    // Measured from the press, so steps don't add up errors: with a height of 400, moving 120
    // pixels adds 0.1. The floor of 1 prevents a division by zero.
    const int32_t Reference = std::max(FTracksPanel[1].Panel->Height(), 1);
    FMixer.Options.SplitterRatio = FSplitterDrag.StartRatio + float(Y - FSplitterDrag.StartY) / float(3 * Reference);
    FMixer.Hosting.Posts.ShowHintMsg(PercentText(FMixer.Options.SplitterRatio));
    RebuildTracksPanels();
}

void TFXForm::SplitterBoxMouseUp()
{
    if (!FSplitterDrag.Active)
        return;
    FSplitterDrag.Active = false;
    // Moves leave the ratio unlimited, so the stored value is brought back into range when the
    // drag ends.
    FMixer.Options.SplitterRatio = std::clamp(FMixer.Options.SplitterRatio, 0.0f, 1.0f);
    RebuildTracksPanels();
}
