/*
 * Imports a mobile project into the state model on top of a fresh template project. Run loads the
 * instrument lists, takes the mixer lock and calls ReadSong, which gives each track with a known
 * instrument a channel, a pattern and a playlist track. CurPat numbers both the pattern and the
 * playlist track and moves on after each import. Effects come next, because they find the plugin
 * that the filter automation is then written for. Refresh releases the mixer lock and brings the
 * windows up to date, and a question about missing plugin files ends the import.
 */
#include "engine/files/MobileImport.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <utility>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/Rounding.h"
#include "Units/base/WindowTools.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/SongState.h"
#include "engine/files/MobileImportEffects.h"
#include "engine/files/MobileImportInfo.h"
#include "engine/files/MobileImportLinks.h"
#include "engine/files/MobileImportTexts.h"
#include "engine/files/ProjectFinishLinks.h"
#include "engine/files/StatePayloadStream.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateModel.h"
#include "engine/files/VNMobileFile.h"
#include "engine/files/VNMobileInstrument.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/vcl/MemIniFile.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t LevelUnity = 12800;    // channel volume and pan
constexpr int32_t NoteLevelUnity = 128;  // note velocity and pan
constexpr int32_t ParamUnity = 65536;    // plugin parameters
constexpr int32_t SetParamFlags = 49;
constexpr intptr_t PlugMsg_ExtraFileName = 18;
constexpr int32_t NotePitchCentre = 120;
constexpr uint32_t NoteCutResDefault = 0x80800000u;
constexpr int32_t ChannelPitchEventOfs = 4;
constexpr int32_t ChannelNoteIDOfs = 0x4000;
constexpr int32_t FirstBusTrack = 5;
constexpr int32_t LastChannelTarget = 99;
constexpr int32_t MasterSendTrack = 4;
constexpr int32_t SendsOnlyTrack = 3;
constexpr int32_t ReverbSendTrack = 3;
constexpr int32_t FileTicksPerQuarter = 48;

const std::u16string MobileDataFolder = u"Velvona Mobile/";

std::u16string MobileDataPath(const std::u16string& Name) { return GetSystemDataPath(MobileDataFolder + Name); }

// The folder with a trailing separator, or an empty string when the key cannot be opened, the
// value cannot be read or it is blank. LoadInstruments takes empty as no such folder.
std::u16string SharedDataFolder()
{
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CURRENT_USER);
    if (!Reg.OpenKeyReadOnly(u"Software\\Quorvane\\Shared\\Paths"))
        return {};
    try {
        std::u16string Folder = Reg.ReadString(u"Shared data");
        if (!Folder.empty())
            AddTrailingBackslash(Folder);
        return Folder;
    } catch (const ERegistryException&) {
        return {};
    }
}

// Keeps the separator, so a file name can be appended directly: "songs/a" gives "songs/". A bare
// name gives an empty string.
std::u16string FolderOf(const std::u16string& FileName)
{
    const size_t Slash = FileName.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? std::u16string() : FileName.substr(0, Slash + 1);
}

bool HasFolder(const std::u16string& FileName) { return FileName.find_first_of(u"/\\") != std::u16string::npos; }

// Mobile projects come from systems where the letter case of file names does not matter: Name
// becomes the file found whatever its case; false (Name kept) when there is none.
bool FindMobileFile(std::u16string& Name)
{
    std::u16string Found = FindFileIgnoringCase(Name);
    if (Found.empty())
        return false;
    Name = std::move(Found);
    return true;
}

// Components of 0 to 1 become bytes with red lowest, the TColor order: pure red is 0x0000FF, pure
// blue 0xFF0000.
int32_t TrackColor(const TVNMobileRGBColor& C)
{
    return ScaledLevel(C.red, 255, 255) | ScaledLevel(C.green, 255, 255) << 8 | ScaledLevel(C.blue, 255, 255) << 16;
}

// -1..+1 on 0..Unity.
int32_t PanLevel(double Pan, int32_t Unity) { return ScaledLevel((Pan + 1) / 2, Unity, Unity); }

