#pragma once
// The waveform scope. TCustomWAVScope holds the sample shown, an optional paint bitmap of double
// height (the picture above, a kept background below) and draws a sample's region and loop
// markers; THQWAVScope draws the waveform itself: peak columns from the display mip-maps with
// sub-pixel placement, a sinc-interpolated line for close zoom, one dot per frame, stereo in two
// lanes. The drawing operations are public: editors call them on bitmaps of their own with an
// origin and a scale of theirs, and each computes only the columns inside the bitmap's clip.
//
// Defined in: WAVScope.cpp (the base and its paint bitmap), WAVScope_Markers.cpp (region and
// loop markers), WAVScope_HQ.cpp (the waveform scope and its whole-sample drawing),
// WAVScope_Peaks.cpp (peak columns), WAVScope_Line.cpp (the sinc line and the dots),
// WAVScope_Spec.cpp (the spectrogram's bands, line table and columns of line powers),
// WAVScope_SpecDraw.cpp (the spectrogram drawn on the worker threads, its gradient).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVLockData.h"
#include "Units/base/QuickThreads.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"

class TResampler;
class TFFTBank;
struct THzToOctScale;
using PHzToOctScale = const THzToOctScale*;

// Marker colours by region purpose (pixel colours); the RP_Loop entry is the loop colour.
extern const std::array<uint32_t, 8> WAVRegionColors;

class TCustomWAVScope : public TQuickGraphicControl {
public:
    explicit TCustomWAVScope(TComponent* AOwner);
    ~TCustomWAVScope() override;

    // Not owned.
    TWAVSample* WAVSample() const { return FWAVSample; }
    void SetWAVSample(TWAVSample* Value) { FWAVSample = Value; }
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value) { FBackColor = Value; }
    TColor CenterColor() const { return FCenterColor; }
    void SetCenterColor(TColor Value) { FCenterColor = Value; }
    TColor LineColor() const { return FLineColor[0]; }
    virtual void SetLineColor(TColor Value);
    TColor LineColor_Right() const { return FLineColor[2]; }
    void SetLineColor_Right(TColor Value) { FLineColor[2] = Value; }
    // Replaces the scope's own drawing when set.
    TNotifyEvent OnPaint;

    virtual void SetPaintSize(int32_t AWidth, int32_t AHeight);
    virtual void UpdatePaintSize();
    // Detaches the sample.
    virtual void Reset(bool Update);
    virtual void DrawWaveData() {}

    // Rebuilds the picture in the paint bitmap; Update also invalidates the control.
    void Animate(bool Update);
    void CleanBackground();
    void Empty();
    void SetBitmapStyle(int32_t SetBitCount);
    // From a picture, or from what lies behind the scope when TempBMP is nil.
    void SetBackgroundBitmap(TGraphic* TempBMP);
    // Style 0 fills the background with Color (a TColor); others keep its pixels.
    void SetBackgroundStyle(int32_t Value, int32_t Color);
    void DrawLoopPoints(TDIB& DIB, const TRect& R);
    // A flag on column x from row y down: h > 0 points right, h < 0 left, 0 draws nothing.
    void DrawRegionMarker(TDIB& DIB, int32_t x, int32_t y, int32_t h, uint32_t Color, int32_t Alpha);

    // Rows 0 .. PaintDIBH - 1 hold the picture shown, the rows below them the background.
    std::unique_ptr<TDIBmp> PaintDIB;
    int32_t PaintDIBH = 0;

protected:
    void Paint() override;
    // A windowless control learns of its new size here.
    void Resize() override;

    TWAVSample* FWAVSample = nullptr;
    TColor FBackColor = 0;
    TColor FCenterColor = 0x808080;
    std::array<TColor, 4> FLineColor{};

private:
    // Clips the paint bitmap to its picture half.
    void ClipToPicture();
    void DrawMarkerPair(TDIB& DIB, const TRect& R, int32_t a, int32_t b, uint32_t Color, int32_t FlagSize);
    int32_t FPaintBitCount = 32;
};

