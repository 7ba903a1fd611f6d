/*
 * Builds a small world on disk and in memory in which a mobile song can be imported and the
 * results read back. The rig's constructor creates the folders, saves the template project and
 * fills the current project, after which tests add instruments and files and call Import. The
 * import reaches windows, mixer slots and sample loading through the recording links and engine
 * events, which note each call and put logging plugins where real ones would open. PatternNotes
 * and PlaylistClips then turn the imported model into plain values for comparison.
 */
#include "engine/files/tests/MobileImportRig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/channels/PublicChannel.h"
#include "engine/files/MobileImport.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "Units/base/MessageBoxHook.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

// The plugin keeps a reference to Log, so the list must outlive the slot or channel that holds it.
void MakeMobileLoggingPlugin(TDSPPlugin& Plugin, std::vector<TMobileParamCall>& Log, const std::u16string& UID)
{
    Plugin.BrivoPlug = new TMobileLoggingPlug(Log);
    Plugin.PluginType = PluginType_Native;
    Plugin.PluginUID = UID;
}

int32_t TRecordingMobileImportLinks::NewProject(const std::u16string& TemplateFileName, TStateModel& Model)
{
    // Cuts off the temporary program folder so that tests can compare a fixed path. The name must
    // contain "Data/", or substr throws. The call is noted before the cancel check, so a cancelled
    // import still shows this one entry.
    Calls.push_back("NewProject " + Utf16ToUtf8(TemplateFileName.substr(TemplateFileName.rfind(u"Data/"))));
    if (Cancel)
        return NewProjectCancelled;
    return TMobileImportLinks::NewProject(TemplateFileName, Model);
}

void TRecordingMobileImportLinks::ShowHint(const std::u16string& Text) { Calls.push_back("Hint " + Utf16ToUtf8(Text)); }

void TRecordingMobileImportLinks::AfterEdition()
{
    // The suffix records whether the calling thread holds the mixer lock at this moment, which a
    // test could not find out once the import has returned.
    Calls.push_back(std::string("AfterEdition") + (MixLock && MixLock->IsHeldByCurrentThread() ? " locked" : ""));
}

void TRecordingMobileImportLinks::RefreshProjectWindows()
{
    Calls.push_back(std::string("RefreshProjectWindows") + (MixLock && MixLock->IsHeldByCurrentThread() ? " locked" : ""));
}

int32_t TRecordingMobileImportLinks::LoadFXTrackState(TStateModel& Model, int32_t Track, const std::u16string& FileName)
{
    const std::string Name = Utf16ToUtf8(FileName.substr(FileName.find_last_of(u"/") + 1));
    // Noted before the check for a missing plugin, so TrackStates lists attempts as well as
    // successes.
    TrackStates.push_back({Track, Name});
    if (std::find(MissingStates.begin(), MissingStates.end(), Name) != MissingStates.end()) {
        Model.Rack.Hosting.MissingPluginFileList.Add(u"Lost plugin.dll");
        return StatePluginMissing;
    }
    auto& Slots = FSlotPlugins[Track];
    // Held by pointer, so a plugin handed out by LastSlotPlugin stays where it is when a later
    // state makes the list grow.
    Slots.push_back(std::make_unique<TExPlugin>(Model.Rack.Hosting));
    MakeMobileLoggingPlugin(*Slots.back(), ParamLog, u"");
    return 0;
}

TDSPPlugin* TRecordingMobileImportLinks::LastSlotPlugin(TStateModel&, int32_t Track)
{
    auto& Slots = FSlotPlugins[Track];
    // Null for a track that has had no state loaded, or whose states all reported a missing
    // plugin.
    return Slots.empty() ? nullptr : Slots.back().get();
}

void TMobileImportEngineEvents::LoadChannelSample(TPublicChannel& Chan, const std::u16string& FileName)
{
    TStateEngineEvents::LoadChannelSample(Chan, FileName);
    // The comparison ignores case, so a preset found on disk as "INSTRUMENT 7.BST" gets its
    // logging plugin too.
    if (SameText(ExtractFileExt(FileName), u".bst"))
        MakeMobileLoggingPlugin(Chan, ChannelParamLog, u"MobileSampler");
}

