/*
 * Brings files into channels. LoadPublicChannelSample sorts a project channel's file by extension:
 * presets have their own readers, scores and MIDI files end there, and samples go on to
 * LoadChannelSample, which deals with state files, plugins and the kind of file.
 * LoadSampleFileIntoChannel then decodes into the shared work sample, settles which settings win,
 * and has UpdateSampleEffects install the result. Switches such as Work.Loading, MaxLoadSeconds
 * and KeepLongSamplesOnDisk are set around a load and reset after it, so the order of those lines
 * matters.
 */
#include "engine/channels/ChannelSampleLoad.h"

#include <algorithm>

#include "Units/audio/SmpLoader_XI.h"
#include "Units/audio/TimeStretcher.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "engine/channels/ChannelPreview.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelStateFile.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/HumanizePreset.h"
#include "engine/channels/KV720Preset.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleLinks.h"
#include "engine/channels/SamplePublishing.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// Values of FileType. LoadChannelSample sets -1 for an empty name and stops at any kind below
// KindAudio.
constexpr int32_t KindAudio = 0, KindInstrument = 1, KindSynthPreset = 2, KindSpeech = 4;
constexpr double TempoOnLoadMaxMS = 60000;
// Half as much again as the preview's beats, rounded down: 4 beats would give 6.
constexpr int32_t PreviewLoadBeats = PreviewBeats * 3 / 2;
constexpr uint32_t RiffRenderedFlag = 4;

struct TTemplate {
    const char16_t* Ext;
    const char16_t* PluginID;
    const char16_t* File;
};
// A file with one of these extensions loads the state file beside it, unless the channel already
// runs that plugin. The extensions must be in upper case, as they are compared with an upper-cased
// one.
const TTemplate PluginTemplates[] = {
    {u".SF2", u"Brivo soundfont player", u"SoundFontTrack.bst"},
    {u".KMP", u"Kelmora", u"KelmoraTrack.bst"},
    {u".OSM", u"SynthMaker", u"SynthMakerGenTrack.bst"},
};

bool IsSampleChannel(const TChannel& C) { return C.ChanType == ChanType_Sampler || C.ChanType == ChanType_AudioClip; }

bool UseChanSample(TSampleWork& Work, TChannel& C)
{
    // The preview channel takes a sample whatever its type.
    if (&C == Work.PreviewChannel.get())
        return true;
    // A generator counts only when its plugin asks for sample data; layers and automation clips
    // never do.
    return C.ChanType != ChanType_Layer && C.ChanType != ChanType_AutoClip &&
           !(C.ChanType == ChanType_Generator && Work.Links.PluginSampleRequestBits(C) == 0);
}

// Decodes or renders the located file into the work sample; false when it failed.
bool DecodeIntoWorkSample(TSampleWork& Work, TChannel& C, const std::u16string& Located, bool TempoOnLoad,
                          TLSFlags Flags)
{
    TChanWAVSample& W = *Work.WorkSample;
    const TSongState& Song = Work.Rack.Song;
    // The work sample still holds what the last use left, so it is emptied and reset before it
    // takes the load settings of the channel's own sample.
    W.FreeWAVP(true);
    W.Default(true);
    W.KeepOnDisk = C.WAVSample->KeepOnDisk;
    W.LoadRegions = C.WAVSample->LoadRegions;
    W.LoadACIDMarkers = C.WAVSample->LoadACIDMarkers;
    // A negative tempo means none was chosen yet. A stored one is kept, so that a reload renders
    // the same sound, unless the file is being fitted to the song. A project at 300 gives 240.
    if (C.FileType == KindSynthPreset && (C.SSTempo < 0 || TempoOnLoad))
        C.SSTempo = std::clamp<int32_t>(int32_t(Round(Song.GetProjectTempo())), 30, 240);
    TChannelRenderRequest Render;
    Render.Note = C.SSNote;
    Render.Tempo = C.SSTempo;
    Render.UseRiff = C.SSUseRiff;
    Render.DSParams = C.DSParams;

    // The limit outlives this call, so it is put back before the result is looked at, on failure
    // too.
    const float OldMaxLoadSeconds = MaxLoadSeconds;
    if (Flags & LS_Preview)
        MaxLoadSeconds = float(Song.TicksToMS(Song.TicksPerBeat * PreviewLoadBeats) / 1000);
    LoadSamplerInfo = !Work.Loading;
    // A file that was not located fails without a read; 0 from the read is success.
    const bool Loaded = !Located.empty() && Work.Links.ReadSampleFile(W, Located, Render) == 0;
    MaxLoadSeconds = OldMaxLoadSeconds;
    LoadSamplerInfo = true;
    if (!Loaded) {
        // Drops whatever a failed read left behind. The caller still installs this empty sample,
        // so the channel does not go on with the previous file's audio.
        W.FreeWAVP(true);
        W.Default(true);
        return false;
    }
    if (C.FileType == KindSynthPreset) {
        C.SSnBars = (Render.RenderedFlags & RiffRenderedFlag) ? 1 : 0;
        // Later pitch shifts count from this note: ReRenderSynthPreset adds the shifted semitones
        // to it.
        C.SSBaseNote = C.SSNote;
    } else if (C.FileType == KindInstrument) {
        C.SetName(Utf8ToUtf16(XIInstrumentName));
        if (!Work.Loading) {
            // The low two bits hold the loop type: 0 is no loop, 1 a normal one, and 2 or 3
            // ping-pong.
            W.Looped = (XISampleTypeFlags & 3) != 0;
            W.LoopType = (XISampleTypeFlags & 2) ? LT_PingPong : LT_Normal;
            if (W.Looped)
                C.SetCutByItself(true);
        }
    }
    return true;
}

