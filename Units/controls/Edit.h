#pragma once
// The standard one-line edit of plain forms: a thin frame in the window colour around the
// program's own one-line field, so that plain forms edit text with the same model (caret,
// selection, undo, clipboard, keys). Enter and Escape are left to the form's default and
// cancel buttons.
#include <cstdint>
#include <string>

#include "Units/controls/QuickMemo.h"
#include "platform/vcl/WinControl.h"

class TEdit : public TCustomControl {
public:
    explicit TEdit(TComponent* AOwner);

    const std::u16string& Text() const { return FField->Text(); }
    // The caret goes to the end; OnChange is told.
    void SetText(const std::u16string& Value);
    // The first selected character, or the caret when nothing is selected.
    int32_t SelStart() const;
    // Puts the caret there and selects nothing.
    void SetSelStart(int32_t Value);
    int32_t SelLength() const;
    // Selects from SelStart on, the caret at the selection's end.
    void SetSelLength(int32_t Value);
    void SelectAll() { FField->Selectall(); }
    void CopyToClipboard() { FField->CopyToClipboard(); }
    void CutToClipboard() { FField->CutToClipboard(true); }
    void PasteFromClipboard() { FField->PasteFromClipboard(); }
    void SetFocus() override;
    // Whether the field inside has the focus.
    bool Focused() { return FField->Focused(); }
    TNotifyEvent OnChange;
    TQuickEdit& Field() { return *FField; }

protected:
    void Paint() override;
    // A press on the frame focuses the field too.
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    TQuickEdit* FField;
};
