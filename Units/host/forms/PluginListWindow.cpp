/*
 * Shows plugin scan results in a list view and either hands the user's actions to a callback or
 * ends the modal run. The form borrows the result vector; ListChanged turns it into items through
 * AddItem, which applies the show rules and the find text and stores the vector index in each
 * item's Data. Later events find the record through that index, so the vector has to outlive the
 * items, and ListChanged has to run again after it changes. CallbackDisabled holds selection and
 * check events back during a rebuild. The setters for columns, options and show types leave the
 * items as they are until the next ListChanged.
 */
#include "Units/host/forms/PluginListWindow.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Units/base/FileFolderTools.h"
#include "Units/controls/Edit.h"
#include "Units/gui/DropSourceEx.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/host/PluginDatabaseQueries.h"
#include "Units/host/PluginScannerEntry.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"

namespace {

// One column's heading and widths in pixels at 96 dpi; SetColumns scales them. A MaxWidth of 0
// means no upper limit.
struct TListColumnLayout {
    TPluginListColumn Column;
    const char16_t* Caption;
    int32_t MinWidth, MaxWidth, Width;
};

// In the order the columns show.
constexpr TListColumnLayout ListColumnLayouts[] = {
    {plcFavorite, u"F", 25, 25, 25},
    {plcName, u"Name", 50, 0, 150},
    {plcStatus, u"Status", 0, 0, 60},
    {plcFormat, u"Format", 80, 80, 80},
    {plcBits, u"Bits", 0, 0, 50},
    {plcEffect, u"Effect/Synth", 80, 80, 80},
    {plcVendor, u"Vendor", 50, 250, 150},
    {plcPluginFilename, u"Filename", 75, 0, 200},
    {plcPluginPath, u"Path", 100, 0, 350},
    {plcPresetFilename, u"Preset filename", 100, 0, 250},
};

// A TColor holds blue, green and red from high byte to low, so this is 0x40, 0xB0, 0x40: a mid
// green.
constexpr TColor NewPluginColor = 0x0040B040;

bool HasColumn(TPluginListColumns Columns, TPluginListColumn Column) { return Columns & (1u << Column); }

// Without allocating: the list compares thousands of pairs per sort.
int32_t CompareIgnoringCase(const std::u16string& A, const std::u16string& B)
{
    const size_t N = std::min(A.size(), B.size());
    for (size_t I = 0; I < N; ++I) {
        const char16_t CA = LowerChar(A[I]), CB = LowerChar(B[I]);
        if (CA != CB)
            return CA < CB ? -1 : 1;
    }
    // When one text is the start of the other, the shorter sorts first: "Echo" comes before "Echo
    // 2".
    return A.size() == B.size() ? 0 : A.size() < B.size() ? -1 : 1;
}

// Lower is already lower case.
bool ContainsIgnoringCase(const std::u16string& Text, const std::u16string& Lower)
{
    if (Lower.size() > Text.size())
        return false;
    for (size_t At = 0; At + Lower.size() <= Text.size(); ++At) {
        size_t I = 0;
        while (I < Lower.size() && LowerChar(Text[At + I]) == Lower[I])
            ++I;
        // An empty search text matches at once, even in an empty Text.
        if (I == Lower.size())
            return true;
    }
    return false;
}

// Keeps the closing separator and accepts either kind: "/usr/lib/vst/Kars-vst.so" gives
// "/usr/lib/vst/", and FileNameOnly gives "Kars-vst.so". A bare file name has an empty folder.
std::u16string FileFolder(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? std::u16string() : Path.substr(0, Slash + 1);
}

std::u16string FileNameOnly(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
}

// The file of the result's own class and bitness.
std::u16string PluginFileOf(const TPluginScanResult& R)
{
    // Only a definite fsNo asks for the 32-bit file; an undecided bitness is read as 64-bit.
    return R.ReadPluginFilename(R.PlugClass, R.Is64Bit() != fsNo);
}

// FormatText, TypeText and BitsText come from one ToStrings call per record, made by AddItem. The
// favourite column falls to the default and has no text, as its box carries the state.
std::u16string ColumnText(TPluginListColumn Column, const TPluginScanResult& R, const std::u16string& FormatText,
                          const std::u16string& TypeText, const std::u16string& BitsText)
{
    switch (Column) {
    case plcName: return R.Name;
    case plcStatus: return R.StatusToString(u"");
    case plcFormat: return FormatText;
    case plcBits: return BitsText;
    case plcEffect: return TypeText;
    case plcVendor: return R.VendorName;
    case plcPluginFilename: return FileNameOnly(PluginFileOf(R));
    case plcPluginPath: return FileFolder(PluginFileOf(R));
    case plcPresetFilename: return R.Has(srfError) ? std::u16string() : R.PresetFilename;
    default: return {};
    }
}

// ASCII only, so a Cyrillic letter does not start a search through KeyPress.
bool IsLetterOrDigit(char16_t C) { return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

} // namespace

TPluginListForm::TPluginListForm(TComponent* AOwner) : TForm(AOwner)
{
    // With its window made, the panel aligns within the client area the frame leaves.
    HandleNeeded();
    SetCaption(u"Список плагинов");
    KeyPreview = true;
    // The form owns the controls made here and frees them with itself, which is why the destructor
    // has nothing to do.
    Panel = new TPanel(this);
    Panel->SetParent(this);
    Panel->SetAlign(alClient);
    // Attached after the alignment, so a resize caused by aligning does not reach PanelResize
    // before the controls it places exist.
    Panel->OnResize = [this](TObject&) { PanelResize(); };
    lblProgress = new TLabel(this);
    lblProgress->SetParent(Panel);
    lblFind = new TLabel(this);
    lblFind->SetParent(Panel);
    lblFind->SetCaption(u"Найти");
    lblFind->SetAlignment(taRightJustify);
    PluginListView = new TListView(this);
    PluginListView->SetParent(Panel);
    CancelScanBtn = new TButton(this);
    CancelScanBtn->SetParent(Panel);
    CancelScanBtn->SetCaption(u"Отмена поиска плагина");
    SkipBtn = new TButton(this);
    SkipBtn->SetParent(Panel);
    SkipBtn->SetCaption(u"Пропустить этот плагин");
    FindEdit = new TEdit(this);
    FindEdit->SetParent(Panel);
    DropFileSource = new TDropFileSource(this);
    ShowScannerBtn = new TButton(this);
    ShowScannerBtn->SetParent(Panel);
    ShowScannerBtn->SetCaption(u"Менеджер плагинов");
    // SetColumns ends in PanelResize, which touches every control on the panel, so it comes after
    // all of them are made.
    ConnectEvents();
    SetColumns(Columns, 0);
}

TPluginListForm::~TPluginListForm() = default;

void TPluginListForm::ConnectEvents()
{
    PluginListView->OnColumnClick = [this](TObject&, TListColumn& Column) { SortBy(Column.Index()); };
    PluginListView->OnCompare = [this](TObject&, TListItem& A, TListItem& B, int32_t, int32_t& Compare) {
        // Column 0 compares the box states, unchecked first when ascending. Any other column K has
        // its text in SubItems[K - 1], and a missing one counts as empty.
        const int32_t K = PluginListView_SortColumn;
        if (K == 0)
            Compare = int32_t(A.Checked()) - int32_t(B.Checked());
        else
            Compare = CompareIgnoringCase(size_t(K - 1) < A.SubItems.size() ? A.SubItems[size_t(K - 1)] : u"",
                                          size_t(K - 1) < B.SubItems.size() ? B.SubItems[size_t(K - 1)] : u"");
        if (PluginListView_SortDescending)
            Compare = -Compare;
    };
    // Kept in a field so that ListChanged can detach the handler and put the same one back.
    FCheckedEvent = [this](TObject&, TListItem& Item) { ItemChecked(Item); };
    PluginListView->OnItemChecked = FCheckedEvent;
    PluginListView->OnSelectItem = [this](TObject&, TListItem& Item, bool Selected) {
        if (Selected && CallbacksEnabled())
            Callback->SelectItem(int32_t(Item.Data));
    };
    PluginListView->OnCustomDrawItem = [this](TListView&, TListItem& Item, TCustomDrawState, bool&) { DrawItem(Item); };
    PluginListView->OnDblClick = [this](TObject&) { ListDoubleClick(); };
    PluginListView->OnMouseMove = [this](TObject&, TShiftState Shift, int32_t X, int32_t Y) { ListMouseMove(Shift, X, Y); };
    FindEdit->OnChange = [this](TObject&) { FindEditChange(); };
    ShowScannerBtn->OnClick = [this](TObject&) {
        RunRackwise();
        Close();
    };
    CancelScanBtn->OnClick = [this](TObject&) {
        if (Callback)
            Callback->CancelScan();
    };
    SkipBtn->OnClick = [this](TObject&) {
        if (Callback)
            Callback->SkipPlugin();
    };
}

int32_t TPluginListForm::Scaled(int32_t Pixels)
{
    return MainDispMetrics ? MainDispMetrics->ScalePixels(float(Pixels)) : Pixels;
}

// SortColumn is a TPluginListColumn, but the field keeps a position among the visible columns.
// With columns 1078 (favourite, name, format, bits, vendor), plcName becomes position 1. A column
// that isn't shown, or 0, leaves position 0.
void TPluginListForm::SetColumns(TPluginListColumns AColumns, int32_t SortColumn)
{
    Columns = AColumns;
    PluginListView_SortColumn = 0;
    TListColumns& View = PluginListView->Columns();
    View.Clear();
    for (const TListColumnLayout& Layout : ListColumnLayouts) {
        if (!HasColumn(Columns, Layout.Column))
            continue;
        if (Layout.Column == SortColumn)
            PluginListView_SortColumn = View.Count();
        TListColumn& C = View.Add();
        C.Caption = Layout.Caption;
        C.SetMinWidth(Scaled(Layout.MinWidth));
        C.SetMaxWidth(Scaled(Layout.MaxWidth));
        C.SetWidth(Scaled(Layout.Width));
    }
    PluginListView->SetCheckboxes(HasColumn(Columns, plcFavorite));
    UpdateControls();
}

void TPluginListForm::SetOptions(TPluginListOptions AOptions)
{
    Options = AOptions;
    UpdateControls();
}

void TPluginListForm::SetShowTypes(TPluginListShowTypes AShowTypes)
{
    ShowTypes = AShowTypes;
    UpdateControls();
}

void TPluginListForm::SetCallback(TPluginListFormCallback* ACallback)
{
    Callback = ACallback;
    if (Callback)
        Callback->Form = this;
}

// Stores the pointer only; the items change at the next ListChanged.
void TPluginListForm::SetPluginList(const std::vector<TPluginScanResult>* AList) { PluginList = AList; }

// The count is taken after the show rules and any find text, so it matches the rows on screen.
// Three rows with ShowTypes at pltEffect read "3 effects found"; with both types set the word is
// "plugin".
bool TPluginListForm::Execute()
{
    ListChanged();
    const int32_t Count = PluginListView->Items().Count();
    const char* Word = ShowTypes == pltEffect ? "effect" : ShowTypes == pltGenerator ? "generator" : "plugin";
    char Text[64];
    std::snprintf(Text, sizeof Text, "%d %s%s found", Count, Word, Count > 1 ? "s" : "");
    UpdateProgressMsg(Utf8ToUtf16(Text));
    return ShowModal() == mrOk;
}

TPluginScanResult TPluginListForm::GetCurrentPluginInfo() const
{
    const TListItem* Item = PluginListView->Selected();
    // Data is checked against the present size, because the vector may have shrunk since the items
    // were made.
    if (!Item || !PluginList || Item->Data < 0 || size_t(Item->Data) >= PluginList->size())
        return {};
    return (*PluginList)[size_t(Item->Data)];
}

bool TPluginListForm::IsShown(const TPluginScanResult& R) const
{
    // Each kind is hidden only when it is certain: a result that is neither definitely an effect
    // nor definitely a generator passes under any ShowTypes. Failed results need ploShowFailed.
    return ((Options & ploShowFailed) || !R.Has(srfError)) && ((ShowTypes & pltGenerator) || !R.IsDefinitelyGenerator()) &&
           ((ShowTypes & pltEffect) || !R.IsDefinitelyEffect());
}

bool TPluginListForm::IsFavourite(const TPluginScanResult& R) const
{
    return IsPluginFavourite(PluginScanner.get(), R.PresetFilename, ShowTypes & pltEffect, ShowTypes & pltGenerator);
}

void TPluginListForm::ListChanged()
{
    if (!PluginList)
        return;
    ++CallbackDisabled;
    // AddItem sets the boxes from the database. Were those changes reported as clicks, CheckItem
    // would toggle the very favourites being shown.
    PluginListView->OnItemChecked = nullptr;
    // Clearing the items would leave this pointer dangling.
    LastFoundItem = nullptr;
    PluginListView->BeginUpdate();
    PluginListView->Items().Clear();
    for (size_t I = 0; I < PluginList->size(); ++I)
        AddItem(int32_t(I), (*PluginList)[I]);
    PluginListView->AlphaSort();
    PluginListView->EndUpdate();
    PluginListView->OnItemChecked = FCheckedEvent;
    --CallbackDisabled;
}

void TPluginListForm::AddItem(int32_t Index, const TPluginScanResult& R)
{
    // With at least one view column, Texts gets at least one entry, since both follow the same
    // layout table and mask; front() below relies on that.
    if (PluginListView->Columns().Count() == 0 || !IsShown(R))
        return;
    std::u16string FormatText, TypeText, BitsText;
    R.ToStrings(FormatText, TypeText, BitsText, false);
    std::vector<std::u16string> Texts;
    for (const TListColumnLayout& Layout : ListColumnLayouts)
        if (HasColumn(Columns, Layout.Column))
            Texts.push_back(ColumnText(Layout.Column, R, FormatText, TypeText, BitsText));
    // The find text may match any visible column, but a hidden column is not searched.
    if (!FilterText.empty()) {
        const std::u16string Lower = LowerCase(FilterText);
        bool Found = false;
        for (const std::u16string& Text : Texts)
            Found = Found || ContainsIgnoringCase(Text, Lower);
        if (!Found)
            return;
    }
    TListItem& Item = PluginListView->Items().Add();
    // The first visible column becomes the caption and the rest the sub-items. With the favourite
    // column shown the caption is empty and the name is SubItems[0]; without it the name is the
    // caption.
    Item.Caption = std::move(Texts.front());
    Item.SubItems.assign(std::make_move_iterator(Texts.begin() + 1), std::make_move_iterator(Texts.end()));
    Item.Data = Index;
    if (HasColumn(Columns, plcFavorite))
        Item.SetChecked(IsFavourite(R));
}

bool TPluginListForm::IsFailed(const TListItem& Item) const
{
    return PluginList && Item.Data >= 0 && size_t(Item.Data) < PluginList->size() &&
           (*PluginList)[size_t(Item.Data)].Has(srfError);
}

void TPluginListForm::DrawItem(TListItem& Item)
{
    TCanvas& Canvas = *PluginListView->Canvas();
    Canvas.Brush.Color = &Item == LastFoundItem ? clInfoBk : clWindow;
    // New wins over failed: a new plugin whose scan failed is drawn green, not red.
    if (PluginScanner && IsNewPlugin(*PluginScanner, int32_t(Item.Data)))
        Canvas.Font().Color = uint32_t(NewPluginColor);
    else if (IsFailed(Item))
        Canvas.Font().Color = uint32_t(clRed);
}

void TPluginListForm::SortBy(int32_t Column)
{
    // A second click on the same column reverses the order; another column starts ascending.
    if (Column == PluginListView_SortColumn)
        PluginListView_SortDescending = !PluginListView_SortDescending;
    else {
        PluginListView_SortColumn = Column;
        PluginListView_SortDescending = false;
    }
    PluginListView->AlphaSort();
}

void TPluginListForm::ItemChecked(TListItem& Item)
{
    if (CallbacksEnabled())
        Callback->CheckItem(int32_t(Item.Data), Item.Checked());
}

void TPluginListForm::FindEditChange()
{
    // Trimmed first, so typing a space at either end doesn't rebuild the list.
    const std::u16string Text = Trim(FindEdit->Text());
    if (Text == FilterText)
        return;
    FilterText = Text;
    ListChanged();
}

void TPluginListForm::ListDoubleClick()
{
    // Ending with mrOk makes Execute return true; the callback's ExecuteItem is not called then.
    // Otherwise it gets -1 when nothing is selected.
    if (Options & ploCloseOnExecuteItem)
        ModalResult = mrOk;
    else if (CallbacksEnabled()) {
        const TListItem* Item = PluginListView->Selected();
        Callback->ExecuteItem(Item ? int32_t(Item->Data) : -1);
    }
}

void TPluginListForm::ListMouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    // FDragging keeps mouse moves that arrive during a running drag from starting a second one.
    if (!(Shift & ssLeft) || !(Options & ploDragPreset) || FDragging)
        return;
    if (const TListItem* Item = PluginListView->ItemAt(X, Y))
        DragPreset(*Item);
}

