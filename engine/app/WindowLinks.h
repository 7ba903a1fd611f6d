#pragma once
// Links whose other end is a window not built yet: the main window's master scope. It does
// nothing, as with no window shown.
#include "engine/mixer/MasterScopeView.h"

// The main window's master scope: closed, so the monitor feeds nothing.
class TIdleScopeView : public TMasterScopeView {
public:
    bool IsAppClosing() override { return false; }
    void PlaceInPanel() override {}
    bool IsWanted() override { return false; }
    int32_t Mode() override { return 0; }
    int32_t TimeWindowSamples() override { return 0; }
    int32_t Width() override { return 0; }
    int32_t Height() override { return 0; }
    double Zoom() override { return 1; }
    int32_t GetMinProcessLength() override { return 0; }
    void BindSample(TWAVSample*) override {}
    void SetSpecNumBands(int32_t) override {}
    void AssignFreqScale(int32_t) override {}
    void SetScaleFactor(double) override {}
    void SetTiming(double, int32_t, int32_t) override {}
    void Refresh() override {}
};
