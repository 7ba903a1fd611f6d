// The song-position slider: it spans the song (from the performance start) or the current
// pattern, its ruler marks beats, bars or the time markers, and its fill shows a play range
// that covers less than the whole.
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"

#include <algorithm>
#include <vector>

namespace {

constexpr TColor PartialRangeColor = TColor(0x8888FD);
constexpr float BarStepSize = -1.0f, BeatStepSize = -2.0f / 7;
constexpr int32_t MaxRulerUnits = 16;
constexpr int32_t MarkerModeStart = 5;

// The start, length and bar markers are no places to jump to.
bool ShownOnRuler(const TTimeMarker& Marker) { return Marker.Mode < MarkerModeStart || Marker.Mode > MarkerModeBar; }

// Marks at Start, at each shown marker after the last mark and before End, and at End.
std::vector<int32_t> MarkerSteps(const TTimeMarkerChan& Markers, int32_t Start, int32_t End)
{
    std::vector<int32_t> Steps{Start};
    for (const TTimeMarker& Marker : Markers.Markers)
        if (ShownOnRuler(Marker) && Marker.Time > Steps.back() && Marker.Time < End)
            Steps.push_back(Marker.Time);
    Steps.push_back(End);
    return Steps;
}

// Marks every Unit ticks from Start up to End, and at End.
std::vector<int32_t> EvenSteps(int32_t Start, int32_t End, int32_t Unit)
{
    std::vector<int32_t> Steps;
    for (int64_t T = Start; T < End; T += Unit)
        Steps.push_back(int32_t(T));
    Steps.push_back(End);
    return Steps;
}

} // namespace

void TTamborelMainForm::UpdateSongPosSlider()
{
    TSongState& Song = EngineObjects->Song();
    TTransport& Transport = EngineObjects->Transport();
    TVectorSlider& Slider = *SongPosSlider;
    const int32_t PlayLength = Transport.PlayLength();
    const int32_t Min = Song.SongMode ? Transport.PerformanceStart : 0;
    const int32_t Max = std::max(Min, PlayLength - 1);
    {
        TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
        EngineObjects->Routine().PlayLength = PlayLength;
    }

    // Moving the range moves the value: that is no seek.
    const TNotifyEvent Change = std::move(Slider.OnChange);
    Slider.OnChange = nullptr;
    Slider.SetMin(Min);
    Slider.SetMax(Max);
    Slider.SetEnabled(Min < Max);
    Slider.AutoMoveSpeed(1.0f);
    UpdateSongPosSlider_Loop();
    Slider.OnChange = Change;

    const TTimeMarkerChan& Markers =
        Song.SongMode ? Song.SongMarkers : Song.PatternTable[size_t(Song.CurPatNum)].TimeMarkerChan;
    const bool ByMarkers = Song.SongMode || Markers.GetMarkerCount() > 0;
    // The handle stops at the markers.
    Slider.SetOptions(ByMarkers ? Slider.Options() | wwRulerPauses_Small : Slider.Options() & ~wwRulerPauses_Small);
    const int32_t Beat = std::max(Song.TicksPerBeat, 1), Bar = std::max(Song.TicksPerBar, 1);
    if (ByMarkers) {
        Slider.SetRulerSteps(MarkerSteps(Markers, Min, Max), BarStepSize);
    } else {
        Slider.SetPauseSteps({});
        if (PlayLength <= MaxRulerUnits * Beat) {
            Slider.SetRulerSteps(EvenSteps(Min, Max, Beat), BeatStepSize);
            for (int32_t T = Min; T < Max; T += Bar)
                Slider.AddRulerStepAt(T, BarStepSize);
            Slider.AddRulerStepAt(Max, BarStepSize);
        } else {
            Slider.SetRulerSteps(EvenSteps(Min, Max, PlayLength <= MaxRulerUnits * Bar ? Bar : std::max(Max - Min, 1)), BarStepSize);
        }
    }

    TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
    Transport.UpdatePlayRange();
}

void TTamborelMainForm::UpdateSongPosSlider_Loop()
{
    const TMixRoutine& R = EngineObjects->Routine();
    const bool SongMode = EngineObjects->Song().SongMode;
    TVectorSlider& Slider = *SongPosSlider;
    const bool Whole = (Slider.Min() >= R.PlayRangeStart && R.PlayRangeEnd >= R.PlayLength) ||
                       R.PlayRangeStart >= R.PlayLength;
    Slider.SetColorByIndex(0, Whole ? TColor(SongMode ? SongModeColor : PatternModeColor) : PartialRangeColor);
    if (Slider.FillPressedColor() != Slider.FillColor()) {
        Slider.SetColorByIndex(1, Slider.FillColor());
        Slider.CacheToImage(Slider.ImageCacheState() & ~icOwned);
    }
    const bool ShowRange = (!Whole || SongMode) && Slider.Min() < Slider.Max();
    Slider.SetVectorOptions(ShowRange ? Slider.VectorOptions() | vwFillRail : Slider.VectorOptions() & ~vwFillRail);
}
