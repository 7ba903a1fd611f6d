#pragma once
// The bar the user drags to divide a window between two areas. It keeps its place as a position
// between two limits and as an aspect (the fraction of that range), so that the owner can
// re-apply the division when the range changes; a spare aspect lets one gesture flip between two
// divisions, and a default aspect is what the middle button restores.
#include <cstdint>
#include <functional>
#include <limits>

#include "Units/gui/FrameSpecs.h"
#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickControls.h"

// May change the clamped position before it is applied.
using TOnChanging = std::function<void(TObject& Sender, int32_t& Position)>;

class TQuickSplitter : public TQuickGraphicControl {
public:
    explicit TQuickSplitter(TComponent* AOwner);

    // trVertical: a vertical bar placed by its Left; trHorizontal: by its Top.
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value) { FOrientation = Value; }
    TBtnFrameStyle Style() const { return FStyle; }
    // Transparent exactly for the transparent frame styles; nothing is repainted.
    void SetStyle(TBtnFrameStyle Value);

    // In the parent's coordinates. Writing one limit only stores it; SetMinMax keeps the aspect.
    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    void SetMin(int32_t Value) { FMin = Value; }
    void SetMax(int32_t Value) { FMax = Value; }
    void SetMinMax(int32_t SetMin, int32_t SetMax);

    int32_t Position() const;
    // Into Min..Max (Max wins when they cross), through OnChanging, then OnChange; nothing when
    // it is the position already. The aspect is left as it was.
    void SetPosition(int32_t Value);
    float Aspect() const { return FAspect; }
    // Clamped to 0..1 and stored, then the position follows.
    void SetAspect(float Value);
    // From the position; 0.5 when the limits are equal.
    void UpdateAspect();
    // -1: none.
    float DefaultAspect = -1;
    float SpareAspect = -1;
    // ToValue: to Value, the current aspect becoming the spare (nothing when already there);
    // else away from Value to the spare (nothing when not at Value).
    void FlipWithAspect(float Value, bool ToValue);
    // Swaps with the spare; without one goes to the default; else nothing.
    void FlipWithSpareAspect();

    TNotifyEvent OnPaint; // replaces the bar's own painting
    TNotifyEvent OnChange;
    TOnChanging OnChanging;
    // The grab offset of the drag under way inside the bar; MaxInt when none runs.
    int32_t HitPoint = std::numeric_limits<int32_t>::max();

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    bool Dragging() const { return HitPoint != std::numeric_limits<int32_t>::max(); }
    TTrackBarOrientation FOrientation = trHorizontal;
    TBtnFrameStyle FStyle = FS_FlatBorder;
    int32_t FMin = 0;
    int32_t FMax = 0;
    float FAspect = 0;
    bool HasMoved = false;
};
