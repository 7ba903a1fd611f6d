/*
 * Decides which picker tiles are visible and where each belongs, without moving the drawn ones.
 * LayoutPlugItems places the category row first, because its height sets where the item tiles
 * start, then sorts the matching items into two blocks and lets FlowBlock break each into rows.
 * The results go into Visible, OrigCenterX and OrigCenterY, the targets StepPlugItems later glides
 * to, with hidden tiles aimed lower by TargetCenterY. The length constants are for scale 1 and are
 * multiplied by the scaling where used.
 */
#include "Units/host/engine/PlugListLayout.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace {

constexpr float AreaTop = 56, AreaBottom = 96, AreaSide = 32;
constexpr float MiddleGap = 80;
constexpr float TileGap = 8;
constexpr float MaxSingleRowExtraGap = 32;
constexpr float MaxRowGap = 16;
constexpr float HiddenDrop = 24;

struct TSpan {
    float Left = 0, Right = 0;
};

// Compares the title with the start of each category line, ignoring case: "Rev" matches an item
// whose lines are "Delay" and "Reverb". The project picker compares blocks only.
bool BelongsToCategory(const TPlugItem& Item, const TPlugItem& CurCat, bool ProjectPicker)
{
    if (CurCat.ItemType == itAllCategory)
        return true;
    if (PlugItemBlock(Item) != PlugItemBlock(CurCat))
        return false;
    if (ProjectPicker)
        return true;
    const std::u16string Title = UpperCase(CurCat.Title);
    size_t Pos = 0;
    const std::u16string& Lines = Item.Category;
    // The <= lets an empty last line, or an empty Category, be tested once; Pos then becomes size
    // + 1 and ends the loop.
    while (Pos <= Lines.size()) {
        const size_t End = std::min(Lines.find(u'\r', Pos), Lines.size());
        if (UpperCase(std::u16string_view(Lines).substr(Pos, End - Pos)).starts_with(Title))
            return true;
        Pos = End + 1;
    }
    return false;
}

// One row of tiles from Left, Gap apart.
void PlaceRow(const std::vector<TPlugItem*>& Row, float Left, float Gap)
{
    float X = Left;
    for (TPlugItem* I : Row) {
        I->OrigCenterX = X + I->TileWidth() * 0.5f;
        X += I->TileWidth() + Gap;
    }
}

// Row must not be empty, as size() - 1 is unsigned and would wrap. Tiles of 100 and 120 with a gap
// of 8 give 228.
float RowWidth(const std::vector<TPlugItem*>& Row, float Gap)
{
    float W = 0;
    for (const TPlugItem* I : Row)
        W += I->TileWidth();
    return W + Gap * float(Row.size() - 1);
}

// The visible item tiles of one block in rows, centred vertically between Top and Bottom.
void FlowBlock(const std::vector<TPlugItem*>& Tiles, TSpan Span, float Top, float Bottom, float S)
{
    std::vector<std::vector<TPlugItem*>> Rows;
    float X = Span.Left;
    for (TPlugItem* I : Tiles) {
        const bool Fits = X + I->TileWidth() <= Span.Right;
        // A tile wider than the span still gets a row, and no row is left empty, which RowWidth
        // relies on.
        if (Rows.empty() || I->ItemBreak || (!Fits && !Rows.back().empty())) {
            Rows.emplace_back();
            X = Span.Left;
        }
        Rows.back().push_back(I);
        X += I->TileWidth() + TileGap * S;
    }
    const float Width = Span.Right - Span.Left;
    for (const auto& Row : Rows) {
        const float Spare = Width - RowWidth(Row, TileGap * S);
        if (Row.size() == 1) {
            TPlugItem& I = *Row.front();
            const float W = float(I.TileWidth());
            if (Rows.size() == 1)
                I.OrigCenterX = (Span.Left + Span.Right) * 0.5f;
            else if (I.ItemType == itGeneratorPreset)
                I.OrigCenterX = Span.Right - W * 0.5f;
            else
                I.OrigCenterX = Span.Left + W * 0.5f;
        } else if (Rows.size() == 1) {
            // A single row spreads by a limited amount and stays centred: three tiles of 200 in a
            // span of 1000 at scale 1 spare 384, which would add 192 to each gap but is held to
            // 32, so the gap is 40.
            const float Gap = TileGap * S + std::min(MaxSingleRowExtraGap * S, std::max(0.f, Spare) / float(Row.size() - 1));
            PlaceRow(Row, (Span.Left + Span.Right - RowWidth(Row, Gap)) * 0.5f, Gap);
        } else {
            // Several rows are stretched to both edges: the same three tiles get gaps of 200.
            PlaceRow(Row, Span.Left, TileGap * S + std::max(0.f, Spare) / float(Row.size() - 1));
        }
    }
    float Total = 0;
    std::vector<int32_t> Heights;
    for (const auto& Row : Rows) {
        int32_t H = 0;
        for (const TPlugItem* I : Row)
            H = std::max(H, I->TileHeight());
        Heights.push_back(H);
        Total += float(H);
    }
    // Three rows of 100 in a height of 400 could take gaps of 50, held to 16 at scale 1; the 68
    // left over puts the first row 34 below Top. Rows too tall for the space start at Top with no
    // gap.
    const float RowGap =
        Rows.size() > 1 ? std::clamp((Bottom - Top - Total) / float(Rows.size() - 1), 0.f, MaxRowGap * S) : 0;
    float Y = Top + std::max(0.f, (Bottom - Top - Total - RowGap * float(Rows.size() - 1)) * 0.5f);
    for (size_t r = 0; r < Rows.size(); ++r) {
        for (TPlugItem* I : Rows[r]) {
            I->OrigCenterY = Y + float(Heights[r]) * 0.5f;
            I->RowNum = int32_t(r);
            I->RowHeight = Heights[r];
        }
        Y += float(Heights[r]) + RowGap;
    }
}

} // namespace

