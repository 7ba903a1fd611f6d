/*
 * Holds the picker's search and its up and down stepping as functions without state of their own.
 * TypeIntoSearch makes the new text, ApplySearchFilter marks each tile from it, and SearchTarget
 * then chooses among the tiles. Visible is read here but never set, so it has to be current before
 * a tile is chosen.
 */
#include "Units/host/engine/PlugListSearch.h"

#include "platform/vcl/SysUtils.h"

namespace {

constexpr size_t SubstringSearchLength = 3;

bool IsShownItem(const TPlugItem& I) { return !I.IsCategory() && I.Visible; }

} // namespace

std::u16string TypeIntoSearch(const std::u16string& SearchS, char16_t Key)
{
    if (Key == 8)
        return SearchS.empty() ? SearchS : SearchS.substr(0, SearchS.size() - 1);
    // Other control characters, a leading space and a key beyond the 40th character leave the text
    // as it was.
    if (Key < u' ' || SearchS.size() >= MaxSearchLength || (Key == u' ' && SearchS.empty()))
        return SearchS;
    return SearchS + Key;
}

void ApplySearchFilter(TPlugItems& Items, const std::u16string& SearchS)
{
    const std::u16string Upper = UpperCase(SearchS);
    for (auto& I : Items) {
        if (I->IsCategory() || Upper.empty()) {
            I->Filtered = false;
            continue;
        }
        const std::u16string Title = UpperCase(I->Title);
        // "ba" keeps "Bass" but not "Tuba", while "uba" has three characters and finds "Tuba".
        I->Filtered = Upper.size() < SubstringSearchLength ? !Title.starts_with(Upper)
                                                           : Title.find(Upper) == std::u16string::npos;
    }
}

int32_t SearchTarget(const TPlugItems& Items, const std::u16string& SearchS)
{
    const std::u16string Upper = UpperCase(SearchS);
    // Runs backwards so that the last match wins. An empty text begins every title and so gives
    // the last visible item.
    for (int32_t i = int32_t(Items.size()) - 1; i >= 0; --i)
        if (IsShownItem(*Items[i]) && UpperCase(Items[i]->Title).starts_with(Upper))
            return i;
    if (Upper.size() < SubstringSearchLength)
        return -1;
    for (int32_t i = 0; i < int32_t(Items.size()); ++i)
        if (IsShownItem(*Items[i]) && !Items[i]->Filtered)
            return i;
    return -1;
}

int32_t NextVisibleItem(const TPlugItems& Items, int32_t From, int32_t Step)
{
    const int32_t N = int32_t(Items.size());
    if (N == 0)
        return -1;
    // With nothing selected, stepping down lands on index 0 and stepping up wraps to the last one.
    int32_t i = From < 0 ? (Step > 0 ? -1 : 0) : From;
    // N steps come back to From itself, so a sole visible tile is found again.
    for (int32_t Tried = 0; Tried < N; ++Tried) {
        i = ((i + Step) % N + N) % N;
        if (IsShownItem(*Items[i]))
            return i;
    }
    return -1;
}
