#pragma once
// What the state writer and reader ask of the editor window: its time selection, and the
// switch that stops the editors recomputing while a project loads. The default keeps the
// selection.
#include <cstdint>

struct TEditorSelection {
    int32_t Start = -1; // -1: none
    int32_t End = -1;
    bool operator==(const TEditorSelection&) const = default;
};

class TStateEditorLinks {
public:
    virtual ~TStateEditorLinks() = default;
    virtual TEditorSelection GetSelection() { return FSelection; }
    virtual void SelFromTo(int32_t Start, int32_t End) { FSelection = {Start, End}; }
    virtual void SetRecalcEnabled(bool /*On*/) {}

private:
    TEditorSelection FSelection;
};
