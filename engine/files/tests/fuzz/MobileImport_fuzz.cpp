// Imports arbitrary bytes as a mobile-edition song into a headless project: whatever the file
// holds, the project keeps to its playlist tracks and patterns and the mixer lock is left.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Units/base/MessageBoxHook.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/SongRecording.h"
#include "engine/files/MobileImport.h"
#include "engine/files/MobileImportLinks.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/HeadlessStateProject.h"
#include "engine/files/tests/StateStreamBuilder.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

namespace {

// Every import starts from a new project: a bare project stream, which clears the model as a new
// project does without reading a saved project's thousands of values for each input.
class TFuzzImportLinks : public TMobileImportLinks {
public:
    int32_t NewProject(const std::u16string&, TStateModel& Model) override
    {
        TReadMemoryStream S(Empty.data(), int64_t(Empty.size()));
        LoadStateFromStream(S, sfProject, {}, Model);
        return 0;
    }
    std::vector<uint8_t> Empty;
};

struct TFuzzImportProject : TBasicHeadlessStateProject<TQuietPatternLinks> {
    TFuzzImportProject()
    {
        Links.Empty = TStateStreamBuilder("12.0.0").Bytes();
        char Pattern[] = "/tmp/vn_mobile_fuzz_XXXXXX";
        Folder = std::string(mkdtemp(Pattern)) + "/";
        // The ids the seeds' tracks name.
        for (int Id : {0, 1, 7})
            std::ofstream(Folder + "Instrument " + std::to_string(Id) + ".ini")
                << "[HEADER]\nid=" << Id << "\nname=Instrument\n";
    }
    TRecordingRecordLinks RecordLinks;
    TSongRecording Recording{Patterns, Channels.Rack, RecordLinks};
    TFuzzImportLinks Links;
    std::string Folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static TFuzzImportProject* Project = new TFuzzImportProject;
    TFuzzImportProject& P = *Project;
    const std::string Song = P.Folder + "Song.vnm";
    std::ofstream(Song, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    ImportMobileProject(Utf8ToUtf16(Song), P.Model, P.Recording, P.Links);
    TakeShownMessageBoxes();
    P.ForgetRecordedCalls();

    if (P.Channels.SongRig.Mix.MixLock.IsHeldByCurrentThread() || P.Channels.Rack.ChanList.Count() > LastPLTrack)
        std::abort();
    const TPLRecChannel& Playlist = P.Song.SongPlaylist;
    for (int32_t I = 0; I < Playlist.Count(); ++I) {
        const TPLEvent& E = Playlist.PLEvent(I);
        const int32_t Track = LastPLTrack - E.NoteNum;
        const int32_t Pattern = (E.ID - PatternItemBaseID) >> 16;
        if (Track < 1 || Track > LastPLTrack || Pattern < 1 || Pattern > LastPatNum)
            std::abort();
    }
    return 0;
}
