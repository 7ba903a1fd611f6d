#pragma once
// The program's open and save dialogs: the system's file chooser with a row of favourite
// folders under it. The user adds the folder shown, removes the selected favourite or picks
// one to go there; the list stays most recent first, holds at most MaxCount folders, can be
// shared with a second dialog and is kept in the registry by the dialog's owner.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vcl/OpenDialog.h"
#include "platform/vcl/StringList.h"
#include "platform/win/Registry.h"

class TFavOpenDialog : public TOpenDialog {
public:
    explicit TFavOpenDialog(TComponent* AOwner);
    ~TFavOpenDialog() override;

    int32_t MaxCount() const { return FMaxCount; }
    // Held at 1 or more: the list's trim needs room for the folder it makes room for.
    void SetMaxCount(int32_t Value) { FMaxCount = Value < 1 ? 1 : Value; }
    bool ShowFullPath = false;
    // The open dialog starts in the first favourite.
    bool SetInitDirFrom1st = false;
    // The favourite folders, most recent first, without a trailing "/" (but for the root).
    const TStringList& Favorites() const { return FStrings; }
    void SetFavorites(const TStringList& Value) { SetFavorites(1, Value); }
    TFavOpenDialog* Associated() const { return FAssociated; }
    void SetAssociated(TFavOpenDialog* Value);

    // The list under Key: "Count" and the folders as "0" up to the count less one.
    void FavToRegistry(HKEY RootKey, const std::u16string& Key);
    void FavFromRegistry(HKEY RootKey, const std::u16string& Key);
    // The extension (with its dot) of filter Index when it has a single mask, else empty.
    std::u16string GetFilter(int32_t Index) const;

    using TCommonDialog::Execute;
    bool Execute(HWND ParentWnd) override;

protected:
    // Index 1 hands the new list to the associated dialog, 0 does not (no loop back).
    void SetFavorites(int32_t Index, const TStringList& Value);
    void DoShow() override;
    void DoClose() override;
    void DoFolderChange() override;
    TFileChooserRow* Row() override { return FRow.get(); }
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    void AddFolderToList(TStringList& List, const std::u16string& Folder, bool AtTop) const;
    std::u16string GetCurrentFolder() const;
    std::u16string ShownText(const std::u16string& Folder) const;
    void ShowItems();
    void AddClick();
    void RemoveClick();
    void ComboClick(int32_t Index);

    int32_t FMaxCount = 16;
    TStringList FStrings;
    TFavOpenDialog* FAssociated = nullptr;
    // While shown: the row and the folders of its list.
    std::unique_ptr<TFileChooserRow> FRow;
    TStringList FComboItems;
};

class TFavSaveDialog : public TFavOpenDialog {
public:
    explicit TFavSaveDialog(TComponent* AOwner) : TFavOpenDialog(AOwner) {}
    using TCommonDialog::Execute;
    // Saves; starts where the proposal or InitialDir says, never in a favourite.
    bool Execute(HWND) override { return DoExecute(true); }

protected:
    // A single-mask type gives the typed name its extension.
    void DoTypeChange() override;
};