// The order matters: SongFolder is built from Path, which the program folder base has set by then,
// and the folders must exist before the template is saved into them. Message boxes left from
// earlier tests are taken away so that a test counts its own.
TMobileImportRig::TMobileImportRig() : SongFolder(Path + "Songs/")
{
    std::filesystem::create_directories(SongFolder);
    std::filesystem::create_directories(Path + "Data/System/Velvona Mobile/Effects");
    SaveMobileTemplate(Utf8ToUtf16(Path + "Data/System/Velvona Mobile/song.vnp"));
    Links.MixLock = &Channels.SongRig.Mix.MixLock;
    TakeShownMessageBoxes();
    // The program's project starts with something the import must replace.
    BuildProject();
}

void TMobileImportRig::AddInstrument(uint32_t ID, const std::string& Name, bool Preset)
{
    const std::string Base = "Instrument " + std::to_string(ID);
    WriteFile(Base + ".ini", ByteBuilder().Text("[HEADER]\r\nid=" + std::to_string(ID) + "\r\nname=" + Name + "\r\n").Bytes);
    if (Preset)
        WriteFile(Base + ".bst", {1, 2, 3});
}

// The target folder must exist already, since ofstream creates none. The constructor makes the
// song folder and Effects, and a test that needs another one makes it first.
std::u16string TMobileImportRig::WriteFile(const std::string& Name, const std::vector<uint8_t>& Bytes, bool Data)
{
    const std::string FileName = (Data ? Path + "Data/System/Velvona Mobile/" : SongFolder) + Name;
    std::ofstream(FileName, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    return Utf8ToUtf16(FileName);
}

void TMobileImportRig::Import(const std::vector<uint8_t>& SongBytes, const std::string& Name)
{
    ImportMobileProject(WriteFile(Name, SongBytes), ImportModel, Recording, Links);
}

std::vector<TMobileImportRig::Note> TMobileImportRig::PatternNotes(int32_t PatNum)
{
    std::vector<Note> Notes;
    // A pattern without a note channel gives an empty list.
    const TNoteRecChannel* Chan = Patterns.Pattern(PatNum).NoteRecChan.get();
    for (int32_t I = 0; Chan && I < Chan->Count(); ++I) {
        const TNoteEvent& N = Chan->Note(I);
        Notes.push_back({N.Time, N.NoteNum, N.Length, N.Levels.Velocity, N.Levels.Pan});
    }
    return Notes;
}

std::vector<std::pair<int32_t, int32_t>> TMobileImportRig::PlaylistClips()
{
    std::vector<std::pair<int32_t, int32_t>> Clips;
    for (int32_t I = 0; I < Song.SongPlaylist.Count(); ++I) {
        const TPLEvent& E = Song.SongPlaylist.PLEvent(I);
        // Playlist events count tracks downwards from LastPLTrack and keep the pattern number
        // above the low 16 bits of the ID: an ID of PatternItemBaseID + 0x20000 is pattern 2.
        // Sorting makes the result independent of the order in which clips were added.
        Clips.push_back({LastPLTrack - E.NoteNum, (E.ID - PatternItemBaseID) >> 16});
    }
    std::sort(Clips.begin(), Clips.end());
    return Clips;
}

void SaveMobileTemplate(const std::u16string& FileName)
{
    TStateRig Template;
    const char16_t* const BusNames[] = {u"Limiter", u"Master effects", u"Send effects", u"Direct"};
    for (int32_t Track = 1; Track <= 4; ++Track)
        Template.Channels.Hosting.FXTracks[Track].Name = BusNames[Track - 1];
    SaveStateFile(FileName, sfProject, {}, false, Template.Model);
}

void AddMobileTrack(MobileSong& Song, const MobileSong::Info& Info, const std::vector<MobileSong::Note>& Notes)
{
    // The notes chunk repeats the track's number. A track without notes gets no such chunk at all,
    // which is a case the import has to cope with.
    Song.Chunk("TINF", MobileSong::InfoData(Info, 4));
    if (!Notes.empty())
        Song.Chunk("TNOT", MobileSong::NotesData(Info.Number, Notes));
}
