/*
 * Provides the exception base's constructors and small text helpers for case, file names, trimming
 * and numbers. The UTF-16 and 8-bit overloads share templates, so both fold exactly the same
 * letters. The helpers return new strings and leave their input alone, and StrToIntDef reports bad
 * input through its default instead of an exception.
 */
#include "platform/vcl/SysUtils.h"

#include "platform/win/CodePage.h"

// FUtf8 is made from Message because AMessage has been moved from by then; this relies on Message
// being declared before FUtf8. A later change to Message does not reach what().
Exception::Exception(std::u16string AMessage) : Message(std::move(AMessage)), FUtf8(Utf16ToUtf8(Message)) {}
Exception::Exception(const std::string& Utf8Message) : Message(Utf8ToUtf16(Utf8Message)), FUtf8(Utf8Message) {}

namespace {

template <typename Text, typename View> Text WithCase(View S, auto Convert)
{
    Text R(S);
    for (auto& C : R)
        C = Convert(C);
    return R;
}

template <typename View> bool SameTextOf(View A, View B)
{
    // Folding never changes the length, so different sizes settle the answer.
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (UpperChar(A[I]) != UpperChar(B[I]))
            return false;
    return true;
}

} // namespace

std::u16string UpperCase(std::u16string_view S) { return WithCase<std::u16string>(S, UpperChar<char16_t>); }
std::u16string LowerCase(std::u16string_view S) { return WithCase<std::u16string>(S, LowerChar<char16_t>); }
std::string UpperCase(std::string_view S) { return WithCase<std::string>(S, UpperChar<char>); }
std::string LowerCase(std::string_view S) { return WithCase<std::string>(S, LowerChar<char>); }

bool SameText(std::u16string_view A, std::u16string_view B) { return SameTextOf(A, B); }
bool SameText(std::string_view A, std::string_view B) { return SameTextOf(A, B); }

std::u16string ExtractFileExt(std::u16string_view FileName)
{
    // Searching for dots and delimiters together finds the last of either: in "dir.x/name" that is
    // the "/", so there is no extension.
    const size_t Dot = FileName.find_last_of(u"./\\");
    if (Dot == std::u16string_view::npos || FileName[Dot] != u'.')
        return {};
    return std::u16string(FileName.substr(Dot));
}

std::u16string ChangeFileExt(std::u16string_view FileName, std::u16string_view Extension)
{
    // "Kick.WAV" has 8 characters, 4 of them extension, so the first 4 are kept. Without an
    // extension the whole name is.
    const size_t Dot = FileName.size() - ExtractFileExt(FileName).size();
    return std::u16string(FileName.substr(0, Dot)) + std::u16string(Extension);
}

std::u16string Trim(std::u16string_view S)
{
    size_t First = 0, Last = S.size();
    // The bound stops a text of blanks only at Last, which gives an empty result.
    while (First < Last && S[First] <= u' ')
        ++First;
    while (Last > First && S[Last - 1] <= u' ')
        --Last;
    return std::u16string(S.substr(First, Last - First));
}

int32_t StrToIntDef(std::u16string_view S, int32_t Default)
{
    size_t i = 0;
    const bool Negative = !S.empty() && S[0] == u'-';
    if (!S.empty() && (S[0] == u'-' || S[0] == u'+'))
        ++i;
    uint32_t Base = 10;
    if (i < S.size() && S[i] == u'$') {
        Base = 16;
        ++i;
    } else if (i + 1 < S.size() && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        Base = 16;
        i += 2;
    }
    // Nothing left after the sign or prefix, as in "", "-" or "$", is not a number.
    if (i == S.size())
        return Default;
    int64_t Value = 0;
    for (; i < S.size(); ++i) {
        const char16_t C = S[i];
        uint32_t Digit;
        if (C >= u'0' && C <= u'9')
            Digit = C - u'0';
        else if (Base == 16 && (C | 0x20) >= u'a' && (C | 0x20) <= u'f')
            Digit = (C | 0x20) - u'a' + 10;
        else
            return Default;
        Value = Value * Base + Digit;
        // Checked after each digit, so Value stays below 2^32 before the next multiplication and
        // cannot overflow 64 bits however long the text is.
        if (Value > int64_t(UINT32_MAX))
            return Default;
    }
    // Hexadecimal texts name the bits of a 32-bit value, as "$FFFFFFFF" is -1.
    if (Base == 16 && !Negative)
        return int32_t(uint32_t(Value));
    // Negated in 64 bits, so "-2147483648" is accepted while "2147483648" gives Default. Signed
    // hexadecimal comes here too: "-$10" is -16.
    Value = Negative ? -Value : Value;
    return Value < INT32_MIN || Value > INT32_MAX ? Default : int32_t(Value);
}
