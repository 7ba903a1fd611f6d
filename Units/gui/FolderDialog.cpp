/*
 * Shows the system's folder browser modally and steers it with messages to its window. The setters
 * store a value and also send it, which has no effect until the browser reports that it is
 * initialized; BrowseCallback then keeps the window handle and sends what was stored. Later
 * selection changes pass through SelChanged, which updates the status text, the OK button and the
 * selected path. Execute drops the handle at the end and leaves the result in FDirectory.
 */
#include "Units/gui/FolderDialog.h"

#include <memory>

#include "Units/base/FileFolderTools.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/Monitors.h"
#include "platform/win/ShellBrowse.h"

namespace {

constexpr int32_t NoShellFolder = -1;

// The shell folder numbers of the roots, in the order of TShellFolder.
constexpr int32_t RootCSIDL[] = {NoShellFolder, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};

// Roots that are no folder here: the browser starts at the whole file system.
bool IsVirtualRoot(int32_t CSIDL)
{
    switch (CSIDL) {
    case 3: case 4: case 10: case 17: case 18: case 19: return true;
    default: return false;
    }
}

TRect WindowRect(HWND Wnd)
{
    TRect R{0, 0, 0, 0};
    GetWindowRect(Wnd, R);
    return R;
}

} // namespace

TFolderDialog::TFolderDialog(TComponent* AOwner) : TCommonDialog(AOwner), FTitle(u"Browse for folder")
{
    if (auto* Owner = dynamic_cast<TWinControl*>(AOwner))
        SetParent(Owner);
}

TFolderDialog::~TFolderDialog() { SetParent(nullptr); }

void TFolderDialog::SetParent(TWinControl* Value)
{
    // The free notification moves with the parent: the old one must no longer report to this
    // dialog, the new one must, or FParent could outlive its control.
    if (FParent)
        FParent->RemoveFreeNotification(*this);
    FParent = Value;
    if (FParent)
        FParent->FreeNotification(*this);
}

void TFolderDialog::Notification(TComponent& AComponent, TOperation Operation)
{
    TCommonDialog::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && &AComponent == FParent)
        FParent = nullptr;
}

void TFolderDialog::SetDirectory(const std::u16string& Value)
{
    FDirectory = Value;
    // A WParam of 1 says that LParam is a path string and not an item list.
    Perform(BFFM_SETSELECTIONW, 1, reinterpret_cast<LPARAM>(FDirectory.c_str()));
    SetStatusText(Value);
}

void TFolderDialog::SetTitle(const std::u16string& Value)
{
    // An empty title is stored but not sent, so the browser keeps the caption it has.
    FTitle = Value;
    if (FHandle && !FTitle.empty())
        SetWindowText(FHandle, FTitle);
}

void TFolderDialog::SetStatusText(const std::u16string& Value)
{
    FStatusText = Value;
    Perform(BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(FStatusText.c_str()));
}

void TFolderDialog::EnableOK(bool Value) { Perform(BFFM_ENABLEOK, 0, Value ? 1 : 0); }

LRESULT TFolderDialog::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The handle exists only between BFFM_INITIALIZED and the end of Execute; outside that time
    // messages are dropped and the result is 0.
    return FHandle ? SendMessage(FHandle, Msg, WParam, LParam) : 0;
}

// Most options add their flag when set, but the last two are inverted: leaving them out adds a
// flag. The default 19333 has bits 0, 2, 7, 8, 9, 11 and 14, which gives the file-system-only,
// status text and edit box flags, plus no new-folder button and the new dialog style.
uint32_t TFolderDialog::BrowseFlags() const
{
    static constexpr struct {
        TFolderDialogOption Option;
        UINT Flag;
    } Flags[] = {
        {bfFileSysDirsOnly, BIF_RETURNONLYFSDIRS},     {bfDontGoBelowDomain, BIF_DONTGOBELOWDOMAIN},
        {bfStatusText, BIF_STATUSTEXT},                {bfFileSysAncestors, BIF_RETURNFSANCESTORS},
        {bfBrowseForComputer, BIF_BROWSEFORCOMPUTER}, {bfBrowseForPrinter, BIF_BROWSEFORPRINTER},
        {bfBrowseIncludeFiles, BIF_BROWSEINCLUDEFILES}, {bfEditBox, BIF_EDITBOX},
        {bfBrowseIncludeURLs, BIF_BROWSEINCLUDEURLS},
    };
    UINT Result = 0;
    for (const auto& F : Flags)
        if (Options & F.Option)
            Result |= F.Flag;
    if (!(Options & bfNewFolderButton))
        Result |= BIF_NONEWFOLDERBUTTON;
    if (!(Options & bfOldStyle))
        Result |= BIF_NEWDIALOGSTYLE;
    return Result;
}

