// A plugin whose only feature is its capability flags PLUG_FLAGS; it renders nothing.
#include "TestPlug.h"

class TFlagsPlug : public TTestPlug {
public:
    TFlagsPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PLUG_FLAGS) {}
};

VN_EXPORT_TEST_PLUG(TFlagsPlug)
