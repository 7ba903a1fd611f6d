#pragma once
// Channels, patterns and steps on recording links with the project's undo history, and a text
// dump of every store an undo step can hold, so that a test compares whole states.
#include <cstdio>
#include <string>

#include "engine/channels/SongRecording.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/UndoLinks.h"
#include "engine/channels/tests/StepsFixture.h"

struct TUndoFixture : TStepsFixture {
    TSongState& Song() { return SongRig.Song; }
    TUndoItem& Newest() { return *Undo.GetUndoItem(0); }
    // Adds a note of channel Chan to the current pattern behind an undo step.
    void EditNote(const std::u16string& Name, int32_t Time, int32_t Chan = 0)
    {
        Undo.SaveProjectUndo(Name, UF_Notes);
        AddNote(Song().CurPatNum, Time, Chan, 24);
    }

    // Patterns with content, the playlist, the song's markers and the global controller events.
    std::string DumpProject()
    {
        std::string S;
        for (int32_t N = 1; N <= LastPatNum; ++N) {
            const TPatInfo& P = Patterns.Pattern(N);
            const bool Ctrl = P.CtrlRecChan && P.CtrlRecChan->Count() > 0;
            const bool Notes = P.NoteRecChan && P.NoteRecChan->Count() > 0;
            if (!Ctrl && !Notes && P.TimeMarkerChan.Markers.empty())
                continue;
            S += "pattern " + std::to_string(N) + "\n";
            if (Ctrl)
                S += DumpValues(*P.CtrlRecChan);
            if (Notes)
                S += DumpNotes(*P.NoteRecChan);
            S += DumpMarkers(P.TimeMarkerChan);
        }
        if (Song().SongPlaylist.Count() > 0)
            S += "playlist\n" + DumpNotes(Song().SongPlaylist);
        if (!Song().SongMarkers.Markers.empty())
            S += "song markers\n" + DumpMarkers(Song().SongMarkers);
        if (Song().GlobalCtrlEvents.Count() > 0)
            S += "global\n" + DumpValues(Song().GlobalCtrlEvents);
        return S;
    }
    // The steps from the newest: name, flags in hex, and whether it holds the redo.
    std::string DumpUndo()
    {
        std::string S;
        for (int32_t I = 0; Undo.GetUndoItem(I); ++I) {
            const TUndoItem& U = *Undo.GetUndoItem(I);
            char Flags[16];
            std::snprintf(Flags, sizeof Flags, "%x", U.Flags);
            S += "step " + std::to_string(I) + " " + std::string(U.Name.begin(), U.Name.end()) + " " + Flags +
                 (U.Redo ? " redo" : "") + "\n";
        }
        return S;
    }

    static std::string DumpValues(const TCtrlRecChannel& C)
    {
        std::string S;
        for (int32_t I = 0; I < C.Count(); ++I)
            S += "  value " + std::to_string(C.Event(I).Time) + " " + std::to_string(C.Event(I).ID) + " " +
                 std::to_string(C.Event(I).Value) + "\n";
        return S;
    }
    static std::string DumpNotes(const TNoteRecChannel& C)
    {
        std::string S;
        for (int32_t I = 0; I < C.Count(); ++I) {
            const TNoteEvent& E = C.Note(I);
            S += "  note " + std::to_string(E.Time) + " " + std::to_string(E.ID) + " " + std::to_string(E.Length) +
                 " " + std::to_string(E.NoteNum) + (E.IsSelected() ? " selected" : "") + "\n";
        }
        return S;
    }
    static std::string DumpMarkers(const TTimeMarkerChan& M)
    {
        std::string S;
        for (const TTimeMarker& Marker : M.Markers)
            S += "  marker " + std::to_string(Marker.Time) + " " + std::to_string(Marker.Mode) + "\n";
        return S;
    }

    TRecordingUndoLinks UndoLinks;
    TUndoHistory Undo{Patterns, Rack, UndoLinks, SongRig.Clock};
};

struct TRecordFixture : TUndoFixture {
    TRecordFixture() { RecLinks.Playlist = &Song().SongPlaylist; }
    std::string DumpAll() { return DumpProject() + DumpUndo(); }

    TRecordingRecordLinks RecLinks;
    TSongRecording Recording{Patterns, Rack, RecLinks};
};
