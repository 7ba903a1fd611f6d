#pragma once
// The mixer strips' level meters: the meter curve, the levels of all 105 tracks mapped through it
// in one pass, which meters moved, the meter artwork (rendered once per layout) and drawing a
// meter from it as bars with hold marks or as a scrolling history. GUI thread; the levels are
// read from the audio side's meters without a lock.
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixerLayout.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TDIB;

inline constexpr int32_t MeterKinds = 2;  // NormalMeter, CurrentMeter

// The meter curve's factor: 41, or 2 with the alternative scale.
float MeterCurveFactor(bool AlternativeScale);

// Where a strip's peak and hold marks were last drawn (pixels from the meter's top), and its
// history rows already mapped through the curve.
struct TMeterMarks {
    std::array<float, 4> OutPH{};  // peak left, peak right, hold left, hold right
    std::vector<std::array<float, 2>> MeterHistory;
};

class TFXMeters {
public:
    TFXMeters();
    ~TFXMeters();

    float K = 41;
    double Scale = 1;
    int32_t HistoryRowsPerPixel = 1;
    std::array<int32_t, MeterKinds> MeterWidth{}, MeterHeight{}, MeterScaleHeight{};
    // 105 x 4 mapped levels, then scratch of the same size.
    std::vector<float> MeterValues;
    // Per kind: the unlit image, then the lit one, side by side.
    std::array<std::unique_ptr<TDIB>, MeterKinds> FXMeterIL;

    float MeterLevelToY(int32_t Kind, float V) const;
    float MeterYToLevel(int32_t Kind, float Y) const;
    // The curve without the height: 0 silent, 1 at 0 dB.
    float Curve(float V) const;

    // Reads every track's peaks and holds and maps them through the curve.
    void UpdateFXMeters(const TFXTrack* Tracks);
    // The marks' positions for Track in a meter MeterRHeight high; true when any moved.
    bool UpdateMeterPositions(int32_t Track, int32_t Kind, int32_t MeterRHeight, TMeterMarks& Marks) const;

    void BuildMeterImages(bool ViewWave, bool AlternativeScale);
    // Draws the meter of Kind with its top left at (X, Y); a history when the meter keeps one.
    void DrawFXTrackMeter(TDIB& Target, int32_t X, int32_t Y, int32_t Kind, const TMeterMarks& Marks,
                          bool Enabled) const;
    // Moves the audio side's new history entries into Marks, then draws them.
    void DrawFXTrackHistory(TDIB& Target, int32_t X, int32_t Y, int32_t Kind, TAudioMeter& Meter,
                            TMeterMarks& Marks, bool Enabled) const;

private:
    int32_t S(double X) const;
    void DrawBars(TDIB& Target, int32_t X, int32_t Y, const TDIB& Images, const TMeterMarks& Marks) const;
    void BuildUnlit(TDIB& Images, int32_t Kind, bool ViewWave, bool AlternativeScale);
    void BuildLit(TDIB& Images, int32_t Kind);
    void DrawScaleTicks(TDIB& Images, int32_t Kind, bool AlternativeScale);
};