void TPluginListForm::DragPreset(const TListItem& Item)
{
    if (!PluginList || Item.Data < 0 || size_t(Item.Data) >= PluginList->size())
        return;
    const TPluginScanResult& R = (*PluginList)[size_t(Item.Data)];
    // A definite generator is dragged as its generator preset file; anything else, unverified
    // results included, uses PresetFilename.
    const std::u16string File = R.IsDefinitelyGenerator() ? R.GetPresetFilenameAs(pfkGenerator) : R.PresetFilename;
    if (!SafeFileExists(File))
        return;
    FDragging = true;
    DropFileSource->Files = {File};
    try {
        DropFileSource->Execute();
    } catch (...) {
        // Reset on failure too, or no later drag could start.
        FDragging = false;
        throw;
    }
    FDragging = false;
}

void TPluginListForm::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // KeyPreview lets the form see this before the focused control; zeroing Key marks it as
    // handled.
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
        return;
    }
    TForm::KeyDown(Key, Shift);
}

void TPluginListForm::KeyPress(char16_t& Key)
{
    if ((Options & ploAutoFocusFindEdit) && IsLetterOrDigit(Key) && !FindEdit->Focused()) {
        FindEdit->SetFocus();
        // The key replaces the old find text, and the caret goes after it so that typing
        // continues. Key is zeroed because the character is already in the box.
        FindEdit->SetText(std::u16string(1, Key));
        FindEdit->SetSelStart(int32_t(FindEdit->Text().size()));
        Key = 0;
        return;
    }
    TForm::KeyPress(Key);
}