// -1 means neither side, as for itAllCategory; LayoutPlugItems counts such tiles to block 0.
int32_t PlugItemBlock(const TPlugItem& Item)
{
    switch (Item.ItemType) {
    case itGeneratorPreset: case itGeneratorCategory: case itGeneratorsMore: case itPattern: case itPatternsCategory:
        return 0;
    case itEffectPreset: case itEffectCategory: case itEffectsMore: case itChannel: case itChannelsCategory:
        return 1;
    default:
        return -1;
    }
}

void LayoutPlugItems(TPlugItems& Items, const TPlugItem& CurCat, const TPlugListLayoutArea& A)
{
    const float S = A.Scaling;
    const TSpan Whole{AreaSide * S, float(A.ClientWidth) - AreaSide * S};
    const float Top = AreaTop * S, Bottom = float(A.ClientHeight) - AreaBottom * S;
    const float Half = (Whole.Right - Whole.Left - MiddleGap * S) * 0.5f;
    // At scale 1 a client width of 1920 gives 32 to 920 and 1000 to 1888.
    const TSpan Halves[2] = {{Whole.Left, Whole.Left + Half}, {Whole.Right - Half, Whole.Right}};

    // Category rows: both blocks side by side whenever both lists are there.
    std::vector<TPlugItem*> CatRows[2];
    int32_t CatHeight = 0;
    for (auto& I : Items) {
        if (!I->IsCategory())
            continue;
        I->Visible = true;
        CatHeight = std::max(CatHeight, I->TileHeight());
        const float W = float(I->TileWidth());
        if (I->ItemType == itAllCategory && A.BothLists)
            I->OrigCenterX = float(A.ClientWidth) * 0.5f;
        else if (I->ItemType == itEffectsMore || (I->ItemType == itGeneratorsMore && !A.BothLists))
            I->OrigCenterX = Whole.Right - W * 0.5f;
        else if (I->ItemType == itGeneratorsMore)
            I->OrigCenterX = Whole.Left + W * 0.5f;
        else
            CatRows[std::max(0, PlugItemBlock(*I))].push_back(I.get());
    }
    for (int32_t b = 0; b < 2; ++b) {
        const TSpan Span = A.BothLists ? Halves[b] : Whole;
        if (!CatRows[b].empty())
            PlaceRow(CatRows[b], (Span.Left + Span.Right - RowWidth(CatRows[b], TileGap * S)) * 0.5f, TileGap * S);
    }
    // This needs a second pass, as CatHeight is known only after all categories have been seen.
    for (auto& I : Items)
        if (I->IsCategory()) {
            I->OrigCenterY = Top + float(CatHeight) * 0.5f;
            I->RowNum = 0;
            I->RowHeight = CatHeight;
        }

    // Item tiles: both blocks under "All" with both lists, else the current one alone.
    const bool SideBySide = CurCat.ItemType == itAllCategory && A.BothLists;
    std::vector<TPlugItem*> Blocks[2];
    for (auto& I : Items) {
        if (I->IsCategory())
            continue;
        // A tile that drops out keeps its old target place, from which it sinks and fades.
        I->Visible = BelongsToCategory(*I, CurCat, A.ProjectPicker);
        if (I->Visible)
            Blocks[std::max(0, PlugItemBlock(*I))].push_back(I.get());
    }
    const float ItemsTop = Top + float(CatHeight) + MaxRowGap * S;
    for (int32_t b = 0; b < 2; ++b)
        if (!Blocks[b].empty())
            FlowBlock(Blocks[b], SideBySide ? Halves[b] : Whole, ItemsTop, Bottom, S);
}

float TargetCenterY(const TPlugItem& Item, float Scaling)
{
    return Item.Visible ? Item.OrigCenterY : Item.OrigCenterY + HiddenDrop * Scaling;
}
