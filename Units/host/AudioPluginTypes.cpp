/*
 * Moves text in and out of the fixed-size plugin info fields, cutting at a whole UTF-8 sequence
 * both ways.
 */
#include "Units/host/AudioPluginTypes.h"

#include <cstring>

#include "platform/win/CodePage.h"

void SetAudioPluginText(char (&Field)[AudioPluginTextSize], std::string_view Text)
{
    const std::string_view Head = Utf8Head(Text, AudioPluginTextSize - 1);
    std::memcpy(Field, Head.data(), Head.size());
    // Head is at most 260 of the 261 bytes, so at least one zero follows it, and nothing of a
    // longer earlier text remains.
    std::memset(Field + Head.size(), 0, AudioPluginTextSize - Head.size());
}

std::string AudioPluginText(const char (&Field)[AudioPluginTextSize])
{
    return std::string(Utf8Head(std::string_view(Field, strnlen(Field, AudioPluginTextSize)), AudioPluginTextSize - 1));
}
