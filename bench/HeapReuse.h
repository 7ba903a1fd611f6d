#pragma once
// Keeps freed blocks, large ones too, in the heap: both sides of a benchmark then reuse memory
// already mapped, and the machine's page-fault cost does not decide the ratio.
#include <malloc.h>

inline void KeepFreedBlocksInHeap()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
