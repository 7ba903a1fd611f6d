#pragma once
// A fresh song with its pattern operations on recording links and a message queue of their own.
#include <utility>
#include <vector>

#include "Units/base/QuickLFLists.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/tests/SongStateFixture.h"

struct TPatternsFixture : TSongFixture {
    TPatternsFixture() { PatLinks.NotesLock = &Song.NotesLock; }

    // The queued messages as (kind, index), read once.
    std::vector<std::pair<intptr_t, intptr_t>> TakeMessages()
    {
        std::vector<std::pair<intptr_t, intptr_t>> Result;
        for (TLFFIFOMsg* M = VisMsgQueue.PopFirst(); M; M = VisMsgQueue.PopNext())
            Result.emplace_back(M->ID, M->Index);
        return Result;
    }
    void AddNote(int32_t PatNum, int32_t Time, int32_t Length, int32_t NoteNum, bool Muted = false)
    {
        TNoteRecChannel& Notes = Patterns.GetPatNoteRecChan(PatNum, false);
        const int32_t Pos = Notes.AddNoteEvent(Time, 0x14000, Length, NoteNum, 0, DefaultNoteLevels);
        if (Muted)
            Notes.Note(Pos).SpecialFlags |= NF_Muted;
    }

    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{Song, Mix, PatLinks, VisMsgQueue};
};
