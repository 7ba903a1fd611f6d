// A plugin whose state is a byte string: it saves what it last restored (empty at first). Built
// as the effect Keeper and, with PLUG_FLAGS, as the generator KeeperGen.
#include <cstddef>

#include "TestPlug.h"

#ifndef PLUG_FLAGS
#define PLUG_FLAGS 0
#endif

class TKeeperPlug : public TTestPlug {
public:
    TKeeperPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PLUG_FLAGS, 4) {}
    void SaveRestoreState(IStream* Stream, LongBool Save) override
    {
        uint32_t Done = 0;
        if (Save) {
            Stream->Write(FState, FSize, &Done);
            return;
        }
        // Fixed storage: a longer state keeps its first bytes.
        FSize = 0;
        while (FSize < sizeof(FState) && Stream->Read(FState + FSize, 1, &Done) == 0 && Done == 1)
            ++FSize;
    }
private:
    unsigned char FState[4096];
    uint32_t FSize = 0;
};

VN_EXPORT_TEST_PLUG(TKeeperPlug)
