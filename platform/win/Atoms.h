#pragma once
// The process's local atom table: strings counted by reference under 16-bit numbers. "#N"
// names the integer atom N (1..0xBFFF), which is never stored.
#include <string>

#include "platform/win/WindowTree.h"

ATOM AddAtom(const std::u16string& Name);  // 0 for a bad name
ATOM FindAtom(const std::u16string& Name); // case-insensitive for ASCII letters
ATOM DeleteAtom(ATOM Atom);                // 0 when the count reached 0 or it was an integer atom
std::u16string GetAtomName(ATOM Atom);     // empty when unknown
