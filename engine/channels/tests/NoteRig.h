#pragma once
// Keyboard and song notes over the real voice engine: the note-voice rig's samplers, with the
// song's patterns, undo history and recording on the same song, and the keyboard-note path.
#include "Units/base/QuickLFLists.h"
#include "engine/channels/KeyboardNotes.h"
#include "engine/channels/NoteInputLinks.h"
#include "engine/channels/NoteTrigger.h"
#include "engine/channels/PatternLinks.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/UndoLinks.h"
#include "engine/mixer/tests/VoiceRig.h"

struct TNoteRig {
    TSongState& Song() { return Voices.Rack.SongRig.Song; }
    TVoiceEngine& Engine() { return Voices.Engine; }
    int32_t QueueCount() { return Voices.Queue().Count(); }
    // Empties the queue keeping its reserved room.
    void ClearQueue()
    {
        while (QueueCount() > 0)
            Voices.Queue().Delete(0);
    }
    const TVoiceTrigger& Queued(int32_t I) { return Voices.Queued(I); }
    // Equal starts drain newest first: the newest is the next to start.
    const TVoiceTrigger& Newest() { return Voices.Queued(QueueCount() - 1); }
    int32_t VoiceCount() { return Engine().ActiveVoiceCount(); }
    TMixVoice& Voice(int32_t I) { return *Engine().Voice(I); }
    int32_t PlayingVoices()
    {
        int32_t N = 0;
        for (int32_t I = 0; I < VoiceCount(); ++I)
            N += Voice(I).MixState == MS_Playing;
        return N;
    }

    TVoiceRig Voices;
    TPublicChannel& C = Voices.AddSampler();
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{Song(), Voices.Mix(), PatLinks, VisMsgQueue};
    TRecordingUndoLinks UndoLinks;
    TUndoHistory Undo{Patterns, Voices.Rack.Rack, UndoLinks, Voices.Rack.SongRig.Clock};
    TRecordingRecordLinks RecLinks;
    TSongRecording Recording{Patterns, Voices.Rack.Rack, RecLinks};
    TRecordingNoteInputLinks InputLinks;
    TKeyboardNotes Keys{Engine(), Recording, InputLinks};
};
