#pragma once
// A registry hive in memory and its text file.
//
// The file is UTF-8 text: a header line, then a "[path]" line for each key that holds values or
// no subkeys, followed by its values, then a closing "end" line, so that a file cut short anywhere
// is recognised as incomplete:
//
//   Velvona registry 1
//   [Software\Quorvane\Velvona 12]
//   "Name"=sz:"a \"quoted\" text"
//   @=dword:0000002a
//   "Window"=binary:0a0b0c
//   end
//
// Types: sz, expand, multi (texts), dword, qword, binary, and hex(N) for any other type or for
// text data that the text forms could not give back byte for byte. In key names "%", "\" and
// control characters are written as %HH; in quoted texts "\" and '"' are escaped and control characters
// written as \n, \r, \t or \xHH.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vnreg {

struct TValue {
    std::u16string Name; // as created
    uint32_t Type = 0;
    std::vector<uint8_t> Data;
};

struct TNode {
    std::u16string Name; // as created
    std::map<std::u16string, TNode> Keys;    // by folded name
    std::map<std::u16string, TValue> Values; // by folded name
};

// Names compare after folding: upper case for Latin, Greek and Cyrillic letters.
std::u16string FoldName(std::u16string_view Name);

// Fills Root from a hive file; false when the text is not a complete, well-formed hive file.
bool ParseHive(std::string_view Text, TNode& Root);
std::string FormatHive(const TNode& Root);

}
