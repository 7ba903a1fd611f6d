/*
 * Loads a state stream into the model: the header decides whether the stream suits the request,
 * then events are read one by one and handed to the channel, song or engine handlers, and a
 * finishing step follows if none of them stopped the reading. TStateReadContext carries what the
 * handlers share, while the globals keep the outcome of the last load for callers. A project load
 * clears the model first, so a failed one is followed by the empty project instead of a half-read
 * song.
 */
#include "engine/files/StateReader.h"

#include <algorithm>
#include <string>

#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/SysTools.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongPatterns.h"
#include "engine/files/ProjectFinish.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateSongEvents.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/vcl/Classes.h"

// Set from each header that is read, and overwritten by the plugin event reader when a state
// belongs elsewhere.
int32_t LastStateFormat = 0;
int32_t LoadedVersion = 0;
int32_t FilePPQ = 0;
int32_t LastLoadError = 0;
bool StateLoading = false;

namespace {

constexpr uint16_t ProjectPPQMark = 16; // a header PPQ that stands for the project's
constexpr uint32_t LoadScanScope = ScanProjectData | ScanSecondLinkIDs;
constexpr int32_t FXTrackPanelRefreshFlags = EV_Write | EV_UpdateControl;

const char16_t InvalidDataText[] =
    u"Warning|This project contains invalid data and may cause the program to crash.\r\r"
    u"Do you want to close Velvona now?";

// Everything a project holds back to a new project's state.
void ClearProjectModel(TStateModel& M)
{
    TSongState& Song = M.Song;
    for (int32_t P = 1; P <= LastPatNum; ++P)
        M.Patterns.ClearPattern(P);
    Song.SongPlaylist.Clear();
    Song.SongMarkers.Clear();
    Song.GlobalCtrlEvents.Clear();
    for (int32_t T = 1; T <= LastPLTrack; ++T)
        Song.PLTrackTable[size_t(T)].Reset(T);
    Song.BeatsPerBar = 4;
    Song.StepsPerBeat = 4;
    Song.StepsPerBar = 16;
    (void)Song.SetProjectPPQ(Song.PPQ);
    // ProjectTempo counts thousandths of a BPM, so 140000 and the 140 passed below are the same
    // tempo.
    Song.ProjectTempo = 140000;
    Song.SetProjectTempo(140, false);
    Song.SetSwing(0);
    Song.SongMode = false;
    Song.CurPatNum = 1;
    M.Rack.SetMasterPitch(0);
    M.Engine.ClearChannels(M.Rack);
    M.Rack.ShownFilterGroup = AllFilterGroups;
    M.Controllers.ClearRemoteControlLists();
    M.Editor.SelFromTo(-1, -1);
    M.Settings.Info = {};
    M.Settings.ShowInfo = false;
    M.Settings.TruncateClipNotes = false;
    M.Settings.PanLaw = 0;
    M.MainWindow.ResetProject();
}

// Loads the empty project file, or clears the model when there is none or it fails. The static
// flag ends the recursion: if that file is damaged, its own load calls this function again, which
// then goes straight to clearing.
void LoadEmptyProject(TStateModel& M)
{
    static bool LoadingEmpty = false;
    const std::u16string Name = EmptyProjectFileName();
    if (!LoadingEmpty && !Name.empty() && SafeFileExists(Name)) {
        // The nested load resets LastLoadError, so the error that led here is kept and put back
        // for the caller.
        const int32_t Error = LastLoadError;
        LoadingEmpty = true;
        const int32_t Result = LoadStateFile(Name, sfProject, {}, M);
        LoadingEmpty = false;
        const bool Loaded = Result == StateLoadOK && LastLoadError == LoadErrorNone;
        LastLoadError = Error;
        if (Loaded)
            return;
    }
    ClearProjectModel(M);
}

class TStateLoad {
public:
    explicit TStateLoad(TStateReadContext& C) : C(C), M(C.Model) {}

