#pragma once
// Files, folders and the desktop shell: existence tests and sizes, unique and cleaned names,
// path slashes, recursive searches, listing and deleting folder trees (symbolic links to
// folders are never followed), the trash, shortcuts, file associations in the registry, and
// the temporary folder. Paths may use either separator; produced paths use "/".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/StringList.h"
#include "platform/win/WinTypes.h"

// The file's size in bytes (64-bit: files over 2 GiB are common for recordings); 0 when it
// cannot be opened or is no file.
int64_t GetFileSizeByName(const std::u16string& Path);

bool SafeFileExists(const std::u16string& Path); // a file (not a folder) is there
bool IsRealDirName(const std::u16string& Name); // false for "." and ".."
// Moves a file or folder to the desktop's trash (the freedesktop trash in the user's data
// folder); false when it could not be moved.
bool RecycleFile(const std::u16string& Path);

// Depth-first from Folder for FileName (a VST3 bundle folder counts as a file); Bitness 0 any
// file, 1 only files that are not 64-bit executables (ELF or PE), 2 only 64-bit ones. Stop is asked once per folder; once it said true no further
// sub-folder is searched. Empty when not found.
std::u16string FindFileRecursive(const std::u16string& FileName, const std::u16string& Folder,
                                 const std::function<bool()>& Stop, int32_t Bitness);
// Take gives Take_2, Take_7 gives Take_8, Take_ gives Take_1, when the name is taken.
std::u16string MakeUniqueNameInList(const std::u16string& Name, const TStringList& List);
std::u16string MakeUniqueFileName(const std::u16string& Path); // Song.wav gives Song_2.wav
std::u16string MakeUniqueDirName(const std::u16string& Path);
// Characters no file name may hold become "_"; reserved device names give "Forbidden
// filename"; at most 130 characters.
std::u16string SanitizeFileName(const std::u16string& Name);

void AddTrailingBackslashA(std::string& Path);
void AddTrailingBackslash(std::u16string& Path);
void RemoveTrailingBackslash(std::u16string& Path);
bool MakeDirs(const std::u16string& Path);
std::u16string NewGUIDString(); // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, random (version 4)
// A GUID in that registry form, hex digits in capitals.
std::u16string GUIDToString(const TGUID& G);
// The registry form in either letter case, braces included; false (G untouched) for any other text.
bool TryStringToGUID(std::u16string_view Text, TGUID& G);
void ShowCreateFileError(const std::u16string& Path);

// ListFilesInFolder options.
constexpr uint32_t lfRelativeNames = 0x01;
constexpr uint32_t lfNoExtension = 0x02;
constexpr uint32_t lfRecursive = 0x04;
constexpr uint32_t lfTestOnly = 0x08;
constexpr uint32_t lfIncludeHidden = 0x10; // names beginning with "."
// Extensions are upper case with their dot (".WAV"); none accepts every file. Matches are
// appended to List; true when any file matched.
bool ListFilesInFolder(const std::u16string& Folder, const std::vector<std::u16string>& Extensions,
                       TStringList& List, uint32_t Options);
// Position in 0..1 picks by place, a negative one at random; empty when nothing is found.
std::u16string PickFileInFolder(const std::u16string& Folder, const std::vector<std::u16string>& Extensions,
                                uint32_t Options, double Position);
// The folder part of Pattern plus the first file name matching its wildcards (any case).
std::u16string FindFirstMatchingFile(const std::u16string& Pattern);
// Deletes the folder's files (and with Recursive its sub-folders); the root folder and share
// roots (\\server\share\) are refused; failures are not reported.
void DeleteDirContents(const std::u16string& Folder, bool Recursive);
void DeleteDirTree(const std::u16string& Folder); // a link to a folder: the link alone

std::u16string GetTempFolder(); // with a trailing "/"
// The shell folder's path with a trailing "/"; the temporary folder when there is none.
std::u16string GetShellFolderPath(int32_t CSIDL);
// "Shell Folders" of the user's registry, else the desktop's folder of that name ("Desktop",
// "Personal", "AppData", "Programs", "Start Menu"); empty when neither has it.
std::u16string GetShellFolderFromRegistry(const std::u16string& Name);
// A desktop entry (".desktop") that starts Target with Arguments, in the shell folder's
// sub-folder; a document (a Target with an extension that is not executable) is opened with
// xdg-open.
void CreateShortcut(const std::u16string& Target, const std::u16string& LinkName, const std::u16string& Arguments,
                    const std::u16string& ShellFolderName, const std::u16string& SubFolder);
// One argument of a desktop entry's Exec line, quoted.
std::string DesktopExecQuote(const std::string& S);
void CreateShortcutForFile(const std::u16string& Target, const std::u16string& Arguments,
                           const std::u16string& ShellFolderName, const std::u16string& SubFolder);
void ClearShellSubFolder(const std::u16string& ShellFolderName, const std::u16string& SubFolder);
// No properties sheet exists here: always false.
bool ShowFileProperties(void* Window, const std::u16string& Path);

// File associations in the user's "Software\Classes".
void RegisterFileAssociation(const std::u16string& Extension, const std::u16string& ProgramPath,
                             const std::u16string& TypeName, const std::u16string& Description, bool Quote);
std::u16string GetAssociationCommand(const std::u16string& Extension);
void UnregisterFileAssociation(const std::u16string& Extension);
bool IsAssociatedWith(const std::u16string& Extension, const std::u16string& ProgramPath);
void RegisterShellVerb(const std::u16string& Name, const std::u16string& Verb, const std::u16string& Caption,
                       const std::u16string& Command);
