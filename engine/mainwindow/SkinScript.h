#pragma once
// A skin's "config.txt": lines of key, equals sign and value. "AltSkin" names the skin whose
// files stand in for missing ones, "Hint" is shown in the hint bar, and "Version" marks a skin
// made for another version of the program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TSkinScript {
    std::optional<std::u16string> AltSkin; // the last one given
    std::vector<std::u16string> Hints;
    int32_t Version = 0; // 0 also when not a number
};

// Nothing when the file is missing or unreadable.
std::optional<TSkinScript> ReadSkinScript(const std::u16string& FileName);