// Values are fractions of 1, scaled to 0 to 65536. A channel or slot without a hosted plugin is
// left alone.
void SetPluginParams(TDSPPlugin& Plugin, const std::vector<TMobileEffectParam>& Params)
{
    if (!Plugin.BrivoPlug)
        return;
    for (const TMobileEffectParam& P : Params)
        Plugin.BrivoPlug->ProcessParam(P.Index, ScaledLevel(P.Value, ParamUnity, ParamUnity), SetParamFlags);
}

void CloseEditor(TDSPPlugin& Plugin)
{
    if (Plugin.IsEditorVisible())
        Plugin.ShowEditor(0);
}

// The state of one import. ImportMobileProject makes a new object for each call, so the initial
// values below are the starting state.
class TMobileImport {
public:
    TMobileImport(TStateModel& Model, TSongRecording& Recording, TMobileImportLinks& Links)
        : Model(Model), Song(Model.Song), Rack(Model.Rack), Recording(Recording), Links(Links)
    {
    }

    void Run(const std::u16string& FileName);

private:
    void LoadInstruments(const std::u16string& FileName);
    void ReadSong(const std::u16string& FileName);
    bool ImportTrack(int32_t Index, const TVNMobileTrack& Track);
    void ChooseSampleFiles(const TVNMobileTrack& Track, const TVNMobileInstrument& Instrument, std::u16string& L,
                           std::u16string& X);
    void LoadChannelFiles(TPublicChannel& Chan, const TVNMobileTrack& Track, const std::u16string& L,
                          const std::u16string& X);
    void SetChannelLevels(TPublicChannel& Chan, int32_t Index, const TVNMobileTrack& Track);
    void ImportNotes(TPublicChannel& Chan, const TVNMobileTrack& Track);
    void ApplyInfoFile(TPublicChannel& Chan, const std::u16string& L, const TVNMobileTrack& Track);
    void PlacePatternClip(int32_t PatNum, const TPublicChannel* Chan);
    void ImportEffects();
    void ImportAutomation();
    void SetSongSettings(const std::u16string& FileName);
    void Refresh();
    void AskForMissingFiles();
    void TakeMissingPluginNames();
    int32_t FileTicks(int64_t Ticks) const;

    TStateModel& Model;
    TSongState& Song;
    TChannelRack& Rack;
    TSongRecording& Recording;
    TMobileImportLinks& Links;
    TVNMobileFileReader Reader;
    // Channel names handed out so far, which keeps two tracks with the same instrument apart.
    std::set<std::u16string> GivenNames;
    // The pattern the next track fills, also its index in the playlist track table. Starts at 1
    // and grows only when a track was really imported.
    int32_t CurPat = 1;
    // The plugin of the last type 5 effect loaded; null means there is nothing to automate.
    TDSPPlugin* FilterTarget = nullptr;
    std::vector<std::u16string> Missing;
    // FileTicks divides by this, so it must never be 0.
    int32_t FileTicksPerQuarterNote = FileTicksPerQuarter;
};

void TMobileImport::Run(const std::u16string& FileName)
{
    Links.StopPlayback();
    // On cancel the import ends before any lock is taken or file read; only playback has been
    // stopped.
    if (Links.NewProject(MobileDataPath(u"song.vnp"), Model) == NewProjectCancelled)
        return;
    Links.ShowHint(u"Processing file...");
    FilterTarget = nullptr;
    // Must come before ReadSong: ImportTrack skips a track whose instrument ID is not in the list.
    LoadInstruments(FileName);

    // Re-entrant: the channel and mixer operations below take it again.
    TMixResources& Mix = Rack.Hosting.Mix;
    // Refresh gives the lock back, so a return added between here and that call would leave it
    // held. When the file cannot be read, ReadSong comes back normally and Refresh still runs.
    Mix.EnterMixLock();
    {
        TPICriticalSectionLock Notes(Song.NotesLock);
        Song.SongPlaylist.Clear();
    }
    ReadSong(FileName);
    GivenNames.clear();
    Refresh(); // leaves the mixer lock
    AskForMissingFiles();
}