    void Run()
    {
        Prepare();
        const bool Complete = ReadEvents();
        // These switches and the scan scope go back even after a read that stopped early; only
        // Finish depends on a complete one.
        M.Editor.SetRecalcEnabled(true);
        M.Controllers.SetLinkRemovalOnPluginClose(true);
        if (Complete)
            Finish();
        M.Song.Scan.ScanScope = NormalScanScope;
    }

private:
    void Prepare()
    {
        if (C.Format == sfProject) {
            (void)M.Song.SetProjectPPQ(FilePPQ);
            // Read back from the song, so that the file's PPQ agrees with the one the song now
            // holds.
            FilePPQ = M.Song.PPQ;
            M.Controllers.SilenceGenericOutputs();
            ClearProjectModel(M);
            M.Editor.SetRecalcEnabled(false);
            M.Controllers.SetLinkRemovalOnPluginClose(false);
            M.Song.Scan.ScanScope = LoadScanScope;
        } else {
            M.Controllers.SetLinkRemovalOnPluginClose(true);
        }
        if (C.Format == sfFXTrack)
            ResetTargetFXTrack();
        // Copied only now, because the project branch above may have changed the global.
        C.FilePPQ = FilePPQ;
        C.CurFXTrack = C.Format == sfFXTrack ? C.Target.FXTrack : 0;
        C.RackHeight = M.MainWindow.RackHeight();
        M.Engine.PrepareLoad(C);
    }

    // What a mixer-track state leaves out goes back to the defaults.
    void ResetTargetFXTrack()
    {
        const int32_t Track = C.Target.FXTrack;
        if (Track < 0 || Track >= FXTrackCount)
            return;
        if (M.Mixer)
            M.Mixer->ResetFXTrack(Track);
        M.MainWindow.UpdateFXTrackPanel(Track, FXTrackPanelRefreshFlags);
    }

    // False when reading stopped before the end.
    bool ReadEvents()
    {
        TStreamFrameReader& R = C.Reader;
        for (;;) {
            const TFrameItem Item = R.Next();
            if (Item == TFrameItem::End) {
                // With a goal of 500 bytes and only 420 in the buffer the flag is set, yet the
                // result is still true, so what was read gets finished.
                C.EndedBeforeDataLength = R.GoalPos > R.DataBufferSize;
                return true;
            }
            if (Item == TFrameItem::CutShort) {
                C.LoadError = LoadErrorBadSize;
                return false;
            }
            if (!IsAcceptedEventID(R.ItemID)) {
                C.LoadError = LoadErrorBadID;
                return false;
            }
            // Channel events are handled here because they move the current channel that later
            // events refer to; what is not a song event goes to the engine.
            const TEventResult Result = R.ItemID == ID_NewChan ? ReadNewChan()
                                        : IsSongEventID(R.ItemID) ? ReadSongEvent(C)
                                                                  : M.Engine.ReadEvent(C);
            if (Result == TEventResult::BadSize)
                C.LoadError = LoadErrorBadSize;
            // Stop ends the reading as well, but sets no error here: a handler that wants one
            // reported must store it in the context itself.
            if (Result != TEventResult::Done)
                return false;
        }
    }

    // Makes the addressed channel current. In a channel state the first such event means the
    // target and each later one adds a child to its layer list; elsewhere the index selects or
    // appends a rack channel.
    TEventResult ReadNewChan()
    {
        TChannelRack& Rack = M.Rack;
        const int32_t Index = int32_t(C.Reader.ItemData);
        if (C.Format == sfProject)
            M.MainWindow.ShowProjectInfo();
        if (C.Format == sfChannel) {
            TPublicChannel* Target = C.Target.Channel;
            if (!Target)
                return TEventResult::Stop;
            if (!C.CurChannel) {
                C.CurChannel = Target;
            } else {
                // A layer's child follows its layer.
                if (Rack.ChanList.IndexOf(Target) < 0)
                    return TEventResult::Stop;
                TPublicChannel& Child = M.Engine.InsertChannel(Rack);
                Target->LayerList.push_back(&Child);
                C.CurChannel = &Child;
            }
            C.CurChannel->SetDefaults();
        } else {
            // Channels are written in rack order: an index past the next new channel is damage,
            // which would otherwise make that many channels.
            if (Index > Rack.ChanList.Count())
                return TEventResult::BadSize;
            // With three channels in the rack, index 2 selects the last one, 3 appends a fourth
            // and 4 was refused above.
            if (Index == Rack.ChanList.Count())
                M.Engine.InsertChannel(Rack);
            C.CurChannel = Rack.ChanList.GetChannel(Index);
        }
        C.ChanEnvelopeCount = C.ChanTrackLevelsCount = 0;
        C.MissingSample = false;
        // Without this, a state event that has no plugin record before it would be restored into
        // the previous channel's plugin. Names and colours go to the channel itself until a record
        // redirects them.
        C.CurPlugin = nullptr;
        C.NameTarget = C.CurChannel;
        return TEventResult::Done;
    }

