/*
 * Answers timing queries through a replaceable hook held in an atomic pointer, with fixed values
 * while none is set.
 */
#include "Units/audio/SongTiming.h"

#include <atomic>

namespace {
std::atomic<TSongTimingHook> SongTimingHook{nullptr};
}

void SetSongTimingHook(TSongTimingHook Hook) { SongTimingHook.store(Hook); }

TSongTiming GetSongTiming()
{
    // Loaded once, so a hook reset between the test and the call cannot cause a null call.
    TSongTimingHook Hook = SongTimingHook.load();
    return Hook ? Hook() : TSongTiming{24, 140.0};
}
