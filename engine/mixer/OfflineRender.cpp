/*
 * Renders the song into files by taking the mix engine away from the audio device for a while.
 * StartRendering opens the outputs, lets PrepareEngine save the live settings and put the render's
 * in place, and starts a thread. RenderBlock mixes one block per call and returns false once the
 * render state is negative. RenderThreadDone then hands over to the GUI thread, where EndRendering
 * finishes the files and RestoreEngine puts the saved settings back. Both threads share the
 * engine's state, which is changed under MixLock.
 */
#include "engine/mixer/OfflineRender.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ParallelFileStream.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/files/MIDIFileEvents.h"
#include "Units/audio/OggFiles.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixRoutineLinks.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/RenderFileOgg.h"
#include "engine/mixer/RenderThread.h"
#include "engine/mixer/RenderTrackFiles.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "platform/vcl/Synchronize.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/ExecutionState.h"
#include "platform/win/PriorityClass.h"

#include <algorithm>

namespace {

constexpr uint32_t RenderWarningIcon = 0x30;
constexpr int32_t RenderSynced = 3;
constexpr int32_t RenderQualityFlags = 17, RenderQualityFlagsHQ = 19;
constexpr char16_t NoMIDIOutWarning[] =
    u"Внимание|Ваш проект не имеет канал, который может выводить MIDI-сообщения.\rПолученный MIDI файл, вероятно "
    u"будет пустым.\r\rСмотрите |Утилиты>Макрос>Подготовка для экспорта в MIDI| экспортировать текущий проект как "
    u"MIDI-файл.";

// Name made unique among the names this render has used: "_2", "_3", ...
std::u16string UniqueRenderName(std::vector<std::u16string>& Used, const std::u16string& Name)
{
    // SameText ignores case, as Windows file names do, so "drums" after "Drums" counts as taken.
    auto Taken = [&](const std::u16string& N) {
        return std::any_of(Used.begin(), Used.end(), [&](const std::u16string& U) { return SameText(U, N); });
    };
    std::u16string Result = Name;
    // The number is put on the original name each time: a third "Drums" becomes "Drums_3", not
    // "Drums_2_3".
    for (int32_t N = 2; Taken(Result); ++N)
        Result = Name + u"_" + Utf8ToUtf16(std::to_string(N));
    Used.push_back(Result);
    return Result;
}

} // namespace

TOfflineRender::TOfflineRender(TMixRoutine& Routine, TMixerTracks& Mixer, TFXTrackRecording& Recording,
                               TDelayCompensation& Delays, TAudioOutput& Output, TChannelRack& Channels,
                               TRenderLinks& Links)
    : FRoutine(Routine), FMixer(Mixer), FRecording(Recording), FDelays(Delays), FOutput(Output),
      FChannels(Channels), FLinks(Links), FTrackFiles(std::make_unique<TRenderTrackFiles>(Mixer, Recording)),
      FOldMixProcs(FXTrackCount)
{
    for (int32_t I = 0; I < FXTrackCount; ++I)
        FDithers.push_back(std::make_unique<TTrackDither>(uint32_t(I + 1)));
}

// The thread works on this object by reference, so it has to be gone before the members are.
TOfflineRender::~TOfflineRender() { StopRendering(); }

void TOfflineRender::StopRendering()
{
    if (!RenderThread)
        return;
    // Cancel marks the end and returns at once; the wait below lasts until the thread object is
    // freed. A caller holding MixLock could wait forever, as RenderBlock needs that lock to reach
    // its end.
    Cancel();
    // The thread's end is handed over as calls, and the last one frees it: each wakes the wait.
    WaitRunningSynchronize([this] { return !RenderThread; });
}

