/*
 * Converts text for URLs and XML, splits and unquotes strings, and reaches the network and other
 * programs. The codecs build new strings and have no shared state. Page and file opening ends in
 * ShellOpenA, which runs the opener through RunProgramAndWait and so blocks until it exits.
 * StartProgram instead leaves the waiting to a detached thread.
 */
#include "Units/base/NetTools.h"

#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/win/CodePage.h"

extern char** environ;

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr int32_t SW_SHOWMAXIMIZED = 3;

// Writes exactly two digits, so 0x0A becomes "%0A"; Byte is expected to be at most 255.
void AppendPercent(std::u16string& Out, unsigned Byte)
{
    Out += u'%';
    Out += char16_t(HexDigits[(Byte >> 4) & 15]);
    Out += char16_t(HexDigits[Byte & 15]);
}

// Counts control characters such as tabs and line ends as blanks, along with the space itself.
bool IsTrimmed(char16_t C)
{
    return C <= u' ';
}

std::u16string Trimmed(std::u16string_view S)
{
    size_t B = 0, E = S.size();
    while (B < E && IsTrimmed(S[B]))
        ++B;
    while (E > B && IsTrimmed(S[E - 1]))
        --E;
    return std::u16string(S.substr(B, E - B));
}

char LowerAscii(char C)
{
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

// Only S is folded to lower case, so the second argument must already be in lower case to match.
bool StartsWithNoCase(std::string_view S, std::string_view Lower)
{
    if (S.size() < Lower.size())
        return false;
    for (size_t I = 0; I < Lower.size(); ++I)
        if (LowerAscii(S[I]) != Lower[I])
            return false;
    return true;
}

void AppendCode(std::string& Out, unsigned Code)
{
    if (Code < 0x80) {
        Out += char(Code);
    } else {
        // Two bytes hold codes up to 0x7FF, and callers pass at most 255. Code 233 (0xE9) gives C3
        // A9.
        Out += char(0xC0 | (Code >> 6));
        Out += char(0x80 | (Code & 0x3F));
    }
}

// The code of a numeric entity name ("#65", "#x41"); 0 when it is none or outside 1..255.
unsigned NumericEntity(std::string_view Name)
{
    // Drops the "#", so the name must not be empty; the caller has checked for the "#".
    Name.remove_prefix(1);
    unsigned Base = 10;
    if (!Name.empty() && LowerAscii(Name[0]) == 'x') {
        Base = 16;
        Name.remove_prefix(1);
    }
    if (Name.empty())
        return 0;
    unsigned Code = 0;
    for (char C : Name) {
        unsigned D;
        const char L = LowerAscii(C);
        if (L >= '0' && L <= '9')
            D = unsigned(L - '0');
        else if (Base == 16 && L >= 'a' && L <= 'f')
            D = unsigned(L - 'a' + 10);
        else
            return 0;
        Code = Code * Base + D;
        // Checking after each digit keeps Code from overflowing on long input: it is at most 255
        // before the next digit, so at most 255 * 16 + 15 = 4095 after it.
        if (Code > 255)
            return 0;
    }
    return Code;
}

} // namespace

