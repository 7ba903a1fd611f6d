#pragma once
// Whether a Windows executable file is 16-, 32- or 64-bit, a program or a library, and the
// same of a Linux (ELF) library with its exported names: plugin scanning meets such files, so
// these read the headers byte by byte, without loading anything.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// 1 for a little-endian ELF file of machine EM_386, 2 for EM_X86_64, 0 for any other machine or
// no ELF file.
// A VST3 bundle folder answers for its library (VST3BundleLibrary).
int32_t GetELFMachineBits(const std::u16string& FileName);
// The names an ELF library defines in its dynamic symbol table, in table order; none for a file
// that is not one or whose table does not fit in it.
std::vector<std::string> GetELFExports(const std::u16string& FileName);
// Whether the library defines one of Names, compared without regard to case.
bool IsELFExported(const std::u16string& FileName, std::initializer_list<std::string_view> Names);
// The library of a VST3 bundle "X.vst3": "X.vst3/Contents/x86_64-linux/X.so", or the
// i386-linux one when only that exists. Empty when FileName is no such folder.
std::u16string VST3BundleLibrary(const std::u16string& FileName);
// An ELF library or VST3 bundle of x86-64, or a 64-bit PE file.
bool IsExecutable64Bit(const std::u16string& FileName);

// A shell folder (CSIDL number) with a trailing "/", empty when there is none. Unless Native,
// the program-files folders are taken in their 32-bit form.
std::string GetShellFolderPathA(int32_t CSIDL, bool Native);
