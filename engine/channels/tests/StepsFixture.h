#pragma once
// Channels of a rack with their patterns and step operations, all on recording links.
#include "Units/base/QuickLFLists.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/tests/ChannelRig.h"

struct TStepsFixture : TChannelRig {
    TStepsFixture()
    {
        Add();
        Add();
    }
    TPublicChannel& Chan(int32_t N) { return *Rack.ChanList.GetChannel(N); }
    TNoteRecChannel& CurNotes() { return Patterns.GetPatNoteRecChan(SongRig.Song.CurPatNum, false); }
    TNoteRecChannel& NotesOf(int32_t PatNum) { return Patterns.GetPatNoteRecChan(PatNum, false); }
    void AddNote(int32_t PatNum, int32_t Time, int32_t Chan, int32_t Length = 0, int32_t NoteNum = 60)
    {
        NotesOf(PatNum).AddNoteEvent(Time, (Chan << 16) + PianoRollItemID, Length, NoteNum, 0, DefaultNoteLevels);
    }
    // Steps on in the channel's step line of the pattern.
    void SetSteps(int32_t Chan, int32_t PatNum, std::initializer_list<int32_t> StepList, uint8_t Dot = StepDotOn)
    {
        for (int32_t S : StepList)
            Steps.SetFX(this->Chan(Chan), PatNum, S, spDot, Dot);
    }

    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{SongRig.Song, SongRig.Mix, PatLinks, VisMsgQueue};
    TRecordingStepLinks StepLinks;
    TChannelSteps Steps{Rack, Patterns, StepLinks};
};
