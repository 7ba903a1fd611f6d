/*
 * Moves the recent-file list between its array and a settings section, using the slot number as
 * the value's name and leaving out empty entries both ways.
 */
#include "engine/app/RecentFiles.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/QuickRegIniFile.h"
#include "platform/win/CodePage.h"

namespace {

std::u16string SlotName(size_t Slot) { return Utf8ToUtf16(std::to_string(Slot)); }

} // namespace

TRecentFiles ReadRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section)
{
    TRecentFiles Files;
    size_t Kept = 0;
    for (size_t Slot = 0; Slot < Files.size(); ++Slot) {
        std::u16string File = Ini.ReadString(Section, SlotName(Slot), u"");
        // Kept trails Slot: with slots 0 and 2 valid and 1 missing, the files land in 0 and 1.
        if (!File.empty() && SafeFileExists(File))
            Files[Kept++] = std::move(File);
    }
    return Files;
}

void WriteRecentFiles(TQuickRegIniFile& Ini, const std::u16string& Section, const TRecentFiles& Files)
{
    Ini.EraseSection(Section);
    for (size_t Slot = 0; Slot < Files.size(); ++Slot)
        if (!Files[Slot].empty())
            Ini.WriteString(Section, SlotName(Slot), Files[Slot]);
}