// Fills the shared list from the project's own folder, then the mobile data folder, then the
// shared data folder if the registry names one that exists.
void TMobileImport::LoadInstruments(const std::u16string& FileName)
{
    TVNMobileInstrumentList& Instruments = MobileInstruments();
    Instruments.LoadFromPath(FolderOf(FileName), false);
    Instruments.LoadFromPath(FindPathIgnoringCase(MobileDataPath(u"Instruments/")), true);
    const std::u16string Shared = SharedDataFolder();
    if (!Shared.empty() && DirExists(Shared))
        Instruments.LoadFromPath(FindPathIgnoringCase(Shared + u"Velvona Mobile Samples/"), true);
}

void TMobileImport::ReadSong(const std::u16string& FileName)
{
    BeginBusyCursor();
    if (!Reader.LoadFromFile(FileName)) {
        HintMessageBox(MobileImportErrorText(), MobileImportErrorFlags);
        // Each way out has to end the busy cursor begun above.
        EndBusyCursor();
        return;
    }
    // The file's ticks per quarter. The reader's factor is 48 / R, so R is 48 divided by it.
    FileTicksPerQuarterNote = std::max<int32_t>(1, int32_t(Round(FileTicksPerQuarter / Reader.ResolutionFactor())));
    // The tempo is kept in thousandths of a beat: 120 is stored as 120000.
    Song.ProjectTempo = Reader.Tempo() * 1000;
    Song.SetProjectTempo(Reader.Tempo(), true);
    Links.SetTempoControl(Reader.Tempo() * 1000);
    Links.SetMetronomeButton(Reader.Metronome().EnabledAtPlay);
    CurPat = 1;
    // Each imported track takes a playlist track of its own; past the last one the rest go.
    for (int32_t I = 0; I < Reader.TrackCount() && CurPat <= LastPLTrack; ++I)
        ImportTrack(I, *Reader.Tracks(I));
    ImportEffects();
    ImportAutomation();
    SetSongSettings(FileName);
    EndBusyCursor();
}

// A track with an unknown instrument is left out and CurPat does not move, so the patterns stay
// consecutive: if the middle one of three tracks is skipped, the others get patterns 1 and 2.
bool TMobileImport::ImportTrack(int32_t Index, const TVNMobileTrack& Track)
{
    const TVNMobileInstrument* Instrument = MobileInstruments().ItemFromID(uint32_t(Track.FInstrumentID));
    if (!Instrument)
        return false;
    std::u16string L, X;
    ChooseSampleFiles(Track, *Instrument, L, X);

    // Channels the template project brought along are used first, by track index; new ones are
    // inserted once those run out.
    TPublicChannel& Chan = Index < Rack.ChanList.Count() ? *Rack.ChanList.GetChannel(Index)
                                                         : InsertChannel(Rack, InsertAfterShownGroup, true);
    // FindMobileFile also corrects the letter case in L. A bare name that is not found is still
    // passed on, leaving it to the sample loader to locate; a full path that is not found loads
    // nothing.
    if (FindMobileFile(L) || (!L.empty() && !HasFolder(L)))
        LoadChannelFiles(Chan, Track, L, X);

    for (int32_t C = 0; C < Rack.ChanList.Count(); ++C)
        Rack.ChanList.GetChannel(C)->Selected = C == Chan.ChanIndex;
    const std::u16string Name = UniqueHashName(AnsiToUnicode(Instrument->Name),
                                               [&](const std::u16string& N) { return GivenNames.count(N) > 0; });
    GivenNames.insert(Name);
    Chan.SetName(Name);
    Chan.SetColor(TrackColor(Track.FColor));
    SetChannelLevels(Chan, Index, Track);

    ImportNotes(Chan, Track);
    // Needs the plugin that LoadChannelFiles brought in, so it must stay behind that call.
    ApplyInfoFile(Chan, L, Track);
    Chan.UpdateLevels();
    Chan.AfterLoaded();

    PlacePatternClip(CurPat, &Chan);
    ++CurPat;
    return true;
}

