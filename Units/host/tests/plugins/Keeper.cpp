// A plugin whose state is a byte string: it saves what it last restored (empty at first). It
// also keeps the content files chosen by name (the first four, empty names too) and reports
// them as the files it uses. Built as the effect Keeper and, with PLUG_FLAGS, as the generator
// KeeperGen.
#include <cstddef>
#include <cstring>

#include "TestPlug.h"

#ifndef PLUG_FLAGS
#define PLUG_FLAGS 0
#endif

class TKeeperPlug : public TTestPlug {
public:
    TKeeperPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PLUG_FLAGS, 4) {}
    intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t Value) override
    {
        if (ID == 18 && Value && FFileCount < MaxFiles) {
            std::strncpy(FFileNames[FFileCount++], reinterpret_cast<const char*>(Value), sizeof(FFileNames[0]) - 1);
            return 0;
        }
        if (ID == 15)
            return Index >= 0 && Index < FFileCount ? reinterpret_cast<intptr_t>(FFileNames[Index]) : 0;
        return TTestPlug::Dispatcher(ID, Index, Value);
    }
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
    static constexpr int32_t MaxFiles = 4;
    char FFileNames[MaxFiles][261] = {};
    int32_t FFileCount = 0;
    uint32_t FSize = 0;
};

VN_EXPORT_TEST_PLUG(TKeeperPlug)
