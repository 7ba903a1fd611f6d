#include "engine/app/SearchPathRows.h"

#include <algorithm>
#include <optional>

#include "Units/base/QuickRegIniFile.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

namespace {

constexpr char16_t SearchPathSection[] = u"Search paths";

// Only plain decimal names are rows' values.
std::optional<int32_t> RowPosition(const std::u16string& Name)
{
    if (Name.empty() || Name.size() > 9)
        return std::nullopt;
    int32_t Position = 0;
    for (char16_t C : Name) {
        if (C < u'0' || C > u'9')
            return std::nullopt;
        Position = Position * 10 + (C - u'0');
    }
    return Position;
}

} // namespace

TSearchPathCells SearchPathCellsFromValue(const std::u16string& Value)
{
    TStringList Items;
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
    return Items.CommaText().substr(1);
}

std::vector<TSearchPathRow> ReadSearchPathRows(TQuickRegIniFile& Ini)
{
    std::vector<TSearchPathRow> Rows;
    for (const std::u16string& Name : Ini.ReadSection(SearchPathSection))
        if (const std::optional<int32_t> Position = RowPosition(Name))
            Rows.push_back({*Position, SearchPathCellsFromValue(Ini.ReadString(SearchPathSection, Name, u""))});
    std::sort(Rows.begin(), Rows.end(), [](const TSearchPathRow& A, const TSearchPathRow& B) {
        return A.Position < B.Position;
    });
    return Rows;
}

void WriteSearchPathRows(TQuickRegIniFile& Ini, const std::vector<TSearchPathRow>& Rows)
{
    Ini.EraseSection(SearchPathSection);
    for (const TSearchPathRow& Row : Rows)
        if (const std::u16string Value = SearchPathValueOfCells(Row.Cells); !Value.empty())
            Ini.WriteString(SearchPathSection, Utf8ToUtf16(std::to_string(Row.Position)), Value);
}