// L receives the file to load into the channel, X an extra file to pass to its plugin. A track of
// type 2 names its own sound; for others the instrument's .bst is tried first, then .instr and
// .KMP. If nothing is found, X is empty and L keeps the last name tried, which ImportTrack checks
// again.
void TMobileImport::ChooseSampleFiles(const TVNMobileTrack& Track, const TVNMobileInstrument& Instrument,
                                      std::u16string& L, std::u16string& X)
{
    if (Track.FTrackType == 2) {
        L = Track.FSoundFilename;
        return;
    }
    const std::u16string Base = Utf8ToUtf16(Instrument.FilePath + Instrument.Filename);
    L = Base + u".bst";
    if (FindMobileFile(L))
        return;
    for (const char16_t* Ext : {u".instr", u".KMP"})
        if (X = Base + Ext; FindMobileFile(X)) {
            // An .instr or .KMP file is not loaded into the channel itself: this state file is,
            // and its plugin is then given the name in X.
            L = MobileDataPath(u"Kelmora.bst");
            if (FindMobileFile(L))
                return;
        }
    // The loop leaves its last attempt in X, which must not reach the plugin.
    X.clear();
}

void TMobileImport::LoadChannelFiles(TPublicChannel& Chan, const TVNMobileTrack& Track, const std::u16string& L,
                                     const std::u16string& X)
{
    Model.Engine.LoadChannelSample(Chan, L);
    CloseEditor(Chan);
    // Tested only after the load, since the load can change which plugin the channel hosts.
    if (Chan.BrivoPlug) {
        if (SafeFileExists(X)) {
            // A named string, because the plugin is handed a bare pointer that must stay valid
            // during the call.
            const std::string Name = UnicodeToAnsi(X);
            Chan.BrivoPlug->Dispatcher(PlugMsg_ExtraFileName, 0, intptr_t(Name.c_str()));
        }
        // The track's own synth data is restored after the extra file has been passed, so the
        // saved settings apply to the plugin with that file already named.
        if (!Track.FSynthData.empty()) {
            TPayloadStream State(Track.FSynthData.data(), int64_t(Track.FSynthData.size()));
            TPluginStreamFace Face(State);
            Chan.BrivoPlug->SaveRestoreState(&Face, false);
        }
    }
    TakeMissingPluginNames();
}

void TMobileImport::SetChannelLevels(TPublicChannel& Chan, int32_t Index, const TVNMobileTrack& Track)
{
    Chan.IntLevels.Vol = ScaledLevel(Track.FVolume, LevelUnity, LevelUnity);
    Chan.IntLevels.Pan = PanLevel(Track.FPan, LevelUnity);
    // Set as a load does: the button's click would record a tweak.
    Chan.ChanEnabled = !Track.FMute;
    Chan.MuteBtnDown = Chan.ChanEnabled;

    // Mixer track 4 unless the routing says otherwise; sends only goes to 3. Tracks routed to
    // inserts each get their own mixer track: index 0 goes to 5 and index 94 to 99, which later
    // ones share.
    int32_t Target = MasterSendTrack;
    if (Track.FEffectRouting == TVNMobileTrackEffectRouting::routeToSendsOnly)
        Target = SendsOnlyTrack;
    else if (Track.FEffectRouting == TVNMobileTrackEffectRouting::routeToInserts)
        Target = std::min(Index + FirstBusTrack, LastChannelTarget);
    Chan.SetTargetFXTrack(Target);
    // Only insert tracks get the extra send to track 3; the fixed targets 3 and 4 go without it.
    if (Target >= FirstBusTrack) {
        TFXRouteSend& Send = Rack.Hosting.FXTracks[Target].RouteSends[ReverbSendTrack];
        Send.Vol_I = FXUnityLevel;
        Send.Active = true;
    }
}

