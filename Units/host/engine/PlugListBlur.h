#pragma once
// The picker's motion blur: a horizontal box blur of the band the tiles cover, cut into one band
// of rows per task on the GUI's shared thread bank. Each task blurs its own rows only, so the
// tasks share nothing; Run returns when all are done.
#include <cstdint>

#include "Units/base/QuickThreads.h"
#include "Units/gui/DIBmp.h"

class TPlugListBlur {
public:
    // Bands < 1: one per processor of the bank.
    explicit TPlugListBlur(int32_t Bands = -1);
    ~TPlugListBlur();
    TPlugListBlur(const TPlugListBlur&) = delete;
    TPlugListBlur& operator=(const TPlugListBlur&) = delete;

    // Blurs R of D by Width pixels across (odd); on the calling thread when there is no bank.
    void Run(TDIB& D, const TRect& R, int32_t Width);

    TSharedThreadBank* SharedThreadBank = nullptr;
    TSTBTaskGroup* TaskGroup = nullptr;

private:
    static void BlurBand(void* Blur, TSTBTask* Task);

    TDIB* BlurR_DIB = nullptr;
    TRect BlurR;
    int32_t BlurW = 1;
};

// The blur's width for the open or close curve: wide at first, gone at 1; always odd.
int32_t PickerBlurWidth(float Curve);