void TOfflineRender::StartRendering(const std::u16string& FileName, const TRenderOptions& Options)
{
    if (RenderThread)
        return;
    FLastEnd = TRenderEnd::None;
    FOptions = Options;
    // With no format chosen the render falls back to WAV, so it does not run without an output.
    if (!FOptions.MP3 && !FOptions.OGG && !FOptions.FLAC && !FOptions.MID)
        FOptions.WAV = true;
    // Events are dropped while the state is Asked; BeginRenderCapture moves it on to Capturing.
    MIDIExportState = FOptions.MID ? MIDIExport_Asked : MIDIExport_Off;
    TSongState& Song = FRoutine.Voices.Song;
    FFiles = TRenderFiles();
    FFiles.OutFileName = FileName;
    FFiles.SplitMixerTracks = FOptions.SplitMixerTracks;
    FFiles.MixerRendering = FOptions.MixerRendering;
    FFiles.AutoUnarm = FMixer.Options.AutoDisarm;
    FFiles.WAV.SampleRate = FMixer.Hosting.Mix.MixSampleRate;
    FFiles.WAV.Tempo = Song.GetProjectTempo();
    FFiles.WAV.PPQ = Song.PPQ;
    FFiles.WAV.TicksPerBar = Song.TicksPerBar;
    FFiles.WAV.StepsPerBeat = Song.StepsPerBeat;
    FFiles.WAV.AcidChunks = FOptions.AcidChunks;
    FFiles.WAV.Info = FLinks.ProjectInfo();
    // Room for the markers is set aside here because they are added while the render runs.
    FFiles.SliceMarkers.Reserve();
    ResetFPU();
    ResetMXCSR();

    // The engine is untouched up to here, so a refused start has just its files and streams to
    // undo.
    if (!OpenOutputs() || !OpenEncoders()) {
        AbortRenderStart();
        FLastEnd = TRenderEnd::Refused;
        return;
    }
    if (FFiles.MIDStream)
        StartMIDIFile();
    PrepareEngine();

    // The flag is raised and RenderThread assigned before Resume, so neither is still unset when
    // the first block is mixed.
    FRunning.store(true, std::memory_order_release);
    RenderThread = std::make_unique<TRenderThread>(*this, FOutput.MixerThreadPriority);
    RenderThread->Resume();
}

bool TOfflineRender::OpenTrackFile(int32_t Track, const std::u16string& FileName)
{
    TRenderTempFile& File = FFiles.TrackFiles[Track];
    if (!ReserveRenderFile(File, FileName))
        return false;
    TFXTrack& T = FMixer.Track(Track);
    // The track writes into the temporary file, not under the wanted name.
    T.WAVFileName = Utf16ToUtf8(File.Temp);
    TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
    return FRecording.OpenFXTrackRecordingFile(Track, FOptions.WAVFormat);
}

