/*
 * Sets up and tears down the song state and connects it to the rest of the engine. The constructor
 * registers, for the project-wide event scan, how to filter each group of channels and markers and
 * what to refresh, while Enter and Leave give that scan the mixer or notes lock. One song at a
 * time can also be installed as the source of song timing, read through a hook.
 */
#include "engine/channels/SongState.h"

#include <atomic>
#include <initializer_list>

#include "Units/audio/SongTiming.h"
#include "engine/mixer/MixResources.h"

namespace {

std::atomic<const TSongState*> TimedSong{nullptr};

TSongTiming ReadSongTiming()
{
    const TSongState* Song = TimedSong.load();
    return {Song->TicksPerStep, Song->MixTempo};
}

} // namespace

void InstallSongTiming(const TSongState* Song)
{
    // When a song is installed, the pointer is stored before the hook is set, because
    // ReadSongTiming dereferences it without a test.
    TimedSong.store(Song);
    SetSongTimingHook(Song ? ReadSongTiming : nullptr);
}

TSongState::TSongState(TMixResources& Mix, TSongTimeLinks& Links, TAudioOutputPosition& Output,
                       TMillisecondClock& Clock)
    : FMix(Mix), FLinks(Links), FOutput(Output), FClock(Clock)
{
    RecPLEvents.SetCapacity(RecPLEventsCapacity);
    UpdateSamplesPerTick();
    RegisterScanSites();
}

TSongState::~TSongState()
{
    // Destroying a song that is not the installed one must leave the installed timing alone.
    if (TimedSong.load() == this)
        InstallSongTiming(nullptr);
}

void TSongState::Enter(TScanLock Lock)
{
    (Lock == TScanLock::Mixer ? FMix.MixLock : NotesLock).Enter();
}

void TSongState::Leave(TScanLock Lock)
{
    (Lock == TScanLock::Mixer ? FMix.MixLock : NotesLock).Leave();
}

void TSongState::RegisterScanSites()
{
    const std::initializer_list<TRecChannel*> GlobalChannels = {&GlobalCtrlEvents, &RecCtrlEvents, &RecNoteEvents,
                                                                &ScoreLogNotes};
    // The lambda copies the pointer, not the loop variable's address; it points at a member, so it
    // is valid as long as this object.
    for (TRecChannel* Channel : GlobalChannels)
        Scan.Register(ssGlobalChannels, "global channel",
                      [Channel](TEventFilterProc Proc) { Channel->FilterEvents(Proc); });
    Scan.Register(ssPatterns, "patterns", [this](TEventFilterProc Proc) {
        for (int32_t N = 1; N <= LastPatNum; ++N) {
            TPatInfo& P = PatternTable[size_t(N)];
            // Measured while still in the cache, for the pattern lengths step.
            if (P.CtrlRecChan) {
                P.CtrlRecChan->FilterEvents(Proc);
                // The measure must follow the filter, or it would describe the events before the
                // change. It is stamped with the scan's serial.
                P.TakeCtrlMeasure(Scan.Serial());
            }
            if (P.NoteRecChan) {
                P.NoteRecChan->FilterEvents(Proc);
                P.TakeNotesMeasure(Scan.Serial());
            }
            FilterMarkerTimes(P.TimeMarkerChan, Proc);
        }
    });
    Scan.Register(ssSongPlaylist, "song playlist", [this](TEventFilterProc Proc) { SongPlaylist.FilterEvents(Proc); });
    Scan.Register(ssSongPlaylist, "recorded playlist events",
                  [this](TEventFilterProc Proc) { RecPLEvents.FilterEvents(Proc); });
    Scan.Register(ssEditorTimes, "song markers", [this](TEventFilterProc Proc) { FilterMarkerTimes(SongMarkers, Proc); });
    // Ignores the filter: the site has no events of its own and only has the lengths recomputed
    // during the scan.
    Scan.Register(ssEditorTimes, "playlist item lengths", [this](TEventFilterProc) { FLinks.UpdatePLEventLengths(); });
    Scan.Register(ssFinish, "song position slider", [this](TEventFilterProc) { FLinks.RefreshSongPosSlider(); });
}
