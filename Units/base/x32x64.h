#pragma once
// Whether a Windows executable file is 16-, 32- or 64-bit, a program or a library: plugin
// scanning meets such files, so these read the headers byte by byte.
#include <cstdint>
#include <string>

// The kinds GetPEFileKind answers.
enum : int32_t {
    pekNone = 0,         // missing, not an executable, or inconsistent header
    pekReadError = 1,    // reading the file failed
    pekDOS = 2,          // MS-DOS executable, or too short for the newer formats
    pekPE64Program = 3,
    pekPE32Program = 4,
    pekNEProgram = 5,
    pekPE64Library = 6,
    pekPE32Library = 7,
    pekNELibrary = 8,
    pekLE = 9,
};

int32_t GetPEFileKind(const std::u16string& FileName);
// 1 for a 32-bit PE file, 2 for a 64-bit one, 0 for anything else or an unreadable file.
int32_t GetPEMachineBits(const std::u16string& FileName);
bool IsPEFile64Bit(const std::u16string& FileName);

// A shell folder (CSIDL number) with a trailing "/", empty when there is none. Unless Native,
// the program-files folders are taken in their 32-bit form.
std::string GetShellFolderPathA(int32_t CSIDL, bool Native);
