/*
 * Parses an INI text into sections and entries kept in the order of the text, and answers look-ups
 * by a linear search. The constructor decodes a file's bytes for Parse, while FromText passes its
 * text on directly. Sections or keys that occur twice are all kept, but a look-up takes the first
 * match.
 */
#include "platform/vcl/MemIniFile.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// UTF-16 files carry a byte-order mark; anything else is 8-bit text (UTF-8 or Windows-1252).
std::u16string DecodeIniBytes(const uint8_t* Data, size_t Size)
{
    if (Size >= 2 && Data[0] == 0xFF && Data[1] == 0xFE) {
        std::u16string S;
        // The low byte comes first; an odd byte at the end is dropped.
        for (size_t I = 2; I + 1 < Size; I += 2)
            S += char16_t(Data[I] | (Data[I + 1] << 8));
        return S;
    }
    // The UTF-8 mark is skipped, or a first line "[Main]" would not begin with its bracket.
    if (Size >= 3 && Data[0] == 0xEF && Data[1] == 0xBB && Data[2] == 0xBF) {
        Data += 3;
        Size -= 3;
    }
    return AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(Data), Size));
}

} // namespace

TMemIniFile::TMemIniFile(const std::u16string& FileName)
{
    try {
        TMemoryStream Memory;
        Memory.LoadFromFile(FileName);
        Parse(DecodeIniBytes(static_cast<const uint8_t*>(Memory.Memory()), size_t(Memory.GetSize())));
    } catch (const std::exception&) {
        // Drops sections parsed before the failure, so the result is empty and not half filled.
        FSections.clear();
    }
}

TMemIniFile TMemIniFile::FromText(std::u16string_view Text)
{
    TMemIniFile Ini;
    Ini.Parse(Text);
    return Ini;
}

void TMemIniFile::Parse(std::u16string_view Text)
{
    TSection* Current = nullptr;
    size_t Start = 0;
    // A CR LF pair yields an empty line between its two characters, which is skipped. At the end
    // of the text End is its size, so Start passes it and the loop stops.
    while (Start <= Text.size()) {
        size_t End = Text.find_first_of(u"\r\n", Start);
        if (End == std::u16string_view::npos)
            End = Text.size();
        const std::u16string Line = Trim(Text.substr(Start, End - Start));
        Start = End + 1;
        if (Line.empty() || Line[0] == u';')
            continue;
        if (Line[0] == u'[') {
            const size_t Close = Line.find(u']');
            // Without a closing bracket the rest of the line is the name.
            FSections.push_back({Trim(Line.substr(1, Close == std::u16string::npos ? std::u16string::npos : Close - 1)), {}});
            // Adding a section may move the others in memory, so the pointer is taken anew after
            // each one.
            Current = &FSections.back();
            continue;
        }
        const size_t Eq = Line.find(u'=');
        if (!Current || Eq == std::u16string::npos)
            continue;
        // Only the first "=" parts the line: "a=b=c" gives "a" and "b=c".
        Current->Entries.push_back({Trim(std::u16string_view(Line).substr(0, Eq)), Trim(std::u16string_view(Line).substr(Eq + 1))});
    }
}

const TMemIniFile::TSection* TMemIniFile::FindSection(std::u16string_view Name) const
{
    for (const TSection& S : FSections)
        if (SameText(S.Name, Name))
            return &S;
    return nullptr;
}

bool TMemIniFile::SectionExists(std::u16string_view Section) const { return FindSection(Section) != nullptr; }

std::u16string TMemIniFile::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                       const std::u16string& Default) const
{
    // A key present with an empty value returns the empty text, not Default.
    if (const TSection* S = FindSection(Section))
        for (const TEntry& E : S->Entries)
            if (SameText(E.Key, Ident))
                return E.Value;
    return Default;
}
