// A preset file from outside: reading it answers true or false, never reads past the data, and
// nothing the plugin is handed outlives the load.
#include <cstdint>
#include <cstdlib>

#include "Units/host/VSTPresetFile.h"
#include "Units/host/tests/plugins/VST3Fake.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TReadMemoryStream Stream(Data, int64_t(Size));
    TVSTPresetFile File(Stream);
    if (File.ReadChunkList() && (File.EntryCount() < 1 || File.EntryCount() > VSTPresetMaxEntries))
        std::abort();
    const TFakeConfig Config;
    auto* Component = new TFakeSide(TFakeRole::Component, Config, nullptr);
    auto* Controller = new TFakeSide(TFakeRole::Controller, Config, nullptr);
    TVSTPresetFile::LoadPreset(Stream, GUIDToTUID(FakeComponentClass).data(), Component, Controller);
    static_cast<IComponent*>(Component)->release();
    static_cast<IEditController*>(Controller)->release();
    if (TFakeSide::Alive() != 0)
        std::abort();
    return 0;
}
