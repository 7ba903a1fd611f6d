#pragma once
// The editors' preview of one stored note (the piano roll, the note property window): a fixed
// length plays out by itself, an open one sounds until StopNotePreview. GUI thread.
#include <climits>
#include <cstdint>

class TChannelRack;
class TKeyCommandLinks;
class TVoiceEngine;
struct TNoteEvent;

inline constexpr int32_t NoPreviewedNote = INT32_MAX;

class TNotePreview {
public:
    TNotePreview(TVoiceEngine& Engine, TChannelRack& Rack, TKeyCommandLinks& Links);

    // Length < 0 plays the note open-ended.
    void PreviewNoteEvent(const TNoteEvent& Note, int32_t Length);
    void StopNotePreview();

    int32_t PreviewedNote = NoPreviewedNote;
    int32_t PreviewedNoteChan = -1;

private:
    TVoiceEngine& FEngine;
    TChannelRack& FRack;
    TKeyCommandLinks& FLinks;
};
