/*
 * Adds a list of favourite folders to the file dialog, shown as a row in the chooser. FStrings is
 * the lasting list; while the dialog is open the row's handlers work on a copy, FComboItems, which
 * DoShow fills and DoClose writes back. Every change ends in ShowItems, which rebuilds the row's
 * texts and tells the chooser. An associated dialog shares the list: it is read from there on
 * showing and handed over on closing. Entries are kept without a trailing slash, so that folders
 * compare as plain text.
 */
#include "Units/controls/FavOpenDialog.h"

#include <algorithm>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileChooser.h"
#include "platform/x11/GioDisplayName.h"

namespace {

// One trailing "/" goes, but the root keeps its own.
std::u16string WithoutTrailingSlash(const std::u16string& Folder)
{
    if (Folder.size() > 1 && Folder.back() == u'/')
        return Folder.substr(0, Folder.size() - 1);
    return Folder;
}

int32_t IndexOfFolder(const TStringList& List, const std::u16string& Folder)
{
    // Exact: folders that differ in case are different folders here.
    for (int32_t I = 0; I < List.Count(); ++I)
        if (List.Strings(I) == Folder)
            return I;
    return -1;
}

std::u16string IndexName(int32_t Index) { return Utf8ToUtf16(std::to_string(Index)); }

} // namespace

TFavOpenDialog::TFavOpenDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

TFavOpenDialog::~TFavOpenDialog() { MarkDestroying(); }

// The free notification moves along with the link, so that Notification can clear FAssociated when
// the other dialog is destroyed first.
void TFavOpenDialog::SetAssociated(TFavOpenDialog* Value)
{
    if (Value == this)
        return;
    if (FAssociated)
        FAssociated->RemoveFreeNotification(*this);
    FAssociated = Value;
    if (FAssociated)
        FAssociated->FreeNotification(*this);
}

void TFavOpenDialog::Notification(TComponent& AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && &AComponent == FAssociated)
        FAssociated = nullptr;
    TOpenDialog::Notification(AComponent, Operation);
}

void TFavOpenDialog::AddFolderToList(TStringList& List, const std::u16string& Folder, bool AtTop) const
{
    if (Folder.empty())
        return;
    const std::u16string Entry = WithoutTrailingSlash(Folder);
    // An entry already listed is taken out before the trimming, so adding it again to a full list
    // pushes nothing else out. With FMaxCount 3, adding d on top of a, b, c gives d, a, b; adding
    // it at the end gives a, b, d.
    const int32_t Found = IndexOfFolder(List, Entry);
    if (Found >= 0)
        List.Delete(Found);
    while (List.Count() >= FMaxCount)
        List.Delete(List.Count() - 1);
    if (AtTop)
        List.Insert(0, Entry);
    else
        List.Add(Entry);
}

void TFavOpenDialog::SetFavorites(int32_t Index, const TStringList& Value)
{
    const TStringList Source = Value; // Value may be this list
    FStrings.Clear();
    // A folder listed twice keeps its first place.
    for (int32_t I = 0; I < std::min(FMaxCount, Source.Count()); ++I)
        if (IndexOfFolder(FStrings, WithoutTrailingSlash(Source.Strings(I))) < 0)
            AddFolderToList(FStrings, Source.Strings(I), false);
    // Passed on with index 0, so the receiver does not pass it on again; two dialogs associated
    // with each other would otherwise call back and forth without end.
    if (Index == 1 && FAssociated)
        FAssociated->SetFavorites(0, FStrings);
}

void TFavOpenDialog::FavToRegistry(HKEY RootKey, const std::u16string& Key)
{
    TRegistry Reg;
    Reg.SetRootKey(RootKey);
    if (!Reg.OpenKey(Key, true))
        return;
    // Entries of an earlier, longer list may stay in the key under higher numbers; Count keeps the
    // reading from reaching them.
    Reg.WriteInteger(u"Count", FStrings.Count());
    for (int32_t I = 0; I < FStrings.Count(); ++I)
        Reg.WriteString(IndexName(I), FStrings.Strings(I));
}

void TFavOpenDialog::FavFromRegistry(HKEY RootKey, const std::u16string& Key)
{
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(RootKey);
    // Without the key or a numeric count the present list stays as it is, and is still handed to
    // the associated dialog.
    if (Reg.OpenKeyReadOnly(Key) && Reg.GetDataType(u"Count") == TRegDataType::rdInteger) {
        const int32_t Count = Reg.ReadInteger(u"Count");
        FStrings.Clear();
        // The count is not trusted: the list ends at the first value that is not a folder.
        for (int32_t I = 0; I < Count; ++I) {
            const std::u16string Name = IndexName(I);
            if (Reg.GetDataType(Name) != TRegDataType::rdString)
                break;
            FStrings.Add(Reg.ReadString(Name));
        }
    }
    if (FAssociated)
        FAssociated->SetFavorites(0, FStrings);
}

