#pragma once
// The bit table: a small grid of numbered on/off cells, such as the MIDI channel filter. Not a
// value control: the owner reads and writes the packed bits; the user toggles cells by clicking
// or painting over them, one stroke either switching cells on or off by the first cell it
// touched.
#include <cstdint>
#include <vector>

#include "Units/gui/QuickControls.h"

class TQuickBitTable : public TQuickGraphicControl {
public:
    explicit TQuickBitTable(TComponent* AOwner);

    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value) { SetRange(0, Value); }
    // Bytes that remain keep their bits; new ones start with every bit off.
    void SetRange(int32_t AMin, int32_t AMax);
    int32_t DotsPerLine() const { return FDotsPerLine; }
    void SetDotsPerLine(int32_t Value) { FDotsPerLine = Value; }
    TColor OnColor() const { return FOnColor; }
    void SetOnColor(TColor Value);
    int32_t DotW() const { return FDotW; }
    int32_t DotH() const { return FDotH; }

    // Numbers outside the range read off and change nothing. Neither writer repaints.
    bool BitState(int32_t Num) const;
    void SetBit(int32_t Num);
    void ClearBit(int32_t Num);
    void SetAll();
    // Bits past Max in the last byte too, which no cell shows.
    void InvertAll();

    void Paint() override;
    void Resize() override;
    void ChangeScale(int32_t M, int32_t D) override;

protected:
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    // Fewer than one cell per row counts as one.
    int32_t PerLine() const { return FDotsPerLine < 1 ? 1 : FDotsPerLine; }
    bool InRange(int32_t Num) const { return Num >= FMin && Num <= FMax; }

    enum TPaintAction : int32_t { paIdle = 0, paPressed = -1, paClearing = 1, paSetting = 2 };

    int32_t FDotW = 0, FDotH = 0;
    int32_t FDotsPerLine = 32;
    int32_t FMin = 0;
    int32_t FMax = -1;
    std::vector<uint8_t> BitSelected; // cell n: bit n mod 8 of byte n div 8
    TColor FOnColor = 0;
    int32_t CurrentAction = paIdle;
};