    void Finish()
    {
        switch (C.Format) {
        case sfProject:
            M.Engine.FinishLoad(C);
            FinishProjectLoad(C);
            break;
        case sfChannel:
        case sfPlugin:
            // For these two formats the collected values are applied before the engine finishes;
            // the other cases leave them to the calls made there.
            ApplyInitValues(C.InitValues);
            M.Engine.FinishLoad(C);
            break;
        case sfFXTrack:
            M.Engine.FinishLoad(C);
            break;
        case sfNoteEvents:
        case sfCtrlEvents:
            break;
        }
    }

    TStateReadContext& C;
    TStateModel& M;
};

// For the event-id layer and for the plugin slots (which then keep the names of missing files).
struct TLoadingFlag {
    explicit TLoadingFlag(TPluginSongState& Plugins) : Plugins(Plugins)
    {
        StateLoading = true;
        Plugins.Loading = true;
    }
    // Runs during an exception too, so a load that throws does not leave the program marked as
    // loading. The flags become false rather than their former values, so these objects must not
    // be nested.
    ~TLoadingFlag()
    {
        StateLoading = false;
        Plugins.Loading = false;
    }
    TPluginSongState& Plugins;
};

} // namespace

// Empty while the program folder is not known, which LoadEmptyProject takes as having no file.
std::u16string EmptyProjectFileName()
{
    return ProgramFolder.empty() ? std::u16string() : ProgramFolder + u"Data/System/Empty.vnp";
}

int32_t LoadStateFromStream(TStream& Stream, TStreamFormat Format, const TStateTarget& Target, TStateModel& Model)
{
    ResetFPU();
    ResetMXCSR();
    LastLoadError = LoadErrorNone;
    int32_t Error = LoadErrorNone;
    int32_t Result = StateLoadOK;
    bool EndedEarly = false;
    {
        // The block ends the reader and context before the question box and before the empty
        // project is loaded; the values needed afterwards are copied out.
        TStreamFrameReader R(Stream);
        if (!R.ReadHeaderChunk())
            return StateNotAStream;
        LastStateFormat = R.Format;
        // The one accepted difference is a plugin state loaded into a channel. The context then
        // still gets the requested format, so the plugin reader treats it as a channel load.
        if (R.Format != Format && !(R.Format == sfPlugin && Format == sfChannel)) {
            Model.Settings.AppendDebugLogLine("Project format is not compatible with target, aborting");
            return StateFormatMismatch;
        }
        FilePPQ = R.PPQ == ProjectPPQMark ? Model.Song.PPQ : R.PPQ;
        if (!R.EnterDataChunk())
            return StateNotAStream;
        TStateReadContext Context(Model, R, Format, Target);
        Model.Rack.Hosting.MissingPluginWarnedList.Clear();
        Model.Rack.Hosting.MissingPluginFileList.Clear();
        {
            TLoadingFlag Loading(Model.Rack.Hosting.Song);
            TStateLoad(Context).Run();
        }
        Error = Context.LoadError;
        EndedEarly = Context.EndedBeforeDataLength;
        Result = Context.Result;
        LastLoadError = Error;
        Model.Settings.AppendDebugLogLine("---");
    }
    // A version the user declined is left out here, as that choice is no sign of damage.
    if (Error == LoadErrorBadSize || Error == LoadErrorBadID || EndedEarly) {
        if (HintMessageBox(InvalidDataText, QuestionBoxFlags) == AnswerYes)
            Model.MainWindow.CloseMainWindow();
    }
    // Other formats keep what was read before the error. A project that merely ended early has no
    // error code and stays loaded.
    if (Error != LoadErrorNone && Format == sfProject)
        LoadEmptyProject(Model);
    return Result;
}

int32_t LoadStateFile(const std::u16string& FileName, TStreamFormat Format, const TStateTarget& Target,
                      TStateModel& Model)
{
    // Covers opening as well as loading, so a missing file and an exception from a handler give
    // the same result.
    try {
        TFileStream File(FileName, fmOpenRead);
        return LoadStateFromStream(File, Format, Target, Model);
    } catch (...) {
        return StateLoadException;
    }
}

// Reads the header only, which moves the stream; a caller that goes on to load must rewind it.
// LastStateFormat is updated even when the formats differ.
bool CheckStateHeader(TStream& Stream, TStreamFormat Format)
{
    TStreamFrameReader R(Stream);
    if (!R.ReadHeaderChunk())
        return false;
    LastStateFormat = R.Format;
    return R.Format == Format;
}

bool IsStateFileOfFormat(const std::u16string& FileName, TStreamFormat Format)
{
    try {
        TFileStream File(FileName, fmOpenRead);
        return CheckStateHeader(File, Format);
    } catch (...) {
        return false;
    }
}