// Rescales file ticks to the project's resolution, rounding down. At 48 file ticks a quarter and a
// PPQ of 96, 24 becomes 24 * 96 / 48 = 48. The product is formed in 64 bits and a result too large
// for 32 is capped.
int32_t TMobileImport::FileTicks(int64_t Ticks) const
{
    const int64_t Project = Ticks * Song.PPQ / FileTicksPerQuarterNote;
    return int32_t(std::min<int64_t>(Project, INT32_MAX));
}

void TMobileImport::ImportNotes(TPublicChannel& Chan, const TVNMobileTrack& Track)
{
    TNoteRecChannel& Notes = Model.Patterns.GetPatNoteRecChan(CurPat, false);
    TCtrlRecChannel& Ctrl = Model.Patterns.GetPatCtrlRecChan(CurPat, false);
    TPICriticalSectionLock Lock(Song.NotesLock);
    // Removes the notes the pattern already has for this channel, at any time, so that only the
    // imported ones remain.
    Notes.DeleteEventsFromTo(Chan.RECEventID, Chan.RECEventID + ChannelEventIDRange - 1, INT32_MIN, INT32_MAX);
    for (const TVNMobileTrackNote& N : Track.FNotes) {
        // The first step channel with the note's key decides; without one the factor stays 1 and
        // the pan centred.
        double VelocityFactor = 1, StepPan = 0;
        for (const TVNMobileStepChannel& Step : Track.FStepChannels)
            if (Step.Key == N.Key) {
                VelocityFactor = Step.Volume;
                StepPan = Step.Pan;
                break;
            }
        const int32_t Velocity = ScaledLevel(N.Velocity * VelocityFactor, 1, NoteLevelUnity);
        // Pan sits in the low byte, velocity in the next, and the default fills the upper two.
        // Velocity 100 with centred pan (64) gives 0x80806440.
        const uint32_t Levels = NoteCutResDefault | uint32_t(Velocity) << 8 | uint32_t(PanLevel(StepPan, NoteLevelUnity));
        const int32_t Time = FileTicks(N.Pos);
        // Puts the channel pitch back to 0 where each note starts, so that a bend from an earlier
        // note does not carry over. The note's own pitch events are added after it.
        Ctrl.AddEventAtTime(Time, Chan.RECEventID + ChannelPitchEventOfs, 0);
        Notes.AddNoteEvent(Time, Chan.RECEventID + ChannelNoteIDOfs, FileTicks(N.Length), N.Key, NotePitchCentre, Levels);
        // Positions count from the note's start. The centre 8192 gives 0, and 12288 gives 4096 /
        // 8192 * 2400 = 1200.
        for (const TVNMobilePitchEvent& P : N.PitchEvents)
            Ctrl.AddEventAtTime(FileTicks(int64_t(N.Pos) + P.pos), Chan.RECEventID + ChannelPitchEventOfs,
                                int32_t(Round((P.pitch - 8192) / 8192.0 * 2400)));
    }
}

void TMobileImport::ApplyInfoFile(TPublicChannel& Chan, const std::u16string& L, const TVNMobileTrack& Track)
{
    if (!Chan.IsNative())
        return;
    // An info file beside the loaded file wins over the general one named after the plugin's UID.
    // With neither, the plugin keeps its parameters.
    std::u16string MapName = ReplaceFileExt(L, u".info");
    if (!FindMobileFile(MapName))
        MapName = MobileDataPath(Chan.GetUID() + u".info");
    if (!FindMobileFile(MapName))
        return;
    SetPluginParams(Chan, InfoFileParams(TMemIniFile(MapName), Track.FAttackDuration, Track.FReleaseDuration));
}

