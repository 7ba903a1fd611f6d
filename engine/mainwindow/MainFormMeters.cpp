// The CPU tool bar's meters: the load gauge and its chart, the memory gauge, the voice count on
// its box, the meter menu's speeds and diagnostic counts, and the task-bar button's progress.
#include <algorithm>
#include <string>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "Units/base/SpecialFolders.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProcessStatus.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/VoiceEngine.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"
#include "platform/win/GuiObjectCounts.h"

namespace {

// TColor values: orange-red and light grey.
constexpr uint32_t MeterHotColor = 0x6080FF;
// The bytes of a TColor run blue, green, red from the top, so 0x6080FF has red FF, while the two
// chart colours below are opaque ARGB and go to the DIB unconverted.
constexpr uint32_t MeterCoolColor = 0xECE8E0;
constexpr uint32_t ChartLineNormalPriority = 0xFFF00000;
constexpr uint32_t ChartLineRaisedPriority = 0xFFD0D8DC;
constexpr int32_t MinLoadHistory = 16;
// Units of 48 ms for "slow", "medium" and "fast".
constexpr int32_t MeterSpeeds[] = {20, 10, 2};

std::u16string MeterNumber(int64_t Value) { return Utf8ToUtf16(std::to_string(Value)); }

// Amount 0 gives the light grey and 256 the full orange-red. LoadColorAmount stays at 0 up to a
// load of 0.8 (0.8 * 1280 - 1024 = 0), gives 128 at 0.9 and 256 at 1.
TColor MeterColor(int32_t Amount) { return TColor(MixColors(MeterHotColor, MeterCoolColor, Amount)); }

} // namespace

// A load above 1 would carry the mix past orange-red into wrapped colours: the amount stops at 256.
int32_t LoadColorAmount(double Load) { return int32_t(std::clamp<int64_t>(Round(Load * 1280 - 1024), 0, 256)); }

// Grey until two thirds of the memory is used, then warming to orange-red when full: 3000 of 4000
// gives 576 - 512 = 64.
int32_t MemColorAmount(int64_t Used, int64_t Total)
{
    // An unknown or zero total would divide by zero, so it counts as cool.
    if (Total <= 0)
        return 0;
    return int32_t(std::clamp<int64_t>(Round(double(Used) * 768 / double(Total) - 512), 0, 256));
}

int32_t ChartSampleIndex(int32_t I, int32_t Index, int32_t Length, int32_t Left, int32_t Right)
{
    return (I + Index - 1 + 2 * Length + Left - Right) % Length;
}

void TTamborelMainForm::CreateMeters()
{
    // The menu's first three items must be the speeds, in the order of MeterSpeeds;
    // CPUMeterMenuPopup relies on the same positions and finds the current speed by Tag.
    for (int32_t I = 0; I < 3; ++I) {
        TMenuItem* Speed = CPUMeterMenu->Items().Items(I);
        Speed->Tag = MeterSpeeds[I];
        Speed->OnClick = [this, Speed](TObject&) {
            Refresh->SetCPUMeterSpeed(int32_t(Speed->Tag));
            Refresh->MeterCountdown = 0;
        };
    }
    // Added behind the speeds, so items 0 to 2 keep their places. The captions stay unset until
    // the menu pops up.
    for (TMenuItem** Count : {&CPUHandlesMenu, &CPUThreadsMenu, &CPUFontEngineMenu}) {
        *Count = new TQuickMenuItem(this);
        CPUMeterMenu->Items().Add(*Count);
    }
    CPUHandlesMenu->SetName(u"CPUHandlesMenu");
    CPUThreadsMenu->SetName(u"CPUThreadsMenu");
    CPUFontEngineMenu->SetName(u"CPUFontEngineMenu");
    CPUMeterMenu->OnPopup = [this](TObject&) { CPUMeterMenuPopup(); };
    CPUToolBar->OnVisibleChanged = [this](TObject&) { Refresh->SetCPUBarVisible(CPUToolBar->Visible()); };
    CPUChartBox->OnPaint = [this](TObject&) { CPUChartBoxPaint(); };
    CPUBox->OnPaint = [this](TObject&) { CPUBoxPaint(); };
    ResetLoadHistory();
    Refresh->OnMeterUpdate = [this] {
        UpdateCPUMeter();
        UpdateMemMeter();
    };
}

void TTamborelMainForm::ResetLoadHistory()
{
    // One slot for each column from 0 to Width inclusive, plus the oldest slot, which is next to
    // be overwritten and is not drawn.
    LoadHistory.assign(size_t(std::max(CPUChartBox->Width() + 2, MinLoadHistory)), 0.0f);
    // Samples are stored already scaled to pixels, so a new box height needs a reset; old samples
    // would keep the old scale.
    LoadHistoryScale = float(CPUChartBox->Height());
    LoadHistoryIndex = 0;
}

void TTamborelMainForm::UpdateCPUMeter()
{
    // In plugin mode the host times the audio.
    if (!PluginMode) {
        int64_t Period, Busy;
        EngineObjects->Output().ReadLoadTotals(Period, Busy);
        // The output keeps running totals, so the load since the last update is the difference
        // from those shown then: a period up by 500 with 100 of it busy gives 0.2. If no time was
        // counted, the load shows as 0.
        const int64_t Total = Period - ShownLoadPeriod, Used = Busy - ShownLoadBusy;
        ShownLoadPeriod = Period;
        ShownLoadBusy = Busy;
        ShowCPULoad(Total > 0 ? double(Used) / double(Total) : 0);
    }
    PolyDigiLabel->SetCaption(MeterNumber(EngineObjects->Voices().ActiveVoiceCount()));
}

