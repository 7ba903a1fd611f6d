/*
 * One event's stored times before and after a PPQ change, held as plain data for a table of
 * expected results.
 */
#pragma once
#include <cstdint>

enum TPPQRescaleKind {
    pkNote,
    pkCtrl,
    pkPatternItem,
    pkChannelClip,
    pkScoreLog,
    pkMarker,
    pkPatternNote,
    pkPatternCtrl,
    pkPatternMarker,
};

struct TPPQRescaleTimes {
    int32_t Time, Length, ClipStart, ClipEnd;
};

struct TPPQRescaleCase {
    TPPQRescaleKind Kind;
    int32_t ID;
    int32_t OldPPQ, NewPPQ;
    TPPQRescaleTimes Before, After;
};
