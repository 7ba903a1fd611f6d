#pragma once
// The filter that moves every stored time to a new PPQ. Rounding ends rather than lengths keeps
// adjacent notes adjacent. The score log keeps its millisecond times.
#include "engine/channels/RecChannel.h"

void SetPPQRescale(int32_t OldPPQ, int32_t NewPPQ, const TRecChannel* ScoreLog);
void PPQRescaleFilter(void* Event);
