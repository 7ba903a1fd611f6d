#pragma once
// Hand-made ELF shared libraries for the executable reader's tests and fuzz corpus: a header,
// a dynamic symbol table with its strings, and the section-name table that readelf and nm
// expect, in either class, little-endian.
#include <cstdint>
#include <string>
#include <vector>

namespace vntest {

struct TElfSymbol {
    std::string Name;
    bool Defined;
};

std::vector<uint8_t> ElfImage(bool Wide, uint16_t Machine, const std::vector<TElfSymbol>& Symbols);

} // namespace vntest