// Index counts from 1, and one out of range gives an empty text. "*.png" gives ".png", while
// "*.jpg;*.jpeg" gives nothing, as no single extension stands for it.
std::u16string TFavOpenDialog::GetFilter(int32_t Index) const
{
    const std::vector<TFileFilterEntry> Entries = SplitFileFilter(Filter);
    if (Index < 1 || Index > int32_t(Entries.size()))
        return {};
    const std::u16string& Mask = Entries[size_t(Index - 1)].Mask;
    if (Mask.find(u';') != std::u16string::npos)
        return {};
    return ExtractFileExt(Mask);
}

bool TFavOpenDialog::Execute(HWND)
{
    if (SetInitDirFrom1st && FStrings.Count() > 0)
        InitialDir = FStrings.Strings(0);
    return DoExecute(false);
}

std::u16string TFavOpenDialog::GetCurrentFolder() const
{
    return Chooser() ? WithoutTrailingSlash(Chooser()->Folder) : std::u16string();
}

std::u16string TFavOpenDialog::ShownText(const std::u16string& Folder) const
{
    const std::u16string Path = Folder.ends_with(u'/') ? Folder : Folder + u"/";
    const std::u16string Name = ShellDisplayName(Path);
    if (!ShowFullPath)
        return Name.empty() ? Path : Name;
    // Very short paths show their display name even in full-path mode: "/" has one character and
    // "/a/" three.
    return Path.size() < 4 && !Name.empty() ? Name : Path;
}

void TFavOpenDialog::ShowItems()
{
    FRow->Texts.clear();
    for (int32_t I = 0; I < FComboItems.Count(); ++I)
        FRow->Texts.push_back(ShownText(FComboItems.Strings(I)));
    FRow->RemoveEnabled = FComboItems.Count() > 0;
    // Keeps the selection inside a list that has shrunk; an empty list gives -1.
    if (FRow->ItemIndex >= FComboItems.Count())
        FRow->ItemIndex = FComboItems.Count() - 1;
    if (Chooser())
        Chooser()->RowChanged();
}

void TFavOpenDialog::DoShow()
{
    FRow = std::make_unique<TFileChooserRow>();
    FRow->Caption = u"Избранное :";
    FRow->AddHint = u"Set as favorite";
    FRow->RemoveHint = u"Remove from favorites";
    FRow->OnAdd = [this] { AddClick(); };
    FRow->OnRemove = [this] { RemoveClick(); };
    FRow->OnPick = [this](int32_t Index) { ComboClick(Index); };
    if (FAssociated)
        SetFavorites(0, FAssociated->FStrings);
    FComboItems = FStrings;
    FRow->ItemIndex = FComboItems.Count() > 0 ? 0 : -1;
    ShowItems();
    TOpenDialog::DoShow();
}

void TFavOpenDialog::DoClose()
{
    TOpenDialog::DoClose();
    // Without a row the dialog was not shown, and the empty FComboItems must not replace the saved
    // list.
    if (!FRow)
        return;
    FStrings = FComboItems;
    if (FAssociated)
        FAssociated->SetFavorites(0, FStrings);
    FRow.reset();
    FComboItems.Clear();
}

void TFavOpenDialog::DoFolderChange()
{
    if (FRow) {
        // A folder that is not a favourite gives -1, which clears the selection and enables
        // adding.
        FRow->ItemIndex = IndexOfFolder(FComboItems, GetCurrentFolder());
        FRow->AddEnabled = FRow->ItemIndex < 0;
        ShowItems();
    }
    TOpenDialog::DoFolderChange();
}

void TFavOpenDialog::AddClick()
{
    const std::u16string Folder = GetCurrentFolder();
    if (!SafeFileExists(Folder) && !DirExists(Folder) && !DirExists(Folder + u"/"))
        return;
    AddFolderToList(FComboItems, Folder, true);
    FRow->ItemIndex = 0;
    FRow->AddEnabled = false;
    ShowItems();
}

void TFavOpenDialog::RemoveClick()
{
    if (FRow->ItemIndex >= 0 && FRow->ItemIndex < FComboItems.Count())
        FComboItems.Delete(FRow->ItemIndex);
    FRow->ItemIndex = FComboItems.Count() > 0 ? 0 : -1;
    ShowItems();
    // Selects by the current folder again, so removing that folder's entry enables adding it once
    // more.
    DoFolderChange();
}

void TFavOpenDialog::ComboClick(int32_t Index)
{
    if (Index < 0 || Index >= FComboItems.Count())
        return;
    // A copy, as the entry is deleted below before being put back on top.
    const std::u16string Folder = FComboItems.Strings(Index);
    if (!DirExists(Folder))
        return;
    // The typed file name is kept across the change of folder and then set again.
    const std::u16string Typed = Chooser()->Name;
    Chooser()->GoToFolder(Folder);
    Chooser()->SetName(Typed);
    FComboItems.Delete(Index);
    FComboItems.Insert(0, Folder);
    FRow->ItemIndex = 0;
    ShowItems();
}

// Lets the name follow the chosen type: "photo.jpg" becomes "photo.png" under "*.png". An empty
// name or a type without a single extension changes nothing.
void TFavSaveDialog::DoTypeChange()
{
    const std::u16string Extension = GetFilter(FilterIndex);
    if (Chooser() && !Extension.empty() && !Chooser()->Name.empty())
        Chooser()->SetName(ChangeFileExt(Chooser()->Name, Extension));
    TFavOpenDialog::DoTypeChange();
}
