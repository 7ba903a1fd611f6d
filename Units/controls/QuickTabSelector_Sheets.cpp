/*
 * Ties a strip of tabs to page controls, so that choosing a tab shows its sheet and hides the one
 * before. A sheet joins through SetSheetSelector; UpdateSheetList then lists it by its FSheetIndex
 * and makes its button, which the sheet owns and the strip parents. Clicks, steps and index
 * changes meet in SetActiveSheet. Sheet and selector point at each other through the sheet's
 * Props, so whichever is destroyed first has to clear the other's pointers. A sheet's caption and
 * enabled state drive its tab's text and visibility through ArrangeTabs.
 */
#include "Units/controls/QuickTabSelector_Sheets.h"

#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/SystemColors.h"

TQuickSheetSelector::TQuickSheetSelector(TComponent* AOwner) : TQuickCustomTabSelector(AOwner) {}

TQuickSheetSelector::~TQuickSheetSelector()
{
    // Clearing FSelector in the sheets keeps one that is destroyed later from calling back into
    // this selector.
    MarkDestroying();
    // The sheets stay where they are; their buttons go with this window.
    for (int32_t I = 0; I < FSheets.Count(); ++I)
        if (TQuickSheetProps* Props = GetSheetProps(*Sheet(I)))
            Props->FSelector = nullptr;
    FSheets.Clear();
    FActiveSheet = nullptr;
}

TQuickCustomControl* TQuickSheetSelector::Sheet(int32_t Index) const
{
    return FSheets.InRange(Index) ? static_cast<TQuickCustomControl*>(FSheets[Index]) : nullptr;
}

// The two sheet classes each carry their own Props member, so it takes a cast per class. Another
// kind of control gives nullptr and can't be a sheet here.
TQuickSheetProps* TQuickSheetSelector::GetSheetProps(TControl& Control)
{
    if (auto* S = dynamic_cast<TQuickSheet*>(&Control))
        return &S->Props;
    if (auto* S = dynamic_cast<TVectorSheet*>(&Control))
        return &S->Props;
    return nullptr;
}

TQuickBtn* TQuickSheetSelector::GetTabBtn(int32_t Index)
{
    TQuickCustomControl* S = Sheet(Index);
    TQuickSheetProps* Props = S ? GetSheetProps(*S) : nullptr;
    return Props ? Props->FSelectBtn : nullptr;
}

int32_t TQuickSheetSelector::GetValue() { return FActiveSheet ? FSheets.IndexOf(FActiveSheet) : -1; }

// An index outside the list gives a null sheet, which leaves no sheet active.
void TQuickSheetSelector::SetValue(int32_t Value) { SetActiveSheet(Sheet(Value)); }

void TQuickSheetSelector::SetActiveSheetNum_Safe(int32_t NewValue)
{
    const int32_t N = FSheets.Count();
    if (N == 0)
        return;
    // The search starts at the wanted sheet, or at 0 for an invalid index, and wraps: of four
    // sheets from 2 it tries 2, 3, 0, 1. If none is enabled nothing changes.
    const int32_t Start = FSheets.InRange(NewValue) ? NewValue : 0;
    for (int32_t K = 0; K < N; ++K) {
        TQuickCustomControl* S = Sheet((Start + K) % N);
        if (S->Enabled()) {
            SetActiveSheet(S);
            return;
        }
    }
}

void TQuickSheetSelector::NextTab(int32_t Plus)
{
    const int32_t N = FSheets.Count();
    int32_t Index = GetValue();
    for (int32_t K = 0; K < N; ++K) {
        // Adding a multiple of N keeps the remainder from going negative: with three sheets, from
        // 0 by -1, the result is 2. Disabled sheets are passed over in steps of Plus.
        Index = (Index + Plus + N * 65536) % N;
        if (Sheet(Index)->Enabled()) {
            SetActiveSheet(Sheet(Index));
            return;
        }
    }
}

void TQuickSheetSelector::TabClick(TObject& Sender)
{
    TQuickCustomTabSelector::TabClick(Sender);
    auto* Button = dynamic_cast<TQuickBtn*>(&Sender);
    // The button's owner is its sheet, as UpdateSheetList created it that way; no search through
    // the list is needed.
    if (auto* S = Button ? dynamic_cast<TQuickCustomControl*>(Button->Owner()) : nullptr)
        SetActiveSheet(S);
}

