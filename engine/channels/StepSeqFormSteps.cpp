// The rack's step scrolling, the steps shown and the play position's LEDs.
#include "engine/channels/StepSeqForm.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/NumB.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/ChannelLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepLinks.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "platform/vcl/SystemColors.h"

namespace {

// Keeps the shown range of steps, the scroller and the play position's LEDs in agreement.
// SetStepSeqPosition stores the play step in Layout, and UpdateLeds later scrolls to it or
// invalidates the cells that changed, which PaintPosLEDs draws from the same fields. Scrolling
// goes through MoveTimeScroller to TimeScrollerChange, which updates FirstStepShown and repaints
// the visible grids and the LED panel.
constexpr uint32_t PlayLedColor = 0xFF5F686D;
constexpr int32_t OddBarDarken = 7;

} // namespace

void TStepSeqForm::SetnStepsShown(int32_t N)
{
    TStepView& View = FModel.Rack.StepView;
    View.nStepsShown = std::max(1, N);
    const bool Interactive = View.InteractiveSteps;
    TimeScroller->SetMin(0);
    // The furthest first step that still fills the view: 64 steps with 16 shown give 48. At zero
    // everything fits and the scroller is hidden.
    TimeScroller->SetMax(std::max(0, CurrentSSLength() - View.nStepsShown));
    TimeScroller->SetVisible(Interactive && TimeScroller->Max() > 0);
    PosLEDPanel->SetVisible(Interactive);
    // After the view widens or the pattern shortens, the old first step may lie beyond the new
    // end.
    if (View.FirstStepShown > TimeScroller->Max())
        TimeScroller->SetPosition(TimeScroller->Max());
}

void TStepSeqForm::SetStepSeqPosition(int32_t Tick)
{
    const TSongState& Song = FModel.Rack.Song;
    const TPatInfo& Pattern = Song.PatternTable[size_t(Song.CurPatNum)];
    // A negative tick means no play position. A step at or past the pattern's end is also stored
    // as -1.
    const int32_t Step = Tick < 0 ? -1 : GetPatternStepAt(Pattern, Tick, Song.TicksPerStep);
    Layout.PlayStep = Step >= Pattern.SSLength ? -1 : Step;
    // Outside interactive mode InvalidatePosLed does nothing, so the play position is invalidated
    // here instead.
    if (!FModel.Rack.StepView.InteractiveSteps)
        InvalidatePlayPosLeds(Layout, FModel.Rack, Tick);
}

void TStepSeqForm::TimeScrollerChange()
{
    TChannelRack& Rack = FModel.Rack;
    const int32_t Width = GridWidth();
    SetFirstStepShown(Layout, Rack, TimeScroller->Position(), Width - 2 * GridMargin - StepButtonWidth() + BaseStepWidth);
    for (auto& Row : FRows)
        if (Row->Grid->Visible())
            Row->Grid->Invalidate();
    PosLEDPanel->Invalidate();
    const TStepView& View = Rack.StepView;
    // The text names the first and last shown steps inclusively, hence the - 1: first step 16 with
    // 16 shown ends at 31.
    FModel.StepLinks.ShowHintMsg(FModel.Steps.StepPosText(View.FirstStepShown) + u" по " +
                                 FModel.Steps.StepPosText(View.FirstStepShown + View.nStepsShown - 1));
}

void TStepSeqForm::MoveTimeScroller(int32_t Position)
{
    TimeScroller->SetPosition(Position);
    // Compared after setting, so a request that leaves the scroller at the step already shown
    // causes no repaint.
    if (TimeScroller->Position() != FModel.Rack.StepView.FirstStepShown)
        TimeScrollerChange();
}

