/*
 * Turns texts into paths, key/value pairs, numbers and notes, and back, and compares texts. Calls
 * that reach the disk convert their UTF-16 name through ToPath, while the Extract functions only
 * cut the text at FileNamePart's boundary. Integers are read by ParseInt, which writes its result
 * only on success, and are written through Digits and Magnitude. KeyFound is shared state that
 * each GetValueForKey call overwrites, so read it before the next call.
 */
#include "Units/base/AllTools_Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "Units/base/CommandLine.h"
#include "Units/base/Rounding.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"
#include "platform/win/CodePage.h"

namespace {

std::filesystem::path ToPath(const std::u16string& Path)
{
    std::string P = Utf16ToUtf8(Path);
    std::replace(P.begin(), P.end(), '\\', '/');
    return std::filesystem::path(P);
}

std::u16string_view FileNamePart(std::u16string_view Path)
{
    // Without a separator the whole text is the name; a path that ends in one has an empty name.
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string_view::npos ? Path : Path.substr(Slash + 1);
}

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// A decimal integer with an optional sign and nothing else; false when it is none or does not
// fit in 32 bits.
bool ParseInt(std::u16string_view Text, int32_t& Value)
{
    size_t I = 0;
    bool Negative = false;
    if (I < Text.size() && (Text[I] == u'-' || Text[I] == u'+'))
        Negative = Text[I++] == u'-';
    // An empty text or a lone sign is no number.
    if (I == Text.size())
        return false;
    int64_t V = 0;
    for (; I < Text.size(); ++I) {
        if (!IsDigit(Text[I]))
            return false;
        V = V * 10 + (Text[I] - u'0');
        // Checking after each digit keeps V at 2^31 or less before the next multiplication, so a
        // long digit string cannot overflow it. 2^31 itself must pass here because -2147483648
        // needs it.
        if (V > int64_t(INT32_MAX) + 1)
            return false;
    }
    V = Negative ? -V : V;
    // Only a positive 2147483648 is still too large at this point.
    if (V > INT32_MAX)
        return false;
    Value = int32_t(V);
    return true;
}

std::u16string Digits(uint64_t Magnitude)
{
    // A 64-bit value has at most 20 digits, so to_chars cannot run out of room. It writes no
    // terminator; R.ptr marks the end.
    char Buf[24];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, Magnitude);
    return std::u16string(Buf, R.ptr);
}

// Negating as unsigned also works for the smallest int64_t, whose magnitude 2^63 does not fit in
// the signed type.
uint64_t Magnitude(int64_t Value) { return Value < 0 ? 0 - uint64_t(Value) : uint64_t(Value); }

} // namespace

// ---------------------------------------------------------------- files and command line

bool OpenTextFile(std::ifstream& F, const std::u16string& FileName)
{
    // Opening a stream that is already open fails, so a reused one is closed first and loses its
    // old end-of-file and error flags.
    if (F.is_open())
        F.close();
    F.clear();
    F.open(ToPath(FileName));
    if (!F.is_open() || !F.good()) {
        F.close();
        return false;
    }
    return true;
}

bool HasCommandLineParam(std::u16string_view S)
{
    const TCommandLine& Line = ProgramCommandLine();
    TCommandSwitch Switch;
    // A text recognised as a switch is answered from the switches alone; only other texts are
    // compared with the file names.
    if (FindCommandSwitch(S, Switch))
        return Line.Has(Switch);
    for (const std::u16string& File : Line.Files)
        if (SameText(File, S))
            return true;
    return false;
}

bool DirExists(const std::u16string& Path)
{
    // With an error code the check returns false on failure instead of throwing.
    std::error_code E;
    return !Path.empty() && std::filesystem::is_directory(ToPath(Path), E);
}

bool ForceDirs(const std::u16string& Path)
{
    if (Path.empty())
        return false;
    std::error_code E;
    const std::filesystem::path P = ToPath(Path);
    // The result is ignored because it is also false when the folder already exists; the check
    // afterwards decides.
    std::filesystem::create_directories(P, E);
    return std::filesystem::is_directory(P, E);
}