// Stops at the first output that cannot be made, after telling the user. Those opened earlier stay
// open for AbortRenderStart to close.
bool TOfflineRender::OpenOutputs()
{
    std::vector<std::u16string> Used;
    // Here each armed track goes to the file name it was armed with. Unarmed tracks are skipped,
    // so with none armed no WAV file is opened and the start still succeeds.
    if (FOptions.WAV && FOptions.MixerRendering) {
        for (int32_t I = 0; I < FXTrackCount; ++I) {
            TFXTrack& T = FMixer.Track(I);
            if (!T.RecEnabled)
                continue;
            const std::u16string Name = MakeUniqueFileName(Utf8ToUtf16(T.RecWAVFileName));
            if (!OpenTrackFile(I, Name)) {
                ShowCreateFileError(Name);
                return false;
            }
            T.RecStartTime = FRoutine.PlayRangeStart;
        }
    } else if (FOptions.WAV) {
        const std::u16string Base = RenderFileName(FFiles.OutFileName, u"");
        // Without the split the loop runs once, for the master.
        const int32_t Last = FOptions.SplitMixerTracks ? FXTrackCount - 1 : MasterFXTrack;
        for (int32_t I = 0; I <= Last; ++I) {
            std::u16string Name = Base;
            if (FOptions.SplitMixerTracks)
                Name += u"_" + SanitizeFileName(GetFXTrackName(FMixer.Hosting, I, false));
            // The extension goes on after the number: with the base "Song", two tracks named
            // "Drums" give "Song_Drums.wav" and "Song_Drums_2.wav".
            Name = UniqueRenderName(Used, Name) + u".wav";
            if (!OpenTrackFile(I, Name)) {
                ShowCreateFileError(Name);
                return false;
            }
        }
    }
    const TRenderProjectInfo& Info = FFiles.WAV.Info;
    const int32_t Rate = FMixer.Hosting.Mix.MixSampleRate;
    if (FOptions.MP3) {
        FFiles.MP3 = std::make_unique<TRenderMP3Stream>();
        const std::u16string Name = RenderFileName(FFiles.OutFileName, u".mp3");
        // Stays false both when the name cannot be reserved and when creating the stream throws,
        // so the two failures share one message.
        bool Created = false;
        try {
            if (ReserveRenderFile(FFiles.MP3File, Name)) {
                FFiles.MP3->CreateFile(FFiles.MP3File.Temp);
                Created = true;
            }
        } catch (const EStreamError&) {
        }
        if (!Created) {
            ShowCreateFileError(Name);
            return false;
        }
    }
    // Both containers go through one writer. Vorbis passes its bit rate where FLAC passes its
    // compression level, and 0 where FLAC passes its bit depth.
    for (const auto& [Wanted, Container, Ext] : {std::tuple{FOptions.OGG, RenderOggVorbis, u".ogg"},
                                                std::tuple{FOptions.FLAC, RenderOggFLAC, u".flac"}}) {
        if (!Wanted)
            continue;
        const std::u16string Name = RenderFileName(FFiles.OutFileName, Ext);
        const bool Vorbis = Container == RenderOggVorbis;
        TRenderTempFile& File = Vorbis ? FFiles.OGGFile : FFiles.FLACFile;
        TOggioHandle Handle = ReserveRenderFile(File, Name)
                                  ? OpenRenderOggFile(File.Temp, Container, Rate,
                                                      Vorbis ? float(FOptions.OGGBitRate) : FOptions.FLACCompression,
                                                      Vorbis ? 0 : FOptions.FLACBits, Info)
                                  : nullptr;
        if (!Handle) {
            ShowCreateFileError(Name);
            return false;
        }
        (Vorbis ? FFiles.OGGHandle : FFiles.FLACHandle) = Handle;
    }
    if (FOptions.MID)
        FFiles.MIDStream = std::make_unique<TMidiStream>();
    return true;
}

bool TOfflineRender::OpenEncoders()
{
    // Just MP3 has its encoder started apart from its file; a render without MP3 passes.
    if (!FFiles.MP3 || FFiles.MP3->InitEncoder(FMixer.Hosting.Mix.MixSampleRate, FOptions.MP3BitRate))
        return true;
    HintMessageBox(u"Error|Could not open MP3 encoding stream...\rMaybe the samplerate is unsupported.", MB_ICONERROR);
    return false;
}

// Called when the MIDI file is set up and again as capture begins. The file's tempo is a whole
// number, so a fraction is rounded away.
void TOfflineRender::RecordMIDITempo()
{
    FFiles.MIDStream->TempoMap().InsertByTime(0)->Tempo = int32_t(Round(FRoutine.Voices.Song.GetProjectTempo()));
}

void TOfflineRender::StartMIDIFile()
{
    const TSongState& Song = FRoutine.Voices.Song;
    TMidiStream& Midi = *FFiles.MIDStream;
    Midi.FFormat = 1;
    Midi.FDivision = Song.PPQ;
    TMIDTimeSig* Sig = Midi.TimeSigMap().InsertByTime(0);
    Sig->Numerator = uint8_t(Song.BeatsPerBar);
    // A step counts as a sixteenth: 4 steps per beat give 16 / 4 = 4, a quarter note, and 2 give
    // 8. The max keeps a zero from being divided by.
    Sig->Denominator = uint8_t(Round(16.0 / std::max(1, Song.StepsPerBeat)));
    Sig->Clocks = 24;
    Sig->Num32ndsPerQuarter = 8;
    // The tempo track is written from the maps ahead of the channels' tracks.
    RecordMIDITempo();
    const TChanList& List = FChannels.ChanList;
    // Runs parallel to the channel list, with null for channels without MIDI output.
    // AddMIDIOutEvent looks tracks up by channel index, so the channels must keep their order
    // while rendering.
    FMIDITracks.assign(size_t(List.Count()), nullptr);
    bool Any = false;
    for (int32_t I = 0; I < List.Count(); ++I) {
        TChannel& C = *List.GetChannel(I);
        if (!C.IsMIDIOut)
            continue;
        TMidiTrack* Track = Midi.AddTrack();
        Track->FName = UnicodeToAnsi(C.GetValidName(0));
        FMIDITracks[size_t(I)] = Track;
        Any = true;
    }
    // This is just a warning: the render goes on and the other formats are still written.
    if (!Any)
        FLinks.WarnWithDontShow(NoMIDIOutWarning);
}

