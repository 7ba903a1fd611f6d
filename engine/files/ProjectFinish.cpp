/*
 * Brings a freshly read project up to date and then shows it. One Run call walks a fixed sequence:
 * version-dependent upgrades of the model, the time base, channels and initial values, and at the
 * end windows, editors and the question about missing files. Each upgrade is gated by the version
 * the file was saved with and relies on the ones before it having run. The model is changed in
 * place through references taken from the read context, while anything visible goes through
 * TProjectFinishLinks, whose defaults do nothing.
 */
#include "engine/files/ProjectFinish.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventScan.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/files/MissingFilesBox.h"
#include "engine/files/PlaylistClipRepair.h"
#include "engine/files/ProjectFinishLinks.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateUpgradeFilters.h"
#include "engine/mixer/PluginHosting.h"

namespace {

constexpr int32_t FinishOldPPQ = 64;
constexpr int32_t FinishPPQ = 96;
// The range is inclusive and covers 32 IDs, from the base to the base + 31.
constexpr int32_t FinishPatternClipLast = PLTrackItemBaseID + 0x1F;
constexpr int32_t FinishSongMarkerMode = 4;
constexpr int32_t FinishNativeLoadedMsg = 27;
constexpr int32_t FinishRefreshFlags = EV_Read | EV_PassOn | EV_UpdateControl;
constexpr int32_t FinishGlobalControls[] = {GlobalMainVol, GlobalSwing, GlobalMainPitch};
constexpr char16_t MainAutomationName[] = u"Main automation";
constexpr char16_t TempoCoarseName[] = u"Tempo (coarse)";

// Strictly older: a file saved by exactly A.B.D is not upgraded. The main automation step compares
// with <= instead, so it takes in 2.8.0 itself.
bool Older(const TStateReadContext& C, int32_t A, int32_t B, int32_t D) { return C.Version() < StateVersion(A, B, D); }

class TProjectFinish {
public:
    TProjectFinish(TStateReadContext& C, TProjectFinishLinks& Links)
        : C(C), M(C.Model), Song(M.Song), Rack(M.Rack), L(Links)
    {
    }

    // The order of the steps matters. Data is upgraded before plugins and windows hear of it, and
    // the time base is applied before steps become notes and before an old marker is turned from
    // bars into ticks. A new upgrade belongs where the units it reads are still the ones it
    // expects.
    void Run()
    {
        Song.SongPlaylist.Clean();
        if (Older(C, 2, 1, 0))
            UpgradeFromPPQ64();
        if (C.Version() <= StateVersion(2, 8, 0))
            MoveMainAutomation();
        if (Older(C, 4, 5, 4))
            ConvertClipBoundsToMS();
        // Every filter in one scan. The clip bounds may go first: no filter moves a clip to
        // another channel or reads its bounds.
        RunAllFilters();
        if (Older(C, 10, 1, 0))
            ScaleTempoCoarseClips();
        if (Older(C, 11, 5, 12))
            ResetDefaultSlotNames();
        DispatchToNativePlugins(Rack.Hosting, FinishNativeLoadedMsg, 0, 0);
        L.ShowTimeSignature(Song.BeatsPerBar, Song.StepsPerBeat);
        ApplyTimeBase();
        if (Older(C, 11, 5, 0))
            StepsToNotes();
        // Before 3.6.0 the marker is a bar number: bar 4 with 384 ticks per bar becomes 1536. The
        // product is made in 64 bits and then clamped, so a huge number cannot wrap. The marker
        // step further down takes the result as ticks, so this must come first.
        if (Older(C, 3, 6, 0)) {
            if (C.SongMarkerOld > 0)
                C.SongMarkerOld = SaturatedInt32(int64_t(C.SongMarkerOld) * Song.TicksPerBar); // a bar number of any size
            M.Patterns.UpdatePLEventLengths(PLLengthsChannelClips | PLLengthsTrackItems | PLLengthsPatternClips);
        }
        L.RefreshEditor();
        // From 9.6.0 on the old marker field is ignored, and a value of 0 or less adds no marker.
        if (C.SongMarkerOld > 0 && Older(C, 9, 6, 0))
            Song.SongMarkers.AddMarker(C.SongMarkerOld, u" ", FinishSongMarkerMode);
        L.CheckTimeMarkers();
        FinishChannels();
        ApplyInitValues(C.InitValues);
        L.SortControllerLinks();
        ArrangeRack();
        // Comes after ApplyInitValues, so the main volume, swing and main pitch are refreshed from
        // their final values.
        for (int32_t ID : FinishGlobalControls)
            StateSetEventValue(ID, 0, FinishRefreshFlags);
        RefreshWindows();
        ShowSavedEditors();
        RepairAudioClipEvents(Song.SongPlaylist, Rack);
        MovePatternClipsToOwnTracks();
        if (M.MainWindow.LiveMode())
            L.ZoomLiveAudioPanel();
        // The question comes last, when the project is complete and its windows are up.
        AskForMissingFiles(MissingFileNames(), L);
    }

private:
    TPublicChannel& Channel(int32_t I) { return *Rack.ChanList.GetChannel(I); }
    int32_t ChannelCount() const { return Rack.ChanList.Count(); }

