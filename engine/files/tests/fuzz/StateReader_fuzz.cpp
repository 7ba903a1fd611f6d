// Loads arbitrary bytes as a stream of every format into a headless project.
#include <cstdint>
#include <cstdlib>

#include "Units/base/MessageBoxHook.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/HeadlessStateProject.h"
#include "platform/vcl/Classes.h"

namespace {

struct TFuzzProject : THeadlessStateProject {
    TNoteRecChannel Notes;
    TCtrlRecChannel Ctrl;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static TFuzzProject* Project = new TFuzzProject;
    TFuzzProject& P = *Project;
    const std::pair<TStreamFormat, TStateTarget> Loads[] = {
        {sfProject, {}},
        {sfNoteEvents, {&P.Notes}},
        {sfCtrlEvents, {&P.Ctrl}},
        {sfChannel, {}},
        {sfPlugin, {}},
        {sfFXTrack, {nullptr, nullptr, nullptr, 3}},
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
