#pragma once
// The chord names the arpeggiator's chord lists offer, one per chord of the rack's chord table;
// the main window sets them once it has read the chord file. GUI thread.
#include <string>
#include <vector>

// Names as the chord file gives them: its group lines, which have no chord, are left out.
void SetChordListNames(const std::vector<std::u16string>& Names);
const std::vector<std::u16string>& ChordListNames();
