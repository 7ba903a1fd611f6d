/*
 * Plays one stored note at a time while the song is stopped. An open-ended preview is remembered
 * by note and channel so that StopNotePreview can release it and its piano roll key; a
 * fixed-length one is queued and not remembered as sounding.
 */
#include "engine/channels/NotePreview.h"

#include "engine/channels/ChannelRack.h"
#include "engine/channels/KeyCommandLinks.h"
#include "engine/channels/NoteTrigger.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/TriggerQueue.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

TNotePreview::TNotePreview(TVoiceEngine& Engine, TChannelRack& Rack, TKeyCommandLinks& Links)
    : FEngine(Engine), FRack(Rack), FLinks(Links)
{
}

void TNotePreview::PreviewNoteEvent(const TNoteEvent& Note, int32_t Length)
{
    // A repeated call for the open note leaves it sounding instead of retriggering it.
    // NoPreviewedNote lies outside the 16-bit note numbers, so it matches no note.
    if (PreviewedNote == Note.NoteNum)
        return;
    StopNotePreview();
    if (FRack.Song.PlayState != 0)
        return;
    const int32_t Index = Note.ChanID();
    if (Index >= FRack.ChanList.Count())
        return;
    TPublicChannel& C = *FRack.ChanList.GetChannel(Index);
    TNoteEvent Played = Note;
    Played.Length = Length;
    const int32_t CutBy = ComputeNoteCutBy(C, Note.NoteNum, -1);
    // PreviewedNote stays unset on this path, so the same note can be previewed again at once.
    if (Length >= 0) {
        ReleaseChannelVoices(FEngine, &C);
        QueueNoteEvent(FEngine, C, Played, CutBy);
    } else {
        QueueNoteEvent(FEngine, C, Played, CutBy);
        PreviewedNote = Note.NoteNum;
        if (FLinks.PianoRollShows(Index))
            FLinks.DrawPianoRollKey(Note.NoteNum, true);
    }
    PreviewedNoteChan = Index;
}

void TNotePreview::StopNotePreview()
{
    if (PreviewedNote == NoPreviewedNote)
        return;
    // The channel list may have shrunk since the note began; then only the remembered note is
    // cleared.
    if (PreviewedNoteChan >= 0 && PreviewedNoteChan < FRack.ChanList.Count()) {
        NoteOff_String(FEngine, *FRack.ChanList.GetChannel(PreviewedNoteChan), PreviewedNote, -1, -1);
        if (FLinks.PianoRollShows(PreviewedNoteChan))
            FLinks.DrawPianoRollKey(PreviewedNote, false);
    }
    PreviewedNote = NoPreviewedNote;
}
