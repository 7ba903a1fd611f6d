#pragma once
// The settings window's extra browser folders as the settings keep them: one value per grid
// row, named by the row's position, holding the row's cells after the first (the browse
// glyph's, always empty) as comma text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TQuickRegIniFile;

// Cell 0 the browse glyph's, 1 the folder, 2 its display name.
using TSearchPathCells = std::array<std::u16string, 3>;
struct TSearchPathRow {
    int32_t Position = 0;  // counted from the first row below the header
    TSearchPathCells Cells;
};

// A row's cells from its stored value; a single blank as the folder empties the row, a single
// blank as the name empties the name.
TSearchPathCells SearchPathCellsFromValue(const std::u16string& Value);
// The value of a row, empty for a row without folder and name.
std::u16string SearchPathValueOfCells(TSearchPathCells Cells);

// Every stored row of "Search paths", in position order.
std::vector<TSearchPathRow> ReadSearchPathRows(TQuickRegIniFile& Ini);
// The section anew: rows with a folder or a name.
void WriteSearchPathRows(TQuickRegIniFile& Ini, const std::vector<TSearchPathRow>& Rows);