std::u16string ExtractFileName(std::u16string_view Path) { return std::u16string(FileNamePart(Path)); }

std::u16string ExtractFilePath(std::u16string_view Path)
{
    // What is left after taking off the name keeps its separator: "a/b.txt" has 7 characters, the
    // name 5, so "a/" remains.
    return std::u16string(Path.substr(0, Path.size() - FileNamePart(Path).size()));
}

std::u16string ExtractFileNameNoExt(std::u16string_view Path)
{
    const std::u16string_view Name = FileNamePart(Path);
    // Without a dot rfind gives npos, which min turns into the full length. Only the last
    // extension goes: "a.tar.gz" gives "a.tar", and ".ini" gives an empty text.
    return std::u16string(Name.substr(0, std::min(Name.size(), Name.rfind(u'.'))));
}

std::u16string ExtractFileNameLower(std::u16string_view Path) { return LowerCase(FileNamePart(Path)); }

// ---------------------------------------------------------------- key and list texts

bool KeyFound = false;

std::u16string GetValueForKey(std::u16string_view Line, std::u16string_view Key)
{
    // Tells a key with an empty value ("Key=") from a line that does not match, since both return
    // an empty text.
    KeyFound = false;
    if (Line.empty() || Line[0] == u'\'')
        return {};
    const size_t Eq = Line.find(u'=');
    if (Eq == std::u16string_view::npos || !SameText(Line.substr(0, Eq), Key))
        return {};
    KeyFound = true;
    return std::u16string(Line.substr(Eq + 1));
}

void SplitKeyValue(std::u16string_view Line, std::u16string& Key, std::u16string& Value)
{
    // Both outputs are cleared before Line is read, so Line must not be a view into either of
    // them.
    Key.clear();
    Value.clear();
    if (Line.empty() || Line[0] == u'\'')
        return;
    const size_t Eq = Line.find(u'=');
    // A key with nothing after "=" leaves both outputs empty, whereas GetValueForKey reports such
    // a key as found.
    if (Eq == std::u16string_view::npos || Eq + 1 == Line.size())
        return;
    Key = Line.substr(0, Eq);
    Value = Line.substr(Eq + 1);
}

std::u16string CutFirstItem(std::u16string& S)
{
    const size_t Comma = S.find(u',');
    // Without a comma the count is npos and takes all of S. "a,,b" yields "a", "" and "b" in turn,
    // so an empty result does not mean the list is used up; test S for that.
    std::u16string First = S.substr(0, Comma);
    S.erase(0, Comma == std::u16string::npos ? S.size() : Comma + 1);
    return First;
}

std::vector<std::u16string> SplitTextLines(std::u16string_view Text)
{
    std::vector<std::u16string> Lines;
    size_t Start = 0;
    // Stopping at the end of the text is what drops a line after the last "\n": "a\n" gives one
    // line, "a\n\nb" three, and an empty text none.
    while (Start < Text.size()) {
        size_t End = Text.find(u'\n', Start);
        if (End == std::u16string_view::npos)
            End = Text.size();
        std::u16string_view Line = Text.substr(Start, End - Start);
        if (Line.ends_with(u'\r'))
            Line.remove_suffix(1);
        Lines.emplace_back(Line);
        Start = End + 1;
    }
    return Lines;
}

int32_t IndexOfStrInArray(std::u16string_view S, std::span<const std::u16string> Items)
{
    // The comparison is case-sensitive, and the first of several equal items wins.
    for (size_t I = 0; I < Items.size(); ++I)
        if (Items[I] == S)
            return int32_t(I);
    return -1;
}

std::u16string RemoveHashSuffix(std::u16string_view Name)
{
    return std::u16string(Name.substr(0, Name.find(u" #")));
}

std::u16string UniqueHashName(std::u16string_view Name, const std::function<bool(const std::u16string&)>& Taken)
{
    const std::u16string Base = RemoveHashSuffix(Name);
    std::u16string Candidate = Base;
    // The search ends only when Taken returns false. "Lead #3" is tried as "Lead", then "Lead #2",
    // so a free lower name is preferred to the one passed in.
    for (int64_t Suffix = 2; Taken(Candidate); ++Suffix)
        Candidate = Base + u" #" + IntToStrPadded(Suffix, 0, u' ');
    return Candidate;
}

