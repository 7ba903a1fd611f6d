#pragma once
// The file name in a copy-data block from another process. The block is outside input: only its
// cbData bytes are read, and a terminator within them ends the name early.
#include <cstdint>
#include <string>

// Blocks with id 10 hold UTF-16 text, the others 8-bit text in the system code page.
std::u16string CopyDataFileName(uintptr_t Id, const void* Data, uint32_t Size);