// One display line of the spectrogram: bin IntPos1 weighted FracPos1, the SumL bins after it Mul
// each, bin IntPos2 FracPos2 (the weights sum to 1); Freq is the upper edge plus 1, in bins.
struct TSpecLineProp {
    int32_t IntPos1 = 0, IntPos2 = 0, SumL = 0;
    float FracPos1 = 0, FracPos2 = 0, Mul = 0, Freq = 0;
};

// A column's work areas: three float blocks, the FFT's own work area after the third.
struct THQWAVScopeTempBuffers {
    std::array<float*, 3> Buffer{};
    uint8_t* Work = nullptr;
};

// One worker's state while columns are computed.
struct TColParams {
    THQWAVScopeTempBuffers SpecTempBuffer;
    TWAVLockData LockData;
};

using TWAVScopeOptions = uint8_t;
constexpr TWAVScopeOptions wsThreadedSpec = 1 << 0;

class THQWAVScope : public TCustomWAVScope {
public:
    explicit THQWAVScope(TComponent* AOwner);
    ~THQWAVScope() override;

    // 0 waveform, else spectrogram.
    int32_t VisMode() const { return FVisMode; }
    void SetVisMode(int32_t Value);
    // A stereo sample in two lanes.
    bool MultiChannel() const { return FMultiChannel; }
    void SetMultiChannel(bool Value);
    // The line colour as a pixel colour.
    uint32_t DrawColor() const { return FDrawColor; }
    void SetLineColor(TColor Value) override;

    // Mip-map block size; negative also reads whole blocks only once a step spans three.
    int32_t MaxQuality = -96;
    // Frames per pixel below which the whole-sample drawing takes the sinc line.
    float MaxAutoSinc = 0;
    TSegWeight LineWeight = 1;
    int32_t LineAlpha = 256;
    bool DoubleAccuracy = true;
    // Each peak column fades from the centre line.
    bool FancyMode = false;
    float VisScale = 1.0f;
    // Gains per column, empty for none (see InitScopeColumnMul).
    std::vector<float> ScopeColumnMul;
    // Length entries of Value, or none when Length < 1.
    void InitScopeColumnMul(int32_t Length, float Value);

    // x: the column of frame 0, Scale: frames per pixel, y: the centre line, h: the half height
    // at full scale, Alpha 0..256, ChanSel -1 for the channel mix.
    void DrawWaveData_HQ(TDIB& DIB, const TRect& R, uint32_t Color);
    void DrawWaveData_HQ_Scale(TDIB& DIB, int64_t x, double Scale, double y, double h, uint32_t Color,
                               int32_t Alpha, int32_t ChanSel);
    void DrawWaveData_Sinc_Scale(TDIB& DIB, int64_t x, double Scale, double y, double h, uint32_t Color,
                                 int32_t Alpha, int32_t ChanSel);
    void DrawWaveData_Dots_Scale(TDIB& DIB, int64_t x, double Scale, double y, double h, double DotSize,
                                 uint32_t Color, int32_t Alpha, int32_t ChanSel);
    void DrawWaveData() override;