    // The time base step measures every pattern after the filters.
    void RunAllFilters()
    {
        // The scope is saved and put back, so skipping pattern lengths applies to this scan alone
        // and later scans measure as before.
        const uint32_t Scope = Song.Scan.ScanScope;
        Song.Scan.ScanScope |= ScanSkipPatternLengths;
        // The range runs from the first table entry's threshold to the last one's, so the table
        // has to stay in ascending order.
        const int32_t Newest = UpgradeFilters[std::size(UpgradeFilters) - 1].Threshold;
        RunUpgradeFilters(C.Version(), UpgradeFilters[0].Threshold, Newest, Song.Scan, C.InitValues);
        Song.Scan.ScanScope = Scope;
    }

    // Passing through 64 makes the change to 96 start from the old resolution, a ratio of 1.5. The
    // channel times are then rescaled separately.
    void UpgradeFromPPQ64()
    {
        (void)Song.SetProjectPPQ(FinishOldPPQ);
        (void)Song.SetProjectPPQ(FinishPPQ);
        for (int32_t I = 0; I < ChannelCount(); ++I) {
            TPublicChannel& Chan = Channel(I);
            // Multiplied in 64 bits, so the product cannot overflow before the division. The
            // division truncates: 256 becomes 48, and 100 gives 4800 / 256 = 18.
            Chan.ShiftTime = int32_t(int64_t(Chan.ShiftTime) * 48 / 256);
            Chan.DelayTime = int32_t(int64_t(Chan.DelayTime) * 3);
        }
    }

    // A name alone is enough to count as used, so a pattern the user named but left empty is not
    // taken over. The record channels may be null.
    bool PatternInUse(int32_t P)
    {
        const TPatInfo& Pat = M.Patterns.Pattern(P);
        if (!Pat.Name.empty() || (Pat.NoteRecChan && Pat.NoteRecChan->Count()) || (Pat.CtrlRecChan && Pat.CtrlRecChan->Count()))
            return true;
        // Step data is kept per channel, not in the pattern, so every channel has to be asked.
        for (int32_t I = 0; I < ChannelCount(); ++I)
            if (Channel(I).SSGrid.Lines.HasData(P))
                return true;
        return false;
    }

    // The song's recorded automation moves into a pattern of its own. With pattern 999 in use
    // there is none after it, and the events stay where they are.
    void MoveMainAutomation()
    {
        TCtrlRecChannel& Recorded = Song.GlobalCtrlEvents;
        if (Recorded.Count() == 0)
            return;
        // Searches down from the top for the highest pattern in use and stops at 1 without testing
        // it. If 7 is the highest, the target is 8; in an empty project it is 2, so pattern 1 is
        // never taken.
        int32_t Last = LastPatNum;
        while (Last > 1 && !PatternInUse(Last))
            --Last;
        const int32_t Target = std::max(Last + 1, 2);
        if (Target > LastPatNum)
            return;
        M.Patterns.SetPatternName(Target, MainAutomationName);
        M.Patterns.GetPatCtrlRecChan(Target, false).CopyFrom(&Recorded);
        // Cleared only after the copy, so the events exist once, in the new pattern.
        Recorded.Clear();
    }

