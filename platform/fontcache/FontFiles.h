#pragma once
// Finds the font file for a path the callers built from Windows font names: an existing file
// is used as is; otherwise its name goes through our table of free replacements, then
// fontconfig, and at last the default sans face.
#include <string>

// The file to load, or "" when not even the default face is installed.
std::string ResolveFontFile(const std::string& Path);
// True when fontconfig knows a face of that family.
bool FontCache_HasSystemFont(const std::string& Family);
