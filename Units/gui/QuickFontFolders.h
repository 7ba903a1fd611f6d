#pragma once
// The folders font files are looked up in, each ending in "/": the user's font folder first,
// then the folder of our own glyph fonts. Written only while the font unit starts and ends.
#include <string>
#include <vector>

std::vector<std::string>& FontFolders();
// The first folder, or "" before the unit has started.
std::string FirstFontFolder();
// A font name or path as a full font path: ".ttf" added to a name without extension, the first
// folder put before a bare name; a file missing there is looked for by its name in the folders
// from the last to the first; when no folder has it the first folder's path stays.
std::string ResolveFontFileName(const std::string& Value);
