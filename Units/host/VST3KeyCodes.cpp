#include "Units/host/VST3KeyCodes.h"

#include "platform/vcl/SysUtils.h"

namespace {

struct TKeyRange {
    uint16_t First, Last; // Windows virtual keys
    int32_t Code;         // of First; the others follow on
};

constexpr TKeyRange KeyRanges[] = {
    {8, 9, 1},      // backspace, tab
    {12, 13, 3},    // clear, return
    {16, 17, 54},   // shift, control
    {19, 19, 5},    // pause
    {27, 27, 6},    // escape
    {32, 32, 7},    // space
    {33, 34, 15},   // page up, page down
    {35, 36, 9},    // end, home
    {37, 40, 11},   // left, up, right, down
    {41, 42, 17},   // select, print
    {44, 44, 20},   // print screen
    {45, 47, 21},   // insert, delete, help
    {93, 93, 58},   // applications
    {96, 105, 24},  // numeric pad 0-9
    {106, 111, 34}, // multiply, add, separator, subtract, decimal, divide
    {112, 123, 40}, // F1-F12
    {144, 145, 52}, // num lock, scroll lock
};

// Codes that run backwards from their Windows keys.
struct TKeyPair {
    uint16_t Key;
    int32_t Code;
};
constexpr TKeyPair MediaKeys[] = {
    {174, 64}, {175, 63}, {176, 62}, {177, 61}, {178, 60}, {179, 59},
};

} // namespace

int32_t VST3KeyCode(uint16_t Key)
{
    for (const TKeyRange& R : KeyRanges)
        if (Key >= R.First && Key <= R.Last)
            return R.Code + (Key - R.First);
    for (const TKeyPair& P : MediaKeys)
        if (P.Key == Key)
            return P.Code;
    return Key;
}

bool ClassKeepsKeys(const std::string& ClassName)
{
    const std::string Lower = LowerCase(ClassName);
    return Lower.find("edit") != std::string::npos || Lower == "button" || Lower == "scrollbar" ||
           Lower == "combobox" || Lower == "listbox";
}
