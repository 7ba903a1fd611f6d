// Keys in an open vector menu: moving the selection within a window and over its columns,
// opening and closing levels, typed letters, the menu bar's share of Left and Right, and the
// controller surfaces' commands as key presses.
#include "Units/gui/QuickPopup_RunState.h"
#include "Units/gui/QuickPopup_Window.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Keyboard.h"

namespace {

// Plain TMenuItem objects carry no such flags and count as having none.
bool HasFlag(const TMenuItem& Item, TQuickMenuItemFlags Flag)
{
    const auto* Quick = dynamic_cast<const TQuickMenuItem*>(&Item);
    return Quick && (Quick->Flags & Flag);
}

// The character a key types in a menu: digits, the keypad's as digits, and letters; 0 for
// every other key.
char16_t TypedCharacter(uint16_t Key)
{
    // The key codes of digits and letters equal their upper-case characters, which is why
    // TypedLetter compares through UpperChar.
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return char16_t(Key);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return char16_t('0' + Key - VK_NUMPAD0);
    return 0;
}

// The left and right keys the menu cannot use move the bar to its neighbouring title.
void PassKeyToBar(const TMsg& Msg)
{
    if (PopupMenuRun.Bar)
        PopupMenuRun.Bar->Perform(Msg.message, Msg.wParam, Msg.lParam);
}

} // namespace

// Keys always go to the top window, wherever the pointer is. The loop dispatches no key message
// further, so what is not handled here is dropped.
void TQuickPopupMenu::KeyHandler(const TMsg& Msg)
{
    TQuickPopupMenuWindow* W = TopWindow();
    if (!W)
        return;
    // Letting go of Alt closes every level.
    if (Msg.message == WM_SYSKEYUP && Msg.wParam == VK_MENU) {
        CloseWindow(nullptr);
        return;
    }
    if (Msg.message != WM_KEYDOWN)
        return;
    TMenuItem* Selected = W->SelectedItem;
    const uint16_t Key = uint16_t(Msg.wParam);
    switch (Key) {
    case VK_RETURN:
        if (Selected && !HasFlag(*Selected, qmfNoClick))
            ExecuteItem(*Selected, 0);
        return;
    case VK_ESCAPE:
    case VK_F3:
        // Closes one level; on the first window that ends the menu.
        CloseWindow(W);
        return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        MoveSelection(*W, Key);
        return;
    case VK_LEFT:
        // Left steps back a level unless there are columns to move through. On the first window it
        // tries the columns, then the bar.
        if (W->SubLevel > 0 && (!Selected || W->ColumnCount == 1))
            CloseWindow(W);
        else if (!SelectInNextColumn(*W, -1))
            PassKeyToBar(Msg);
        return;
    case VK_RIGHT:
        if (Selected && Selected->Count() > 0 && IsSelectableItem(*Selected))
            ExecuteItem(*Selected, 0);
        else if (!SelectInNextColumn(*W, 1))
            PassKeyToBar(Msg);
        return;
    default:
        if (const char16_t Ch = TypedCharacter(Key))
            TypedLetter(*W, Ch);
    }
}

// Takes the same path as a real key press, so both obey the same rules.
void TQuickPopupMenu::PressKey(uint16_t Key)
{
    KeyHandler(TMsg{nullptr, WM_KEYDOWN, Key, 0});
}

void TQuickPopupMenu::MoveSelection(TQuickPopupMenuWindow& W, uint16_t Key)
{
    TMenuItem& Parent = *W.ParentItem;
    const int32_t N = Parent.Count();
    const int32_t Direction = Key == VK_DOWN || Key == VK_NEXT || Key == VK_HOME ? 1 : -1;
    int32_t Index = W.SelectedItem ? Parent.IndexOf(W.SelectedItem) : -1;
    // Starts just outside the list, so that the first step lands on an end: Home goes from -1 to
    // 0, End from 0 to N - 1.
    if (!W.SelectedItem || Key == VK_HOME || Key == VK_END)
        Index = Direction > 0 ? -1 : 0;
    const int32_t Steps = Key == VK_PRIOR || Key == VK_NEXT ? 8 : 1;
    for (int32_t S = 0; S < Steps; ++S)
        for (int32_t Tried = 0; Tried < N; ++Tried) {
            // Adding 256 * N keeps the dividend from going negative: with N = 5, End computes 1279
            // % 5 = 4. At most N tries per step, so a list with nothing selectable still ends.
            Index = (Index + Direction + 256 * N) % N;
            if (IsSelectableItem(*Parent.Items(Index)))
                break;
        }
    // Checked again because the search may have stopped on a row that cannot be selected.
    if (Index >= 0 && IsSelectableItem(*Parent.Items(Index)))
        W.SelectItem(Parent.Items(Index), true, true);
}