// Saves live settings in the Old members before changing them, and RestoreEngine puts them back. A
// setting added here needs its counterpart there.
void TOfflineRender::PrepareEngine()
{
    TVoiceEngine& Voices = FRoutine.Voices;
    TMixResources& Mix = Voices.Mix;
    TSongState& Song = Voices.Song;
    FOutput.MixerThreadPriority.store(TThreadPriority::tpNormal, std::memory_order_release);
    FLinks.ShowRenderRunning(true);
    FOutput.ReleaseAudioDevice();
    // The kind marks the output as held by the render; EndRendering tests it before taking the
    // device back.
    FOutput.SetOutputDeviceKind(OutputKind_Rendering);
    OldPriorityClass = GetPriorityClass();
    SetPriorityClass(BELOW_NORMAL_PRIORITY_CLASS);
    // Keeps Windows awake during a long render. ES_CONTINUOUS holds the request until the same
    // thread calls again with that flag alone, as EndRendering does.
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED);

    TPICriticalSectionLock Lock(Mix.MixLock);
    OldMIDIIn = FLinks.RemoteMIDIIn();
    if (OldMIDIIn)
        FLinks.SetRemoteMIDIIn(false);
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        TFXTrack& T = FMixer.Track(I);
        FOldMixProcs[size_t(I)] = std::move(T.MixProc);
        // A moved-from function object may still hold something, so it is emptied explicitly.
        T.MixProc = nullptr;
        // The master gets the hook even without a WAV stream, so that it also runs in a render to
        // MP3 or Ogg alone.
        if (I == MasterFXTrack || T.WAVStream)
            T.MixProc = [this](int32_t Track) { WriteRenderSlice(Track); };
    }

    // A recording transport would write the tracks' audio into these files a second time.
    if (FRoutine.Mixer) {
        OldRecordingState = FRoutine.Mixer->Slice.RecordingState;
        FRoutine.Mixer->Slice.RecordingState = 0;
    }
    FLinks.ClearPlayStartMarker();
    OldRemSeekTime = FLinks.RememberSeekTime();
    FLinks.SetRememberSeekTime(false);
    KillAllVoices(Voices);
    FRoutine.RenderState = RenderState_Capturing;
    RenderedFrames = RenderedSongFrames = 0;
    Voices.Rendering = true;
    Voices.RenderNoteMarkers = FOptions.SaveSliceMarkers;
    FMixer.Hosting.Song.OfflineRendering = true;
    FRoutine.ApplyPlayRange();
    SetPlayPosition(FRoutine.PlayRangeStart);
    // A render starts afresh: at the set gains, with nothing of what played before ringing out.
    FOutput.SnapGainRamps();
    for (int32_t I = 0; I < FXTrackCount; ++I)
        FMixer.ClearFXTrackState(I);
    for (int32_t I = 0; I < FChannels.ChanList.Count(); ++I)
        FChannels.ChanList.GetChannel(I)->ChanReset();

    OldMixSliceLength = Mix.MixBufferLength;
    // The render mixes in blocks of its own size, whatever length the device used; the old length
    // is saved above.
    Mix.SetMixBufferLength(RenderBlockFrames, false, false);
    Mix.AllocMixBuffers(RenderBlockFrames, true);
    OldAlignTicks = FRoutine.AlignTicksTo8;
    FRoutine.AlignTicksTo8 = false;
    FRoutine.MixPos = FRoutine.SliceStart = 0;
    FRoutine.TickPos = FRoutine.PrevTickPos = 0;
    FRoutine.NextTickPos = 0;
    OldSynced = FLinks.Synced();
    FLinks.SetSynced(RenderSynced);
    // Has to follow the setting of OfflineRendering above, which the slots go by.
    ApplySmartDisabling();
    FLinks.HidePluginEditors();

    OldMix_IP = FLinks.Interpolation();
    // The option counts from 0 and the engine's value here from 1. OldMix_IP is already the
    // engine's value, so restoring it adds nothing.
    FLinks.SetChannelInterpolation(FOptions.Interpolation + 1,
                                   FOptions.HQForAllPlugins ? RenderQualityFlagsHQ : RenderQualityFlags, FOptions.Dither);
    for (auto& D : FDithers)
        D->Dither.Enabled = FOptions.Dither;
    KV720Rendering = FOptions.BassSynthAliasFree;
    const TChanList& List = FChannels.ChanList;
    OldMaxPoly.clear();
    // When the limits stay, OldMaxPoly stays empty and the restoring loop has nothing to do.
    if (FOptions.NoMaxPoly)
        for (int32_t I = 0; I < List.Count(); ++I) {
            OldMaxPoly.push_back(List.GetChannel(I)->MaxPoly);
            List.GetChannel(I)->SetMaxPoly(0);
        }

    const int32_t Rate = Mix.MixSampleRate;
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        TFXTrack& T = FMixer.Track(I);
        // Turns milliseconds into frames: 10 ms at 44100 Hz are 441. Tracks without a file get 0,
        // so TailsWritten does not wait for them.
        const int32_t L = T.WAVStream && FOptions.PDCTrim ? int32_t(Round(FDelays.FXTrackLatency(I, true) * Rate / 1000)) : 0;
        T.RecLatency = T.RecPrecount = T.RecPostcount = L;
    }
    FFiles.MasterRecLatency = FMixer.Track(MasterFXTrack).RecLatency;

    FRoutine.RenderTailMode = FOptions.TailMode;
    OldLoopTickPos = FLinks.LoopTickPos();
    FLinks.SetLoopTickPos(-1);
    OldUseMetronome = FRoutine.MetronomeOn;
    FRoutine.MetronomeOn = false;

    // A pattern plays once into the file: its range's end is where the render stops.
    OldSongEndTick = FRoutine.SongEndTick;
    if (!Song.SongMode)
        FRoutine.SongEndTick = FRoutine.PlayRangeEnd;
    const int32_t SongStart = FRoutine.PlayRangeStart, SongEnd = FRoutine.SongEndTick;
    // With 384 ticks to a bar and a range of 0..1536, the lead-in starts at tick 1152. For a range
    // shorter than a bar the max keeps it from starting before the range.
    if (FOptions.TailMode == RenderTail_Wrap) {
        // The last bar is played without capturing, so that what rings past the end is in the
        // voices when the song starts again.
        SetPlayPosition(std::max(SongEnd - Song.TicksPerBar, SongStart));
        FRoutine.RenderState = RenderState_PreRoll;
        GaugeMax = SongEnd - SongStart;
    } else {
        GaugeMax = SongEnd - SongStart;
        BeginRenderCapture();
        ++FMIDITickBase;  // the song's first tick is still to come
    }

    // Playback is switched on last, when the hooks, buffers and positions are all in place.
    Song.PlayState = PlayState_Playing;
    FMixer.Hosting.Song.Playing = true;
    FLinks.TransportChanged(true);
    GaugeStartTick = Voices.MixTick;
    FLinks.RefreshMainWindow();
}

