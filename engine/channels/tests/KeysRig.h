#pragma once
// Typed notes, the note router, the editors' note preview and the position commands over the
// keyboard-note rig, with recording fakes of the main window and the editors.
#include "NoteRig.h"
#include "engine/channels/KeyCommandLinks.h"
#include "engine/channels/NotePreview.h"
#include "engine/channels/PositionCommands.h"
#include "engine/channels/TypedNotes.h"

struct TKeysRig : TNoteRig {
    // Key data words as the message core delivers them.
    static uint32_t KeyWord(int32_t ScanCode, bool Repeat = false)
    {
        return uint32_t(ScanCode) << 16 | 1u | (Repeat ? KeyDataAutoRepeat : 0u);
    }
    void AddMarkers(TTimeMarkerChan& M, std::initializer_list<int32_t> Times)
    {
        for (int32_t T : Times)
            M.AddMarker(T, u"", 0);
    }

    TRecordingKeyCommandLinks Links;
    TPositionCommands Positions{Patterns, Recording, Links};
    TTypedNotes Typed{Voices.Rack.Rack, Keys, Positions, Links, Voices.Rack.SongRig.Clock};
    TNotePreview Preview{Engine(), Voices.Rack.Rack, Links};
};
