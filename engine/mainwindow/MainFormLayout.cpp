// The main window's size limits, the work splitter's width and the shortcut tool bars' items.
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/WPControl.h"
#include "engine/mainwindow/MainForm.h"

int32_t WorkSplitterWidthFor(double FontHeight, int32_t Style)
{
    const double K = Style == 2 ? 10 : 8;
    return int32_t(Round(FontHeight * K - 0.5)) & ~1;
}

void TTamborelMainForm::UpdateMinMax()
{
    Constraints.MinWidth = ControlToolBar->Width() + TransportToolBar->Width() - 2 * WindowBorder().Left;
    Constraints.MinHeight = 400;
}

namespace {

// A length designed at 96 pixels per inch in the bar's pixels, rounded down.
int32_t BarLength(const TQuickToolBar& Bar, int32_t Length96)
{
    const TDispMetrics* Metrics = GetDispMetrics(Bar);
    return int32_t(std::floor(Length96 * (Metrics ? Metrics->PPIScaling : 1.0f)));
}

// A default width of 0 keeps the bar's width as it stands.
void SetWidthLimits(TQuickToolBar& Bar, int32_t Default96, int32_t Min, int32_t Max96)
{
    Bar.DefaultWidth = Default96 > 0 ? BarLength(Bar, Default96) : Bar.Width();
    Bar.Constraints.MinWidth = Min;
    Bar.Constraints.MaxWidth = BarLength(Bar, Max96);
}

} // namespace

void TTamborelMainForm::SetToolbarWidthLimits()
{
    // The control bar may lose only its sizing strip's width.
    SetWidthLimits(*ControlToolBar, 0, ControlToolBar->Width() - 4, 520);
    SetWidthLimits(*MonitorToolBar, 0, BarLength(*MonitorToolBar, 127), 360);
    SetWidthLimits(*PatternToolBar, 0, BarLength(*PatternToolBar, 91), 280);
    SetWidthLimits(*OnlineToolBar, 212, BarLength(*OnlineToolBar, 108), 280);
    // The play button reaches under the stop button's edge, so no gap shows between them.
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t Pixel = Metrics ? Metrics->PixelSizeRI : 1;
    StartBtn->SetWidth(StopBtn->Left() + 2 * Pixel - StartBtn->Left());
    UpdateMinMax();
    MixScope->SetBackgroundStyle(0, int32_t(InfoBox->Color()));
    MainVolSlider->CacheToImage(icAtRest);
}

void TTamborelMainForm::UpdateWorkSplitterWidth()
{
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t W = WorkSplitterWidthFor(Metrics ? Metrics->PPIScaling : 1, SplitterStyle);
    WorkSplitter->SetWidth(W);
    WorkSplitter->SetMinMax(WorkPanel->Left(), WorkPanel->Left() + WorkPanel->Width() - W);
}

void TTamborelMainForm::ResizeToolbars()
{
    // The items take the size of the view buttons and the margins of the option buttons.
    const int32_t W = ViewPLBtn->Width(), H = ViewPLBtn->Height();
    const int32_t G = StartOnInputBtn->Left() - MetronomeBtn->Left() - MetronomeBtn->Width();
    const int32_t R = TransportToolBar->Width() - LoopRecordBtn->Left() - LoopRecordBtn->Width();
    const int32_t Wide = int32_t(Round(W * 1.15));
    for (int32_t Tag = FirstShortcutToolbar; Tag < MainToolbarCount; ++Tag) {
        TQuickToolBar& Bar = *ToolbarPanels[size_t(Tag)];
        int32_t X = MetronomeBtn->Left();
        for (int32_t I = 0; I < Bar.ControlCount(); ++I) {
            TControl& C = *Bar.Controls(I);
            if (!C.Visible())
                continue;
            const int32_t Width = C.Tag == 520 ? C.Width() : C.Tag >= 500 && C.Tag <= 509 ? Wide : W;
            C.SetBounds(X, MetronomeBtn->Top(), Width, H);
            X += Width + G;
        }
        const int32_t BarWidth = std::max(X + R - G, H);
        Bar.Constraints.MinWidth = BarWidth;
        Bar.SetWidth(BarWidth);
    }
}

void TTamborelMainForm::ViewToolBarMenuClick(TObject& Sender)
{
    TQuickToolBar& Bar = *ToolbarPanels[size_t(static_cast<TComponent&>(Sender).Tag)];
    Bar.SetVisible(!Bar.Visible());
}
