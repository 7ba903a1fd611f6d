/*
 * Scans a skin's settings text line by line into a TSkinScript, passing over lines without an
 * equals sign and keys it does not know.
 */
#include "engine/mainwindow/SkinScript.h"

#include <fstream>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

std::optional<TSkinScript> ReadSkinScript(const std::u16string& FileName)
{
    std::ifstream In(Utf16ToUtf8(FileName));
    if (!In)
        return std::nullopt;
    TSkinScript Script;
    std::string Line;
    while (std::getline(In, Line)) {
        // The first equals sign splits the line, so "Hint=a=b" keeps "a=b" as its value.
        const size_t Eq = Line.find('=');
        if (Eq == std::string::npos)
            continue;
        const std::u16string Key = Trim(Utf8ToUtf16(Line.substr(0, Eq)));
        const std::u16string Value = Trim(Utf8ToUtf16(Line.substr(Eq + 1)));
        if (SameText(Key, u"AltSkin"))
            Script.AltSkin = Value;
        else if (SameText(Key, u"Hint"))
            Script.Hints.push_back(Value);
        else if (SameText(Key, u"Version"))
            Script.Version = StrToIntDef(Value, 0);
    }
    return Script;
}
