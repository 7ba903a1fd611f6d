#pragma once
// The peak meter of the master output: one or two bars lit in proportion to the levels its owner
// feeds, drawn from three images of a bitmap list (unlit, lit, lit while clipping) with the bar's
// end anti-aliased to a fraction of a pixel. It measures nothing and repaints only through
// UpdateDisplay.
#include <array>
#include <cstdint>

#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickControls.h"

class TDIBmpList;

enum TWAVVolumeterOption : uint8_t {
    wvFullImage = 1 << 0 // vertical only: each image holds both channels side by side
};
using TWAVVolumeterOptions = uint8_t;

using TPS4 = std::array<float, 4>;
using WVLevelT = std::array<int32_t, 2>;

class TWAVVolumeter : public TQuickGraphicControl {
public:
    explicit TWAVVolumeter(TComponent* AOwner);

    // Levels in units of Max, channel 0 left and 1 right; written by the owner.
    TPS4 VolT{};
    // The lit lengths in pixels shown now.
    TPS4 SizeT{};
    float LVol() const { return VolT[0]; }
    void SetLVol(float Value) { VolT[0] = Value; }
    float RVol() const { return VolT[1]; }
    void SetRVol(float Value) { VolT[1] = Value; }

    TDIBmpList* BmpList = nullptr; // not owned
    TWAVVolumeterOptions Options = 0;
    bool Stereo = true;
    uint8_t Snap = 3; // bar lengths are multiples of this many pixels when 2 or more
    int32_t DecaySpeed = 3276; // level units the owner takes off per block
    int32_t ClipDuration = 0;  // SetClip calls without a clip for which the indicator stays on
    TNotifyEvent OnPaint;

    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value);
    int32_t Max() const { return FMax; }
    // 0 or less counts as 1.
    void SetMax(int32_t Value);
    double Scale() const { return FScale; } // pixels per level unit

    // Turns the levels into lit lengths and repaints when anything changed.
    void UpdateDisplay();
    // Whether Channel (0 or 1) clipped in the last block; shows at the next UpdateDisplay.
    void SetClip(int32_t Channel, bool Clip);
    void Reset();
    // Renders the three images of a horizontal stereo meter as large as this one into the
    // list's glyph (TColor values; SetStyle is not used).
    void ComputeBmpList(int32_t SetStyle, uint32_t SetBackColor, uint32_t SetColor1, uint32_t SetColor2,
                        uint32_t SetColor3, int32_t SetInterGap);
    float LevelToSize(float Level) const;

    void ChangeScale(int32_t M, int32_t D) override;
    // Every move or resize runs the orientation writer, so that the scale follows the size.
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

protected:
    void Paint() override;

private:
    int32_t Channels() const { return Stereo ? 2 : 1; }
    int32_t LitImage(int32_t Channel) const { return FClipTimeT[size_t(Channel)] > 0 ? 2 : 1; }
    void PaintVertical(TDIB& DIB);
    void PaintHorizontal(TDIB& DIB);

    int32_t FMax = 32767;
    int32_t FMaxSize = 0;
    double FScale = 0;
    WVLevelT FClipTimeT{};
    TTrackBarOrientation FOrientation = trHorizontal;
    bool FUpdated = false;
};
