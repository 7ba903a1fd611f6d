#pragma once
// Turns the song model into one tagged-event stream: a whole project, one note or controller
// event channel, one channel with its layer children, one plugin or one mixer track.
#include <cstdint>

#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateModel.h"

class TStream;

constexpr int32_t StateSaveOK = 0;
constexpr int32_t StateSavePluginFailed = 4; // a plugin failed to save; the stream is complete

// Writes at the stream's position; the stream must allow seeking back. Result 0 or 4.
int32_t SaveStateToStream(TStream& Stream, TStreamFormat Format, const TStateTarget& Target, TStateModel& Model);