std::string ConcatWithDash(const std::string& A, const std::string& B)
{
    // A single space counts as no text; an empty B still leaves the dash behind A.
    if (A.empty() || A == " ")
        return B;
    return A + " - " + B;
}

void ReplaceCharAlternating(std::u16string& S, char16_t First, char16_t Second, char16_t C)
{
    bool UseFirst = true;
    // Each position is visited once, so First or Second may equal C without being replaced again.
    for (char16_t& Ch : S)
        if (Ch == C) {
            Ch = UseFirst ? First : Second;
            UseFirst = !UseFirst;
        }
}

std::string BufferToAnsiStr(const void* Source, int32_t Len)
{
    if (!Source || Len <= 0)
        return {};
    const char* P = static_cast<const char*>(Source);
    // The search stops at Len, so the buffer needs no terminating zero.
    const void* Zero = std::memchr(P, 0, size_t(Len));
    return std::string(P, Zero ? static_cast<const char*>(Zero) : P + Len);
}

void MoveStrPadded(const std::string& Source, void* Dest, int32_t Len)
{
    if (Len < 0)
        return;
    // Dest needs room for Len + 1 bytes and gets no terminator: "ab" with Len 4 becomes "ab" and
    // three spaces.
    const size_t Total = size_t(Len) + 1;
    const size_t Copied = std::min(Total, Source.size());
    char* D = static_cast<char*>(Dest);
    std::memcpy(D, Source.data(), Copied);
    std::memset(D + Copied, ' ', Total - Copied);
}

// ---------------------------------------------------------------- numbers as text

std::u16string IntToStrPadded(int64_t Value, int32_t Width, char16_t Fill)
{
    std::u16string D = Digits(Magnitude(Value));
    // The signed comparison also lets a zero or negative Width mean no padding.
    if (int32_t(D.size()) < Width)
        D.insert(0, size_t(Width) - D.size(), Fill);
    return Value < 0 ? u"-" + D : D;
}

std::u16string IntToStrFixedWidth(int64_t Value, int32_t Width, char16_t Fill)
{
    // The sign takes one place of the width: -5 in width 3 is padded to two digits and gives
    // "-05". A text that is too long loses its front, so -1234 in width 3 gives "234".
    std::u16string Text = IntToStrPadded(Value, Value < 0 ? Width - 1 : Width, Fill);
    if (Width >= 0 && int32_t(Text.size()) > Width)
        Text.erase(0, Text.size() - size_t(Width));
    return Text;
}

std::u16string FloatToStrRounded(double X, int32_t Decimals)
{
    if (Decimals > 0) {
        // For 1.256 and two decimals, 125.6 is rounded to 126 and divided back to 1.26. NaN and
        // infinities fail the size test and skip the rounding.
        const double Scale = std::pow(10.0, Decimals);
        const double Scaled = X * Scale;
        // Beyond 2^53 a double has no fraction left to round away.
        if (std::fabs(Scaled) < 9007199254740992.0)
            X = double(Round(Scaled)) / Scale;
    }
    if (std::isnan(X))
        return u"NAN";
    if (std::isinf(X))
        return X < 0 ? u"-INF" : u"INF";
    // Negative zero also compares equal to 0, so it gets no "-".
    if (X == 0)
        return u"0";

    // The shortest digits that read back as X, and the decimal exponent E with
    // X = 0.d1d2... * 10^E.
    char Buf[40];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(X), std::chars_format::scientific);
    const std::string_view Sci(Buf, size_t(R.ptr - Buf));
    const size_t EPos = Sci.find('e');
    std::string Dig;
    for (char C : Sci.substr(0, EPos))
        if (C != '.')
            Dig += C;
    while (Dig.size() > 1 && Dig.back() == '0')
        Dig.pop_back();
    int Exp10 = 0;
    // from_chars accepts "-" but not "+", so a plus sign after the "e" is stepped over.
    std::from_chars(Sci.data() + EPos + 1 + (Sci[EPos + 1] == '+'), Sci.data() + Sci.size(), Exp10);
    // The point moves from behind the first digit to before it: 150 is written 1.5e+02, giving
    // digits "15" and E = 3.
    const int E = Exp10 + 1;

    std::string Out = X < 0 ? "-" : "";
    constexpr int Precision = 18;
    // Very large and very small values use an exponent. 0.00012 has E = -3 and is still written
    // out, 0.000012 has E = -4 and becomes "1.2E-5"; 1e17 is written out, 1e18 becomes "1E18".
    if (E > Precision || E < -3) {
        Out += Dig[0];
        if (Dig.size() > 1)
            Out += "." + Dig.substr(1);
        Out += "E" + std::to_string(E - 1);
    } else if (E <= 0) {
        Out += "0." + std::string(size_t(-E), '0') + Dig;
    } else if (size_t(E) >= Dig.size()) {
        Out += Dig + std::string(size_t(E) - Dig.size(), '0');
    } else {
        Out += Dig.substr(0, size_t(E)) + "." + Dig.substr(size_t(E));
    }
    return std::u16string(Out.begin(), Out.end());
}

