/*
 * Sets up the monitor behind the master scope to suit the view's mode, size and zoom, or drops it
 * when the scope isn't wanted. Each call rebuilds the lengths and buffers from scratch, then
 * derives the view's timing from the resulting hop.
 */
#include "engine/mixer/MasterMonitor.h"

#include "Units/audio/AnalysisWindow.h"
#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

void TMasterMonitor::Configure(TMasterScopeView& Scope, TPICriticalSection& MixLock, int32_t MixBufferLength,
                               int32_t SampleRate)
{
    if (Scope.IsAppClosing())
        return;
    Scope.PlaceInPanel();
    // Held until the end, so code taking the same lock never meets a half-configured monitor.
    TPICriticalSectionLock Lock(MixLock);
    const bool Wanted = Scope.IsWanted();
    Enabled = Wanted;
    DataReady = false;
    Scope.BindSample(&ScopeSample);
    if (!Wanted) {
        Monitor.reset();
        Scope.Refresh();
        return;
    }
    if (!Monitor) {
        Monitor = std::make_unique<TWAVMonitor>();
        Monitor->SetFormat(2, WF_32F);
    }
    const int32_t M = std::max(Scope.TimeWindowSamples(), MixBufferLength);
    Monitor->Reset();
    SpecWindow.clear();
    SpecBuffer.clear();
    if (Scope.Mode() == TMasterScopeView::ModeSpectrum)
        ConfigureSpectrum(Scope, M);
    else
        ConfigureWaveform(Scope, MixBufferLength, SampleRate);
    // At least 1 ms: a hop shorter than half a millisecond would divide by zero below.
    const int64_t H = std::max<int64_t>(Round(Monitor->OverlapLength() * 1000.0 / SampleRate), 1);
    // A hop of 674 samples at 44100 Hz gives H = 15, hence the values 0.03, 1800 and 33.
    Scope.SetTiming(H / 500.0, int32_t(Round(H * 120.0)), int32_t(std::max<int64_t>(Round(500.0 / H), 2)));
    Scope.Refresh();
}

void TMasterMonitor::ConfigureSpectrum(TMasterScopeView& Scope, int32_t M)
{
    const int32_t N = std::max(Scope.Width(), 16);
    SpecWindow.assign(size_t(N), 0.0f);
    SpecBuffer.assign(size_t(N), 0.0f);
    MakeWindow(SpecWindow.data(), N, WIN_BlackmanHarris, 0);
    // The band count follows the view's proportions: 200 by 100 gives 800, while 300 by 100 gives
    // 1200 and is held at 1024.
    const int64_t Bands = Round(double(N) / std::max(Scope.Height(), 1) * 400);
    Scope.SetSpecNumBands(int32_t(std::clamp<int64_t>(Bands, 512, 1024)));
    Scope.SetScaleFactor(2.0);
    Scope.AssignFreqScale(N);
    Monitor->SetBlockLength(std::max(Scope.GetMinProcessLength(), M));
    Monitor->SetOverlapLength(M);
}

void TMasterMonitor::ConfigureWaveform(TMasterScopeView& Scope, int32_t MixBufferLength, int32_t SampleRate)
{
    Scope.SetScaleFactor(1.0);
    // The period of the C two octaves below middle C (about 65.4 Hz).
    const double P = SampleRate / (440 * std::pow(2.0, -33.0 / 12));
    double L = P * (7 * Scope.Zoom() + 1);
    // Doubling keeps the block a whole multiple of its starting length while covering a full mix
    // buffer: at zoom 0 and 44100 Hz, 674 grows to about 2698 for a buffer of 2048. It relies on a
    // positive sample rate.
    while (L < MixBufferLength)
        L *= 2;
    Monitor->SetBlockLength(int32_t(Round(L)));
    Monitor->SetOverlapLength(int32_t(Round(P)));
}
