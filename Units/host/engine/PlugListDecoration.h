#pragma once
// The swaying figure at the picker's lower right while the dancing-figure plugin plays in the
// project: its artwork scaled to the display, turned gently about its foot. Each opening chooses
// at random either how far down it stands or how it sways.
#include <cstdint>
#include <random>
#include <string>

#include "Units/gui/DIBmp.h"

// The pickers' random choices; tests seed it.
extern std::mt19937 PickerRandom;

class TPlugListDecoration {
public:
    // The artwork at Scaling; false (and nothing drawn) when it cannot be read.
    bool Load(const std::u16string& FileName, float Scaling);
    // At TimeMS since opening, at the list's opacity.
    void Paint(TDIB& D, float TimeMS, float Opacity);
    bool Loaded() const { return ChanBmp.Width() > 0; }

    TDIB ChanBmp;
    float ChanYOfs = 0;        // pixels below its place, 0..79
    float ChanRotOfs = 0.075f; // sways per second
    float ChanRotDepth = 0.2f; // radians either way

private:
    TDIB FTurned;
};

// The artwork's file.
std::u16string PickerDecorationFile();
