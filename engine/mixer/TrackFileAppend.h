#pragma once
// Audio appended to a mixer track's WAV file (recording and offline render alike), stopping
// before the file's 32-bit sizes would wrap.
#include <cstdint>

struct TFXTrack;

// Writes at most the room the file has left; at the limit the file is flagged full and the
// rest is dropped.
void AppendTrackFileData(TFXTrack& T, const void* Bytes, int64_t Count);
