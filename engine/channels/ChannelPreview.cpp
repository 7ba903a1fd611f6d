/*
 * Plays a channel's preview notes at its sample's middle note, or at 60 without a sample. Preview
 * starts a note that lasts until StopPreview, which works out the key afresh, so the middle note
 * must not change between the two calls. Preview_Synced queues a note of known length and needs no
 * stop.
 */
#include "engine/channels/ChannelPreview.h"

#include "engine/channels/Channel.h"
#include "engine/channels/NoteTrigger.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/TriggerQueue.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t PreviewScale[] = {-5, -3, -1, 0, 2, 4, 5};
constexpr int32_t HighestKey = 131;

int32_t MiddleNote(const TChannel& Channel) { return Channel.WAVSample ? Channel.WAVSample->MiddleNote : 60; }

bool PlaysPitchedPreview(int32_t ChanType)
{
    return ChanType == ChanType_KV720 || ChanType == ChanType_Generator || ChanType == ChanType_Layer;
}

} // namespace

void Preview(TVoiceEngine& Engine, TChannel& Channel)
{
    NoteOn(Engine, Channel, MiddleNote(Channel), DefaultNoteLevels, -1, 0);
}

void StopPreview(TVoiceEngine& Engine, TChannel& Channel) { NoteOff_String(Engine, Channel, MiddleNote(Channel), -1, -1); }

void Preview_Synced(TVoiceEngine& Engine, TChannel& Channel, int32_t Length)
{
    int32_t Note = MiddleNote(Channel);
    if (PlaysPitchedPreview(Channel.ChanType)) {
        const int32_t Step = Engine.Random->Random(int32_t(std::size(PreviewScale)));
        // A middle note of 129 with a step of 5 would give 134 and is held at 131.
        Note = std::clamp(Note + PreviewScale[Step], 0, HighestKey);
    }
    // Earlier voices are released before the new note is queued, so repeated previews do not pile
    // up.
    ReleaseChannelVoices(Engine, &Channel);
    if (Length < 0)
        Length = Engine.Song.TicksPerBeat * PreviewBeats;
    QueueChannelNote(Engine, Channel, 1.0f, 0, 0, Note, Length);
}
