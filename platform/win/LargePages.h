#pragma once
// Filling a fresh block of many megabytes is mostly page faults; large pages cut them down.
#include <cstddef>

// Asks for large pages over the whole 2 MiB pages inside the block (a hint: nothing fails).
void AskForLargePages(void* Block, size_t Bytes);
