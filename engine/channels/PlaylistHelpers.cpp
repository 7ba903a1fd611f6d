/*
 * Empties the song's playlist and patterns, and picks a pattern for song-level automation by
 * searching from the highest number down. Both work on TSongPatterns; clearing also tells the
 * editors.
 */
#include "engine/channels/PlaylistHelpers.h"

#include "Units/base/MessageBoxHook.h"

namespace {

const std::u16string MainAutomationName = u"Main automation";
const std::u16string NoAutomationPatternText =
    u"Main automation|Every pattern holds notes or has a name, so the song-level automation of this project has "
    u"no pattern to go to and was left out. Free a pattern and open the project again to keep it.";
constexpr uint32_t AutomationWarningIcon = 0x30;

bool IsFreePattern(const TPatInfo& P) { return P.IsEmpty() && P.Name.empty(); }

} // namespace

void ClearPlaylist(TSongPatterns& Patterns)
{
    TSongState& Song = Patterns.Song;
    TPatternLinks& Links = Patterns.Links;
    {
        // The lock covers only the clearing; the block ends it before the editors are called.
        TPICriticalSectionLock Lock(Song.NotesLock);
        Song.SongPlaylist.Clear();
    }
    Links.RecalcEditorNoteLists();
    Links.ClearEditorSelection();
    {
        TPICriticalSectionLock Lock(Song.TimeMarkerLock);
        Song.SongMarkers.Clear();
    }
    Links.InvalidateEditorPanels();
    Links.HideGoalTimeArrow();
    Links.ClearSongPosMarker();
    for (int32_t N = 1; N <= LastPatNum; ++N)
        Patterns.ClearPattern(N);
}

int32_t MakeMainAutomationPattern(TSongPatterns& Patterns)
{
    // A pattern with a name or content belongs to the user: it is passed, never taken.
    int32_t N = LastPatNum;
    // Stops at 1 at the latest, even if that pattern is in use, so the result is tested again
    // below.
    while (N > 1 && Patterns.Pattern(N).Name != MainAutomationName && !IsFreePattern(Patterns.Pattern(N)))
        --N;
    if (Patterns.Pattern(N).Name == MainAutomationName)
        return N;
    if (!IsFreePattern(Patterns.Pattern(N))) {
        HintMessageBox(NoAutomationPatternText, MB_OK | AutomationWarningIcon);
        return 0;
    }
    // Goes to the bottom of the free run: with 40 to 999 free and 39 in use, N ends at 40.
    while (N > 1 && IsFreePattern(Patterns.Pattern(N - 1)))
        --N;
    Patterns.SetPatternName(N, MainAutomationName);
    return N;
}
