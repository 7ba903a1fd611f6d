#pragma once
// The main window's side of tapping: the tempo control through the main commands, the hint
// line's gauge, and the tap window's display. GUI thread only.
#include "engine/mainwindow/TempoTap.h"

class TTamborelMainForm;

class TMainTapLinks final : public TTempoTapLinks {
public:
    explicit TMainTapLinks(TTamborelMainForm& Main) : Main(Main) {}
    void SetMainTempo(double BPM, bool Release) override;
    void ShowGaugeHint(const std::u16string& Text, int64_t Value, int64_t Max) override;
    void TapDisplayChanged() override;

private:
    TTamborelMainForm& Main;
};
