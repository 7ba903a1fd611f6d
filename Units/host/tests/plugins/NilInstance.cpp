// A library whose export cannot create a plugin.
#include "TestPlug.h"

VN_PLUG_EXPORT TBrivoPlug* CreatePlugInstance(TBrivoPlugHost*, intptr_t) { return nullptr; }
