// A stored VST3 state from a project: restoring it never reads past the data, hands the plugin
// only whole chunks, and nothing it is handed outlives the call.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/plugins/VST3Fake.h"
#include "platform/vcl/Classes.h"

namespace {

// A plugin whose sides are the fake's, made in this process rather than loaded.
struct TRestoreRig {
    TRestoreRig()
    {
        SetAudioPluginText(Info.Filename, "/nowhere/None.vst3");
        Plugin = std::make_unique<TVST3Plugin>(nullptr, &Info, TAudioProps{44100, 512, 120, {}});
        Plugin->Component = new TFakeSide(TFakeRole::Component, Config, nullptr);
        Plugin->EditController = new TFakeSide(TFakeRole::Controller, Config, nullptr);
    }
    TFakeConfig Config;
    TAudioPluginInfo Info;
    std::unique_ptr<TVST3Plugin> Plugin;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static TRestoreRig Rig;
    TReadMemoryStream Stream(Data, int64_t(Size));
    Rig.Plugin->SaveRestore(Stream, false);
    if (TFakeSide::Alive() != 2)
        std::abort();
    return 0;
}