std::u16string SecondsToTimeStr(double Seconds)
{
    // Fractions of a millisecond are cut off, not rounded, and the sign is added separately.
    const int64_t TotalMs = Trunc(std::fabs(Seconds) * 1000.0);
    const int64_t S = TotalMs / 1000, Ms = TotalMs % 1000;
    std::u16string Text = Seconds < 0 ? u"-" : u"";
    // Below a minute the seconds stand unpadded. Minutes are never split into hours, so 3600 gives
    // "60:00:000".
    if (S < 60)
        Text += Digits(uint64_t(S));
    else
        Text += Digits(uint64_t(S / 60)) + u":" + IntToStrPadded(S % 60, 2, u'0');
    return Text + u":" + IntToStrPadded(Ms, 3, u'0');
}

int32_t VersionStrToInt(std::u16string_view Text)
{
    int32_t Parts[3] = {0, 0, 0};
    // Missing or non-numeric parts count as 0 and a fourth part is ignored: "2.5" gives 2005000.
    for (int I = 0; I < 3 && !Text.empty(); ++I) {
        const size_t Dot = Text.find(u'.');
        if (!ParseInt(Text.substr(0, Dot), Parts[I]))
            Parts[I] = 0;
        Text = Dot == std::u16string_view::npos ? std::u16string_view() : Text.substr(Dot + 1);
    }
    // Unsigned arithmetic makes oversized parts wrap around instead of overflowing a signed value.
    return int32_t(uint32_t(Parts[0]) * 1000000u + uint32_t(Parts[1]) * 1000u + uint32_t(Parts[2]));
}

int32_t ParseNoteValue(std::u16string_view Text)
{
    static const std::u16string_view NoteNames[12] = {u"C", u"C#", u"D", u"D#", u"E", u"F",
                                                      u"F#", u"G", u"G#", u"A", u"A#", u"B"};
    const std::u16string U = UpperCase(Text);
    if (U.empty() || U == u"LOCK")
        return -1;
    if (U == u"FREE")
        return -2;
    // In a two-character text the second is the octave unless it is "#": "C5" splits into "C" and
    // "5", "F#3" into "F#" and "3".
    const size_t NameLength = (U.size() == 2 && U[1] != u'#') ? 1 : std::min<size_t>(2, U.size());
    const std::u16string_view Name = std::u16string_view(U).substr(0, NameLength);
    for (int I = 0; I < 12; ++I)
        if (NoteNames[I] == Name) {
            int32_t Octave = 0;
            if (!ParseInt(std::u16string_view(U).substr(NameLength), Octave))
                Octave = 0;
            // "F#5" gives 6 + 60 = 66, and "G#10" gives 128, limited to 127. The 64-bit sum keeps
            // a huge octave from overflowing before the limit applies.
            const int64_t Note = int64_t(I) + 12 * int64_t(Octave);
            return int32_t(std::clamp<int64_t>(Note, 0, 127));
        }
    // Reached when no note name matches; a plain number is returned as it is, without the 0..127
    // limit.
    int32_t Value;
    return ParseInt(Text, Value) ? Value : -1;
}

