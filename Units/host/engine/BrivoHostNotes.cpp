/*
 * Writes a plugin's list of notes into the current pattern as note events of one channel.
 * AddPluginNotes settles the pattern, saves an undo step and picks the channel before it takes the
 * mixer lock. Under the lock it fixes the time range, clears old notes if asked and adds the new
 * ones, with the helpers packing pitch and levels into the two words an event carries. The
 * refreshes run once the lock is released.
 */
#include "Units/host/engine/BrivoHostNotes.h"

#include "Units/host/BrivoPlugIntf.h"
#include "Units/host/engine/BrivoHostLinks.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/UndoItem.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr uint32_t ScoreDumpUndoFlags = UF_CtrlEvents | UF_Notes;
constexpr int32_t HighestKey = 124;
constexpr uint32_t PluginNoteRelease = uint32_t(DefaultRelease) << 16;

TPublicChannel* FirstSelectedChannel(const TChannelRack& Rack)
{
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        if (TPublicChannel* C = Rack.ChanList.GetChannel(I); C->Selected)
            return C;
    return nullptr;
}

// One unit is 128 steps, counted from Offset: Vol 0.5 gives 64, while FCut 0.5 gives 64 + 128 =
// 192 and FCut 0 the middle, 128.
uint8_t LevelByte(float Value, int32_t Offset) { return uint8_t(std::lround(Value * 128.0f) + Offset); }

uint32_t NoteLevels(const TNoteParamsItem& N)
{
    return TNoteEventLevels{uint8_t(N.Pan + 64), LevelByte(N.Vol, 0), LevelByte(N.FCut, 128), LevelByte(N.FRes, 128)}
        .Word();
}

// The pitch offset stays a byte: cents past the byte's range would spill into the release.
int32_t NotePitchWord(const TNoteParamsItem& N)
{
    // The byte counts tens of cents, so a Pitch of 50 lands 5 above DefaultPitchOfs; the division
    // drops the remainder.
    const uint32_t PitchOfs = uint32_t(std::clamp(N.Pitch / 10 + int32_t(DefaultPitchOfs), 0, 255));
    return int32_t(PitchOfs | PluginNoteRelease | uint32_t(uint8_t(N.Color)) << 24);
}

} // namespace

void AddPluginNotes(TBrivoHostLinks& Links, TPublicChannel* Sender, const TNotesParams& Params)
{
    TSongState& Song = Links.Song();
    TSongPatterns& Patterns = Links.Patterns();
    if (Params.PatNum > 0)
        Patterns.Links.SelectPattern(Params.PatNum);
    if (Song.Undo)
        Song.Undo->SaveProjectUndo(u"score dumping", ScoreDumpUndoFlags);
    TPublicChannel* Channel = Sender ? Sender : FirstSelectedChannel(Links.Rack());
    if (!Channel)
        return;
    {
        TPICriticalSectionLock Lock(Links.Mix().MixLock);
        const int32_t ID = Channel->RECEventID + PianoRollItemID;
        TNoteRecChannel& Notes = Patterns.GetPatNoteRecChan(Song.CurPatNum, false);
        int32_t Start = 0, End = INT_MAX;
        if (Params.Flags & 2) {
            // SelEnd starts at -1 so that a selection without an end leaves the range at 0 to
            // INT_MAX.
            int32_t SelStart = 0, SelEnd = -1;
            if (Links.NoteEditorSelection(*Channel, SelStart, SelEnd) && SelEnd >= 0) {
                Start = SelStart;
                End = SelEnd;
            }
        }
        Channel->SSGrid.Lines.ResetPat(Song.CurPatNum);
        if (Params.Flags & 1)
            Notes.DeleteNotesFromTo(Channel->RECEventID, Channel->RECEventID + 0xFFFF, Start, End);
        for (int32_t I = 0; I < Params.Count; ++I) {
            const TNoteParamsItem& N = Params.NoteParams[I];
            const int64_t Time = int64_t(Start) + N.Time;
            // Notes are cut at End and dropped when nothing remains: in a selection from 96 to
            // 192, a note at 72 of length 48 starts at 168 and keeps 24, while one at 96 is
            // skipped. The 64-bit sums cannot overflow.
            const int64_t Length = std::min<int64_t>(N.Length, int64_t(End) - Time);
            if (Length <= 0 || Time < INT_MIN || Time > INT_MAX)
                continue;
            const int32_t Key = std::clamp<int32_t>(N.Key, 0, HighestKey);
            Notes.AddNoteEvent(int32_t(Time), ID, int32_t(Length), Key, NotePitchWord(N), NoteLevels(N));
        }
    }
    TChannelSteps& Steps = Links.Steps();
    Steps.RefreshStepGrids();
    Steps.RefreshAfterPatternChange();
    Links.Hosting().Posts.SetProjectChanged();
}