void TPluginListForm::UpdateProgressMsg(const std::u16string& Text)
{
    lblProgress->SetCaption(Text);
    PanelResize();
}

void TPluginListForm::SetSize(const TRect& R)
{
    // Alignment has to go first, or alClient would stretch the panel over the form again.
    Panel->SetAlign(alNone);
    Panel->SetBoundsRect(R);
}

void TPluginListForm::UpdateControls()
{
    // Storing or finding presets is neither idle nor scanning: the find box and all three buttons
    // are hidden and the list is disabled.
    const bool Idle = CurrentActivity == plaNone;
    lblFind->SetVisible(Idle);
    FindEdit->SetVisible(Idle);
    ShowScannerBtn->SetVisible(Idle && (Options & ploShowScannerBtn));
    CancelScanBtn->SetVisible(CurrentActivity == plaScanning);
    SkipBtn->SetVisible(CurrentActivity == plaScanning);
    PluginListView->SetEnabled(Idle);
    PanelResize();
}

// Places the bottom row from right to left, with Right as the edge still free; hidden controls get
// bounds but take no room. Unscaled, with W = 500 and the scanner button visible, that button
// starts at 355, the find box at 200 and its label at 155, which leaves the progress text 5 to
// 150. UpdateControls and UpdateProgressMsg call it as well as the panel's resize.
void TPluginListForm::PanelResize()
{
    const int32_t M = Scaled(5), Offset = Scaled(3);
    const int32_t W = Panel->Width(), H = Panel->Height();
    const int32_t ButtonH = Scaled(25), EditH = Scaled(21);
    const int32_t ButtonTop = H - M - ButtonH;
    int32_t Right = W - M;
    CancelScanBtn->SetBounds(Right - Scaled(150), ButtonTop, Scaled(150), ButtonH);
    SkipBtn->SetBounds(CancelScanBtn->Left() - M - Scaled(150), ButtonTop, Scaled(150), ButtonH);
    if (CancelScanBtn->Visible())
        Right = SkipBtn->Left() - M;
    if (Options & ploShowScannerBtn) {
        ShowScannerBtn->SetBounds(W - M - Scaled(140), ButtonTop, Scaled(140), ButtonH);
        if (ShowScannerBtn->Visible())
            Right = ShowScannerBtn->Left() - M;
    }
    FindEdit->SetBounds(Right - Scaled(150), ButtonTop + Offset, Scaled(150), EditH);
    lblFind->SetBounds(FindEdit->Left() - M - Scaled(40), ButtonTop + Offset, Scaled(40), EditH);
    if (lblFind->Visible())
        Right = lblFind->Left() - M;
    lblProgress->SetBounds(M, ButtonTop + Offset, std::max(0, Right - M), EditH);
    // The list ends one margin above the button row, at ButtonTop - M. The zero floors keep a tiny
    // panel from giving negative sizes.
    PluginListView->SetBounds(M, M, std::max(0, W - 2 * M), std::max(0, ButtonTop - 2 * M));
}
