/*
 * Passes raw blocks, text and single numbers through the Windows clipboard. Functions that fetch
 * or store data hold it open through a scoped object and give up when it cannot be opened. Writers
 * build the whole block first, then empty the clipboard and hand the block over. Numbers leave
 * through FloatToClipboardText and come back through GetClipboardText and ParseNormalizedValue,
 * which limit themselves to "." as decimal point whatever the user's locale.
 */
#include "Units/base/ClipboardTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win/ByteOrder.h"

namespace {

// The clipboard stays open for the life of this object.
class TOpenClipboard {
public:
    TOpenClipboard() : FOpen(OpenClipboard(nullptr)) {}
    ~TOpenClipboard()
    {
        // Only a successful open is paired with a close, as after a failed one this object holds
        // nothing to release.
        if (FOpen)
            CloseClipboard();
    }
    explicit operator bool() const { return FOpen; }

private:
    bool FOpen;
};

// Tabs, line breaks and zero characters count too, as they lie below the space; a non-breaking
// space (U+00A0) does not, and ReadNumber then refuses it.
bool IsBlank(char16_t C)
{
    return C <= u' ';
}

// A number in the process's number format ("." and no thousands separator), blanks around it
// allowed.
bool ReadNumber(std::u16string_view Text, double& Value)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    std::string Ascii;
    for (char16_t C : Text) {
        // Must come before the cast: cut to one byte, U+0135 would become 0x35 and pass for the
        // digit 5.
        if (C > 0x7F)
            return false;
        Ascii += char(C);
    }
    std::string_view S(Ascii);
    // from_chars takes a leading minus but no plus.
    if (!S.empty() && S.front() == '+')
        S.remove_prefix(1);
    if (S.empty())
        return false;
    const auto R = std::from_chars(S.data(), S.data() + S.size(), Value);
    // The whole text must be used up: "12abc" stops at the "a" and fails, though Value may already
    // hold 12 by then.
    return R.ec == std::errc() && R.ptr == S.data() + S.size();
}

} // namespace

void ReadClipboardToStream(UINT Format, TStream& Stream)
{
    TOpenClipboard Open;
    std::vector<uint8_t> Data;
    if (!Open || !IsClipboardFormatAvailable(Format) || !GetClipboardData(Format, Data))
        return;
    try {
        Stream.WriteBuffer(Data.data(), int64_t(Data.size()));
        // Rewound only after a complete write; a write that raises skips this.
        Stream.SetPosition(0);
    } catch (const std::exception&) {
    }
}

bool WriteStreamToClipboard(UINT Format, TCustomMemoryStream& Stream)
{
    TOpenClipboard Open;
    if (!Open)
        return false;
    const auto* Bytes = static_cast<const uint8_t*>(Stream.Memory());
    // The copy covers the stream from its start, whatever its position, and is finished before the
    // old contents are dropped.
    std::vector<uint8_t> Data(Bytes, Bytes + Stream.GetSize());
    EmptyClipboard();
    // On failure here the clipboard is left empty, since the old contents are already gone.
    return SetClipboardData(Format, std::move(Data));
}

bool SetClipboardText(std::u16string_view Text)
{
    TOpenClipboard Open;
    if (!Open)
        return false;
    std::vector<uint8_t> Data;
    // Two bytes per character plus the closing zero: "Ab" takes 6 bytes.
    Data.reserve((Text.size() + 1) * 2);
    for (char16_t C : Text) {
        // Low byte first, so "A" (0x0041) becomes 41 00.
        Data.push_back(uint8_t(C & 0xFF));
        Data.push_back(uint8_t(C >> 8));
    }
    Data.push_back(0);
    Data.push_back(0);
    EmptyClipboard();
    return SetClipboardData(CF_UNICODETEXT, std::move(Data));
}