void TTamborelMainForm::ShowCPULoad(double Load)
{
    CPUGauge->SetColor(MeterColor(LoadColorAmount(Load)));
    // The gauge and its percentage take the load as it is, so 1.2 reads "120"; only the colour and
    // the chart sample are limited.
    CPUGauge->SetValue(int32_t(Round(Load * CPUGauge->Max)), MeterNumber(Round(Load * 100)));
    if (LoadHistory.empty())
        return;
    LoadHistory[size_t(LoadHistoryIndex)] = float(std::min(Load, 1.0)) * LoadHistoryScale;
    // After the step the index points at the oldest sample, the one the next update replaces.
    LoadHistoryIndex = (LoadHistoryIndex + 1) % int32_t(LoadHistory.size());
    CPUChartBox->Invalidate();
}

void TTamborelMainForm::UpdateMemMeter()
{
    const TAddressSpaceMB Space = ReadAddressSpace();
    const int64_t Used = Space.Total - Space.Available;
    // The gauge is touched only when a figure changed. The text below is set at each update,
    // because MemShow1Menu can switch it between free and used memory while both figures stand
    // still.
    if (MemGauge->Max != Space.Total || MemGauge->Value() != Used) {
        MemGauge->Max = int32_t(std::min<int64_t>(Space.Total, INT32_MAX));
        MemGauge->SetColor(MeterColor(MemColorAmount(Used, Space.Total)));
        MemGauge->SetValue(int32_t(std::min<int64_t>(Used, INT32_MAX)));
    }
    MemGauge->SetValueText(MeterNumber(MemShow1Menu->Checked() ? Space.Available : Used) + u" MB");
}

void TTamborelMainForm::CPUChartBoxPaint()
{
    TDIB* DIB = CPUChartBox->QuickCanvas().FDIB;
    if (!DIB || LoadHistory.empty())
        return;
    const TRect R{0, 0, CPUChartBox->Width(), CPUChartBox->Height()};
    DIB->FillRect(R, OpaqueFromTColor(ColorToRGB(CPUChartBox->Color())), 256);
    // The line's colour tells whether the mixer thread runs at normal priority or at another one.
    const bool Normal = EngineObjects->Output().MixerThreadPriority.load() == TThreadPriority::tpNormal;
    const uint32_t Line = Normal ? ChartLineNormalPriority : ChartLineRaisedPriority;
    const int32_t Length = int32_t(LoadHistory.size());
    float PrevY = 0;
    for (int32_t I = R.Left; I <= R.Right; ++I) {
        const float Sample = LoadHistory[size_t(ChartSampleIndex(I, LoadHistoryIndex, Length, R.Left, R.Right))];
        // Zero load lies in the middle of the bottom pixel row. In a box 20 high, a load of 0.5 is
        // stored as 10 and drawn at 19.5 - 10 = 9.5.
        const float Y = (float(R.Bottom) - 0.5f) - Sample;
        if (I == R.Left)
            PrevY = Y;
        // Each column gets an upright stroke from the previous height to its own, which keeps
        // steep changes joined. The first column has no predecessor and starts from its own
        // height.
        DIB->DrawLineEx_A(float(I), PrevY, float(I), Y, 1, Line, 0, 1);
        PrevY = Y;
    }
}

void TTamborelMainForm::CPUBoxPaint()
{
    if (TDIB* DIB = CPUBox->QuickCanvas().FDIB)
        DIB->FillRect({0, 0, CPUBox->Width(), CPUBox->Height()}, OpaqueFromTColor(ColorToRGB(CPUBox->Color())), 256);
}

void TTamborelMainForm::CPUMeterMenuPopup()
{
    for (int32_t I = 0; I < 3; ++I) {
        TMenuItem* Speed = CPUMeterMenu->Items().Items(I);
        Speed->SetChecked(Speed->Tag == Refresh->CPUMeterSpeed);
    }
    const TGuiObjectCounts Objects = GetGuiObjectCounts();
    CPUHandlesMenu->Caption = u"-Handles: " + MeterNumber(Objects.GDI) + u" (GDI) / " + MeterNumber(Objects.USER) + u" (USER)";
    const int32_t Threads = CountProcessThreads();
    CPUThreadsMenu->Caption = u"-Threads: " + MeterNumber(Threads);
    // A count of zero or less hides the line instead of showing a meaningless number.
    CPUThreadsMenu->SetVisible(Threads > 0);
    TFontCacheStats Fonts{};
    // The font cache may not have supplied this entry; the zeroed counts are then shown.
    if (FontCacheEntries().GetStats)
        FontCacheEntries().GetStats(Fonts);
    CPUFontEngineMenu->Caption = u"-Fonts: " + MeterNumber(Fonts.Fonts) + u" / " + MeterNumber(Fonts.ReleasedFonts) +
                                 u" (released) / " + MeterNumber(Fonts.BytesUsed / 1024) + u"Kb";
}

void TTamborelMainForm::TaskbarProgressState(int32_t State)
{
    // Kept so that TaskbarProgress can drop values that come in after state 0. Any state other
    // than 0 shows as normal progress.
    ShowTaskbarProgress = uint8_t(State);
    SetTaskbarProgressState(Handle(), State == 0 ? TBPF_NOPROGRESS : TBPF_NORMAL);
}

void TTamborelMainForm::TaskbarProgress(int64_t Value, int64_t Max)
{
    if (ShowTaskbarProgress != 0)
        SetTaskbarProgressValue(Handle(), Value, Max);
}
