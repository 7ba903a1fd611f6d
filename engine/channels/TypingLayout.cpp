#include "engine/channels/TypingLayout.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t LayoutHighestNote = 127;

// The next line of Text from Pos, without its line break.
std::string_view NextLine(std::string_view Text, size_t& Pos)
{
    const size_t End = Text.find_first_of("\r\n", Pos);
    const std::string_view Line = Text.substr(Pos, End == std::string_view::npos ? std::string_view::npos : End - Pos);
    if (End == std::string_view::npos)
        Pos = Text.size();
    else
        Pos = End + (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n' ? 2 : 1);
    return Line;
}

TTypingKeyEntries ParseLine(std::u16string_view Line)
{
    TTypingKeyEntries Entries;
    Entries.fill(TypingKeyFree);
    size_t Pos = 0;
    for (int8_t& Entry : Entries) {
        const size_t Comma = Line.find(u',', Pos);
        const std::u16string_view Item = Line.substr(Pos, Comma == std::u16string_view::npos ? Line.npos : Comma - Pos);
        if (Item.empty())
            break;
        Entry = ParseTypingLayoutItem(Item);
        if (Comma == std::u16string_view::npos)
            break;
        Pos = Comma + 1;
    }
    return Entries;
}

} // namespace

TTypingKeyMap FreeTypingKeyMap()
{
    TTypingKeyMap Map;
    for (TTypingKeyEntries& Key : Map)
        Key.fill(TypingKeyFree);
    return Map;
}

int8_t ParseTypingLayoutItem(std::u16string_view Item)
{
    // The note-name rule compares only the first two characters, so "C10" is read as a number.
    const int32_t Value = ParseNoteValue(Item);
    // An entry is a signed byte: numbers it cannot hold as a note or a key state are bad items.
    if (Value < TypingKeyFree || Value > LayoutHighestNote)
        return TypingKeyTaken;
    return int8_t(Value);
}

TTypingKeyMap ParseTypingLayout(std::string_view Text)
{
    TTypingKeyMap Map = FreeTypingKeyMap();
    size_t Pos = 0;
    for (int32_t Key = 0; Key < TypingKeyCount && Pos < Text.size(); ++Key)
        Map[size_t(Key)] = ParseLine(AnsiToUnicode(NextLine(Text, Pos)));
    return Map;
}

std::u16string TypingLayoutFileName(const std::u16string& LayoutName)
{
    return ProgramFolder + u"System/Config/Typing to piano/" + LayoutName + u".scr";
}

TTypingKeyMap LoadTypingKeyboardLayout(const std::u16string& LayoutName)
{
    TMemoryStream File;
    try {
        File.LoadFromFile(TypingLayoutFileName(LayoutName));
    } catch (const std::exception&) {
        return FreeTypingKeyMap();
    }
    return ParseTypingLayout(std::string_view(static_cast<const char*>(File.Memory()), size_t(File.GetSize())));
}