// The position the next tick plays.
void TOfflineRender::SetPlayPosition(int32_t Tick)
{
    TSongState& Song = FRoutine.Voices.Song;
    // One short of Tick, because the next tick moves the position on before it plays: to start at
    // 0, SongPos is -1.
    Song.SongPos = Tick - 1;
    FRoutine.Links.SeekAllEventChannels(Tick);
}

// Smart disabling follows the rendering flag: off while rendering.
void TOfflineRender::ApplySmartDisabling()
{
    // Writing a slot's own value back is not idle: the setter weighs it anew against the rendering
    // flag, so this runs after each change of that flag.
    for (int32_t I = 0; I < FXTrackCount; ++I)
        for (TPluginRack* Slot : FMixer.Track(I).PluginsT)
            if (Slot && Slot->IsValid())
                Slot->SetWantSD(Slot->WantSD);
}

void TOfflineRender::BeginRenderCapture()
{
    // Leaves any state but the pre-roll alone, so a render already marked as finished does not
    // start capturing again.
    if (FRoutine.RenderState == RenderState_PreRoll)
        FRoutine.RenderState = RenderState_Capturing;
    // Markers are given this along with SliceStart, which lets them count from the start of the
    // file and not of the lead-in.
    RenderStartPos = FRoutine.SliceStart;
    // The test for Asked lets the MIDI part below run once per render, even if this method is
    // called again.
    if (MIDIExportState != MIDIExport_Asked)
        return;
    MIDIExportState = MIDIExport_Capturing;
    FMIDITickBase = FRoutine.Voices.MixTick;
    RecordMIDITempo();
    const TChanList& List = FChannels.ChanList;
    for (int32_t I = 0; I < List.Count(); ++I) {
        TChannel& C = *List.GetChannel(I);
        // The state is Capturing by now, so MIDI that these calls send through AddMIDIOutEvent is
        // kept.
        if (C.IsMIDIOut) {
            C.UpdateLevels();
            C.Reset();
        }
    }
}