bool GetClipboardText(std::u16string& Text)
{
    TOpenClipboard Open;
    std::vector<uint8_t> Data;
    if (!Open || !GetClipboardData(CF_UNICODETEXT, Data))
        return false;
    // Cleared only once data has arrived, so a failure leaves the caller's text as it was.
    Text.clear();
    // I + 1 keeps the two-byte read inside the block and skips an odd last byte; a block without a
    // closing zero ends here as well.
    for (size_t I = 0; I + 1 < Data.size(); I += 2) {
        const char16_t C = GetLE16(&Data[I]);
        if (C == 0)
            break;
        Text += C;
    }
    return true;
}

bool IsClipboardTextAvailable()
{
    return IsClipboardFormatAvailable(CF_UNICODETEXT);
}

std::u16string FloatToClipboardText(double Value)
{
    char Buf[40];
    // At 15 digits the binary rounding stays hidden: 0.1 + 0.2 gives 0.3. The longest result, such
    // as -1.23456789012345e-308, has 22 characters and fits Buf.
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, Value, std::chars_format::general, 15);
    std::string S(Buf, R.ptr);
    // 1e-05 reads 1E-5 in the program's number format.
    const size_t E = S.find('e');
    if (E != std::string::npos) {
        std::string Exp = S.substr(E + 1);
        std::string Sign;
        // A plus is dropped and a minus kept: 1e+20 becomes 1E20.
        if (!Exp.empty() && (Exp[0] == '+' || Exp[0] == '-')) {
            if (Exp[0] == '-')
                Sign = "-";
            Exp.erase(0, 1);
        }
        // Strips leading zeros, "05" to "5"; the limit of size - 1 would keep one digit of an
        // exponent made of zeros only.
        Exp.erase(0, std::min(Exp.find_first_not_of('0'), Exp.size() - 1));
        S = S.substr(0, E) + "E" + Sign + Exp;
    }
    return std::u16string(S.begin(), S.end());
}

void CopyFloatToClipboard(double Value)
{
    SetClipboardText(FloatToClipboardText(Value));
}

namespace {

// "nan", "inf" and quotients that overflow are no value: nothing could set a control by them.
bool Finite(double V, double& Value)
{
    // Value is written only past this test, so a refused text leaves the caller's number alone.
    if (!std::isfinite(V))
        return false;
    Value = V;
    return true;
}

} // namespace

bool ParseNormalizedValue(std::u16string_view Text, double& Value)
{
    // Counted before blanks are trimmed; it also guarantees that Text.back() below has a character
    // to read.
    if (Text.size() < 1 || Text.size() > 63)
        return false;
    const size_t Slash = Text.find(u'/');
    if (Slash == std::u16string_view::npos) {
        const bool Percent = Text.back() == u'%';
        if (Percent)
            Text.remove_suffix(1);
        double V;
        if (!ReadNumber(Text, V))
            return false;
        // A percent sign divides whatever the size, so 0.5% gives 0.005 while 0.5 stays 0.5.
        // Without the sign only values above 1 are taken as percent: 1 stays 1, 50 gives 0.5.
        if (Percent || V > 1.0)
            V /= 100.0;
        return Finite(V, Value);
    }
    double Numerator, Denominator;
    if (!ReadNumber(Text.substr(0, Slash), Numerator))
        return false;
    // An unreadable denominator counts as none, so "3/x" gives 3. The reset is needed because
    // ReadNumber can store a number before it fails.
    if (!ReadNumber(Text.substr(Slash + 1), Denominator))
        Denominator = 0;
    // A fraction is not scaled as percent: 50/1 gives 50.
    return Finite(Denominator != 0 ? Numerator / Denominator : Numerator, Value);
}

bool GetClipboardValue(double& Value)
{
    std::u16string Text;
    return GetClipboardText(Text) && ParseNormalizedValue(Text, Value);
}

bool PasteNormalizedValue(double& Value)
{
    if (!GetClipboardValue(Value))
        return false;
    // 150% arrives as 1.5 and ends as 1. NaN cannot reach the clamp, as Finite has refused it.
    Value = std::clamp(Value, 0.0, 1.0);
    return true;
}