    // Clip bounds were samples of the channel's source rate; now milliseconds of its sample.
    // A rate of 0 from the file counts as the sample's own.
    void ConvertClipBoundsToMS()
    {
        TPLRecChannel& Playlist = Song.SongPlaylist;
        for (int32_t I = 0; I < Playlist.Count(); ++I) {
            TPLEvent& E = *static_cast<TPLEvent*>(Playlist.Events(I));
            const TPublicChannel* Chan = PlaylistItemChannel(E, Rack, ChannelClipIDLimit - 1);
            if (!Chan)
                continue;
            const TChanWAVSample& Sample = *Chan->WAVSample;
            // R converts source-rate samples to samples of the loaded file: with 22050 in the
            // channel and 44100 in the sample it is 2, so a start of 1000 becomes 2000 before the
            // change to milliseconds.
            const double R = Chan->AUSmpRate == 0 ? 1.0 : Sample.FSmpRate / Chan->AUSmpRate;
            // A negative start is not a position, so it is not scaled: both bounds become -1.
            if (E.SampleStart() < 0) {
                E.SetSampleStart(-1.0f);
                E.SetSampleEnd(-1.0f);
                continue;
            }
            E.SetSampleStart(float(Sample.SamplesToOrigMS(E.SampleStart() * R)));
            // The old end named the last sample included, the new one lies just past it: with R =
            // 2, an end of 999 gives (999 + 1) * 2 = 2000.
            E.SetSampleEnd(float(Sample.SamplesToOrigMS((double(E.SampleEnd()) + 1) * R)));
        }
        // Rates are replaced only after all clips are done, because several clips may share a
        // channel and each needs the old rate.
        for (int32_t I = 0; I < ChannelCount(); ++I)
            Channel(I).AUSmpRate = int32_t(Round(Channel(I).WAVSample->FSmpRate));
    }

    void ScaleTempoCoarseClips()
    {
        for (int32_t I = 0; I < ChannelCount(); ++I) {
            TPublicChannel& Chan = Channel(I);
            if (!Chan.ACArticulator || Chan.PluginName != TempoCoarseName)
                continue;
            // Both levels grow by the same factor, about 1.93: 1100 becomes 2125.
            Chan.IntLevels.Pan = int32_t(Round(Chan.IntLevels.Pan * 4250.0 / 2200));
            Chan.IntLevels.Vol = int32_t(Round(Chan.IntLevels.Vol * 4250.0 / 2200));
        }
    }

    // Visits the slots track by track and leaves out empty ones, so Each can take a reference.
    template <class F> void ForEachSlot(F Each)
    {
        for (TFXTrack& Track : Rack.Hosting.FXTracks)
            for (TPluginRack* Slot : Track.PluginsT)
                if (Slot)
                    Each(*Slot);
    }

    void ResetDefaultSlotNames()
    {
        ForEachSlot([](TPluginRack& Slot) { Slot.ResetNameIfDefault(); });
    }

    void ApplyTimeBase()
    {
        // ProjectTempo is held in thousandths, hence the division below: 140000 is passed on as
        // 140.0. The bar size, 4 beats of 4 steps giving 16, is set before the PPQ is applied.
        Song.StepsPerBar = Song.BeatsPerBar * Song.StepsPerBeat;
        (void)Song.SetProjectPPQ(Song.PPQ);
        // Reading or the filters' scan measured the patterns, and nothing has written to them
        // in place since.
        M.Patterns.UpdateAllPatternLengths(true);
        L.UpdateStepsShown();
        Song.SetProjectTempo(Song.ProjectTempo / 1000.0, false);
    }

    void StepsToNotes()
    {
        // Found channel by channel, converted pattern by pattern: each pattern's notes are
        // walked once for all its lines.
        std::vector<std::vector<TPublicChannel*>> WithSteps(LastPatNum + 1);
        // Without a step converter no pattern is collected and both loops below do nothing, but
        // the swing is still cleared. WithSteps is indexed directly by pattern number, so entry 0
        // stays unused.
        if (M.Steps)
            for (int32_t I = 0; I < ChannelCount(); ++I) {
                const TStepLines& Lines = Channel(I).SSGrid.Lines;
                // NextLine jumps to the next pattern that has a line. HasData is still asked, so a
                // line without data brings no conversion.
                for (int32_t P = Lines.NextLine(1); P <= LastPatNum; P = Lines.NextLine(P + 1))
                    if (Lines.HasData(P))
                        WithSteps[size_t(P)].push_back(&Channel(I));
            }
        for (int32_t P = 1; P <= LastPatNum; ++P)
            if (!WithSteps[size_t(P)].empty())
                M.Steps->SendToPR(WithSteps[size_t(P)], P);
        // Only the patterns that got notes need measuring again.
        for (int32_t P = 1; P <= LastPatNum; ++P)
            if (!WithSteps[size_t(P)].empty())
                M.Patterns.UpdatePatternLength(P);
        L.UpdateStepsShown();
        // Swing goes to 0 only after every pattern has been converted.
        Song.SetSwing(0);
    }

