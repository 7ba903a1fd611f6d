/*
 * Turns dotted version texts into four 16-bit parts and reads version texts out of files. The text
 * functions rest on Split, which lets PartValue judge each part. For files, GetModuleVersion finds
 * the path of the module that holds VNVersionInfo, GetFileVersion tidies the text, and
 * GetFileVersionString maps the file and has FindVersionText scan it for the marked block. Nothing
 * is cached, so a file is opened and searched again on each call.
 */
#include "Units/base/VersionFunc.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"

// The version texts of this build: a marker, then key and text pairs, each ending in NUL, then
// an empty key. Kept in the file so that GetFileVersionString can read them from it.
extern "C" [[gnu::used]] const char VNVersionInfo[] =
    "VNVERSIONINFO" "\x01"
    "CompanyName\0Quorvane\0"
    "FileDescription\0Velvona\0"
    "FileVersion\0" "12.0.0.0\0"
    "InternalName\0Velvona\0"
    "LegalCopyright\0Copyright Quorvane\0"
    "ProductName\0Velvona\0"
    "ProductVersion\0" "12.0.0.0\0"
    "\0";

namespace {

// Indexed by key number minus one, so the order must match the vk constants: vkFileVersion is 3
// and picks entry 2, "FileVersion".
const char* const VersionKeys[] = {"CompanyName",      "FileDescription", "FileVersion",  "InternalName",
                                   "LegalCopyright",   "LegalTradeMarks", "OriginalFilename",
                                   "ProductName",      "ProductVersion",  "Comments"};

struct TVersion {
    uint32_t Part[4] = {};
};

// Accepts one number with an optional sign and spaces around it; anything else counts as 0. The
// value is kept modulo 65536, so "70000" gives 4464 and "-1" gives 65535.
uint32_t PartValue(std::u16string_view S)
{
    size_t I = 0;
    while (I < S.size() && S[I] == u' ') ++I;
    bool Negative = false;
    if (I < S.size() && (S[I] == u'-' || S[I] == u'+')) Negative = S[I++] == u'-';
    const size_t Digits = I;
    uint32_t V = 0;
    // Nine digits at most, so V cannot overflow 32 bits. A tenth digit stays unread and makes the
    // end check below return 0.
    while (I < S.size() && S[I] >= u'0' && S[I] <= u'9' && I - Digits < 9)
        V = V * 10 + uint32_t(S[I++] - u'0');
    while (I < S.size() && S[I] == u' ') ++I;
    if (I == Digits || I != S.size())
        return 0; // not a number
    return (Negative ? 0u - V : V) & 0xFFFF;
}

// Missing parts stay 0 and text after the fourth part is ignored. The test on Start keeps substr
// within the text: for "1.2" Start becomes 4 after the second part, past the size of 3, and the
// loop ends.
TVersion Split(std::u16string_view Text)
{
    TVersion V;
    size_t Start = 0;
    for (int P = 0; P < 4 && Start <= Text.size(); ++P) {
        size_t End = Text.find(u'.', Start);
        if (End == std::u16string_view::npos) End = Text.size();
        V.Part[P] = PartValue(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    return V;
}

std::u16string VersionNumber(uint32_t V) { return Utf8ToUtf16(std::to_string(V)); }

} // namespace

uint64_t VersionStrToWords(std::u16string_view Text)
{
    const TVersion V = Split(Text);
    return uint64_t(V.Part[0]) | uint64_t(V.Part[1]) << 16 | uint64_t(V.Part[2]) << 32 | uint64_t(V.Part[3]) << 48;
}

std::u16string VersionToShortStr(std::u16string_view Text)
{
    const TVersion V = Split(Text);
    std::u16string S = VersionNumber(V.Part[0]) + u"." + VersionNumber(V.Part[1]);
    // A zero release is still written when a build follows, or the build would be read as the
    // release.
    if (V.Part[2] || V.Part[3]) S += u"." + VersionNumber(V.Part[2]);
    if (V.Part[3]) S += u"." + VersionNumber(V.Part[3]);
    return S;
}

std::u16string VersionToStr3(std::u16string_view Text, int32_t& Build)
{
    const TVersion V = Split(Text);
    Build = int32_t(V.Part[3]);
    return VersionNumber(V.Part[0]) + u"." + VersionNumber(V.Part[1]) + u"." + VersionNumber(V.Part[2]);
}

int32_t GetMajorVersion(std::u16string_view Text) { return int32_t(Split(Text).Part[0]); }

// Walks the key and text pairs after each marker. A block that ends or is cut short only leads on
// to the next marker, so a stray marker does not stop the search. Text is left as it was when the
// result is false.
bool FindVersionText(std::string_view Bytes, std::string_view Key, std::string& Text)
{
    // Made at run time so that the marker does not also stand in this code's own constants.
    std::string Marker = "VNVERSION";
    Marker += "INFO\x01";
    for (size_t At = Bytes.find(Marker); At != std::string_view::npos; At = Bytes.find(Marker, At + 1)) {
        size_t P = At + Marker.size();
        while (P < Bytes.size()) {
            const size_t KeyEnd = Bytes.find('\0', P);
            if (KeyEnd == std::string_view::npos || KeyEnd == P)
                break; // end of the block, or cut short
            const size_t TextEnd = Bytes.find('\0', KeyEnd + 1);
            if (TextEnd == std::string_view::npos)
                break;
            if (Bytes.substr(P, KeyEnd - P) == Key) {
                Text = std::string(Bytes.substr(KeyEnd + 1, TextEnd - KeyEnd - 1));
                return true;
            }
            P = TextEnd + 1;
        }
    }
    return false;
}

std::u16string GetFileVersionString(const std::u16string& FileName, int32_t KeyIndex)
{
    if (KeyIndex < 1 || KeyIndex > 10)
        return {};
    const int Fd = open(Utf16ToUtf8(FileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return {};
    struct stat St;
    std::string Text;
    // An empty file cannot be mapped, hence the size check.
    if (fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size > 0) {
        void* Map = mmap(nullptr, size_t(St.st_size), PROT_READ, MAP_PRIVATE, Fd, 0);
        if (Map != MAP_FAILED) {
            // The result can be ignored: Text stays empty when the key is not found. It holds a
            // copy, so it outlives the mapping.
            FindVersionText(std::string_view(static_cast<const char*>(Map), size_t(St.st_size)),
                            VersionKeys[KeyIndex - 1], Text);
            munmap(Map, size_t(St.st_size));
        }
    }
    close(Fd);
    return AnsiToUnicode(Text);
}

std::u16string GetFileVersion(const std::u16string& FileName, int32_t Flags)
{
    std::u16string V = GetFileVersionString(FileName, vkFileVersion);
    if (Flags & gfvNormalise) {
        std::u16string N;
        for (char16_t C : V)
            if (C != u' ') N += C == u',' ? u'.' : C;
        V = N;
    }
    if (Flags & gfvShort)
        V = VersionToShortStr(V);
    return V;
}

std::u16string GetModuleVersion(int32_t Flags)
{
    Dl_info Info;
    if (!dladdr(VNVersionInfo, &Info) || !Info.dli_fname)
        return {};
    std::string Path = Info.dli_fname;
    if (Path.find('/') == std::string::npos) {
        // the program itself, started by a bare name
        char Exe[512];
        // readlink writes no terminator, so the length it returns sets the end of the path.
        const ssize_t N = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
        if (N <= 0)
            return {};
        Path.assign(Exe, size_t(N));
    }
    if (Path.size() > 511)
        Path.resize(511);
    return GetFileVersion(AnsiToUnicode(Path), Flags);
}
