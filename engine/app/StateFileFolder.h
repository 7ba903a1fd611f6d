#pragma once
// Where state files of one kind are kept: the user's data folder when it is set and still has
// a parent, else SubPath under the program folder; with a trailing separator.
#include <string>

std::u16string GetStateFileFolder(const std::u16string& SubPath, const std::u16string& UserDataFolder);
