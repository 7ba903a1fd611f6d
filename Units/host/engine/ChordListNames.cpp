/*
 * Keeps one program-wide pair of lists, chord names and their hints, with menu separators left
 * out. The getters return references to the stored lists, so their contents change with the next
 * SetChordListNames.
 */
#include "Units/host/engine/ChordListNames.h"

#include "Units/gui/QuickPopup.h"

namespace {

struct TKeptChords {
    std::vector<std::u16string> Names, Hints;
};

TKeptChords& KeptChords()
{
    static TKeptChords Chords;
    return Chords;
}

} // namespace

void SetChordListNames(const std::vector<std::u16string>& Names, const std::vector<std::u16string>& Hints)
{
    TKeptChords& Kept = KeptChords();
    Kept.Names.clear();
    Kept.Hints.clear();
    for (size_t I = 0; I < Names.size(); ++I)
        if (IsMenuSeparatorCaption(Names[I]) == 0) {
            Kept.Names.push_back(Names[I]);
            // A missing hint becomes an empty one, so both lists share one index.
            Kept.Hints.push_back(I < Hints.size() ? Hints[I] : std::u16string());
        }
}

const std::vector<std::u16string>& ChordListNames() { return KeptChords().Names; }
const std::vector<std::u16string>& ChordListHints() { return KeptChords().Hints; }
