// Menus of file lists: each entry's folder part becomes sub-menus or labelled separators.
#include <algorithm>

#include "Units/gui/QuickPopup.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

constexpr size_t NoDelim = std::u16string::npos;

// The folder delimiter in force; "\" takes "/" as well.
struct TFolderDelim {
    // Read when the object is made, so one fill works with one delimiter throughout. Text must
    // stay declared before AlsoSlash, which is initialised from it.
    std::u16string Text = Utf8ToUtf16(FileListFolderDelim);
    bool AlsoSlash = Text == u"\\";

    size_t First(const std::u16string& S, size_t From) const
    {
        // An empty text would match at once with nothing to cut off, and the loop in FolderItem
        // would not end.
        if (Text.empty())
            return NoDelim;
        return AlsoSlash ? S.find_first_of(u"\\/", From) : S.find(Text, From);
    }
    size_t Last(const std::u16string& S) const
    {
        // Without this, rfind would match the empty text at the end and take the whole entry for
        // its folder.
        if (Text.empty())
            return NoDelim;
        return AlsoSlash ? S.find_last_of(u"\\/") : S.rfind(Text);
    }
};

// The folder's item among the children from From on: a sub-menu that has entries, or a line.
int32_t FindFolderChild(const TMenuItem& Parent, int32_t From, const std::u16string& Caption, bool SubMenu)
{
    // Starting at From keeps older items of the menu from being taken for folders. A sub-menu must
    // have entries, so a file with the folder's name does not match.
    for (int32_t I = std::max(From, 0); I < Parent.Count(); ++I) {
        const TMenuItem* Child = Parent.Items(I);
        if (Child->Caption == Caption && (SubMenu ? Child->Count() > 0 : Child->IsLine()))
            return I;
    }
    return -1;
}

// A new folder item, returning where it went: a sub-menu after the sub-menus from From on, a
// labelled separator at the end.
int32_t InsertFolderChild(TMenuItem& Parent, int32_t From, const std::u16string& Caption, bool SubMenu)
{
    auto Item = std::make_unique<TQuickMenuItem>(nullptr);
    Item->Caption = Caption;
    int32_t Index = Parent.Count();
    if (SubMenu) {
        // Shows "&" in a folder name as it is and keeps a name starting with "-" from becoming a
        // line. Separators must not get this flag, or IsLine would deny them.
        Item->Flags |= qmfNormalCaption;
        Index = std::min(From, Parent.Count());
        // Groups folders ahead of files: with sub-menus at 0 and 1 and a file at 2, the new one
        // goes to 2.
        while (Index < Parent.Count() && Parent.Items(Index)->Count() > 0)
            ++Index;
    }
    Parent.Insert(Index, Item.get());
    Item.release();
    return Index;
}

// Walks DirName one component at a time, reusing or making an item for each. A component counts
// once a delimiter follows it: in Mode 0 "Fonts\Old\" leads to Old inside Fonts, while "Fonts\Old"
// stops at Fonts.
TMenuItem* FolderItem(TMenuItem& Start, std::u16string DirName, int32_t First, int32_t Mode, int32_t& InsertIndex,
                      const TFolderDelim& Delim)
{
    TMenuItem* Current = &Start;
    int32_t StartIndex = First;
    bool SubMenus = Mode == 0;
    // A delimiter in front of the first component does not start one.
    while (Delim.First(DirName, 1) != NoDelim) {
        const size_t Cut = Delim.First(DirName, 0);
        std::u16string Caption = DirName.substr(0, Cut);
        DirName.erase(0, Cut + Delim.Text.size());
        // Added before the search, because existing lines carry the "-" in their captions too.
        if (!SubMenus)
            Caption.insert(0, u"-");
        int32_t Index = FindFolderChild(*Current, StartIndex, Caption, SubMenus);
        if (Index < 0)
            Index = InsertFolderChild(*Current, StartIndex, Caption, SubMenus);
        if (SubMenus) {
            Current = Current->Items(Index);
            // Everything inside the sub-menu belongs to the folder, so the next search covers all
            // of it.
            StartIndex = 0;
        } else {
            // A separator opens no new level; the next component is looked for behind it in the
            // same menu.
            StartIndex = Index + 1;
        }
        if (Mode == 1)
            SubMenus = !SubMenus;
    }
    const int32_t Count = Current->Count();
    if (SubMenus) {
        InsertIndex = Count;
    } else {
        // The entries of a separator's section end at the next line.
        InsertIndex = StartIndex;
        while (InsertIndex < Count && !Current->Items(InsertIndex)->IsLine())
            ++InsertIndex;
    }
    // First comes from the caller and may lie past the last child.
    InsertIndex = std::min(InsertIndex, Count);
    return Current;
}

} // namespace

TMenuItem* TQuickMenuItem::CreateFolderItem(std::u16string DirName, int32_t First, int32_t Mode, int32_t& InsertIndex)
{
    return FolderItem(*this, std::move(DirName), First, Mode, InsertIndex, TFolderDelim{});
}

void TQuickMenuItem::FillWithFileList(const TStringList& List, int32_t Mode, int32_t TagOfs, TNotifyEvent OnClick,
                                      TOnAddFileItem OnAddItem)
{
    const TFolderDelim Delim;
    // Items already in the menu stay in front and are not searched for folders.
    const int32_t First = Count();
    int32_t Pos = First;
    std::u16string LastFolder;
    TMenuItem* Target = this;
    for (int32_t I = 0; I < List.Count(); ++I) {
        const std::u16string& Entry = List.Strings(I);
        const size_t Cut = Delim.Last(Entry);
        // "Fonts\Old\a.ttf" has its last delimiter at 9, so the name starts at 10. Folder keeps
        // its closing delimiter, which FolderItem needs to see the last component.
        const size_t NameAt = Cut == NoDelim ? 0 : Cut + Delim.Text.size();
        const std::u16string Folder = Entry.substr(0, NameAt);

        auto Item = std::make_unique<TQuickMenuItem>(nullptr);
        Item->Caption = Entry.substr(NameAt);
        Item->Default = UpperCase(Item->Caption) == u"DEFAULT";
        // Asked while Flags is still 0, so an entry starting with "-" stays a separator and the
        // others show their text literally.
        if (!Item->IsLine())
            Item->Flags |= qmfNormalCaption;
        // Counts every entry, separators included: with TagOfs 100 the third entry gets 102.
        Item->Tag = intptr_t(TagOfs) + I;
        Item->OnClick = OnClick;
        // Runs after the defaults are set, so the callback can change them, but the item has no
        // parent yet.
        if (OnAddItem)
            OnAddItem(*Item);

        // Neighbouring entries of one folder share the target and position. The empty LastFolder
        // matches the initial target, so leading entries without a folder need no lookup.
        if (Folder != LastFolder) {
            Target = FolderItem(*this, Folder, First, Mode, Pos, Delim);
            LastFolder = Folder;
        }
        Target->Insert(std::min(Pos, Target->Count()), Item.get());
        Item.release();
        // Keeps entries of the same folder in list order.
        ++Pos;
    }
}
