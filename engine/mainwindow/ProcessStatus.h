#pragma once
// The process's address space for the memory meter, read from the proc file system: the limit
// and what is mapped.
#include <cstdint>
#include <string>

// The folder of this process's proc entries, with its trailing "/"; tests point it elsewhere.
extern std::string ProcSelfFolder;

struct TAddressSpaceMB {
    int64_t Total = 0, Available = 0;
};
// The limit is the address-space limit, else the 47-bit user space; what is mapped counts as
// used. Byte counts are divided by 1 048 576, rounding down.
TAddressSpaceMB ReadAddressSpace();
