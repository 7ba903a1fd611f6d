// Effect with three output controllers, the second without a name; passes its input through.
#include <cstdio>

#include "TestPlug.h"

constexpr const char* OutCtrlNames[] = {"Level", "", "Peak"};
constexpr int32_t OutCtrlCount = int32_t(sizeof(OutCtrlNames) / sizeof(OutCtrlNames[0]));

class TMetersPlug : public TTestPlug {
public:
    static constexpr int32_t OutCtrlSection = 3;

    TMetersPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, 0) { FInfo.NumOutCtrls = OutCtrlCount; }
    void GetName(int32_t Section, int32_t Index, int32_t, char* Name) override
    {
        Name[0] = 0;
        if (Section == OutCtrlSection && Index >= 0 && Index < OutCtrlCount)
            std::snprintf(Name, 261, "%s", OutCtrlNames[Index]);
    }
};

VN_EXPORT_TEST_PLUG(TMetersPlug)