// A dropped or chosen loop of a minute or less is fitted to the song by its beats.
void FitLoopOnLoad(TSampleWork& Work, TChannel& C, TLSFlags Flags)
{
    TChanWAVSample& W = *Work.WorkSample;
    const TSongState& Song = Work.Rack.Song;
    if (W.SamplesToMS(W.Length) > TempoOnLoadMaxMS)
        return;
    W.OrigLength = W.Length;
    // Asked before GuessTempo, after which a tempo could be a guess and no longer the file's own.
    const bool OwnTempo = W.Tempo > 0 && !W.IsTempoGuessed;
    W.GuessTempo();
    const double Beats = W.GetNumBeats();
    // A merely guessed tempo does not stretch the channel; the file must state one, or the channel
    // must already have a stretch time.
    if ((C.StretchTime != 0 || OwnTempo) && Beats > 0) {
        if (C.StretchTime == 0)
            C.StretchMode = TS_Auto;
        // Four beats at 96 ticks a beat and 24 ticks a step give 768, which Stretch turns back
        // into 384 ticks. No update is asked for, because the caller runs the chain right
        // afterwards.
        SetStretchTime(Work, C, int32_t(Round(Beats * Song.TicksPerBeat * 48 / Song.TicksPerStep)), false);
    }
    if (Flags & LS_Preview)
        C.IsSyncedPreview = true;
}

void LoadSampleFileIntoChannel(TSampleWork& Work, TChannel& C, const std::u16string& FileName, TLSFlags Flags)
{
    TSampleLinks& L = Work.Links;
    L.SetBusyCursor(true);
    const std::u16string Located = LocateDataFile(FileName);
    // A file found nowhere keeps its stored name: the song must not forget its sample.
    const std::u16string Kept = Located.empty() ? FileName : Located;
    const int32_t PlayState = Work.Rack.Song.PlayState;
    // A preview is fitted only in play state 1, while a dropped or chosen file always is, provided
    // the channel is a sampler or an audio clip.
    const bool TempoOnLoad =
        IsSampleChannel(C) && ((Flags & (LS_Dropped | LS_Dialog)) || ((Flags & LS_Preview) && PlayState == 1));

    const bool Loaded = DecodeIntoWorkSample(Work, C, Located, TempoOnLoad, Flags);
    TChanWAVSample& W = *Work.WorkSample;
    W.Resample = C.WAVSample->Resample;
    // The channel's stored loop and key settings win over the file's. They must be taken before
    // UpdateSampleEffects, which overwrites the channel's sample with the work sample's settings.
    if (Work.Loading) {
        W.Looped = C.WAVSample->Looped;
        W.LoopType = C.WAVSample->LoopType;
        TakeKeySettings(W, *C.WAVSample);
    }
    if (C.FileType == KindSpeech)
        W.IsTempoSynced = false;
    // Set here because the install copies everything but the file names. A failed load stores its
    // name as well.
    C.WAVSample->SampleFileName = PackFilePath(Kept);
    if (Loaded && TempoOnLoad)
        FitLoopOnLoad(Work, C, Flags);
    // Runs after a failed decode too, installing the empty work sample.
    UpdateSampleEffects(Work, C);

    // Only a caller that asks with LS_AdjustName renames the channel, and only while automatic
    // naming is switched on.
    if (IsSampleChannel(C) && (Flags & LS_AdjustName) && L.AutoNameChannels()) {
        const std::u16string Name = ExtractFileNameNoExt(Kept);
        if (Name != NoFileName)
            C.SetName(C.FindUniqueChanName(Name));
    }
    Work.ChannelDestroyed(C);  // its decoded source in the preview channel is stale now
    L.SetBusyCursor(false);
}

} // namespace

