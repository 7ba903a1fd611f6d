/*
 * Holds lines of text with one object pointer each, and converts whole lists from text files and
 * to and from comma text. The public methods that take an index pass it through CheckIndex, which
 * throws before the items are touched. LoadFromFile reads all bytes, decodes them to UTF-16 and
 * only then replaces the lines. SetCommaText gives back the texts that CommaText wrote, but not
 * the object pointers, which become null.
 */
#include "platform/vcl/StringList.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

// Limit is exclusive: the highest index accepted is Limit - 1.
void TStringList::CheckIndex(int32_t Index, int32_t Limit) const
{
    if (Index < 0 || Index >= Limit)
        throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// The reference points into the list's own storage, so copy the text before adding, inserting or
// deleting items.
const std::u16string& TStringList::Strings(int32_t Index) const
{
    CheckIndex(Index, Count());
    return FItems[size_t(Index)].FString;
}

void TStringList::PutString(int32_t Index, const std::u16string& S)
{
    CheckIndex(Index, Count());
    FItems[size_t(Index)].FString = S;
}

void* TStringList::Objects(int32_t Index) const
{
    CheckIndex(Index, Count());
    return FItems[size_t(Index)].FObject;
}

void TStringList::PutObject(int32_t Index, void* AObject)
{
    CheckIndex(Index, Count());
    FItems[size_t(Index)].FObject = AObject;
}

int32_t TStringList::AddObject(const std::u16string& S, void* AObject)
{
    FItems.push_back({S, AObject});
    return Count() - 1;
}

void TStringList::InsertObject(int32_t Index, const std::u16string& S, void* AObject)
{
    // One more than Count() lets Index equal the count, which appends: a list of three items
    // accepts 0 to 3.
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, TStringItem{S, AObject});
}

void TStringList::Delete(int32_t Index)
{
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}

namespace {

std::u16string Utf16BytesToText(std::string_view Bytes, bool BigEndian)
{
    // Halving the size drops an odd last byte.
    std::u16string Text(Bytes.size() / 2, u'\0');
    for (size_t i = 0; i < Text.size(); ++i) {
        // Without the casts to uint8_t a byte from 0x80 up could be negative and spoil the upper
        // half of the result. The bytes 41 00 give 0x0041 in little-endian order.
        const auto a = uint8_t(Bytes[2 * i]), b = uint8_t(Bytes[2 * i + 1]);
        Text[i] = char16_t(BigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return Text;
}

std::u16string DecodeTextFile(std::string_view Bytes)
{
    if (Bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToUtf16(Bytes.substr(3));
    if (Bytes.starts_with("\xFF\xFE"))
        return Utf16BytesToText(Bytes.substr(2), false);
    if (Bytes.starts_with("\xFE\xFF"))
        return Utf16BytesToText(Bytes.substr(2), true);
    // Plain ASCII passes as UTF-8. A lone byte E9 followed by a space does not, so that text is
    // read as Windows-1252, where E9 is "é".
    return IsValidUtf8(Bytes) ? Utf8ToUtf16(Bytes) : Cp1252ToUtf16(Bytes);
}

} // namespace

void TStringList::LoadFromFile(const std::u16string& FileName)
{
    std::string Bytes;
    {
        TFileStream File(FileName, fmOpenRead);
        const int64_t Size = File.Seek(0, TSeekOrigin::soEnd);
        File.Seek(0, TSeekOrigin::soBeginning);
        // Read takes a 32-bit count, so a larger file is refused before memory is set aside for
        // it.
        if (Size > std::numeric_limits<int32_t>::max())
            throw EFOpenError("File too large to read as text: " + Utf16ToUtf8(FileName));
        Bytes.resize(size_t(std::max<int64_t>(Size, 0)));
        // A short read counts as a failure; an empty file skips the read and yields no lines.
        if (!Bytes.empty() && File.Read(Bytes.data(), int32_t(Bytes.size())) != int32_t(Bytes.size()))
            throw EFOpenError("Cannot read file " + Utf16ToUtf8(FileName));
    }
    const std::u16string Text = DecodeTextFile(Bytes);
    // Cleared only now, so a file that cannot be opened or read leaves the old lines in place.
    Clear();
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find_first_of(u"\r\n", Start);
        if (End == std::u16string::npos)
            End = Text.size();
        Add(Text.substr(Start, End - Start));
        // CR LF is skipped as one break: in "a\r\nb" End is 1 and the next line starts at 3. After
        // a final break Start reaches the size and the loop ends without an extra line.
        Start = End + (End + 1 < Text.size() && Text[End] == u'\r' && Text[End + 1] == u'\n' ? 2 : 1);
    }
}

namespace {

bool IsCommaTextBlank(char16_t C) { return C >= 1 && C <= u' '; }

bool NeedsQuotes(const std::u16string& S)
{
    // An empty text needs no quotes, as it shows as nothing between two commas.
    for (char16_t C : S)
        if (C <= u' ' || C == u',' || C == u'"')
            return true;
    return false;
}

} // namespace

std::u16string TStringList::CommaText() const
{
    // A single empty line would otherwise give empty text, the same as a list without lines.
    if (Count() == 1 && FItems[0].FString.empty())
        return u"\"\"";
    std::u16string Text;
    for (int32_t I = 0; I < Count(); ++I) {
        if (I > 0)
            Text += u',';
        const std::u16string& S = FItems[size_t(I)].FString;
        if (!NeedsQuotes(S)) {
            Text += S;
            continue;
        }
        Text += u'"';
        // Quotes inside are doubled: say "hi" becomes "say ""hi""".
        for (char16_t C : S) {
            if (C == u'"')
                Text += u'"';
            Text += C;
        }
        Text += u'"';
    }
    return Text;
}

void TStringList::SetCommaText(const std::u16string& Text)
{
    Clear();
    size_t P = 0;
    const auto SkipBlanks = [&] {
        while (P < Text.size() && IsCommaTextBlank(Text[P]))
            ++P;
    };
    SkipBlanks();
    while (P < Text.size()) {
        std::u16string S;
        if (Text[P] == u'"') {
            ++P;
            // A missing closing quote is no error: the item then runs to the end of the text.
            while (P < Text.size()) {
                if (Text[P] == u'"') {
                    if (P + 1 < Text.size() && Text[P + 1] == u'"') {
                        S += u'"';
                        P += 2;
                        continue;
                    }
                    ++P;
                    break;
                }
                S += Text[P++];
            }
        } else {
            // A quote that is not the item's first character is kept as an ordinary one.
            const size_t Start = P;
            while (P < Text.size() && Text[P] > u' ' && Text[P] != u',')
                ++P;
            S = Text.substr(Start, P - Start);
        }
        Add(S);
        SkipBlanks();
        // Blanks alone separate items too, and a comma with blanks around it counts once: "a b ,
        // c" gives three items.
        if (P < Text.size() && Text[P] == u',') {
            // The loop ends after a last comma, so the empty item behind it is added here: "a,"
            // gives "a" and an empty text.
            if (P + 1 == Text.size())
                Add(u"");
            ++P;
            SkipBlanks();
        }
    }
}
