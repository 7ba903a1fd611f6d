#pragma once
// Zero-crossing search for snapping edit points. Data points at the start frame; offsets run
// from LowOffset (0 or negative) to HighOffset (0 or positive) and must lie inside the data.
// IsFloat selects 32-bit float data, else 16-bit.
#include <cstdint>

// The offset of the nearest frame where both channels cross zero, else where one does, else of
// the quietest frame. A value below 2^-14 counts as zero, and a zero sign as a crossing.
int32_t FindZeroCrossStereo(const void* Data, int32_t LowOffset, int32_t HighOffset, bool IsFloat);
int32_t FindZeroCrossMono(const void* Data, int32_t LowOffset, int32_t HighOffset, bool IsFloat);
