/*
 * Converts between grid rows and comma-text settings values. Reading and writing walk the same
 * rows and name the values alike, so a row returns to its place even when rows before it are
 * empty. The two cell functions are each other's counterpart in treating the unstored first cell.
 */
#include "engine/app/SearchPathRows.h"

#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/QuickStringGrid.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

namespace {

constexpr char16_t SearchPathSection[] = u"Search paths";

std::u16string RowValueName(const TQuickStringGrid& Grid, int32_t Row)
{
    // The first row below the header is "0", however many fixed rows there are.
    return Utf8ToUtf16(std::to_string(Row - Grid.FixedRows()));
}

} // namespace

TSearchPathCells SearchPathCellsFromValue(const std::u16string& Value)
{
    TStringList Items;
    // The comma in front stands for the unstored first cell: "a,b" parses as empty, "a", "b",
    // which matches the cell indexes.
    Items.SetCommaText(u"," + Value);
    TSearchPathCells Cells;
    for (int32_t I = 0; I < Items.Count() && size_t(I) < Cells.size(); ++I)
        Cells[size_t(I)] = Items.Strings(I);
    Cells[0].clear();
    if (Cells[1] == u" ")
        Cells = {};
    if (Cells[2] == u" ")
        Cells[2].clear();
    return Cells;
}

std::u16string SearchPathValueOfCells(TSearchPathCells Cells)
{
    if (Cells[1].empty() && Cells[2].empty())
        return {};
    Cells[0].clear();
    TStringList Items;
    for (const std::u16string& Cell : Cells)
        Items.Add(Cell);
    // The empty first cell makes the text ",a,b"; dropping its comma leaves the stored "a,b".
    return Items.CommaText().substr(1);
}

void ReadSearchPathGrid(TQuickRegIniFile& Ini, TQuickStringGrid& Grid)
{
    for (int32_t Row = Grid.FixedRows(); Row < Grid.RowCount(); ++Row) {
        const TSearchPathCells Cells =
            SearchPathCellsFromValue(Ini.ReadString(SearchPathSection, RowValueName(Grid, Row), u""));
        for (size_t Col = 0; Col < Cells.size(); ++Col)
            Grid.SetCells(int32_t(Col), Row, Cells[Col]);
    }
}

void WriteSearchPathGrid(TQuickRegIniFile& Ini, TQuickStringGrid& Grid)
{
    Ini.EraseSection(SearchPathSection);
    for (int32_t Row = Grid.FixedRows(); Row < Grid.RowCount(); ++Row) {
        TSearchPathCells Cells;
        for (size_t Col = 0; Col < Cells.size(); ++Col)
            Cells[Col] = Grid.GetCells(int32_t(Col), Row);
        if (const std::u16string Value = SearchPathValueOfCells(Cells); !Value.empty())
            Ini.WriteString(SearchPathSection, RowValueName(Grid, Row), Value);
    }
}
