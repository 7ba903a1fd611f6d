#pragma once
// Text codecs for URLs and XML, the blocking download of a text, the connected state, and
// opening web pages and files with the desktop's default program.
#include <string>
#include <string_view>
#include <vector>

// A blank becomes "+", . / \ and ASCII letters and digits stay, every other character up to
// U+00FF becomes %XX (upper-case hex); characters above U+00FF are written as the %XX of
// their UTF-8 bytes.
std::u16string URLEncode(std::u16string_view Text);
// " & ' < > become &quot; &amp; &apos; &lt; &gt;.
std::string XMLEncodeText(std::string_view Text);
// Named and numeric entities (codes 1..255) decoded, others dropped; a CDATA section at the
// very start is copied as it is. Text is 8-bit (UTF-8); a decoded code above 127 is written
// as its UTF-8 form.
std::string XMLDecodeText(std::string_view Text);

// Some network interface other than loopback is up and has an address.
bool IsInternetConnected();
// The body decoded from UTF-8 (user agent "Velvona", no cached copy); empty on any failure.
std::u16string HTTPGetText(const std::u16string& URL);

void SplitAtSeparator(std::u16string_view Text, std::u16string& Key, std::u16string& Value,
                      char16_t Separator, bool Trim);
std::u16string UnquoteText(std::u16string_view Text, char16_t Quote, bool Undouble);

// Opens a path or URL with the desktop's default program (xdg-open, given it as its one
// argument); true when the opener reported success. ShowCmd is kept for callers and unused.
bool ShellOpen(const std::u16string& Target, int32_t ShowCmd);
bool ShellOpenA(const std::string& Target, int32_t ShowCmd);
void OpenWebPage(const std::u16string& URL);
// Runs a program (Words[0], found on PATH) with the other words as its arguments, never through
// a shell, and waits for it; true when it ended with exit code 0.
bool RunProgramAndWait(const std::vector<std::string>& Words);
// Starts a desktop program (found on PATH, no arguments) and returns without waiting for it;
// false when it could not start.
bool StartProgram(const std::string& Program);
// An executable of that name is on PATH.
bool ProgramInstalled(const std::string& Program);
void OpenWebPageA(const std::string& URL);
