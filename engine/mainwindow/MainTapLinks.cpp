/*
 * Passes tapping results on: the tempo to the parameter menu's commands, the gauge to the main
 * window, and display changes to the tap window if it exists.
 */
#include "engine/mainwindow/MainTapLinks.h"

#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ParamMenuLinks.h"
#include "engine/mainwindow/TapTempoForm.h"

void TMainTapLinks::SetMainTempo(double BPM, bool Release) { ParamMenuLinks().Commands->SetMainTempo(BPM, Release); }

void TMainTapLinks::ShowGaugeHint(const std::u16string& Text, int64_t Value, int64_t Max)
{
    Main.ShowHintValue_Gauge(Text, Value, Max);
}

void TMainTapLinks::TapDisplayChanged()
{
    if (TapTempoForm)
        TapTempoForm->UpdateTapDisplay();
}