void TakeKeySettings(TWAVSample& To, const TWAVSample& From)
{
    To.FineTune = From.FineTune;
    To.MiddleNote = From.MiddleNote;
    To.LowNote = From.LowNote;
    To.HighNote = From.HighNote;
    To.LowVel = From.LowVel;
    To.HighVel = From.HighVel;
}

void LoadChannelSample(TSampleWork& Work, TChannel& C, const std::u16string& FileName, TLSFlags Flags)
{
    TSampleLinks& L = Work.Links;
    // Whichever channel is loaded, the preview stops sounding first when the song is not in play
    // state 0.
    if (Work.Rack.Song.PlayState != 0)
        ReleaseChannelVoices(Work.Engine, Work.PreviewChannel.get());
    std::u16string Name = FileName;
    const std::u16string Ext = UpperCase(ExtractFileExt(Name));
    // An empty name still reaches the comparison at the end, so a sample channel that had a file
    // is loaded with none.
    if (Name.empty()) {
        C.FileType = -1;
    } else if (Ext == u".BST" && !L.PluginAskedForSample()) {
        // The state file is the whole load, so the steps below are skipped. When a plugin asked
        // for a sample, a .BST takes the ordinary path instead.
        LoadChannelStateFile(Work, C, LocateDataFile(Name));
        return;
    } else {
        // Comes before the file is handed over, so that the channel already runs the matching
        // plugin: a .SF2 dropped on a sampler first loads SoundFontTrack.bst.
        for (const TTemplate& T : PluginTemplates)
            if (Ext == T.Ext && L.PluginID(C) != T.PluginID)
                LoadChannelStateFile(Work, C, GetSystemDataPath(T.File));
        // The editor opens only for a file the user just brought in; a project's stored speech
        // file loads without it.
        if (Ext == u".SPEECH" && (Flags & (LS_Dropped | LS_Dialog)))
            Name = L.EditSpeech(Name);
        if (C.ChanType == ChanType_Generator)
            L.HandFileToPlugin(C, LocateDataFile(Name));
        if (UseChanSample(Work, C)) {
            // Set only for channels that take a sample. An unknown kind ends the load with the old
            // sample still in place.
            C.FileType = GetSampleFileKind(Name);
            if (C.FileType < KindAudio)
                return;
        }
    }
    // The same name is not decoded again; ReloadSample gets round this by changing the stored name
    // first.
    if (C.WAVSample->SampleFileName != Name && (IsSampleChannel(C) || NeedsSample(Work, C) != 0))
        LoadSampleFileIntoChannel(Work, C, Name, Flags);
}