// ---------------------------------------------------------------- comparison

int32_t NaturalCompareText(std::u16string_view A, std::u16string_view B)
{
    size_t I = 0, J = 0;
    for (;;) {
        // These end tests apply only between runs: "Bass2" sorts before "Bass", because the equal
        // "Bass" runs are used up first. Inside a text run the shorter prefix wins, so "Bass"
        // sorts before "Bassoon".
        if (I == A.size() && J == B.size())
            return 0;
        if (I == A.size())
            return 1;
        if (J == B.size())
            return -1;
        const bool DigitA = IsDigit(A[I]), DigitB = IsDigit(B[J]);
        if (DigitA != DigitB)
            return DigitA ? -1 : 1;
        size_t EndA = I, EndB = J;
        while (EndA < A.size() && IsDigit(A[EndA]) == DigitA)
            ++EndA;
        while (EndB < B.size() && IsDigit(B[EndB]) == DigitB)
            ++EndB;
        const std::u16string_view RunA = A.substr(I, EndA - I), RunB = B.substr(J, EndB - J);
        int Order;
        if (DigitA) {
            // With leading zeros removed, the longer number is the larger, and equal lengths
            // compare digit by digit, so numbers of any length work without conversion. A run of
            // zeros becomes empty and sorts below 1. For equal values more leading zeros come
            // first: "02" before "2".
            const size_t ZerosA = std::min(RunA.find_first_not_of(u'0'), RunA.size());
            const size_t ZerosB = std::min(RunB.find_first_not_of(u'0'), RunB.size());
            const std::u16string_view NumA = RunA.substr(ZerosA), NumB = RunB.substr(ZerosB);
            if (NumA.size() != NumB.size())
                Order = NumA.size() < NumB.size() ? -1 : 1;
            else if (int C = NumA.compare(NumB))
                Order = C;
            else
                Order = RunA.size() == RunB.size() ? 0 : RunA.size() > RunB.size() ? -1 : 1;
        } else {
            Order = UpperCase(RunA).compare(UpperCase(RunB));
        }
        if (Order != 0)
            return Order < 0 ? -1 : 1;
        I = EndA;
        J = EndB;
    }
}

int32_t GetMatchingCharCount(std::u16string_view A, std::u16string_view B)
{
    if (A.empty() || B.empty())
        return 0;
    // Longest common substring; a strictly longer match is needed to replace an earlier one,
    // so ties go to the first in A, then the first in B.
    size_t BestLen = 0, BestA = 0, BestB = 0;
    // Two rows suffice, as a cell needs only its upper-left neighbour. Cur[J] is the length of the
    // common run ending at A[I - 1] and B[J - 1]; column 0 stays 0.
    std::vector<size_t> Prev(B.size() + 1, 0), Cur(B.size() + 1, 0);
    for (size_t I = 1; I <= A.size(); ++I) {
        for (size_t J = 1; J <= B.size(); ++J) {
            Cur[J] = A[I - 1] == B[J - 1] ? Prev[J - 1] + 1 : 0;
            if (Cur[J] > BestLen) {
                BestLen = Cur[J];
                BestA = I - BestLen;
                BestB = J - BestLen;
            }
        }
        std::swap(Prev, Cur);
    }
    if (BestLen == 0)
        return 0;
    // Only the texts left of the match and those right of it are paired, which keeps matches in
    // order. For "abxcd" and "abcd", "ab" counts 2, then "xcd" against "cd" adds 2, giving 4. Each
    // call removes a match, so the recursion ends.
    return int32_t(BestLen) + GetMatchingCharCount(A.substr(0, BestA), B.substr(0, BestB)) +
           GetMatchingCharCount(A.substr(BestA + BestLen), B.substr(BestB + BestLen));
}