// Puts a clip of the pattern at the start of the song, on a playlist track of its own. Chan is
// null for the automation pattern, whose playlist track keeps its name and colour.
void TMobileImport::PlacePatternClip(int32_t PatNum, const TPublicChannel* Chan)
{
    // The pattern number goes in the upper 16 bits: pattern 3 adds 0x30000.
    const int32_t ItemID = PatternItemBaseID + PLClipItem + (PatNum << 16);
    Recording.InitAutomationEvent(ItemID, -1);
    TPLEvent Item{};
    Item.Time = 0;
    Item.ID = ItemID;
    Song.SongPlaylist.InitEvent(&Item);
    // Clips count playlist tracks from the other end than PLTrackTable does: pattern 1 has NoteNum
    // LastPLTrack - 1 here but entry 1 in the table below.
    Item.NoteNum = int16_t(LastPLTrack - PatNum);
    // The length is looked up from the item, so its ID must be set by now, and the pattern must
    // already hold its events.
    Item.Length = Model.Patterns.Links.GetPLClipLength(Item);
    {
        TPICriticalSectionLock Lock(Song.NotesLock);
        Song.SongPlaylist.InsertTimedEvent(&Item);
    }
    Links.AfterEdition();
    TPLTrackInfo& PLTrack = Song.PLTrackTable[size_t(PatNum)];
    if (Chan) {
        PLTrack.Name = Chan->GetValidName(0);
        PLTrack.Color = Chan->Color;
    }
    PLTrack.ClipLock = true;
    PLTrack.IconIndex = 0;
}

// Effects that are switched off, have no target track or have no state file are passed over. For
// the rest the state file brings in the plugin, and the effect's own values are then set on top.
void TMobileImport::ImportEffects()
{
    for (int32_t I = 0; I < Reader.EffectCount(); ++I) {
        const TVNMEffect& Effect = *Reader.Effects(I);
        if (!Effect.Enabled)
            continue;
        const int32_t Track = MobileEffectTargetTrack(Effect);
        std::u16string StateFile = MobileDataPath(u"Effects/" + MobileEffectStateName(Effect) + u".bst");
        if (Track == NoMobileEffectTrack || !FindMobileFile(StateFile))
            continue;
        Links.LoadFXTrackState(Model, Track, StateFile);
        TakeMissingPluginNames();
        // The state was just loaded into this track, so the plugin in its last slot is taken as
        // the new one.
        TDSPPlugin* Plugin = Links.LastSlotPlugin(Model, Track);
        if (!Plugin)
            continue;
        CloseEditor(*Plugin);
        SetPluginParams(*Plugin, MobileEffectParams(Effect));
        // With several effects of this type the last one receives the automation.
        if (Effect.EffectType() == 5)
            FilterTarget = Plugin;
    }
}

void TMobileImport::ImportAutomation()
{
    // The clip needs a playlist track of its own too.
    if (!FilterTarget || CurPat > LastPLTrack)
        return;
    // CurPat is now one past the last imported track. All automation tracks of kind 0 share this
    // one pattern and its single clip.
    TCtrlRecChannel& Ctrl = Model.Patterns.GetPatCtrlRecChan(CurPat, false);
    // Frequency is written to the plugin's first event ID and resonance to the one after it.
    const int32_t ID = FilterTarget->GetRECEventID_Plugin();
    bool Any = false;
    for (int32_t T = 0; T < Reader.AutomationTrackCount(); ++T) {
        const TVNMobileAutomationTrack& Track = *Reader.AutomationTracks(T);
        if (Track.FKind != 0)
            continue;
        TPICriticalSectionLock Lock(Song.NotesLock);
        for (const TVNMobileFilterEvent& E : Track.FEvents) {
            const int32_t Time = FileTicks(E.Position);
            Ctrl.AddEventAtTime(Time, ID, ScaledLevel(E.frequency, ParamUnity, ParamUnity));
            Ctrl.AddEventAtTime(Time, ID + 1, ScaledLevel(E.resonance, ParamUnity, ParamUnity));
        }
        Any = true;
    }
    // Called outside the loop, where the notes lock has been released; PlacePatternClip takes it
    // itself.
    if (Any)
        PlacePatternClip(CurPat, nullptr);
}

