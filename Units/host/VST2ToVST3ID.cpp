/*
 * Builds the GUID from 32 hex digits: six of a prefix chosen by ControllerID, eight of the VST2 ID
 * and two for each of nine lower-cased name characters, with 00 past the end of a shorter name.
 */
#include "Units/host/VST2ToVST3ID.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "Units/base/FileFolderTools.h"

TGUID VST2IDToVST3GUID(int32_t VST2ID, std::string_view Name, bool ControllerID)
{
    char Digits[33];
    int Len = std::snprintf(Digits, 15, "%06X%08X", ControllerID ? 0x565345u : 0x565354u, uint32_t(VST2ID));
    for (size_t I = 0; I < 9; ++I) {
        const unsigned Char = I < Name.size() ? unsigned(std::tolower(uint8_t(Name[I]))) : 0u;
        Len += std::snprintf(Digits + Len, 3, "%02X", Char);
    }
    // ID 0x41424344 with the name "Ab" and no controller becomes
    // {56535441-4243-4461-6200-000000000000}.
    const std::string D(Digits, size_t(Len));
    const std::string Text = "{" + D.substr(0, 8) + "-" + D.substr(8, 4) + "-" + D.substr(12, 4) + "-" +
                             D.substr(16, 4) + "-" + D.substr(20, 12) + "}";
    TGUID G{};
    if (!TryStringToGUID(std::u16string(Text.begin(), Text.end()), G))
        return TGUID{};
    return G;
}
