/*
 * Keeps the mixer strips' level meters in step with the layout and the mixer, and repaints the
 * strips that need it. Meter images are built from the layout's sizes; each update then refreshes
 * the meter data, invalidates strips while the meters are visible, and ends by refreshing the
 * links' dependents. Showing the window starts the meters afresh, and hiding it just stops the
 * invalidation.
 */
#include "engine/mixer/FXForm.h"

#include "Units/gui/QuickDispMetrics.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"

void TFXForm::BuildMeters()
{
    FMeters.Scale = MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0;
    FMeters.HistoryRowsPerPixel = FHistoryRowsPerPixel;
    FMeters.MeterWidth = FLayout.MeterWidth;
    FMeters.MeterHeight = FLayout.MeterHeight;
    FMeters.MeterScaleHeight = FLayout.MeterScaleHeight;
    FMeters.BuildMeterImages(FMixer.Options.WaveformView, FMixer.Options.AlternativeMeterScale);
}

void TFXForm::UpdateMixerControls()
{
    FMeters.UpdateFXMeters(FMixer.Tracks());
    if (FMetersVisible)
        InvalidateFXMeters();
    FLinks.RefreshMixerDependents();
}

void TFXForm::InvalidateFXMeters()
{
    const bool ViewWave = FMixer.Options.WaveformView;
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TFXTrackControls& C = FControls[size_t(T)];
        if (!C.BackBtn)
            continue;
        // The order of the test matters: positions are updated only for a track whose
        // HistoryLength is 0, so a track with history is repainted only in the waveform view.
        const bool Moved = FMixer.Track(T).AudioMeter.HistoryLength == 0 &&
                           FMeters.UpdateMeterPositions(T, MeterKindOf(T), C.MeterR.Bottom - C.MeterR.Top, C.Marks);
        if (Moved || ViewWave) {
            C.BackBtn->InvalidateRect(C.MeterR);
            ++MeterInvalidations;
        }
    }
}

void TFXForm::SetMetersVisible(bool Value)
{
    FMetersVisible = Value;
    if (!Value)
        return;
    // All tracks are reset in one hold of the mix lock, so other holders never see half of them
    // reset. Repainting waits until the lock is released.
    FMixer.Hosting.Mix.EnterMixLock();
    for (int32_t T = 0; T < FXTrackCount; ++T)
        FMixer.Track(T).AudioMeter.Reset();
    FMixer.Hosting.Mix.LeaveMixLock();
    for (TFXTrackControls& C : FControls)
        if (C.BackBtn)
            C.BackBtn->InvalidateRect(C.MeterR);
}

void TFXForm::DoShow()
{
    SetMetersVisible(true);
    TChildVectorForm::DoShow();
}

void TFXForm::DoHide()
{
    SetMetersVisible(false);
    TChildVectorForm::DoHide();
}