void TQuickSheetSelector::EndUpdate()
{
    // ArrangeTabs raises FNoUpdate for a layout asked for while it is above zero, so 2 or more
    // means one is due. The counter must be zero before the call, or the layout would be put off
    // again. However many were asked for, one runs.
    const bool Asked = FNoUpdate >= 2;
    FNoUpdate = 0;
    if (Asked)
        ArrangeTabs();
}

void TQuickSheetSelector::ArrangeTabs()
{
    if (FNoUpdate > 0) {
        ++FNoUpdate;
        return;
    }
    const bool NoneActive = !FActiveSheet || !FActiveSheet->Enabled();
    for (int32_t I = 0; I < FSheets.Count(); ++I) {
        TQuickCustomControl* S = Sheet(I);
        if (TQuickBtn* B = GetTabBtn(I)) {
            // Disabling a sheet is how its tab is hidden. The texts are copied before the
            // inherited layout, which measures them.
            B->SetVisible(S->Enabled());
            B->SetCaption(S->Caption());
        }
        if (NoneActive && S->Enabled())
            SetActiveSheet(S);
    }
    TQuickCustomTabSelector::ArrangeTabs();
}

void TQuickSheetSelector::UpdateSheetList(TQuickCustomControl& Sheet, bool Removing)
{
    TQuickSheetProps* Props = GetSheetProps(Sheet);
    if (!Props)
        return;
    const int32_t Index = FSheets.IndexOf(&Sheet);
    // Runs for joining too, so a sheet already listed is taken out and sorted in afresh. The
    // pointer is cleared before the delete, so nothing reached from the button's destructor finds
    // a dying button through Props.
    if (Index >= 0) {
        FSheets.Delete(Index);
        TQuickBtn* Button = Props->FSelectBtn;
        Props->FSelectBtn = nullptr;
        delete Button;
    }
    // nullptr: the sheet active after the layout stays so.
    TQuickCustomControl* Next = nullptr;
    if (Removing) {
        if (&Sheet == FActiveSheet) {
            FActiveSheet = nullptr;
            // The sheet is already out of the list, so this is the first of the rest, or nullptr
            // if none is left. The parameter hides the method of the same name, hence this->.
            Next = this->Sheet(0);
        }
    } else {
        // Goes before the first sheet whose index is not smaller: 2 joining 0, 2, 4 lands at
        // position 1. With no such sheet it goes to the end.
        int32_t At = FSheets.Count();
        for (int32_t I = 0; I < FSheets.Count(); ++I)
            if (GetSheetProps(*this->Sheet(I))->FSheetIndex >= Props->FSheetIndex) {
                At = I;
                break;
            }
        FSheets.Insert(At, &Sheet);
        TQuickBtn* Button = CreateTabBtn(&Sheet, Sheet.Caption());
        Props->FSelectBtn = Button;
        // The strip is the button's parent and may free it before the sheet goes. The notification
        // lets ForgetFreedSheetButton clear the sheet's pointer.
        Button->FreeNotification(Sheet);
        Button->Hint = Props->FBtnHint;
        UpdateTabBtn(*Button, false);
    }
    if (Destroying())
        return;
    ArrangeTabs();
    SetActiveSheet(Next ? Next : FActiveSheet);
    // One page at a time: a sheet joining behind the active one is not shown.
    if (!Removing && &Sheet != FActiveSheet)
        Sheet.SetVisible(false);
}