void TMobileImport::SetSongSettings(const std::u16string& FileName)
{
    TProjectInfoTexts& Info = Model.Settings.Info;
    Info.Title = ExtractFileNameNoExt(FileName);
    Info.Comments.clear();
    Info.URL.clear();

    Song.BeatsPerBar = std::max<int32_t>(1, Reader.SignatureNumerator());
    if (Model.Finish)
        Model.Finish->ShowTimeSignature(Song.BeatsPerBar, Song.StepsPerBeat);
    const std::vector<std::u16string> Choices = Links.PPQChoices();
    auto ValueAt = [&](size_t I) { return I < Choices.size() ? StrToIntDef(Choices[I], INT32_MAX) : INT32_MAX; };
    // Takes the choice nearest to the file's resolution, which relies on Choices being in
    // ascending order. V is a choice, W the next, and the file value must lie below their
    // midpoint: with 48, 72 and 96, a value of 55 takes 48 (midpoint 60), while 60 itself goes on
    // to 72. The last choice has INT32_MAX as its neighbour and so takes everything above. An
    // entry that is not a number also reads as INT32_MAX and is never set.
    for (size_t I = 0; I < Choices.size(); ++I) {
        const int64_t V = ValueAt(I), W = ValueAt(I + 1);
        if (FileTicksPerQuarterNote < V + (W - V) / 2) {
            if (V != INT32_MAX && Song.SetProjectPPQ(int32_t(V)))
                Links.SelectPPQChoice(int32_t(I));
            break;
        }
    }
}

void TMobileImport::Refresh()
{
    for (int32_t C = 0; C < Rack.ChanList.Count(); ++C) {
        TPublicChannel& Chan = *Rack.ChanList.GetChannel(C);
        Chan.UpdateLevels();
        Chan.UpdateTimes();
    }
    TProjectFinishLinks* Finish = Model.Finish;
    if (Finish)
        Finish->ApplyPatternSongMode();
    // Ends the lock that Run took. Channel levels and times are updated before this point, the
    // windows after it.
    Rack.Hosting.Mix.LeaveMixLock();

    Song.CurPatNum = 1;
    Model.MainWindow.SelectPattern(1);
    if (Finish) {
        Finish->RepaintWindows();
        Finish->ArrangeChannelRack();
    }
    // Comes after the edits, which would otherwise leave the new project marked as changed.
    Links.ClearProjectChanged();
    Model.MainWindow.WorkStart = Model.MainWindow.Now();
    if (Finish)
        Finish->RefreshEditor();
    Song.SongPos = 0;
    if (Finish)
        Finish->ResetPlayPosition();
    // Replaces the selection ImportTrack left, which is the channel imported last.
    for (int32_t C = 0; C < Rack.ChanList.Count(); ++C)
        Rack.ChanList.GetChannel(C)->Selected = C == 0;
    if (Finish && Rack.ChanList.Count() > 0)
        Finish->SelectOnlyChannel(*Rack.ChanList.GetChannel(0));
    Song.SongMode = true;
    Links.RefreshProjectWindows();
}

// Runs after Refresh, so the mixer lock is not held while the question waits for an answer.
void TMobileImport::AskForMissingFiles()
{
    if (Missing.empty())
        return;
    if (HintMessageBox(MobileMissingFilesText(Missing), MobileMissingFilesFlags) == AnswerYes && Model.Finish)
        Model.Finish->FindMissingSamplesOnline(Missing);
    Missing.clear();
}

// The host's list is only read here, not emptied, so names from an earlier load can turn up again;
// the search keeps each one once.
void TMobileImport::TakeMissingPluginNames()
{
    const TStringList& Names = Rack.Hosting.MissingPluginFileList;
    for (int32_t I = 0; I < Names.Count(); ++I)
        if (std::find(Missing.begin(), Missing.end(), Names.Strings(I)) == Missing.end())
            Missing.push_back(Names.Strings(I));
}

} // namespace

TVNMobileInstrumentList& MobileInstruments()
{
    // Created at the first call and kept until the program ends, so later imports load into the
    // same list.
    static TVNMobileInstrumentList Instruments;
    return Instruments;
}

void ImportMobileProject(const std::u16string& FileName, TStateModel& Model, TSongRecording& Recording,
                         TMobileImportLinks& Links)
{
    // The temporary lives until Run returns, so the references it holds need to be valid only for
    // this call.
    TMobileImport(Model, Recording, Links).Run(FileName);
}