// Moves to the row at the same height in the neighbouring column, wrapping at the edges. False
// tells KeyHandler to offer the key to the bar; with one column the wrap finds Selected itself,
// which also gives false.
bool TQuickPopupMenu::SelectInNextColumn(TQuickPopupMenuWindow& W, int32_t D)
{
    TMenuItem* Selected = W.SelectedItem;
    if (!Selected)
        return false;
    TMenuItem& Parent = *W.ParentItem;
    const TMenuInfo& S = W.ItemInfos[size_t(Parent.IndexOf(Selected))];
    const int32_t Last = W.ColumnCount - 1;
    int32_t T = S.Column + D;
    T = T < 0 ? Last : T > Last ? 0 : T;
    const int32_t First = W.Columns[size_t(T)].First;
    const int32_t End = T < Last ? W.Columns[size_t(T) + 1].First : Parent.Count();
    const int32_t Y = (S.Bounds.Top + S.Bounds.Bottom) / 2;
    TMenuItem* Found = nullptr;
    // Takes the first selectable row reaching down to Y. If the column is too short, the second
    // loop takes its lowest selectable row: for Y = 50 and a column ending at 40, its last one.
    for (int32_t I = First; I < End && !Found; ++I)
        if (IsSelectableItem(*Parent.Items(I)) && W.ItemInfos[size_t(I)].Bounds.Bottom >= Y)
            Found = Parent.Items(I);
    for (int32_t I = End - 1; I >= First && !Found; --I)
        if (IsSelectableItem(*Parent.Items(I)) && W.ItemInfos[size_t(I)].Bounds.Top <= Y)
            Found = Parent.Items(I);
    if (!Found || Found == Selected)
        return false;
    W.SelectItem(Found, true, true);
    return true;
}

void TQuickPopupMenu::TypedLetter(TQuickPopupMenuWindow& W, char16_t Ch)
{
    TMenuItem& Parent = *W.ParentItem;
    const int32_t N = Parent.Count();
    // Starts behind the selection, which is therefore tried last: with five items and index 1
    // selected, the order is 2, 3, 4, 0, 1.
    const int32_t Start = W.SelectedItem ? Parent.IndexOf(W.SelectedItem) + 1 : 0;
    // Hotkeys first; without any, the items without a hotkey whose caption begins with it.
    TMenuItem* Found = nullptr;
    bool Several = false;
    for (const bool ByHotkey : {true, false}) {
        for (int32_t K = 0; K < N; ++K) {
            TMenuItem& Item = *Parent.Items((Start + K) % N);
            if (!Item.Visible() || !Item.Enabled)
                continue;
            // With qmfNormalCaption the item counts as having no hotkey and can match only by its
            // first character.
            const char16_t Hotkey = HasFlag(Item, qmfNormalCaption) ? 0 : GetHotkey(Item.Caption);
            const bool Match = ByHotkey ? Hotkey != 0 && UpperChar(Hotkey) == Ch
                                        : Hotkey == 0 && !Item.Caption.empty() && UpperChar(Item.Caption[0]) == Ch;
            if (!Match)
                continue;
            if (Found)
                Several = true;
            else
                Found = &Item;
        }
        if (Found)
            break;
    }
    if (!Found)
        return;
    // Read before SelectItem changes the selection. A single match runs at once; among several the
    // letter only moves on, and pressing it again reaches the next.
    const bool WasSelected = Found == W.SelectedItem;
    W.SelectItem(Found, true, true);
    if (!Several || WasSelected)
        ExecuteItem(*Found, 0);
}

// Returns 1 for a known command while a menu is open, even if no key results, and 0 otherwise.
int32_t SendPopupMenuCommand(int32_t Command, int32_t Value)
{
    TQuickPopupMenu* Menu = PopupMenuRun.Menu;
    if (!Menu)
        return 0;
    uint16_t Key = 0;
    switch (Command) {
    // These commands take their direction from the sign of Value; zero presses nothing.
    case 0: case 1: case 3: case 7: Key = Value > 0 ? VK_DOWN : Value < 0 ? VK_UP : 0; break;
    case 10: Key = VK_RETURN; break;
    case 11: Key = VK_ESCAPE; break;
    case 13: case 40: Key = VK_UP; break;
    case 14: case 41: Key = VK_DOWN; break;
    case 42: Key = VK_LEFT; break;
    case 43: Key = VK_RIGHT; break;
    default: return 0;
    }
    // The remaining commands act only on a positive Value.
    if (Command >= 10 && Value <= 0)
        Key = 0;
    if (Key)
        Menu->PressKey(Key);
    return 1;
}
