#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "Units/gui/DIBmp.h"

namespace {

// The pool only grows; a bitmap whose clip rectangle starts at INT_MAX is free.
std::vector<std::unique_ptr<TDIB>>& Pool()
{
    static std::vector<std::unique_ptr<TDIB>> List;
    return List;
}

bool IsFree(const TDIB& B) { return B.ClipR().Left == INT_MAX; }

} // namespace

TDIB* GetTempDIB(int32_t SetWidth, int32_t SetHeight, bool SetMemory)
{
    SetWidth = std::max(SetWidth, 1);
    SetHeight = std::max(SetHeight, 1);
    for (auto& B : Pool()) {
        if (!IsFree(*B) || (!SetMemory && B->Image().FMemoryImage))
            continue;
        if (!B->Image().FPBits || B->Width() < SetWidth || B->Height() < SetHeight) {
            B->AttachNewImage(TDIBSharedImage::Make(SetWidth, SetHeight, 32, PixelFormatFromCounts(8, 8, 8),
                                                    TRGBQuads{}, B->Image().FMemoryImage, false));
        }
        B->SetClipR({0, 0, SetWidth, SetHeight}, 3);
        return B.get();
    }
    Pool().push_back(std::make_unique<TDIB>(SetWidth, SetHeight, 32, SetMemory));
    TDIB* B = Pool().back().get();
    B->SetClipR({0, 0, SetWidth, SetHeight}, 3);
    return B;
}

void TDIB::ReleaseTempDIB()
{
    // Memory images give their pixels back (to whoever else shares them); sections keep them for
    // the next user.
    if (FImage->FMemoryImage)
        SetImage(&EmptyDIBImage());
    FClipR.Left = INT_MAX;
}

void EmptyTempDIBPool() { Pool().clear(); }

int32_t TempDIBPoolCount() { return int32_t(Pool().size()); }
