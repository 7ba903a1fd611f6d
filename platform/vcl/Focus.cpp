// The keyboard focus among windowed controls: who can take it, and the tab order that moves it.
#include <algorithm>

#include "platform/vcl/FormBase.h"
#include "platform/win/Focus.h"

void TWinControl::SetTabStop(bool Value)
{
    if (Value == FTabStop)
        return;
    FTabStop = Value;
    Perform(CM_TABSTOPCHANGED);
}

int32_t TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& List = Parent()->FTabList;
    return int32_t(std::find(List.begin(), List.end(), this) - List.begin());
}

void TWinControl::SetTabOrder(int32_t Value)
{
    if (!Parent())
        return;
    auto& List = Parent()->FTabList;
    // The search result is used unchecked: a control with a parent must be in that parent's
    // FTabList.
    List.erase(std::find(List.begin(), List.end(), this));
    // Clamped to the list without this control: among three siblings two remain, so 10 becomes 2
    // (last) and -4 becomes 0 (first).
    size_t At = std::min(size_t(std::max(Value, 0)), List.size());
    List.insert(List.begin() + ptrdiff_t(At), this);
}

// Appends depth first, each control right before its own descendants; List is not cleared.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List)
{
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent)
{
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty())
        return nullptr;
    auto Found = std::find(List.begin(), List.end(), CurControl);
    size_t N = List.size();
    // Not in the list: start before the first (forward) or after the last (backward).
    size_t Start = Found != List.end() ? size_t(Found - List.begin()) : (GoForward ? N - 1 : 0);
    for (size_t Step = 1; Step <= N; ++Step) {
        // Adding N keeps the unsigned index from going below zero. With N = 3 and an unlisted
        // CurControl, the first step gives (2 + 1) % 3 = 0 forward and (0 + 3 - 1) % 3 = 2
        // backward.
        size_t I = GoForward ? (Start + Step) % N : (Start + N - Step % N) % N;
        TWinControl* C = List[I];
        // A listed CurControl comes round again at step N, so it is never its own successor.
        if (C == CurControl)
            break;
        if ((!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this) && C->CanFocus())
            return C;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // Without the tab stop check, the search stays among this control's direct children.
    if (TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        C->SetFocus();
}

bool TWinControl::CanFocus()
{
    TCustomFormBase* Form = GetParentForm(this);
    // One hidden or disabled ancestor, up to and including the outermost form, is enough to refuse
    // the focus.
    for (TControl* C = this; C; C = C->Parent()) {
        if (!C->Visible() || !C->Enabled())
            return false;
        if (C == Form)
            break;
    }
    return true;
}

void TWinControl::SetFocus()
{
    TCustomFormBase* Form = GetParentForm(this);
    if (Form && Form != this && !Form->Showing()) {
        // Taken when the form is shown.
        Form->SetActiveControl(this);
        return;
    }
    if (!CanFocus())
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

bool TWinControl::Focused()
{
    // Without the handle test, a control with no window would match a null GetFocus().
    return FHandle && GetFocus() == FHandle;
}
