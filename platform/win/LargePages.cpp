/*
 * Rounds a block inward to 2 MiB bounds and hints the kernel to back that span with huge pages.
 */
#include "platform/win/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

void AskForLargePages(void* Block, size_t Bytes) {
    constexpr uintptr_t Large = 2u << 20;
    const uintptr_t Start = (uintptr_t(Block) + Large - 1) & ~(Large - 1);
    const uintptr_t End = (uintptr_t(Block) + Bytes) & ~(Large - 1);
    // A block without one whole 2 MiB page fails this, and End - Start would wrap.
    if (End > Start)
        madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
}
