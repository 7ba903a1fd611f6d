#pragma once
// Where the skin's files are looked for: the current skin's folder, then the alternative one a
// skin names ("AltSkin"), then the default skin's. GUI thread only.
#include <string>

extern std::u16string CurrentSkinFolder, AltSkinFolder;

// The folder of the skin of that name in the program folder.
std::u16string SkinFolderOf(const std::u16string& SkinName);
// FileName in the first of the three folders that has it; in the default folder unchecked.
std::u16string GetSkinFile(const std::u16string& FileName);
