#pragma once
// Display scaling contexts. GUI lengths are designed at 96 pixels per inch; each context turns
// them into pixels for one group of windows (main, popups, tool bars, rounded), so that each
// group can be scaled on its own. The unscaled context stays at 96.
#include <cstdint>
#include <functional>


class TDispMetrics {
public:
    int32_t PPI = 96; // a step: a multiple of 24 below 192, of 48 from 192 up
    float PPIScaling = 1;
    float DivPPIScaling = 1;
    int32_t TruePPI = 96; // the monitor's, for physical lengths
    float TruePPIScaling = 1;
    // A hairline and half of one: rounded, the rounded value as a float, and unrounded.
    int32_t PixelSizeRI = 1;
    int32_t HalfPixelSizeRI = 1;
    float PixelSizeR = 1;
    float HalfPixelSizeR = 1;
    float PixelSize = 1;
    float HalfPixelSize = 1;
    int32_t ScaleOnePixel = 1;

    void SetPPI(int32_t Value, int32_t TrueValue);
    void SetPPI(int32_t Value) { SetPPI(Value, Value); }
    void SetPixelSize(float Value);

    int32_t ScalePixels(float V) const;
    float ScalePixels_S(float V) const { return V * PPIScaling; }
    int32_t ScalePixels_True(float V) const;
    int32_t ScalePixels_Touch(float V) const { return ScalePixels_True(V); }
    float ScalePixels_S_True(float V) const { return V * TruePPIScaling; }
    float InvScalePixels_S(float V) const { return V * DivPPIScaling; }
};

// Null until InitDispMetrics and after FreeDispMetrics.
extern TDispMetrics* UnscaledDispMetrics;
extern TDispMetrics* MainDispMetrics;
extern TDispMetrics* PopupsDispMetrics;
extern TDispMetrics* ToolbarsDispMetrics;
extern TDispMetrics* RoundedDispMetrics;

// Bit 0: hairlines as wide as the scaling, else half as wide (at least 1).
extern int32_t PPIFlags;
// Pixels the mouse travels before a window drag starts.
extern int32_t MoveThreshold;
// The monitor's raw PPI as found at start-up; 0 when unknown.
extern int32_t MonitorRawPPI;

// Makes the glyph cursors at the end of InitDispMetrics; installed by InitGlyphCursors.
extern std::function<void()> CreateGlyphCursorsHook;

// 1..9 in the steps 96, 120, 144, 168, 192, 240, 288, 336, 384.
int32_t GetPPIStepIndex(int32_t PPI);        // the largest step at most PPI; 0 below 96
int32_t GetNearestPPIStepIndex(int32_t PPI); // a tie goes to the lower step
// The step of a scaling selector's index, clamped to 0..9; 0 is automatic.
int32_t PPIOfStepIndex(int32_t Index);

// Values below 96 mean automatic.
void ApplyPPISettings(int32_t Main, int32_t Popups, int32_t Toolbars, int32_t Rounded, int32_t TruePPI);
// Makes the contexts once, finds the monitor's raw PPI, scales for the screen, then reads the
// shared GUI settings.
void InitDispMetrics();
void FreeDispMetrics();
