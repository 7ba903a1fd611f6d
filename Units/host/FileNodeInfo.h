#pragma once
// The browser's description file beside a file ("Kick.wav" -> "Kick.nfo"): key=value lines that
// give the entry's tip, preview sound, picture, icon, colour and sorting. The files come from
// outside (the plugin database, other machines, hand edits): a key whose value does not parse or
// lies outside its range keeps its default.
#include <cstdint>
#include <string>
#include <string_view>

struct TFileNodeInfo {
    std::u16string Tip;
    std::u16string Preview; // sound file, relative to the described file's folder
    std::u16string Bitmap;  // picture file, relative to the described file's folder
    int32_t IconIndex = -1; // -1: the browser's own
    int32_t ColIndex = -1;
    int32_t Color = -1;     // 0x00BBGGRR; -1: the browser's own
    int32_t HeightOfs = 0;
    int32_t SortGroup = 0;
    int32_t SortBy = 0;
    bool Visible = true;
};

// The description's name: the file itself when it is one, else the file with ".nfo".
std::u16string FileNodeInfoName(const std::u16string& FileName);
// The keys of Text (lines ending in CR LF, LF or CR) over Info; a later line overrides an earlier one.
void ParseFileNodeInfo(std::u16string_view Text, TFileNodeInfo& Info);
// Info from the description beside FileName; false (Info at its defaults) when there is none or
// it is too large to be one.
bool ReadFileNodeInfo(const std::u16string& FileName, TFileNodeInfo& Info);