void TOfflineRender::AddRegionMarker(const std::u16string& Name)
{
    AddSliceMarker(FFiles.SliceMarkers, FRoutine.RenderState, FRoutine.SliceStart, RenderStartPos, Name, SliceRegion);
}

void TOfflineRender::AddNoteMarker(TChannel& Channel)
{
    // A named channel's name is used in place: the render thread should not allocate.
    std::u16string Default;
    std::u16string_view Name = Channel.PluginName;
    if (Name.empty()) {
        // Default is declared outside this block because Name refers to its text until the marker
        // is added.
        Default = Channel.GetValidName(0);
        Name = Default;
    }
    AddSliceMarker(FFiles.SliceMarkers, FRoutine.RenderState, FRoutine.SliceStart, RenderStartPos, Name, SliceBeat);
}

void TOfflineRender::AddMIDIOutEvent(const TChannel& Channel, uint8_t Status, uint8_t Data1, uint8_t Data2)
{
    if (MIDIExportState != MIDIExport_Capturing || !FFiles.MIDStream)
        return;
    const TChanList& List = FChannels.ChanList;
    // The second bound covers channels added after the tracks were made: they have no entry, and
    // their events are dropped.
    for (int32_t I = 0; I < List.Count() && I < int32_t(FMIDITracks.size()); ++I) {
        if (static_cast<const TChannel*>(List.GetChannel(I)) != &Channel || !FMIDITracks[size_t(I)])
            continue;
        std::lock_guard<std::mutex> Guard(FFiles.MIDStream->FLock);
        auto* Event = static_cast<TChannelEvent*>(FMIDITracks[size_t(I)]->AddEvent(mekMidiEvent));
        // Status goes in the lowest byte: 0x90, 60 and 100 pack to 0x643C90.
        Event->SetPacked(uint32_t(Status) | uint32_t(Data1) << 8 | uint32_t(Data2) << 16);
        // Without a lead-in the base is one above the count at the start, so the song's first tick
        // gets time 0.
        Event->SetTime(FRoutine.Voices.MixTick - FMIDITickBase);
        return;
    }
}