// For example, "a b&c" becomes "a+b%26c". Slashes stay as they are, so a path keeps its structure.
std::u16string URLEncode(std::u16string_view Text)
{
    std::u16string Out;
    Out.reserve(Text.size());
    for (char16_t C : Text) {
        if (C == u' ')
            Out += u'+';
        else if (C == u'.' || C == u'/' || C == u'\\' || (C >= u'0' && C <= u'9') ||
                 (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'))
            Out += C;
        else if (C <= 0xFF)
            AppendPercent(Out, C);
        else
            for (unsigned char Byte : Utf16ToUtf8(std::u16string(1, C)))
                AppendPercent(Out, Byte);
    }
    return Out;
}

// Goes through the input once, so the "&" of an inserted entity is not encoded again.
std::string XMLEncodeText(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (char C : Text) {
        switch (C) {
        case '"': Out += "&quot;"; break;
        case '&': Out += "&amp;"; break;
        case '\'': Out += "&apos;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        default: Out += C;
        }
    }
    return Out;
}

std::string XMLDecodeText(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    // The opening mark is 9 characters long and matches in either case. Without a closing "]]>"
    // nothing is removed, and the text is decoded as ordinary text; otherwise decoding goes on
    // after the section.
    if (StartsWithNoCase(Text, "<![cdata[")) {
        const size_t End = Text.find("]]>", 9);
        if (End != std::string_view::npos) {
            Out.append(Text.substr(9, End - 9));
            Text.remove_prefix(End + 3);
        }
    }
    size_t I = 0;
    while (I < Text.size()) {
        const size_t Amp = Text.find('&', I);
        if (Amp == std::string_view::npos) {
            Out.append(Text.substr(I));
            break;
        }
        Out.append(Text.substr(I, Amp - I));
        size_t Semi = Text.find(';', Amp + 1);
        if (Semi == std::string_view::npos)
            Semi = Text.size();
        std::string_view Name = Text.substr(Amp + 1, Semi - Amp - 1);
        I = Semi + 1;
        // &amp;#65; is a numeric entity escaped once more.
        if (Name == "amp" && I < Text.size() && Text[I] == '#') {
            size_t NextSemi = Text.find(';', I);
            if (NextSemi == std::string_view::npos)
                NextSemi = Text.size();
            Name = Text.substr(I, NextSemi - I);
            I = NextSemi + 1;
        }
        std::string Lower(Name);
        for (char& C : Lower)
            C = LowerAscii(C);
        if (Lower == "amp") Out += '&';
        else if (Lower == "lt") Out += '<';
        else if (Lower == "gt") Out += '>';
        else if (Lower == "apos") Out += '\'';
        else if (Lower == "quot") Out += '"';
        else if (!Lower.empty() && Lower[0] == '#') {
            // Zero means not decodable, so such an entity leaves nothing in the output.
            if (const unsigned Code = NumericEntity(Lower))
                AppendCode(Out, Code);
        }
    }
    return Out;
}

// Looks at local interfaces only and sends nothing, so true does not prove that a remote host can
// be reached.
bool IsInternetConnected()
{
    ifaddrs* List = nullptr;
    if (getifaddrs(&List) != 0)
        return false;
    bool Connected = false;
    // An interface may have no address, so the pointer is tested before its family is read. The
    // loop ends at the first match.
    for (ifaddrs* A = List; A && !Connected; A = A->ifa_next)
        Connected = A->ifa_addr && (A->ifa_flags & IFF_UP) && (A->ifa_flags & IFF_RUNNING) &&
                    !(A->ifa_flags & IFF_LOOPBACK) &&
                    (A->ifa_addr->sa_family == AF_INET || A->ifa_addr->sa_family == AF_INET6);
    freeifaddrs(List);
    return Connected;
}

// Blocks until the request ends. An empty body and a failure look the same to the caller.
std::u16string HTTPGetText(const std::u16string& URL)
{
    THttpResponse Response;
    if (!HttpGet(Utf16ToUtf8(URL), "Velvona", Response))
        return std::u16string();
    return Utf8ToUtf16(Response.Body);
}

void SplitAtSeparator(std::u16string_view Text, std::u16string& Key, std::u16string& Value,
                      char16_t Separator, bool Trim)
{
    // Only the first separator counts: "a=b=c" split at "=" gives key "a" and value "b=c". Without
    // one the whole text is the key and the value is empty. Text must not view Key or Value,
    // because Key is assigned before Text is read again.
    const size_t P = Text.find(Separator);
    Key = std::u16string(Text.substr(0, P));
    Value = P == std::u16string_view::npos ? std::u16string() : std::u16string(Text.substr(P + 1));
    if (Trim) {
        Key = Trimmed(Key);
        Value = Trimmed(Value);
    }
}

// Each end loses at most one quote, independently of the other. For a lone quote the first step
// empties the string, which is why the second tests for empty again.
std::u16string UnquoteText(std::u16string_view Text, char16_t Quote, bool Undouble)
{
    std::u16string S = Trimmed(Text);
    if (!S.empty() && S.front() == Quote)
        S.erase(0, 1);
    if (!S.empty() && S.back() == Quote)
        S.pop_back();
    if (Undouble) {
        std::u16string Out;
        for (size_t I = 0; I < S.size(); ++I) {
            Out += S[I];
            // Skips the second quote of a pair, so two in a row become one and three become two.
            if (S[I] == Quote && I + 1 < S.size() && S[I + 1] == Quote)
                ++I;
        }
        S = std::move(Out);
    }
    return S;
}

bool ShellOpenA(const std::string& Target, int32_t)
{
    // The target is one argument of the opener, never a shell text; a leading "-" would read as
    // one of its options.
    if (Target.empty() || Target[0] == '-')
        return false;
    return RunProgramAndWait({"xdg-open", Target});
}

bool RunProgramAndWait(const std::vector<std::string>& Words)
{
    if (Words.empty())
        return false;
    // The argument array needs writable characters, so the words are copied. Copies must not
    // change once its pointers are in Argv, and the list must end with a null pointer.
    std::vector<std::string> Copies = Words;
    std::vector<char*> Argv;
    for (std::string& W : Copies)
        Argv.push_back(W.data());
    Argv.push_back(nullptr);
    pid_t Child;
    if (posix_spawnp(&Child, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return false;
    int Status = 0;
    // A signal can interrupt the wait, which is then repeated; any other error counts as failure.
    while (waitpid(Child, &Status, 0) < 0)
        if (errno != EINTR)
            return false;
    // A program ended by a signal has no exit code and gives false.
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

bool ShellOpen(const std::u16string& Target, int32_t ShowCmd)
{
    return ShellOpenA(Utf16ToUtf8(Target), ShowCmd);
}

// The opener's result is dropped, so the caller does not learn of a failure.
void OpenWebPage(const std::u16string& URL)
{
    ShellOpen(URL, SW_SHOWMAXIMIZED);
}

void OpenWebPageA(const std::string& URL)
{
    ShellOpenA(URL, SW_SHOWMAXIMIZED);
}

bool StartProgram(const std::string& Program)
{
    if (Program.empty() || Program[0] == '-')
        return false;
    // The argument array needs writable characters, which the const parameter does not offer.
    std::string Name = Program;
    char* Argv[] = {Name.data(), nullptr};
    pid_t Child;
    if (posix_spawnp(&Child, Name.c_str(), nullptr, nullptr, Argv, environ) != 0)
        return false;
    // Reaped when it ends, so that no finished program lingers as a zombie.
    std::thread([Child] {
        // The thread holds its own copy of the process id, so it does not depend on this
        // function's locals. The exit status is discarded.
        int Status = 0;
        while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool ProgramInstalled(const std::string& Program)
{
    const char* Path = getenv("PATH");
    // A name with a slash is a path and not something to look up on PATH, so it gives false.
    if (!Path || Program.empty() || Program.find('/') != std::string::npos)
        return false;
    std::string_view Rest = Path;
    while (!Rest.empty()) {
        // "/usr/bin:/bin" gives "/usr/bin" first and leaves "/bin". With no colon left, the
        // remainder is the last folder and Rest becomes empty, which ends the loop. Empty folders
        // are skipped.
        const size_t Colon = Rest.find(':');
        const std::string Folder(Rest.substr(0, Colon));
        Rest = Colon == std::string_view::npos ? std::string_view() : Rest.substr(Colon + 1);
        if (!Folder.empty() && access((Folder + "/" + Program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
