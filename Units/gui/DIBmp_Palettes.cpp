/*
 * Builds colour tables, finds the nearest entry in them and shares palette handles between images.
 * An image keeps its table twice, in FColorTable and in the bytes of FBitmapInfo; SetColorTable
 * writes both and marks the handle stale, and GetPaletteHandle replaces it at the next request.
 * Handles come from one manager that counts references, so equal tables share a handle and each
 * CreatePalette needs its own DeletePalette.
 */
#include "Units/gui/DIBmp.h"

#include <algorithm>
#include <cstring>

#include "platform/win/ByteOrder.h"

// Each width must be at least 1, since a width of 0 would make the divisor 0. Index bits above R +
// G + B are masked off, so with 1, 2, 1 the 16 colours repeat through the rest of the table.
void BuildUniformPalette(TRGBQuads& Table, int32_t R, int32_t G, int32_t B)
{
    const uint32_t RMax = (1u << R) - 1, GMax = (1u << G) - 1, BMax = (1u << B) - 1;
    for (uint32_t i = 0; i < Table.size(); ++i) {
        // With widths 3, 3, 2 index 0xB5 splits into 5, 5 and 1, which scale to 182, 182 and 85,
        // or 0xB6B655.
        const uint32_t Red = ((i >> (G + B)) & RMax) * 255 / RMax;
        const uint32_t Green = ((i >> B) & GMax) * 255 / GMax;
        const uint32_t Blue = (i & BMax) * 255 / BMax;
        Table[i] = Red << 16 | Green << 8 | Blue;
    }
}

// On a tie the lowest index wins, and a Count of 0 gives 0. The top byte is ignored.
int32_t NearestColorIndex(const TRGBQuads& Table, int32_t Count, uint32_t Color)
{
    int32_t Best = 0;
    int32_t BestDistance = INT32_MAX;
    for (int32_t i = 0; i < Count; ++i) {
        int32_t Distance = 0;
        for (int32_t Shift = 0; Shift < 24; Shift += 8) {
            const int32_t d = int32_t(Table[i] >> Shift & 255) - int32_t(Color >> Shift & 255);
            Distance += d * d;
        }
        if (Distance < BestDistance) {
            BestDistance = Distance;
            Best = i;
        }
    }
    return Best;
}

TPaletteManager::~TPaletteManager() = default;

HPALETTE TPaletteManager::CreatePalette(const TRGBQuads& Table, int32_t Count)
{
    // The sum is a quick filter; different tables can share it, so memcmp decides.
    int32_t ID = Count;
    for (int32_t i = 0; i < Count; ++i)
        ID += int32_t((Table[i] & 255) + (Table[i] >> 8 & 255) + (Table[i] >> 16 & 255));
    for (auto& Item : FList)
        if (Item->ID == ID && Item->ColorTableCount == Count &&
            std::memcmp(Item->ColorTable.data(), Table.data(), size_t(Count) * 4) == 0) {
            ++Item->RefCount;
            return Item->Palette();
        }
    auto Item = std::make_unique<TPaletteItem>();
    Item->ID = ID;
    Item->RefCount = 1;
    Item->ColorTableCount = Count;
    std::copy(Table.begin(), Table.begin() + Count, Item->ColorTable.begin());
    FList.push_back(std::move(Item));
    return FList.back()->Palette();
}

void TPaletteManager::DeletePalette(HPALETTE& Palette)
{
    if (!Palette)
        return;
    // A handle that is not in the list is still cleared for the caller.
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i]->Palette() == Palette) {
            if (--FList[i]->RefCount <= 0)
                FList.erase(FList.begin() + ptrdiff_t(i));
            break;
        }
    Palette = nullptr;
}

bool TPaletteManager::GetPaletteEntries(HPALETTE Palette, uint32_t* Entries) const
{
    for (const auto& Item : FList)
        if (Item->Palette() == Palette) {
            RGBQuadsToPaletteEntries(Item->ColorTable, Entries);
            return true;
        }
    return false;
}

TPaletteManager& PaletteManager()
{
    static TPaletteManager Manager;
    return Manager;
}

void TDIBSharedImage::SetColorTable(const TRGBQuads& Table)
{
    FColorTable = Table;
    for (int32_t i = 0; i < FPaletteCount; ++i)
        PutLE32(FBitmapInfo.data() + FColorTablePos + 4 * i, Table[i]);
    FChangePalette = true;
}

HPALETTE TDIBSharedImage::GetPaletteHandle()
{
    if (FPaletteCount <= 0)
        return nullptr;
    // DeletePalette also nulls FPalette, which makes the next test create the new handle.
    if (FChangePalette) {
        PaletteManager().DeletePalette(FPalette);
        FChangePalette = false;
    }
    if (!FPalette)
        FPalette = PaletteManager().CreatePalette(FColorTable, FPaletteCount);
    return FPalette;
}

void TDIB::UpdatePalette(const TRGBQuads& NewPalette)
{
    PrepareWrite(true);
    FImage->SetColorTable(NewPalette);
    PaletteModified = true;
}

HPALETTE TDIB::GetPalette() { return FImage->GetPaletteHandle(); }

// Uses up one reference to Value. The entries are copied out first, because DeletePalette may drop
// the item that holds them; an unknown handle changes nothing.
void TDIB::SetPalette(HPALETTE Value)
{
    uint32_t Entries[256] = {};
    if (!PaletteManager().GetPaletteEntries(Value, Entries))
        return;
    PaletteManager().DeletePalette(Value);
    TRGBQuads Quads;
    PaletteEntriesToRGBQuads(Entries, Quads);
    UpdatePalette(Quads);
}
