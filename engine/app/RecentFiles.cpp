#include "engine/app/RecentFiles.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/QuickRegIniFile.h"
#include "platform/win/CodePage.h"

namespace {

std::u16string SlotName(size_t Slot) { return Utf8ToUtf16(std::to_string(Slot)); }

} // namespace

std::vector<std::u16string> ReadRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section)
{
    std::vector<std::u16string> Files;
    for (size_t Slot = 0; Slot < RecentFileSlots; ++Slot) {
        std::u16string File = Ini.ReadString(Section, SlotName(Slot), u"");
        if (!File.empty() && SafeFileExists(File))
            Files.push_back(std::move(File));
    }
    return Files;
}

void WriteRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section, const std::vector<std::u16string>& Files)
{
    Ini.EraseSection(Section);
    for (size_t Slot = 0; Slot < Files.size() && Slot < RecentFileSlots; ++Slot)
        if (!Files[Slot].empty())
            Ini.WriteString(Section, SlotName(Slot), Files[Slot]);
}
