// Loads arbitrary bytes as a stream of every format into a headless project whose mixer track 3
// holds a plugin in its first slot.
#include <cstdint>
#include <cstdlib>

#define VN_PLUG_NAME "Sponge"
#include "Units/base/MessageBoxHook.h"
#include "Units/host/tests/plugins/TestPlug.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/HeadlessStateProject.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/Classes.h"

namespace {

// A native plugin that takes any state: plugin states reach the restore of a plugin object.
class TSpongePlug : public TTestPlug {
public:
    TSpongePlug() : TTestPlug(nullptr, 0, 0, 4) {}
    void SaveRestoreState(IStream* Stream, LongBool) override
    {
        uint8_t B[64];
        uint32_t Done = 0;
        while (Stream->Read(B, sizeof B, &Done) == 0 && Done > 0)
            continue; // to the end, keeping nothing
    }
};

constexpr int32_t FuzzSlotTrack = 3;

struct TFuzzProject : THeadlessStateProject {
    TFuzzProject()
    {
        Slot.IsFX = true;
        Channels.Hosting.FXTracks[FuzzSlotTrack].PluginsT[0] = &Slot;
    }
    // A load may close the slot's plugin: each input starts with one.
    void FillSlot()
    {
        if (Slot.BrivoPlug)
            return;
        Slot.BrivoPlug = new TSpongePlug;
        Slot.PluginType = PluginType_Native;
        Slot.NumParams = 4;
        Slot.OrigPluginName = u"Sponge";
    }
    TNoteRecChannel Notes;
    TCtrlRecChannel Ctrl;
    TPluginRack Slot{Channels.Hosting, FuzzSlotTrack, 0};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static TFuzzProject* Project = new TFuzzProject;
    TFuzzProject& P = *Project;
    P.FillSlot();
    const std::pair<TStreamFormat, TStateTarget> Loads[] = {
        {sfProject, {}},
        {sfNoteEvents, {&P.Notes}},
        {sfCtrlEvents, {&P.Ctrl}},
        {sfChannel, {}},
        {sfPlugin, {nullptr, nullptr, &P.Slot}},
        {sfFXTrack, {nullptr, nullptr, nullptr, FuzzSlotTrack}},
    };
    for (auto [Format, To] : Loads) {
        // A project load empties the rack: the channel state goes into a channel there now.
        if (Format == sfChannel)
            To.Channel = P.Channels.Rack.ChanList.Count() > 0 ? P.Channels.Rack.ChanList.GetChannel(0)
                                                              : &P.Engine.InsertChannel(P.Channels.Rack);
        TReadMemoryStream S(Data, int64_t(Size));
        const int32_t Result = LoadStateFromStream(S, Format, To, P.Model);
        if (Result != StateLoadOK && Result != StateNotAStream && Result != StateFormatMismatch &&
            Result != StatePluginMissing)
            std::abort();
    }
    TakeShownMessageBoxes();
    P.ForgetRecordedCalls();
    P.Settings.DebugLog.clear();
    return 0;
}
