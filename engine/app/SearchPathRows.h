#pragma once
// The settings window's extra browser folders as the settings keep them: one value per grid
// row below the header, named by the row's position, holding the row's cells after the first
// (the browse glyph's, always empty) as comma text.
#include <array>
#include <string>

class TQuickRegIniFile;
class TQuickStringGrid;

// Cell 0 the browse glyph's, 1 the folder, 2 its display name.
using TSearchPathCells = std::array<std::u16string, 3>;

// A row's cells from its stored value; a single blank as the folder empties the row, a single
// blank as the name empties the name.
TSearchPathCells SearchPathCellsFromValue(const std::u16string& Value);
// The value of a row, empty for a row without folder and name.
std::u16string SearchPathValueOfCells(TSearchPathCells Cells);

// Every row below the header from its stored value; a row without one is emptied.
void ReadSearchPathGrid(TQuickRegIniFile& Ini, TQuickStringGrid& Grid);
// The section anew: the rows with a folder or a name.
void WriteSearchPathGrid(TQuickRegIniFile& Ini, TQuickStringGrid& Grid);
