#pragma once
// The chord names and their hints that the arpeggiator's chord lists offer, one per chord of the
// rack's chord table; the main window sets them once it has read the chord file. GUI thread.
#include <string>
#include <vector>

// Names and hints as the chord file gives them, line for line (a missing hint is empty): its
// group lines, which have no chord, are left out.
void SetChordListNames(const std::vector<std::u16string>& Names, const std::vector<std::u16string>& Hints);
const std::vector<std::u16string>& ChordListNames();
const std::vector<std::u16string>& ChordListHints();
