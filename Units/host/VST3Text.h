#pragma once
// A fixed-size UTF-16 text of a VST3 plugin's, which need not end in a zero.
#include <string>
#include <string_view>

#include "platform/vst/VST3ComponentIntf.h"

inline std::u16string_view VST3TextView(const String128& Text)
{
    const char16_t* End = std::char_traits<char16_t>::find(Text, 128, u'\0');
    return std::u16string_view(Text, End ? size_t(End - Text) : 128);
}

// A menu entry's caption as a plugin's menu shows it: without "&", at most 127 characters and
// a zero after them.
inline void PutVST3MenuTitle(String128& Title, const std::u16string& Caption)
{
    size_t Length = 0;
    for (char16_t C : Caption)
        if (C != u'&' && Length < 127)
            Title[Length++] = C;
    std::char_traits<char16_t>::assign(Title + Length, 128 - Length, u'\0');
}