void TStepSeqForm::UpdateLeds()
{
    const int32_t Play = Layout.PlayStep;
    const TStepView& View = FModel.Rack.StepView;
    // Following the play step pauses while the user holds the scroller, so the two do not pull
    // against each other.
    if (FModel.Main.AutoScrollOn() && Play >= 0 && TimeScroller->Visible() && GetCaptureControl() != TimeScroller) {
        // Puts the play step mid-view: step 40 with 16 shown wants 32. The inner max keeps the
        // upper bound from falling below the lower one, which std::clamp requires.
        const int32_t Wanted =
            std::clamp(Play - View.nStepsShown / 2, TimeScroller->Min(), std::max(TimeScroller->Min(), TimeScroller->Max()));
        if (Wanted != TimeScroller->Position()) {
            MoveTimeScroller(Wanted);
            // The scroll has already repainted the grids and the panel, so only the remembered
            // step needs updating.
            LastLedStep = Play;
            return;
        }
    }
    for (auto& Row : FRows)
        if (Row->Grid->Visible())
            Row->Grid->UpdateCurrentPos();
    // The cell being left must be repainted as well as the new one, or its light would stay on. A
    // step of -1 falls outside the range and is ignored.
    InvalidatePosLed(LastLedStep);
    InvalidatePosLed(Play);
    LastLedStep = Play;
}

void TStepSeqForm::InvalidatePosLed(int32_t Pos)
{
    const TStepView& View = FModel.Rack.StepView;
    if (!View.InteractiveSteps || Pos < View.FirstStepShown || Pos >= View.FirstStepShown + View.nStepsShown)
        return;
    // The same cell geometry as in PaintPosLEDs; if one changes without the other, the wrong area
    // is repainted.
    const int32_t X = GridMargin + (Pos - View.FirstStepShown) * Layout.StepWidth;
    const int32_t Half = std::max(1, Metrics().HalfPixelSizeRI);
    PosLEDPanel->InvalidateRect({X, Half, X + StepButtonWidth(), PosLEDPanel->Height() - Half});
}

// The panel's colour, every second bar a shade darker (counted from step 0, so the bars scroll
// with the steps), and the play step's cell.
void TStepSeqForm::PaintPosLEDs()
{
    TDIB* DIB = PosLEDPanel->QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TStepView& View = FModel.Rack.StepView;
    const int32_t Height = PosLEDPanel->Height();
    const uint32_t Back = OpaqueFromTColor(ColorToRGB(PosLEDPanel->Color()));
    DIB->FillRect({0, 0, PosLEDPanel->Width(), Height}, Back, 256);
    const uint32_t OddBar = BrightenColor(Back, -OddBarDarken);
    const int32_t PerBar = std::max(1, FModel.Rack.Song.StepsPerBar);
    // With 16 steps per bar and first step 8, columns 8 to 23 hold steps 16 to 31, the second bar,
    // and are darkened.
    for (int32_t I = 0; I < View.nStepsShown; ++I)
        if ((View.FirstStepShown + I) / PerBar % 2 == 1) {
            const int32_t X = GridMargin + I * Layout.StepWidth;
            DIB->FillRect({X, 0, X + Layout.StepWidth, Height}, OddBar, 256);
        }
    const int32_t Play = Layout.PlayStep - View.FirstStepShown;
    if (Layout.PlayStep >= 0 && Play >= 0 && Play < View.nStepsShown) {
        const int32_t X = GridMargin + Play * Layout.StepWidth;
        const int32_t Half = std::max(1, Metrics().HalfPixelSizeRI);
        DIB->FillRect({X, Half, X + StepButtonWidth(), Height - Half}, PlayLedColor, 256);
    }
}

void TStepSeqForm::LoopSelectClick(bool Looped)
{
    const int32_t PatNum = FModel.Rack.Song.CurPatNum;
    FModel.Patterns.Pattern(PatNum).SSLoop = Looped;
    // The length is recomputed only after SSLoop is set, and the play position is resynced after
    // both.
    FModel.Patterns.UpdatePatternLength(PatNum);
    // A playing pattern's position follows its new end.
    FModel.Rack.Links.ResyncPlayPosition();
    FModel.Patterns.Links.SetProjectModified();
}
