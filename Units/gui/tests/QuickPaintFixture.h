#pragma once
// Vector controls that fill their area with one colour and count their paint calls, and a
// shown paint host on the headless window core to put them on.
#include <gtest/gtest.h>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControls.h"
#include "platform/win/WindowBackend.h"

// Fills its whole outside rectangle (hot margins too): the clip must keep it in place.
class TPaintCountBox : public TQuickGraphicControl {
public:
    TPaintCountBox(TWinControl& Parent, TRect Bounds, uint32_t AColor) : TQuickGraphicControl(&Parent), Fill(AColor)
    {
        SetBoundsRect(Bounds);
        SetParent(&Parent);
    }
    uint32_t Fill;
    int32_t Paints = 0;
    void Paint() override
    {
        ++Paints;
        if (TDIB* DIB = QuickCanvas().FDIB)
            DIB->FillRect(HotRect(), Fill, 256);
    }
};

// A vector window: a paint host with csPaintParent, else painted by its host.
class TPaintCountWindow : public TQuickCustomControl {
public:
    TPaintCountWindow(TWinControl* Parent, TRect Bounds, uint32_t AColor, bool Host)
        : TQuickCustomControl(Parent), Fill(AColor)
    {
        ControlStyle |= csAcceptsControls;
        if (Host)
            SetPaintParent(*this, true);
        SetBoundsRect(Bounds);
        if (Parent)
            SetParent(Parent);
    }
    uint32_t Fill;
    int32_t Paints = 0;
    void Paint() override
    {
        ++Paints;
        if (TDIB* DIB = QuickCanvas().FDIB)
            DIB->FillRect({0, 0, Width(), Height()}, Fill, 256);
    }
};

class QuickPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host = new TPaintCountWindow(nullptr, {0, 0, 200, 100}, 0xFF204060, true);
        Host->Show();
        Paint();
    }
    void TearDown() override { delete Host; }
    // Paints what is invalid now and shows it.
    void Paint() { UpdateWindow(Host->Handle()); }
    uint32_t Shown(int32_t X, int32_t Y)
    {
        auto S = HeadlessBackend()->Shown(Host->Handle());
        return S ? S->Pixels[size_t(Y * S->Width + X)] : 0xDEADBEEF;
    }
    TRect UpdateBox(TWinControl& W)
    {
        TRect R;
        GetUpdateRect(W.Handle(), &R, false);
        return R;
    }
    TQuickPaintList& List() { return Host->QuickCanvas().PaintList(); }
    const TQuickPaintEntry* EntryOf(TControl& C)
    {
        for (const TQuickPaintEntry& E : List().Entries)
            if (E.Control == &C)
                return &E;
        return nullptr;
    }
    TPaintCountWindow* Host = nullptr;
};