void TQuickSheetSelector::SetActiveSheet(TQuickCustomControl* Value)
{
    if (Value == FActiveSheet)
        return;
    // A is the direction, 1 towards higher indexes and -1 towards lower. The sheet leaving gets
    // mode A and the one entering -2 * A: from tab 1 to tab 3 that is 1 and -2.
    int32_t A = 1;
    TQuickCustomControl* Previous = FActiveSheet;
    if (Previous) {
        const int32_t Old = FSheets.IndexOf(Previous);
        if (TQuickBtn* B = GetTabBtn(Old))
            UpdateTabBtn(*B, false);
        // A sheet outside the list counts as the active one.
        const int32_t Found = Value ? FSheets.IndexOf(Value) : -1;
        A = (Found >= 0 ? Found : Old) > Old ? 1 : -1;
        ShowSheet(*Previous, nullptr, A);
    }
    // FActiveSheet still names the previous sheet here, although that one has been told to go;
    // OnChange below sees the new one.
    if (OnChanging)
        OnChanging(*this, Value);
    if (Value) {
        ShowSheet(*Value, Previous, -2 * A);
        if (TQuickBtn* B = GetTabBtn(FSheets.IndexOf(Value)))
            UpdateTabBtn(*B, true);
    }
    FActiveSheet = Value;
    if (OnChange)
        OnChange(*this);
}

void TQuickSheetSelector::ShowSheet(TQuickCustomControl& Sheet, TQuickCustomControl* Previous, int32_t Mode)
{
    if (auto* V = dynamic_cast<TVectorSheet*>(&Sheet))
        V->AnimateSheet(Previous, Mode);
    else
        Sheet.SetVisible(Mode == 2 || Mode == -2);
}

void TQuickSheetSelector::Loaded()
{
    TQuickCustomTabSelector::Loaded();
    // The sheets' visibility and the tabs' looks follow the stored choice.
    TQuickCustomControl* Stored = FActiveSheet;
    // Emptied first, or SetActiveSheet would take the stored sheet for no change and return.
    FActiveSheet = nullptr;
    SetActiveSheet(Stored);
}

// Both kinds of sheet

void SetSheetSelector(TQuickCustomControl& Sheet, TQuickSheetProps& Props, TQuickSheetSelector* Value)
{
    // Leaving comes first, even for the same selector, since the button and the list entry belong
    // to the old membership. Setting the same one again so sorts the sheet in anew.
    if (Props.FSelector)
        Props.FSelector->UpdateSheetList(Sheet, true);
    Props.FSelector = Value;
    if (Value)
        Value->UpdateSheetList(Sheet, false);
}

void SheetMessageHandled(TQuickCustomControl& Sheet, const TQuickSheetProps& Props, const TMessage& Message)
{
    // Enabling does not show the sheet by itself; that is up to the selector's layout and choice.
    if (Message.Msg == CM_ENABLEDCHANGED && !Sheet.Enabled())
        Sheet.SetVisible(false);
    if ((Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_ENABLEDCHANGED) && Props.FSelector)
        Props.FSelector->ArrangeTabs();
}

void ForgetFreedSheetButton(TQuickSheetProps& Props, const TComponent& AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && &AComponent == Props.FSelectBtn)
        Props.FSelectBtn = nullptr;
}

// The plain sheet

TQuickSheet::TQuickSheet(TComponent* AOwner) : TQuickBorderedControl(AOwner)
{
    ControlStyle |= csAcceptsControls;
    SetBorderStyle(bsDouble);
}

TQuickSheet::~TQuickSheet()
{
    MarkDestroying();
    // Leaves the selector while Props still exists, which removes the list entry and deletes the
    // button.
    SetSelector(nullptr);
}

void TQuickSheet::SetSelector(TQuickSheetSelector* Value) { SetSheetSelector(*this, Props, Value); }

void TQuickSheet::Paint()
{
    // With a bitmap, filling the clip area is enough; without one the colour goes straight to the
    // window's canvas as RGB.
    if (TDIB* DIB = QuickCanvas().FDIB)
        DIB->FillRect(DIB->ClipR(), ColorA(), 256);
    else
        FastFillRectColor(QuickCanvas().Handle, GetClientRect(), ColorToRGB(Color()));
}

void TQuickSheet::WndProc(TMessage& Message)
{
    TQuickBorderedControl::WndProc(Message);
    // Comes after the inherited handling, so that the sheet's own state is settled when the
    // selector reads it.
    SheetMessageHandled(*this, Props, Message);
}

void TQuickSheet::Notification(TComponent& AComponent, TOperation Operation)
{
    TQuickBorderedControl::Notification(AComponent, Operation);
    ForgetFreedSheetButton(Props, AComponent, Operation);
}
