/*
 * Trims a block to the room left in the track's file; a block that fits exactly does not raise the
 * full flag.
 */
#include "engine/mixer/TrackFileAppend.h"

#include "Units/base/ParallelFileStream.h"
#include "engine/mixer/FXTrack.h"

void AppendTrackFileData(TFXTrack& T, const void* Bytes, int64_t Count)
{
    if (Count > T.RecDataRoom) {
        Count = T.RecDataRoom;
        T.RecFileFull = true;
    }
    T.RecDataRoom -= Count;
    if (Count > 0)
        T.WAVStream->Write(Bytes, int32_t(Count));
}
