#pragma once
// Small text, number and file chores. Texts are UTF-16 unless a function says 8-bit (ANSI);
// letter case means the ASCII letters only. Numbers are formatted with "." and no thousands
// separator, whatever the locale.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Files and command line. Paths may use either separator.
bool OpenTextFile(std::ifstream& F, const std::u16string& FileName);
bool HasCommandLineParam(std::u16string_view S);
bool DirExists(const std::u16string& Path); // follows links
bool ForceDirs(const std::u16string& Path); // creates every missing folder
std::u16string ExtractFileName(std::u16string_view Path); // without its folder
std::u16string ExtractFilePath(std::u16string_view Path); // its folder with the separator, or empty
std::u16string ExtractFileNameNoExt(std::u16string_view Path);
std::u16string ExtractFileNameLower(std::u16string_view Path);

// Key and list texts.
extern bool KeyFound; // set by GetValueForKey
// Everything after the first "=" when the part before it equals Key (case-insensitive); empty
// for an empty line, a comment (leading apostrophe) or a line without "=".
std::u16string GetValueForKey(std::u16string_view Line, std::u16string_view Key);
void SplitKeyValue(std::u16string_view Line, std::u16string& Key, std::u16string& Value);
// The text before the first comma; it and the comma are cut from S (all of S without one).
std::u16string CutFirstItem(std::u16string& S);
// The text's lines, split at "\n" with a "\r" before it dropped; no line after a last "\n".
std::vector<std::u16string> SplitTextLines(std::u16string_view Text);
int32_t IndexOfStrInArray(std::u16string_view S, std::span<const std::u16string> Items);
std::u16string RemoveHashSuffix(std::u16string_view Name); // cut before the first " #"
// Name without its " #" suffix when Taken says it is free, else with " #2", " #3", ... the first
// free one.
std::u16string UniqueHashName(std::u16string_view Name, const std::function<bool(const std::u16string&)>& Taken);
std::string ConcatWithDash(const std::string& A, const std::string& B);
// The occurrences of C become First, Second, First, ... in turn.
void ReplaceCharAlternating(std::u16string& S, char16_t First, char16_t Second, char16_t C);
std::string BufferToAnsiStr(const void* Source, int32_t Len); // cut at the first zero byte
// Writes exactly Len + 1 bytes: Source's first ones, then spaces.
void MoveStrPadded(const std::string& Source, void* Dest, int32_t Len);

// Numbers as text.
// |Value| padded with Fill to Width; a "-" goes in front of the padding (-5, 3, '0': -005).
std::u16string IntToStrPadded(int64_t Value, int32_t Width, char16_t Fill);
// Exactly Width long: the sign counts, and leading characters of a longer text are cut.
std::u16string IntToStrFixedWidth(int64_t Value, int32_t Width, char16_t Fill);
// X rounded to Decimals places (when Decimals > 0), in general format.
std::u16string FloatToStrRounded(double X, int32_t Decimals);
std::u16string SecondsToTimeStr(double Seconds); // 3:040, 1:15:500
int32_t VersionStrToInt(std::u16string_view Text); // "a.b.c": a * 1000000 + b * 1000 + c
// A note name with octave (C5 = 60, limited to 0..127), -1 for "" or "LOCK", -2 for "FREE",
// else the text as a number (-1 when it is none).
int32_t ParseNoteValue(std::u16string_view Text);

// Comparison.
// Runs of digits compare as numbers, other runs case-insensitively; a digit run sorts before
// text, and a text that ends first sorts after.
int32_t NaturalCompareText(std::u16string_view A, std::u16string_view B);
// The Ratcliff/Obershelp count of matching characters.
int32_t GetMatchingCharCount(std::u16string_view A, std::u16string_view B);
