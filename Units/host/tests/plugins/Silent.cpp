// Generator rendered through Gen_Render that never produces anything.
#include "TestPlug.h"

class TSilentPlug : public TTestPlug {
public:
    TSilentPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PlugFlag_GenRender) {}
};

VN_EXPORT_TEST_PLUG(TSilentPlug)