bool TFolderDialog::Execute(HWND /*ParentWnd*/)
{
    FSelectionPath.clear();
    std::unique_ptr<TShellItem> Root;
    // The table needs an entry for every TShellFolder value, in the same order. sfoFonts is value
    // 16 and gives 20, which becomes a root folder; sfoMyComputer is value 13 and gives 17, a
    // virtual root, so Root stays null. Without a parent control Root stays null too.
    const int32_t CSIDL = RootCSIDL[size_t(RootFolder)];
    if (FParent && CSIDL != NoShellFolder && !IsVirtualRoot(CSIDL))
        Root = std::make_unique<TShellItem>(TShellItem{GetShellFolderPath(CSIDL), {}});

    TBrowseInfo Info;
    Info.Owner = Application ? Application->Handle() : nullptr;
    // Info borrows the pointer, so Root has to live until the browser has closed.
    Info.Root = Root.get();
    Info.Title = Text;
    Info.Flags = BrowseFlags();
    // Without a folder to start at there is no callback: no selection, title, status, place or OnShow.
    if (!FDirectory.empty()) {
        Info.Callback = BrowseCallback;
        // The callback is static and finds its dialog again through this value.
        Info.Data = reinterpret_cast<LPARAM>(this);
    }
    std::unique_ptr<TShellItem> Chosen;
    TaskModalDialog([&] {
        Chosen = SHBrowseForFolderW(Info);
        return Chosen != nullptr;
    });
    // The starting folder is cleared whatever the user did, so after a cancel Directory is empty
    // and has to be set again before the next Execute.
    FDirectory.clear();
    FDisplayName.clear();
    std::u16string Path;
    // An item without a file-system path counts as no choice, and Execute returns false.
    if (Chosen && SHGetPathFromIDListW(Chosen.get(), Path)) {
        FDirectory = Path;
        FDisplayName = Chosen->DisplayName;
    }
    FHandle = nullptr;
    FSelectionPath.clear();
    return !FDirectory.empty();
}

int32_t TFolderDialog::BrowseCallback(HWND Wnd, UINT Msg, LPARAM LParam, LPARAM Data)
{
    auto& D = *reinterpret_cast<TFolderDialog*>(Data);
    if (Msg == BFFM_INITIALIZED) {
        // The handle comes first because PlaceDialog and Perform do nothing without it. DoShow
        // comes last, so that its handler finds the browser placed and filled and can still change
        // it.
        D.FHandle = Wnd;
        D.PlaceDialog();
        D.Perform(BFFM_SETSELECTIONW, 1, reinterpret_cast<LPARAM>(D.FDirectory.c_str()));
        D.Perform(BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(D.FStatusText.c_str()));
        if (!D.FTitle.empty())
            SetWindowText(Wnd, D.FTitle);
        D.DoShow();
    } else if (Msg == BFFM_SELCHANGED) {
        D.SelChanged(reinterpret_cast<const TShellItem*>(LParam));
    }
    return 0;
}

void TFolderDialog::SelChanged(const TShellItem* Item)
{
    std::u16string Path;
    // From here on an empty Path is the one sign of an item without a file-system path.
    if (!SHGetPathFromIDListW(Item, Path))
        Path.clear();
    if (Options & bfFileSysDirsOnly)
        EnableOK(!Path.empty());
    if (!Path.empty()) {
        if (Options & bfShowPathInStatusArea)
            SetStatusText(Path);
        // Stored before OnChange, so the handler can read SelectionPath. An item without a path
        // leaves the previous value and raises no OnChange.
        FSelectionPath = Path;
        if (OnChange)
            OnChange(*this);
    } else if (Options & (bfFileSysDirsOnly | bfShowPathInStatusArea)) {
        // Removes the path of the item selected before, which would otherwise stay on show.
        SetStatusText(u"");
    }
}

// Parent centring wins over screen centring; with neither, the browser goes to the corner of the
// parent's client area, or to (0, 0) without a parent window. Only the position changes, not size,
// stacking or activation.
void TFolderDialog::PlaceDialog()
{
    if (!FHandle)
        return;
    const TRect Dialog = WindowRect(FHandle);
    const int32_t W = Dialog.Right - Dialog.Left;
    const HWND ParentWnd = FParent && FParent->HandleAllocated() ? FParent->Handle() : nullptr;
    TPoint At{0, 0};
    if (Options & bfParentCenter) {
        // With nothing to centre on, the browser stays where the system put it.
        if (!FParent)
            return;
        const TRect P = WindowRect(FParent->Handle());
        // Centred across, a quarter of the way down: a parent from (100, 100) to (900, 700) and a
        // browser 300 wide give (350, 250).
        At = {P.Left + (P.Right - P.Left) / 2 - W / 2, P.Top + (P.Bottom - P.Top) / 4};
    } else if (Options & bfScreenCenter) {
        TMonitorInfo M;
        GetMonitorInfo(ParentWnd ? MonitorFromWindow(ParentWnd, MONITOR_DEFAULTTOPRIMARY)
                                 : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                       M);
        TRect Client{0, 0, 0, 0};
        GetClientRect(FHandle, Client);
        const TRect& Mon = M.rcMonitor;
        // Centred across, with a third of the spare height above: a 1920 x 1080 monitor at (0, 0)
        // and a 320 x 300 client area give (800, 260).
        At = {Mon.Left + (Mon.Right - Mon.Left - Client.Right) / 2, Mon.Top + (Mon.Bottom - Mon.Top - Client.Bottom) / 3};
    } else if (ParentWnd) {
        ClientToScreen(ParentWnd, At);
    }
    SetWindowPos(FHandle, nullptr, At.X, At.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
