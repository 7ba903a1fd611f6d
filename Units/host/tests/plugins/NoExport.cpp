// A library without the plugin export.
#include "TestPlug.h"

VN_PLUG_EXPORT int32_t NotAPlugin() { return 0; }
