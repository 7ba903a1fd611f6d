#pragma once
// Stored file names come from Windows, where letter case does not matter: at the file system
// "\" becomes "/", and a name that is not there as written is looked up part by part without
// regard to case.
#include <string>

// The existing file or folder the name means, with "/" separators; when no such entry exists
// in any letter case, the name with "/" separators.
std::u16string FindPathIgnoringCase(const std::u16string& Path);
// The existing file (not a folder; links followed) the name means in any letter case; empty
// when there is none.
std::u16string FindFileIgnoringCase(const std::u16string& Path);
