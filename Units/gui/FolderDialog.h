#pragma once
// The folder picker component: properties in, Execute, the chosen folder out. It runs the
// system's folder browser (platform/win/ShellBrowse.h) and, while it is open, selects the given
// folder, shows the title, keeps the status text and the OK button in step with the selection,
// and places the browser by its options.
#include <cstdint>
#include <string>

#include "platform/vcl/CommonDialog.h"

struct TShellItem;

// The browser's root; each but the first stands for a shell folder number.
enum class TShellFolder : uint8_t {
    sfoDesktopExpanded, sfoDesktop, sfoPrograms, sfoControlPanel, sfoPrinters, sfoPersonal, sfoFavorites,
    sfoStartup, sfoRecent, sfoSendto, sfoRecycleBin, sfoStartMenu, sfoDesktopDirectory, sfoMyComputer,
    sfoNetwork, sfoNetworkNeighborhood, sfoFonts, sfoTemplates, sfoCommonStartMenu, sfoCommonPrograms,
    sfoCommonStartup, sfoCommonDesktopDirectory, sfoAppData, sfoPrintHood,
};

// Bit i is option i.
enum TFolderDialogOption : uint32_t {
    bfFileSysDirsOnly = 1u << 0,
    bfDontGoBelowDomain = 1u << 1,
    bfStatusText = 1u << 2,
    bfFileSysAncestors = 1u << 3,
    bfBrowseForComputer = 1u << 4,
    bfBrowseForPrinter = 1u << 5,
    bfBrowseIncludeFiles = 1u << 6,
    bfShowPathInStatusArea = 1u << 7,
    bfSyncCustomButton = 1u << 8,
    bfAlignCustomButton = 1u << 9,
    bfScreenCenter = 1u << 10,
    bfParentCenter = 1u << 11,
    bfResizeCustomButton = 1u << 12,
    bfNewFolderButton = 1u << 13,
    bfEditBox = 1u << 14,
    bfBrowseIncludeURLs = 1u << 15,
    bfOldStyle = 1u << 16,
};
using TFolderDialogOptions = uint32_t;
constexpr TFolderDialogOptions DefaultFolderDialogOptions = 19333;

class TFolderDialog : public TCommonDialog {
public:
    explicit TFolderDialog(TComponent* AOwner);
    ~TFolderDialog() override;

    // In: the folder selected at the start; out: the chosen one (whole, however long).
    const std::u16string& Directory() const { return FDirectory; }
    void SetDirectory(const std::u16string& Value);
    const std::u16string& Title() const { return FTitle; }
    void SetTitle(const std::u16string& Value);
    std::u16string Text; // the instruction above the folders
    TFolderDialogOptions Options = DefaultFolderDialogOptions;
    TShellFolder RootFolder = TShellFolder::sfoDesktopExpanded;
    TNotifyEvent OnChange;

    TWinControl* Parent() const { return FParent; }
    void SetParent(TWinControl* Value);
    const std::u16string& DisplayName() const { return FDisplayName; }
    HWND Handle() const { return FHandle; }
    const std::u16string& StatusText() const { return FStatusText; }
    void SetStatusText(const std::u16string& Value);
    const std::u16string& SelectionPath() const { return FSelectionPath; }

    using TCommonDialog::Execute;
    // True when a folder with a file-system path was chosen.
    bool Execute(HWND ParentWnd) override;
    void EnableOK(bool Value);
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

protected:
    virtual void PlaceDialog();
    virtual void SelChanged(const TShellItem* Item);
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    static int32_t BrowseCallback(HWND Wnd, UINT Msg, LPARAM LParam, LPARAM Data);
    uint32_t BrowseFlags() const;

    std::u16string FDirectory, FTitle, FDisplayName, FStatusText, FSelectionPath;
    TWinControl* FParent = nullptr;
    HWND FHandle = nullptr;
};
