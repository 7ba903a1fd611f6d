/*
 * Ends the notes still marked as held, under the notes lock, measuring each from its own start to
 * the song position.
 */
#include "engine/app/RecordedNotes.h"

#include <algorithm>

#include "engine/channels/SongRecording.h"
#include "engine/channels/SongState.h"

void CloseOpenRecordedNotes(TSongState& Song)
{
    TPICriticalSectionLock Lock(Song.NotesLock);
    TNoteRecChannel& Notes = Song.RecNoteEvents;
    for (int32_t I = 0; I < Notes.Count(); ++I) {
        TNoteEvent& Note = Notes.Note(I);
        if (Note.Length != HeldNoteLength)
            continue;
        if (Song.RecStartOfs == NoReadStartTickPos)
            RefreshRecStartOfs(Song);
        // At position 480 a note from 400 gets 80, or the minimum if that is larger.
        Note.Length = std::max(int32_t(int64_t(Song.SongPos) - Note.Time), Song.MinNoteLength);
    }
}