void TOfflineRender::Cancel()
{
    TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
    if (!RenderThread)
        return;
    FRoutine.RenderState = RenderState_Finished;
    // Noted here so that RenderThreadDone can tell a cancelled render from a completed one.
    FLastEnd = TRenderEnd::Cancelled;
}

bool TOfflineRender::TailsWritten() const
{
    // Summed in 64 bits, so the counts of all tracks together cannot overflow.
    int64_t Left = 0;
    for (int32_t I = 0; I < FXTrackCount; ++I)
        Left += FMixer.Track(I).RecPostcount;
    return Left <= 0;
}

bool TOfflineRender::RenderBlock(TMixerThread& Thread)
{
    // Stored anew for each block, so a change of FOptions.Background takes effect with the next
    // one.
    FOutput.MixerThreadPriority.store(FOptions.Background ? TThreadPriority::tpLower : TThreadPriority::tpNormal,
                                      std::memory_order_release);
    Thread.UpdatePriority();
    TMixResources& Mix = FRoutine.Voices.Mix;
    bool Running;
    {
        TPICriticalSectionLock Lock(Mix.MixLock);
        FRoutine.RenderMixToPos(FRoutine.MixPos + Mix.MixBufferLength);
        std::fill_n(Mix.MixBlock.BlockStart(), 2 * Mix.MixBufferLength, 0.0f);
        // Reaching the tail is not enough: the frames owed for latency have to be written too, or
        // trimmed tracks would lose their ends.
        if (FRoutine.RenderState >= RenderState_Tail && TailsWritten())
            FRoutine.RenderState = RenderState_Finished;
        // Read under the lock, so a Cancel from the GUI thread falls wholly before or after this
        // block.
        Running = FRoutine.RenderState >= 0;
    }
    // Faster than real time the files' writer may fall behind: wait for it rather than lose audio.
    const int32_t Room = Mix.MixBufferLength * 8;
    // The wait is outside MixLock, so a slow disk does not block the GUI thread or a Cancel.
    for (int32_t I = 0; I < FXTrackCount; ++I)
        if (TParallelFileStream* Stream = FMixer.Track(I).WAVStream)
            Stream->WaitForRoom(Room);
    return Running;
}

void TOfflineRender::RenderThreadDone(bool Failed, const std::u16string& Failure)
{
    // This call waits for the GUI thread, so it may capture locals by reference. The queued call
    // below returns at once and therefore captures just this.
    SynchronizeCall([&] {
        const std::u16string Shown = WithTargetNames(FFiles, Failure);
        // A failure outranks a cancel that came before it.
        if (Failed)
            FLastEnd = TRenderEnd::Failed;
        else if (FLastEnd != TRenderEnd::Cancelled)
            FLastEnd = TRenderEnd::Completed;
        // Comes before the message, so the engine and the device are back while the box is open.
        EndRendering();
        if (Failed)
            HintMessageBox(u"Warning|Export failed: \r\r" + Shown, RenderWarningIcon);
    });
    // The thread cannot free itself while it runs: the GUI thread does once it has ended.
    QueueCall([this] {
        // The flag falls after the thread object is gone, so a false FRunning means that a new
        // render can start.
        RenderThread.reset();
        FRunning.store(false, std::memory_order_release);
    });
}

// Undoes a start at whatever point it stopped: outputs that were not opened are null or have
// nothing to finish.
void TOfflineRender::AbortRenderStart()
{
    {
        TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
        for (int32_t I = 0; I < FXTrackCount; ++I)
            FRecording.FinishFXTrackRecording(I, true);
    }
    FFiles.MP3.reset();
    for (TOggioHandle* Handle : {&FFiles.OGGHandle, &FFiles.FLACHandle}) {
        if (!*Handle)
            continue;
        OggSaveFinish(*Handle);
        *Handle = nullptr;
    }
    // Comes after the writers are closed, because Windows does not normally delete a file that is
    // still open.
    DropRenderFiles(FFiles);
    FFiles.MIDStream.reset();
    FFiles.SliceMarkers.Clear();
}