void LoadPublicChannelSample(TSampleWork& Work, TPublicChannel& C, const std::u16string& FileName, TLSFlags Flags)
{
    TSampleLinks& L = Work.Links;
    if (!Work.Loading)
        L.AddRecentFile(FileName);
    const std::u16string Ext = UpperCase(ExtractFileExt(FileName));
    if (Ext == u".720") {
        TPICriticalSectionLock Lock(C.Hosting.Mix.MixLock);
        // Saved instead of simply cleared later, since this can run inside a project load that
        // needs the flag to stay on.
        const bool WasLoading = Work.Loading;
        Work.Loading = true;
        if (C.ChanType != ChanType_KV720)
            C.SetType(ChanType_KV720);
        else
            L.UpdateKV720Controls(C);
        LoadKV720State(C, LocateDataFile(FileName), L);
        L.UpdateKV720Controls(C);
        C.SetName(C.FindUniqueChanName(ExtractFileNameNoExt(FileName)));
        Work.Loading = WasLoading;
        L.CheckAllChannels();
    } else if (Ext == u".BPR") {
        if (LoadHumanizePreset(LocateDataFile(FileName), C.SSGrid.Lines, Work.Rack.Song.CurPatNum))
            L.StepGridChanged(C);
    } else if (Ext == u".BSC") {
        // Scores and MIDI files hold no sample, so the recent samples and the load below are left
        // out.
        L.LoadScore(C, FileName);
        return;
    } else if (Ext == u".MID") {
        L.ImportMIDIFile(C, FileName);
        return;
    }

    KeepLongSamplesOnDisk = L.KeepLongSamplesOnDisk() && !Work.Loading;
    if (!Work.Loading) {
        // A reference to the stored name, so it must be used before the load replaces it. Both the
        // outgoing and the incoming sample enter the list, state files excepted.
        const std::u16string& Old = C.WAVSample->SampleFileName;
        if (!Old.empty() && UpperCase(ExtractFileExt(Old)) != u".BST")
            L.AddRecentSample(Old);
        if (Ext != u".BST")
            L.AddRecentSample(PackFilePath(FileName));
    }
    LoadChannelSample(Work, C, FileName, Flags);
    KeepLongSamplesOnDisk = false;
    if (Flags & LS_UpdateVisual)
        L.RefreshChannelSettings(C);
    L.ProjectChanged();
}

void ReloadSample(TSampleWork& Work, TChannel& C)
{
    // A copy, because the stored name is overwritten below. With Loading on, the reload keeps the
    // channel's own loop, key and tuning settings.
    const std::u16string FileName = C.WAVSample->SampleFileName;
    const bool WasLoading = Work.Loading;
    Work.Loading = true;
    C.WAVSample->SampleFileName = u"-";  // so that the names differ
    LoadChannelSample(Work, C, FileName, LS_UpdateVisual);
    Work.Loading = WasLoading;
}

TPublicChannel* AddSampleChannel(TSampleWork& Work, int32_t Index, const std::u16string& FileName)
{
    TPublicChannel* C = Work.Links.AddChannel(Index);
    if (C)
        LoadPublicChannelSample(Work, *C, FileName, LS_UpdateVisual);
    // The channel is returned even when its file could not be loaded.
    return C;
}

void LoadFilesIntoChannels(TSampleWork& Work, int32_t Index, const std::vector<std::u16string>& Files,
                           TLSFlags Flags)
{
    for (const std::u16string& File : Files) {
        // With three channels, Index 2 and three files, the first goes into channel 2 and the
        // others into new channels 3 and 4.
        TPublicChannel* C = Index < Work.Rack.ChanList.Count() ? Work.Rack.ChanList.GetChannel(Index)
                                                                : Work.Links.AddChannel(-1);
        // When no channel can be added, the remaining files are dropped.
        if (!C)
            return;
        LoadPublicChannelSample(Work, *C, File, Flags | LS_AdjustName | LS_UpdateVisual);
        ++Index;
    }
}

void OpenSampleDialog(TSampleWork& Work, TPublicChannel& C)
{
    const int32_t Index = Work.Rack.ChanList.IndexOf(&C);
    // A channel outside the rack has no number to count on from.
    if (Index < 0)
        return;
    const std::vector<std::u16string> Files = Work.Links.ChooseSampleFiles(LocateDataFile(C.WAVSample->SampleFileName));
    LoadFilesIntoChannels(Work, Index, Files, LS_Dialog);
}

bool IsAnimationPluginLoaded(TSampleWork& Work)
{
    constexpr int32_t AnimatingLevel = 2;
    if (Work.Links.FancyAnimationsLevel() < AnimatingLevel)
        return false;
    for (int32_t i = 0; i < Work.Rack.ChanList.Count(); ++i) {
        TPublicChannel& C = *Work.Rack.ChanList.GetChannel(i);
        if (C.ChanType == ChanType_Generator && C.IsNative() && Work.Links.PluginID(C) == u"Brivo Dance")
            return true;
    }
    return false;
}

bool IsUsingFile(const TChannel& C, const std::u16string& FileName)
{
    // Only the channel's side is located, so FileName has to be a full located path already.
    return SameText(LocateDataFile(C.WAVSample->SampleFileName), FileName);
}
