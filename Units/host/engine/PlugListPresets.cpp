/*
 * Turns one folder of the plugin database into picker tiles. A recursive scan for preset files
 * gives the item tiles, and the first-level directories give the category tiles. Presets that
 * share a title become one tile, whose Category gains a line for each further file, parted by
 * carriage returns as the tip panel expects. Both lists are sorted by title in upper case.
 */
#include "Units/host/engine/PlugListPresets.h"

#include <algorithm>
#include <filesystem>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/host/FileNodeInfo.h"
#include "Units/host/engine/PlugTilePictures.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

bool TitleBefore(const std::unique_ptr<TPlugItem>& A, const std::unique_ptr<TPlugItem>& B)
{
    return UpperCase(A->Title) < UpperCase(B->Title);
}

// "Synths/Bass/" -> "Synths - Bass".
std::u16string CategoryLine(std::u16string_view RelativeFolder)
{
    std::u16string Line;
    size_t Pos = 0;
    while (Pos < RelativeFolder.size()) {
        const size_t Slash = RelativeFolder.find(u'/', Pos);
        if (!Line.empty())
            Line += u" - ";
        // Without another slash the length is npos less Pos, more than what is left, so substr
        // stops at the end of the string.
        Line += RelativeFolder.substr(Pos, Slash - Pos);
        Pos = Slash == std::u16string_view::npos ? RelativeFolder.size() : Slash + 1;
    }
    return Line;
}

// The line of a preset at Relative, below the scanned folder.
std::u16string CategoryLineOf(const std::u16string& Relative)
{
    // "Synths/Bass/Deep.BST" is cut to "Synths/Bass" before it becomes a line; a file lying
    // directly in the scanned folder gives an empty one.
    const size_t Slash = Relative.rfind(u'/');
    return CategoryLine(std::u16string_view(Relative).substr(0, Slash == std::u16string::npos ? 0 : Slash));
}

// Null stands for a failed load as well as for a picture without area, so the caller has one case
// to handle.
std::unique_ptr<TDIB> LoadPicture(const std::u16string& FileName)
{
    auto Picture = std::make_unique<TDIB>();
    try {
        Picture->LoadFromFile(FileName);
    } catch (...) {
        return nullptr; // a broken picture shows the title instead
    }
    if (Picture->Width() <= 0 || Picture->Height() <= 0)
        return nullptr;
    FinishPresetPicture(*Picture);
    return Picture;
}

std::unique_ptr<TPlugItem> MakePresetTile(const TPresetFolderScan& Scan, const std::u16string& Relative)
{
    auto Item = std::make_unique<TPlugItem>();
    Item->ItemType = Scan.PresetType;
    Item->FileName = Scan.Folder + Relative;
    Item->Title = ExtractFileNameNoExt(Relative);
    Item->Category = CategoryLineOf(Relative);
    // Keeps its final slash. The description names picture and preview relative to the preset's
    // own folder, not to the scanned one.
    const std::u16string PresetFolder = Item->FileName.substr(0, Item->FileName.rfind(u'/') + 1);
    TFileNodeInfo Info;
    if (ReadFileNodeInfo(Item->FileName, Info)) {
        Item->Tip = Info.Tip;
        if (!Info.Preview.empty())
            Item->PreviewPath = PresetFolder + Info.Preview;
        if (!Info.Bitmap.empty())
            Item->Bitmap = LoadPicture(PresetFolder + Info.Bitmap);
    }
    // Drawn when the description names no picture or it did not load. Without a title font the
    // tile has no bitmap, and the painter leaves it out.
    if (!Item->Bitmap && Scan.TitleFont)
        Item->Bitmap = MakeTextTile(*Scan.TitleFont, Item->Title, Scan.TextTileWidth);
    return Item;
}

} // namespace

TPlugItems ReadPresetTiles(const TPresetFolderScan& Scan)
{
    TStringList Files;
    ListFilesInFolder(Scan.Folder, {u".BST"}, Files, lfRecursive | lfRelativeNames);
    TPlugItems Items;
    for (int32_t i = 0; i < Files.Count(); ++i) {
        const std::u16string& Relative = Files.Strings(i);
        // "VOICE/" has six characters, so a slash from position 6 on means a deeper folder:
        // "Voice/A.BST" is skipped, "Voice/Choir/A.BST" is kept.
        if (Scan.SkipVoice && UpperCase(Relative).starts_with(u"VOICE/") && Relative.find(u'/', 6) == std::u16string::npos)
            continue;
        const std::u16string Title = UpperCase(ExtractFileNameNoExt(Relative));
        // The first file found with a title provides the tile's path, picture and tip; later ones
        // add just their category line.
        const auto Same = std::find_if(Items.begin(), Items.end(),
                                       [&](const std::unique_ptr<TPlugItem>& I) { return UpperCase(I->Title) == Title; });
        if (Same != Items.end()) {
            (*Same)->Category += u"\r" + CategoryLineOf(Relative);
            continue;
        }
        Items.push_back(MakePresetTile(Scan, Relative));
    }
    std::stable_sort(Items.begin(), Items.end(), TitleBefore);
    return Items;
}

TPlugItems ReadCategoryTiles(const std::u16string& Folder, int32_t CategoryType)
{
    TPlugItems Items;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code E;
    for (const auto& Entry : std::filesystem::directory_iterator(Utf16ToUtf8(Folder), E)) {
        if (!Entry.is_directory(E) || Entry.path().filename().string().starts_with('.'))
            continue;
        auto Item = std::make_unique<TPlugItem>();
        Item->ItemType = CategoryType;
        Item->Title = Utf8ToUtf16(Entry.path().filename().string());
        Item->FileName = Folder + Item->Title + u"/";
        Items.push_back(std::move(Item));
    }
    std::sort(Items.begin(), Items.end(), TitleBefore);
    return Items;
}
