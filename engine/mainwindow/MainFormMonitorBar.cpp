// The monitor tool bar: the scope's mode from its menu, the master monitor sized to the bar,
// the scope switched with the bar's visibility; the time displays recomputed when the time or
// pattern bar shows; and the framed boxes of the info area, the caption and the scope.
#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/Menus.h"

namespace {

// The frame's shade: a quarter of the colour's luminance taken off, so brighter boxes get a
// darker frame.
constexpr int32_t InfoFrameShade = -64;

} // namespace

void TTamborelMainForm::CreateMonitorBar()
{
    for (TMenuItem* Mode : {MonitorScopeMenu, MonitorSpecMenu})
        Mode->OnClick = [this, Mode](TObject&) { SetScopeMode(int32_t(Mode->Tag)); };
    MonitorToolBar->OnResize = [this](TObject&) { MonitorToolBarResize(); };
    MonitorToolBar->OnVisibleChanged = [](TObject&) { EngineObjects->Output().Links.SwitchScopeTimer(); };
    for (TQuickToolBar* Bar : {TimeToolBar, PatternToolBar})
        Bar->OnVisibleChanged = [](TObject&) { EngineObjects->Song().UpdateTimeDisplayValues(); };
    for (TQuickPaintBox* Box : {InfoBox, CaptionBox, MixScopeBox})
        Box->OnPaint = [this, Box](TObject&) { InfoBoxPaint(*Box); };
}

void TTamborelMainForm::SetScopeMode(int32_t Mode)
{
    {
        TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
        Settings->ScopeMode = Mode;
    }
    EngineObjects->Output().Links.SwitchScopeTimer();
}

// A hidden window has no scope to feed.
void TTamborelMainForm::MonitorToolBarResize()
{
    if (Visible())
        EngineObjects->Mix().ConfigureMasterMonitor();
}

void TTamborelMainForm::InfoBoxPaint(TQuickPaintBox& Box)
{
    TDIB* DIB = Box.QuickCanvas().FDIB;
    if (!DIB)
        return;
    const uint32_t Fill = uint32_t(ColorToRGB(Box.Color()));
    const int32_t Pixel = MainDispMetrics ? MainDispMetrics->PixelSizeRI : 1;
    DIB->FramedRect({0, 0, Box.Width(), Box.Height()}, OpaqueFromTColor(ShadeColor(Fill, InfoFrameShade)),
                    OpaqueFromTColor(Fill), 256, Pixel);
}