void TOfflineRender::EndRendering()
{
    // The files are finished while the render's hooks and settings still stand.
    FinishRenderedFiles(FFiles, *FTrackFiles);
    RestoreEngine();
    SetPriorityClass(OldPriorityClass);
    SetThreadExecutionState(ES_CONTINUOUS);
    FLinks.RestoreApplication();
    FLinks.ShowRenderRunning(false);
    // The device released for the render is taken back only from "none".
    if (FOutput.OutputDeviceKind == OutputKind_Rendering)
        FOutput.SetOutputDeviceKind(OutputKind_None);
    FOutput.ReacquireAudioDevice();
    FLinks.RefreshMixerWindow();
    // The marker option holds for one render; the next StartRendering brings its own options.
    FOptions.SaveSliceMarkers = false;
    FFiles.SliceMarkers.Clear();
    MIDIExportState = MIDIExport_Off;
    FLinks.PlaySkinSound(u"RenderSnd.wv");
}

// Puts back under MixLock what PrepareEngine changed there. Some steps depend on each other, so
// keep their order when adding one.
void TOfflineRender::RestoreEngine()
{
    TVoiceEngine& Voices = FRoutine.Voices;
    TMixResources& Mix = Voices.Mix;
    TPICriticalSectionLock Lock(Mix.MixLock);
    // The device's own hooks come back; the reacquired device may install them anew.
    for (int32_t I = 0; I < FXTrackCount; ++I)
        FMixer.Track(I).MixProc = std::move(FOldMixProcs[size_t(I)]);
    if (FRoutine.Mixer)
        FRoutine.Mixer->Slice.RecordingState = OldRecordingState;
    FRoutine.MetronomeOn = OldUseMetronome;
    FLinks.SetLoopTickPos(OldLoopTickPos);
    // Quality flags and dither are not saved beforehand; they go back to 0 and off.
    FLinks.SetChannelInterpolation(OldMix_IP, 0, false);
    KV720Rendering = false;
    const TChanList& List = FChannels.ChanList;
    // Bounded by both lengths, so channels added or removed meanwhile cannot lead past either end.
    for (int32_t I = 0; I < List.Count() && I < int32_t(OldMaxPoly.size()); ++I)
        List.GetChannel(I)->SetMaxPoly(OldMaxPoly[size_t(I)]);
    OldMaxPoly.clear();
    FLinks.SetRememberSeekTime(OldRemSeekTime);
    FRoutine.AlignTicksTo8 = OldAlignTicks;
    FRoutine.SongEndTick = OldSongEndTick;
    FLinks.SetSynced(OldSynced);
    FRoutine.StopPlayback();
    FMixer.Hosting.Song.Playing = false;
    FLinks.TransportChanged(false);
    Mix.SetMixBufferLength(OldMixSliceLength, false, false);
    KillAllVoices(Voices);
    FLinks.ResetAllChannels();
    // The rendering flags fall after the render's voices are gone, and OfflineRendering before the
    // slots are told to look at it again.
    Voices.Rendering = false;
    Voices.RenderNoteMarkers = false;
    FMixer.Hosting.Song.OfflineRendering = false;
    ApplySmartDisabling();
    // Needs SongEndTick back at its old value, which a pattern render had replaced.
    FRoutine.ApplyPlayRange();
    // MixPos ran on without the device, so the output position is set level with it before
    // playback resumes.
    FOutput.OutputPos.store(FRoutine.MixPos, std::memory_order_release);
    FLinks.ResetLevelSmoothers();
    SetPlayPosition(FRoutine.PlayRangeStart);
    FLinks.RefreshMainWindow();
    // Back to the user's priority setting, which the render had overridden block by block.
    FOutput.MixerThreadPriority.store(FOutput.MixerPrioritySetting, std::memory_order_release);
    FLinks.ShowPluginEditors();
    if (OldMIDIIn)
        FLinks.SetRemoteMIDIIn(true);
    // Plugins run on the GUI thread may leave floating-point modes changed, so these are reset
    // here as they were at the start.
    ResetFPU();
    ResetMXCSR();
}
