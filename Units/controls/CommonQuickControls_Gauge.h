#pragma once
// A windowless horizontal progress bar and meter in three looks, with a value text on or beside
// the bar, a maximum text at the end of the classic look's track and a moving highlight.
#include <cstdint>
#include <string>

#include "Units/gui/QuickControls.h"

enum TQuickGaugeStyle : uint8_t {
    QGS_Classic,  // a cushioned bar with an arrow head inside a track
    QGS_Meter,    // a rounded bar in a rounded frame; the text changes colour under the bar
    QGS_FlatMeter // a flat bar on a flat background with a light top edge
};

enum TQuickGaugeOption : uint8_t {
    qgShowPercents = 1 << 0, // the value text is the percentage of the maximum
    qgFastFullArrow = 1 << 1 // the classic arrow head is full size over half the length
};
using TQuickGaugeOptions = uint8_t;

class TQuickGauge : public TQuickGraphicControl {
public:
    explicit TQuickGauge(TComponent* AOwner);

    // Fields the next repaint shows.
    TQuickGaugeStyle Style = QGS_Classic;
    int32_t Max = 100; // counts as 1 when 0 or less
    uint32_t BackColor = 0; // TColor
    uint32_t GlowColor = 0; // TColor
    TQuickGaugeOptions Options = 0;
    int32_t ValueTextWidth = 0; // of the value text in pixels; 0 measures it at each paint
    // Where the highlight sweeps along the bar, 0..1; 0 or less shows none. Its owner writes it.
    float FGlowPos = 0;

    int32_t Value() const { return FValue; }
    // Repaints even when nothing changed. Keeps the value text.
    void SetValue(int32_t NewValue) { SetValue(NewValue, FValueText); }
    // With qgShowPercents the text becomes the percentage and NewValueText is ignored.
    void SetValue(int32_t NewValue, const std::u16string& NewValueText);
    const std::u16string& ValueText() const { return FValueText; }
    void SetValueText(const std::u16string& Value);
    const std::u16string& MaxText() const { return FMaxText; }
    void SetMaxText(const std::u16string& Value);

    void ChangeScale(int32_t M, int32_t D) override;

protected:
    void Paint() override;

private:
    int32_t UsedMax() const { return Max > 0 ? Max : 1; }

    int32_t FValue = 0;
    std::u16string FValueText, FMaxText;
};
