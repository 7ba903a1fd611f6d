// A stored VST3 state from a project: restoring it never reads past the data, hands the plugin
// only whole chunks, and nothing it is handed outlives the call.
#include <cstdint>
#include <cstdlib>

#include "Units/host/tests/VST3InProcessPlugin.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static TVST3InProcessPlugin Rig;
    TReadMemoryStream Stream(Data, int64_t(Size));
    Rig.Plugin->SaveRestore(Stream, false);
    if (TFakeSide::Alive() != 2)
        std::abort();
    return 0;
}
