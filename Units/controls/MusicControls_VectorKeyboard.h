#pragma once
// The keyboard strip drawn with vector shapes and gradients instead of pictures, so that it
// scales to any size: its key geometry follows its height, its pressed and middle-note colours
// follow its base colours, and its gutter shows the layer, the middle note and octave labels.
// Only the horizontal orientation is drawn.
#include <cstdint>
#include <string>

#include "Units/controls/MusicControls.h"

// "C5" for key 60.
std::u16string KeyLabel(int32_t Key);

// A keyboard list without a picture: it draws the keys of a TQuickVectorMIDIKb.
class TKbDIBmpList_Vector : public TKbDIBmpList {
public:
    explicit TKbDIBmpList_Vector(TComponent* AOwner);
    void DrawKeyboard(TQuickMIDIKb_Visual& Control, int32_t XOfs, int32_t YOfs, const TQuickList& PressedKeys) override;
};

enum TQuickVectorMIDIKbStyle : uint8_t { Mkb_Classic };

class TQuickVectorMIDIKb : public TQuickMIDIKbEx {
public:
    explicit TQuickVectorMIDIKb(TComponent* AOwner);

    TQuickVectorMIDIKbStyle Style = Mkb_Classic;
    // Written alone, the geometry follows at the next Loaded or resize.
    int32_t WhiteWidth = 13, BlackWidth = 8;
    int32_t BlackSpread = 125; // thousandths of the black key width
    int32_t BlackAspect = 690; // thousandths of the key depth

    // 0 white, 1 white pressed, 2 white at the middle note, 3 black, 4 black pressed, 5 black at
    // the middle note.
    TColor ColorT[6] = {};
    TColor WhiteColor() const { return ColorT[0]; }
    void SetWhiteColor(TColor Value);
    TColor BlackColor() const { return ColorT[3]; }
    void SetBlackColor(TColor Value) { ColorT[3] = Value; }
    TColor PressedColor = 0x2580FE, MiddleColor = 0xAAF07F;

    TKbDIBmpList_Vector& VectorList() const { return *FVectorList; }
    void UpdateKeyGeometry();
    void UpdateKeyColors();
    void AutoSize(); // the width of the key range
    void UpdateMetrics();

protected:
    void Loaded() override;
    void Resize() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void Paint() override;

private:
    TKbDIBmpList_Vector* FVectorList; // owned as a component
    void PaintGutter(TDIB& DIB, const TRect& C);
};
