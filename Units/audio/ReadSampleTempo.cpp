/*
 * Defines the shared tempo flag, which is true at start.
 */
#include "Units/audio/ReadSampleTempo.h"

std::atomic<bool> ReadSampleTempo{true};