    // The spectrogram's analysis. Band counts are clamped to 8..65536; 0 frees the FFT bank and
    // every analysis then does nothing. Changing Reassigned takes effect with the next call.
    void SetSpecNumBands(int32_t SetNumBands, int32_t SetMinNumBands);
    void SetSpecFFTOrder(int32_t SetOrder);
    // Mode 1 sizes the bands to the height.
    void UpdatePaintSize() override;
    // Length lines; SourceBuffer gives each line's position as a fraction of the Nyquist bin,
    // lowest line first; nil spaces them evenly.
    void ComputeSpecLineProp(int32_t Length, const float* SourceBuffer);
    // Lines placed on a frequency scale (not owned) whose CeilFreq is the Nyquist frequency.
    void AssignFreqScale(int32_t Length, PHzToOctScale SetSpecFreqScale);
    // One column of levels for frames x1..x2, lowest line first: 1.0 at 0 dB, 0 at -SpecdBRange
    // dB, all 0 for a silent column.
    void ComputeSpecAt(int32_t x1, int32_t x2, int32_t Step, float* DestBuffer, int32_t DestBufferLength);
    // Frames one analysis reads, with the bank's step margin; 0 without a bank.
    int32_t MinProcessLength() const;
    // x: the column of frame 0, Scale: frames per column, y: the top row, h: rows (lines).
    void DrawWaveData_Spec_Scale(TDIB& DIB, int64_t x, double Scale, int32_t y, int32_t h);
    // wsThreadedSpec holds a task group of the GUI's worker bank.
    TWAVScopeOptions Options() const { return FOptions; }
    void SetOptions(TWAVScopeOptions Value);
    // The first pixel row of a bitmap or picture file, quietest colour on the left.
    void LoadSpecGradient(const std::string& FileName);

    bool NatWeighting = false;
    bool Reassigned = false;
    int32_t SpecMaxQuality = 1024;
    float SpecdBRange = 96.0f;
    std::unique_ptr<TFFTBank> SpecFFT;
    std::vector<uint32_t> SpecGradient;
    std::vector<TSpecLineProp> SpecLineProp;
    int32_t SpecNumBands = 0, SpecMinNumBands = 0;
    int32_t SpecFFTL = 0;

private:
    struct TBandSharedParams;
    void PrepareSpecWindow(int32_t Size, int32_t MaxStep);
    void AllocSpecTempBuffers(THQWAVScopeTempBuffers& Buffers) const;
    static void FreeSpecTempBuffers(THQWAVScopeTempBuffers& Buffers);
    // The windowed power spectrum of the block around Position into DestBuffer (with the
    // reassigned frequencies after the powers in mode 1); true when it was silent.
    bool ReadSpecBlock(int32_t Position, float* DestBuffer, float* SourceBuffer, uint8_t* Work, TWAVLockData& LockData);
    // Line powers of table lines First..Last (0 the highest) of the column whose blocks lie at
    // Centre + Offsets[0..Q-1], top line first; nullptr when every block was silent.
    float* ComputeColumnPowers(TColParams& B, int32_t Centre, const int32_t* Offsets, int32_t Q, int32_t First,
                               int32_t Last);
    // Each bin's power at its reassigned line position, the strongest per line kept; Acc has
    // four spare values before line 0 and after the last.
    void AddReassignedBins(float* Acc, const float* Powers, float* Freqs, int32_t Lines) const;
    // The level gain for Q blocks per column.
    float SpecMulR(int32_t Q) const;
    // P := ln(max(P x MulR, floor)).
    static void SpecLnLevels(float* P, int32_t Count, float MulR);
    static void SpecColumnTask(void* Data, TSTBTask* Task);
    void ComputeSpecColumn(int32_t Column, int32_t Tag);

    PHzToOctScale SpecFreqScale = nullptr;
    std::vector<float> SpecFFTWeight;
    TBandSharedParams* TempSharedParams = nullptr;
    TSharedThreadBank* SharedThreadBank = nullptr;
    TSTBTaskGroup* TaskGroup = nullptr;
    int32_t TaskCapacity = 0;
    TWAVScopeOptions FOptions = 0;

    // The gain of column Column for a drawing whose frame 0 is at column x.
    float ColumnGain(const TDIB& DIB, int64_t x, int64_t Column) const;
    // The gain of entry Index, clamped into the table.
    float ColumnMulAt(int64_t Index) const;

    int32_t FVisMode = 0;
    uint32_t FDrawColor = 0;
    bool FMultiChannel = false;
    std::unique_ptr<TResampler> Resampler;
};