    void FinishChannels()
    {
        Rack.RebuildChannelTypeLists();
        for (int32_t I = ChannelCount() - 1; I >= 0; --I) {
            // The old parameters are translated before the same channel's AfterLoaded, which then
            // works on current ones.
            if (Older(C, 3, 5, 1))
                L.TranslateKV720(Channel(I));
            Channel(I).AfterLoaded();
        }
        L.ValidateChannels();
    }

    void ArrangeRack()
    {
        // Zero or less means the file gave no pattern, and the current one stays. A number past
        // the last pattern is pulled back to it.
        if (C.CurrentPat > 0)
            Song.CurPatNum = std::min(C.CurrentPat, LastPatNum);
        M.MainWindow.SelectPattern(Song.CurPatNum);
        M.MainWindow.SetRackHeight(C.RackHeight);
        L.ArrangeChannelRack();
    }

    void RefreshWindows()
    {
        L.FitChannelRack();
        L.RepaintWindows();
        L.UpdateFXTrackDelays();
        L.UpdateOutputLatency();
        L.NotifyControllers();
        L.ApplyPatternSongMode();
        L.ResetPlayPosition();
        L.RefreshProjectBrowser();
    }

    void ShowSavedEditors()
    {
        TPublicChannel* First = nullptr;
        for (int32_t I = 0; I < ChannelCount(); ++I) {
            TPublicChannel& Chan = Channel(I);
            if (!(Chan.EditorFlags & EditorFlag_Visible))
                continue;
            // The first channel with a visible editor is remembered and selected once all channel
            // editors are open. If none was visible, the selection is left alone.
            Chan.ShowEditor(1);
            if (!First)
                First = &Chan;
        }
        if (First)
            L.SelectOnlyChannel(*First);
        ForEachSlot([](TPluginRack& Slot) {
            if (Slot.EditorFlags & EditorFlag_Visible)
                Slot.ShowEditor(1);
        });
    }

    void MovePatternClipsToOwnTracks()
    {
        // Positions are collected before anything moves and passed on in one call, so all of them
        // refer to the same unchanged playlist.
        std::vector<int32_t> Items;
        const TPLRecChannel& Playlist = Song.SongPlaylist;
        for (int32_t I = 0; I < Playlist.Count(); ++I) {
            const int32_t ID = RecordID(Playlist.Events(I));
            if (ID >= PLTrackItemBaseID && ID <= FinishPatternClipLast)
                Items.push_back(I);
        }
        if (!Items.empty())
            L.MovePLItemsToOwnTracks(Items);
    }

    std::vector<std::u16string> MissingFileNames()
    {
        const TStringList& List = Rack.Hosting.MissingPluginFileList;
        std::vector<std::u16string> Names;
        for (int32_t I = 0; I < List.Count(); ++I)
            Names.push_back(List.Strings(I));
        return Names;
    }

    TStateReadContext& C;
    // Song and Rack are bound through this reference, so it must stay declared before them:
    // members are initialised in the order of declaration.
    TStateModel& M;
    TSongState& Song;
    TChannelRack& Rack;
    TProjectFinishLinks& L;
};

} // namespace

// Call it once per context. The version is not raised here, so a second run would apply the
// upgrades again, for example tripling DelayTime twice. Without links of its own the model gets
// the shared do-nothing object.
void FinishProjectLoad(TStateReadContext& Context)
{
    static TProjectFinishLinks NoWindows;
    TProjectFinish(Context, Context.Model.Finish ? *Context.Model.Finish : NoWindows).Run();
}
