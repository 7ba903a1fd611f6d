/*
 * Loads and stores the fixed table of tools, one numbered section per array slot, so a tool's
 * place in the array is its identity and reader and writer must use the same value names.
 */
#include "engine/app/ExternalTools.h"

#include "Units/base/QuickRegIniFile.h"
#include "platform/win/CodePage.h"

namespace {

// The slot number is the last part of the path: index 3 ends in "\3".
std::u16string ToolSection(size_t Index)
{
    return u"Software\\Quorvane\\Shared\\Velvona tools\\" + Utf8ToUtf16(std::to_string(Index));
}

} // namespace

TExternalTools ReadExternalTools()
{
    TQuickRegIniFile User;
    TExternalTools Tools;
    for (size_t I = 0; I < Tools.size(); ++I) {
        // A value that was never stored reads as its default, so an unused slot comes back with
        // empty texts and Params 0.
        Tools[I].Name = User.ReadString(ToolSection(I), u"Name", u"");
        Tools[I].FileName = User.ReadString(ToolSection(I), u"FileName", u"");
        Tools[I].Params = User.ReadInteger(ToolSection(I), u"Params", 0);
    }
    return Tools;
}

void WriteExternalTools(const TExternalTools& Tools)
{
    TQuickRegIniFile User;
    for (size_t I = 0; I < Tools.size(); ++I) {
        User.WriteString(ToolSection(I), u"Name", Tools[I].Name);
        User.WriteString(ToolSection(I), u"FileName", Tools[I].FileName);
        User.WriteInteger(ToolSection(I), u"Params", Tools[I].Params);
    }
}
