#include "Units/host/engine/ChordListNames.h"

#include "Units/gui/QuickPopup.h"

namespace {

std::vector<std::u16string>& KeptChordNames()
{
    static std::vector<std::u16string> Names;
    return Names;
}

} // namespace

void SetChordListNames(const std::vector<std::u16string>& Names)
{
    std::vector<std::u16string>& Kept = KeptChordNames();
    Kept.clear();
    for (const std::u16string& Name : Names)
        if (IsMenuSeparatorCaption(Name) == 0)
            Kept.push_back(Name);
}

const std::vector<std::u16string>& ChordListNames() { return KeptChordNames(); }
