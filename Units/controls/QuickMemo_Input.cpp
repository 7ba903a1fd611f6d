// The memo's input: access modes in force, keys, characters, dialog keys, the edit and
// application-command messages, mouse selection by characters, words and paragraphs, and the
// built-in context menu.
#include <algorithm>

#include "Units/base/ClipboardTools.h"
#include "Units/base/NetTools.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/QuickPopup.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/FormBase.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

namespace {

// A line break inside the text is a single CR, so Home and End stop at it and Return inserts it.
constexpr char16_t MemoCR = u'\r';
constexpr const char* CharacterMapProgram = "gucharmap";

// Positions of the entries in the menu GetSysMenu builds. Separators and the "-View" heading count
// too, which is why the numbers have gaps; an entry added or moved there must be renumbered here.
enum TSysMenuIndex : int32_t {
    smUndo = 0,
    smCut = 2,
    smCopy = 3,
    smPaste = 4,
    smClear = 5,
    smSelectAll = 7,
    smCharMap = 9,
    smEdit = 11,
    smZoomIn = 13,
    smZoomOut = 14,
};

// Checks one character at a time, so it limits the characters typed but does not make the text a
// valid number: "1-,+" passes.
bool IsNumericChar(char16_t C)
{
    return (C >= u'0' && C <= u'9') || C == u'+' || C == u',' || C == u'-' || C == u'.';
}

} // namespace

bool TQuickCustomMemo::MemoFocused() { return HandleAllocated() && Focused(); }

// Changes the mode in force, while FAccessMode stays the limit set from outside. UpdateDrawFlags
// comes late because it reads the new mode for the format word and ends in ScrollToCaret, which in
// qmFull places the caret from the cursor again.
void TQuickCustomMemo::SetCurAccessMode(TQuickMemoAccessMode M)
{
    if (M == FCurAccessMode)
        return;
    FCurAccessMode = M;
    if (MemoFocused())
        RemoveFocus();
    if (M == qmViewOnly)
        SetTabStop(false);
    // Without a position the caret is neither painted nor invalidated, and PlaceSystemCaret is not
    // reached from a scroll.
    if (M != qmFull)
        FCaretPos.X = NoCaretPos;
    SetCursor(M == qmViewOnly ? crDefault : crIBeam);
    UpdateDrawFlags();
    ApplyTouchSettings();
}

// Pinch and pan arrive in DoGesture. Vertical panning with one finger is asked for just in
// view-only mode, where MouseDown starts no selection.
void TQuickCustomMemo::ApplyTouchSettings()
{
    Touch.InteractiveGestureOptions = FCurAccessMode == qmViewOnly ? igoPanSingleFingerVertical : 0;
    Touch.InteractiveGestures = igZoom | igPan;
    Touch.TabletOptions = toPressAndHold;
}

void TQuickCustomMemo::EditClick()
{
    // The test below relies on the order of TQuickMemoAccessMode, from free to strict. With
    // FAccessMode at qmReadOnly (1), the other mode is qmFull (0), and 0 < 1 ends the method.
    const TQuickMemoAccessMode Other = FCurAccessMode == qmFull ? qmReadOnly : qmFull;
    // A memo made read-only or view-only can never be made editable.
    if (Other < FAccessMode)
        return;
    // The switch drops the focus if the memo had it, so it is taken again when editing begins.
    SetCurAccessMode(Other);
    if (Other == qmFull && CanFocus())
        SetFocus();
}

void TQuickCustomMemo::UndoClick()
{
    if (FCurAccessMode == qmFull)
        Undo();
}

// Cutting in a read-only memo still copies, and leaves the text as it is.
void TQuickCustomMemo::CutClick()
{
    if (FCurAccessMode == qmFull)
        CutToClipboard(true);
    else if (FCurAccessMode == qmReadOnly)
        CopyToClipboard();
}

void TQuickCustomMemo::CopyClick()
{
    if (FCurAccessMode != qmViewOnly)
        CopyToClipboard();
}

void TQuickCustomMemo::PasteClick()
{
    if (FCurAccessMode == qmFull)
        PasteFromClipboard();
}

void TQuickCustomMemo::ClearClick()
{
    if (FCurAccessMode == qmFull)
        CutToClipboard(false);
}

void TQuickCustomMemo::SelectAllClick()
{
    if (FCurAccessMode != qmViewOnly)
        Selectall();
}

void TQuickCustomMemo::CharMapClick() { StartProgram(CharacterMapProgram); }

// Deletes the selection if there is one, whichever key was pressed; otherwise one character, or up
// to the word's edge with Ctrl. The undo state is saved before the change, and EndUpdate lays out
// the result.
void TQuickCustomMemo::DeleteByKey(uint16_t Key, TShiftState Shift)
{
    if (FCurAccessMode != qmFull)
        return;
    SaveUndo();
    BeginUpdate();
    int32_t A, B;
    FLines.GetOrderedSelection(A, B);
    // A reference, so setting C below moves the memo's own cursor.
    int32_t& C = FLines.Cursor;
    const int32_t L = int32_t(FLines.Text.size());
    if (FLines.HasSelection() && A < B) {
        DeleteSelection();
    } else if (Key == VK_BACK && C > 0) {
        // With the cursor at 9 and a word edge at 4, Ctrl+Backspace erases characters 4 to 8 and
        // leaves the cursor at 4.
        int32_t F = C - 1;
        if (Shift & ssCtrl)
            MoveToWordEdge(F, -1, false);
        FLines.Text.erase(size_t(F), size_t(C - F));
        C = F;
    } else if (Key == VK_DELETE && C < L) {
        int32_t T = C;
        if (Shift & ssCtrl) {
            int32_t E = C;
            MoveToWordEdge(E, +1, false);
            // T is the last character to go, not the one after it. Cursor 4 and edge 9 give T = 8
            // and five characters erased; an edge equal to the cursor still erases one.
            T = std::max(C, E - 1);
        }
        FLines.Text.erase(size_t(C), size_t(T - C + 1));
    }
    EndUpdate();
}

// Works out the new cursor without touching the selection. Left and Right may step to -1 or one
// past the end; KeyDown clamps the result.
void TQuickCustomMemo::MoveCursorByKey(uint16_t Key, TShiftState Shift, int32_t& C)
{
    const std::u16string& T = FLines.Text;
    const int32_t L = int32_t(T.size());
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT: {
        const int32_t D = Key == VK_LEFT ? -1 : +1;
        C += D;
        if (Shift & ssCtrl)
            MoveToWordEdge(C, D, false);
        return;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // Page keys move by the whole lines that fit the inner height: 210 pixels with lines of 20
        // give 10.
        int32_t N = Key == VK_UP || Key == VK_DOWN ? 1 : (InnerRect().Bottom - InnerRect().Top) / FLineHeight;
        if (Key == VK_UP || Key == VK_PRIOR)
            N = -N;
        const TQFCharPos P = GetCharPos(C);
        // Aims at the middle of the target line, in the column kept in FCaretHitX. Layout
        // coordinates become client ones here because CharIndexAt adds the scroll position back.
        // With lines of 20 and the cursor's line at y 41, Down aims at 41 + 10 + 20 = 71, inside
        // the line from 61 to 81.
        C = CharIndexAt(FCaretHitX - float(HPos()),
                        P.y + float(FLineHeight / 2 + N * FLineHeight) - float(VPos()));
        return;
    }
    case VK_HOME:
        C = std::clamp(C, 0, L);
        while (C > 0 && T[size_t(C - 1)] != MemoCR)
            --C;
        return;
    case VK_END:
        C = std::clamp(C, 0, L);
        while (C < L && T[size_t(C)] != MemoCR)
            ++C;
        return;
    default: return;
    }
}

// Handles the editing keys and sets Key to 0 for those it consumed, so the inherited handler at
// the end sees no key for them.
void TQuickCustomMemo::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // ScrollToCaret below overwrites FCaretHitX through SetCaretPosition, so the column is kept
    // here for the vertical moves.
    const float HitX = FCaretHitX;
    // Taken before Shift sets the anchor, so that the comparison further down notices a selection
    // that has just begun.
    const int32_t OldStart = FLines.SelStart, OldEnd = FLines.SelEnd;
    if ((Shift & ssShift) && !FLines.HasSelection())
        FLines.SelStart = FLines.Cursor;
    // Ctrl is tested before Shift for the space key: Ctrl gives U+2000, Shift alone U+2006,
    // neither a plain blank. KeyPress drops the plain blank, so it is not entered twice.
    const bool Ctrl = Shift & ssCtrl;
    switch (Key) {
    case VK_RETURN:
        if (!(FOptions & qmSingleLine))
            InsertChar(MemoCR);
        Key = 0;
        break;
    case VK_TAB:
        // Tab with Shift or Alt is left to the inherited handler.
        if (!(Shift & (ssShift | ssAlt))) {
            InsertChar(u'\t');
            Key = 0;
        }
        break;
    case VK_SPACE:
        InsertChar(Ctrl ? u'\x2000' : (Shift & ssShift) ? u'\x2006' : u' ');
        Key = 0;
        break;
    case VK_BACK:
    case VK_DELETE:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
        const bool Deleting = Key == VK_BACK || Key == VK_DELETE;
        if (Deleting)
            DeleteByKey(Key, Shift);
        else
            MoveCursorByKey(Key, Shift, FLines.Cursor);
        // Must come before SelEnd takes the cursor, or the selection could end outside the text.
        FLines.Cursor = std::clamp(FLines.Cursor, 0, int32_t(FLines.Text.size()));
        if ((Shift & ssShift) && !Deleting)
            FLines.SelEnd = FLines.Cursor;
        else
            FLines.ResetSelectionVariables();
        if (FLines.SelStart != OldStart || FLines.SelEnd != OldEnd)
            InvalidateRect(InnerRect());
        const bool Vertical = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT;
        Key = 0;
        ResetCaretBlink();
        ScrollToCaret();
        // Going up and down keeps aiming at the column the moves started from.
        if (Vertical)
            FCaretHitX = HitX;
        break;
    }
    default: break;
    }
    TVectorPanel::KeyDown(Key, Shift);
}

// The inherited handler runs first and may change Key, so the character is read after it.
void TQuickCustomMemo::KeyPress(char16_t& Key)
{
    TVectorPanel::KeyPress(Key);
    const char16_t C = Key;
    // Blanks, tabs and line breaks come through the key handling.
    if (C <= u' ' || C == u'\x7F')
        return;
    if ((FOptions & qmNumerical) && !IsNumericChar(C))
        return;
    InsertChar(C);
}

// Without qmUseTab the Tab key stays with the dialog navigation and moves the focus.
LRESULT TQuickCustomMemo::DialogCodes()
{
    return (FOptions & qmUseTab) ? DLGC_WANTARROWS | DLGC_WANTTAB : DLGC_WANTARROWS;
}

// Returns true when the key is used up. With qmNoUnfocus, Escape and Return both go on to the
// inherited handling.
bool TQuickCustomMemo::DialogKey(uint16_t Key)
{
    if (!MemoFocused() || (FOptions & qmNoUnfocus))
        return false;
    if (Key == VK_ESCAPE) {
        RemoveFocus();
        return true;
    }
    // In a multi-line memo Return is not a dialog key; KeyDown turns it into a line break.
    if (Key != VK_RETURN || !(FOptions & qmSingleLine))
        return false;
    if (FOptions & qmNoUnfocusOnAccept) {
        // Accepting runs the exit handler while the focus stays in the field.
        if (OnExit)
            OnExit(*this);
        return true;
    }
    // Return acts as a Tab press to move to the next control. If the focus is still here
    // afterwards, it is simply dropped.
    Perform(CN_KEYDOWN, VK_TAB, 0);
    if (MemoFocused())
        RemoveFocus();
    return true;
}

bool TQuickCustomMemo::AppCommand(int32_t Command)
{
    switch (Command) {
    case APPCOMMAND_UNDO:
    // Redo shares the undo handler because Undo swaps the two states.
    case APPCOMMAND_REDO: UndoClick(); return true;
    case APPCOMMAND_COPY: CopyClick(); return true;
    case APPCOMMAND_CUT: CutClick(); return true;
    case APPCOMMAND_PASTE: PasteClick(); return true;
    default: return false;
    }
}

void TQuickCustomMemo::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TVectorPanel::MouseDown(Button, Shift, X, Y);
    CancelInertia();
    if ((Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight) && FCurAccessMode == qmFull &&
        !MemoFocused() && CanFocus()) {
        SetFocus();
        // The first click into an unfocused memo keeps its selection.
        if (FLines.HasSelection())
            return;
    }
    if (FCurAccessMode == qmViewOnly || Button != TMouseButton::mbLeft)
        return;
    // The action is 0 for no drag, 1 for characters, 2 for words and 3 for paragraphs; MouseMove
    // picks its step by it. The early returns above leave it unset, so those clicks start no drag.
    FCurrentAction = 1;
    int32_t V = CharIndexAt(float(X), float(Y));
    if (Shift & ssShift) {
        if (!FLines.HasSelection())
            FLines.SelStart = FLines.Cursor;
        FLines.SelEnd = V;
    } else {
        FCurrentAction = (Shift & ssCtrl) ? 3 : (Shift & ssDouble) ? 2 : 1;
        FLines.ResetSelectionVariables();
        // Only the anchor is set, so a plain click leaves no selection until the mouse moves.
        FLines.SelStart = V;
    }
    // A double click takes the word, a click with Ctrl the paragraph. If the edges around click 5
    // are 4 and 7, the selection becomes 4 to 7 and the cursor goes to 7.
    if (FCurrentAction > 1) {
        const bool Paragraph = FCurrentAction == 3;
        FLines.SelEnd = FLines.SelStart;
        MoveToWordEdge(V, +1, Paragraph);
        MoveToWordEdge(FLines.SelEnd, +1, Paragraph);
        MoveToWordEdge(FLines.SelStart, -1, Paragraph);
    }
    // The first word or paragraph is kept for MouseMove, which swaps its ends as the drag changes
    // side.
    FOrigSelStart = FLines.SelStart;
    FOrigSelEnd = FLines.SelEnd;
    InvalidateRect(InnerRect());
    FLines.Cursor = V;
    ResetCaretBlink();
    ScrollToCaret();
}

void TQuickCustomMemo::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TVectorPanel::MouseMove(Shift, X, Y);
    if (FCurrentAction <= 0)
        return;
    int32_t V = CharIndexAt(float(X), float(Y));
    if (V == FLines.Cursor)
        return;
    InvalidateRect(InnerRect());
    const int32_t PreviousStart = FLines.SelStart;
    // With the clicked word at 4 to 7, a drag left to an edge at 0 sets the anchor to 7 and
    // selects 0 to 7. Dragging back right to an edge at 11 sets the anchor to 4 and selects 4 to
    // 11.
    if (FCurrentAction > 1)
        MoveToWordEdge(V, V < PreviousStart ? -1 : +1, FCurrentAction == 3);
    FLines.Cursor = V;
    FLines.SelEnd = V;
    // The clicked word stays wholly selected on either side.
    if (FCurrentAction > 1)
        FLines.SelStart = V < PreviousStart ? FOrigSelEnd : FOrigSelStart;
    ScrollToCaret();
}

void TQuickCustomMemo::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TVectorPanel::MouseUp(Button, Shift, X, Y);
    FCurrentAction = 0;
}

TQuickPopupMenu& TQuickCustomMemo::GetSysMenu()
{
    if (FSysMenu)
        return *FSysMenu;
    // The menu gets no owner and its handlers capture this memo, so it must not outlive the memo.
    FSysMenu = new TQuickPopupMenu(nullptr);
    struct TEntry {
        const char16_t* Caption;
        TShortCut Key;
        TNotifyEvent OnClick;
    };
    const TEntry Entries[] = {
        {u"Undo", scCtrl | 'Z', [this](TObject&) { UndoClick(); }},
        {u"-", 0, nullptr},
        {u"Cut", scCtrl | 'X', [this](TObject&) { CutClick(); }},
        {u"Copy", scCtrl | 'C', [this](TObject&) { CopyClick(); }},
        {u"Paste", scCtrl | 'V', [this](TObject&) { PasteClick(); }},
        {u"Clear", scCtrl | VK_DELETE, [this](TObject&) { ClearClick(); }},
        {u"-", 0, nullptr},
        {u"Select all", scCtrl | 'A', [this](TObject&) { SelectAllClick(); }},
        {u"-", 0, nullptr},
        {u"Character map", scCtrl | 'M', [this](TObject&) { CharMapClick(); }},
        {u"-", 0, nullptr},
        {u"Edit", scCtrl | 'E', [this](TObject&) { EditClick(); }},
        {u"-View", 0, nullptr},
        {u"Zoom in", scCtrl | VK_UP, [this](TObject& S) { ZoomClick(static_cast<TMenuItem&>(S)); }},
        {u"Zoom out", scCtrl | VK_DOWN, [this](TObject& S) { ZoomClick(static_cast<TMenuItem&>(S)); }},
    };
    for (const TEntry& E : Entries)
        TQuickMenuItem::InsertNewItem(FSysMenu->Items(), -1, E.Caption, E.OnClick)->ShortCut = E.Key;
    FSysMenu->Items().Items(smEdit)->AutoCheck = true;
    // ZoomClick turns the tag into a step of 2 * Tag - 1: 1 enlarges, 0 makes smaller.
    FSysMenu->Items().Items(smZoomIn)->Tag = 1;
    FSysMenu->Items().Items(smZoomOut)->Tag = 0;
    FSysMenu->AutoPopup = true;
    FSysMenu->OnPopup = [this](TObject&) { UpdateSysMenuItems(); };
    return *FSysMenu;
}

// Runs each time the menu pops up, since the selection, clipboard and mode may have changed since
// the last time.
void TQuickCustomMemo::UpdateSysMenuItems()
{
    TMenuItem& Items = GetSysMenu().Items();
    const bool Full = FCurAccessMode == qmFull;
    const bool Password = FOptions & qmPassword;
    const bool Sel = FLines.HasSelection();
    Items.Items(smUndo)->Enabled = HasUndo() && Full;
    Items.Items(smCut)->Enabled = Sel && Full && !Password;
    Items.Items(smCopy)->Enabled = Sel && !Password;
    Items.Items(smPaste)->Enabled = IsClipboardTextAvailable() && Full;
    // Reads the state just given to Cut, so it has to stay after that line.
    Items.Items(smClear)->Enabled = Items.Items(smCut)->Enabled;
    Items.Items(smSelectAll)->Enabled = true;
    Items.Items(smCharMap)->SetVisible(Full && ProgramInstalled(CharacterMapProgram));
    Items.Items(smEdit)->SetVisible(FAccessMode == qmFull && !(FOptions & qmSingleLine));
    Items.Items(smEdit)->SetChecked(Full);
    const bool Zoom = !(FOptions & (qmSingleLine | qmNoZoom));
    Items.Items(smZoomIn)->SetVisible(Zoom);
    Items.Items(smZoomOut)->SetVisible(Zoom);
}

void TQuickCustomMemo::ShowContextMenu(TPoint ScreenPos)
{
    TQuickPopupMenu& Menu = GetSysMenu();
    // A menu asked for from the keyboard comes with -1, -1 and opens at the memo's top left
    // corner.
    if (ScreenPos.X == -1 && ScreenPos.Y == -1)
        ScreenPos = ClientToScreen({0, 0});
    Menu.SetPopupComponent(this);
    Menu.Popup(ScreenPos.X, ScreenPos.Y);
}

void TQuickCustomMemo::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // These messages go through the click handlers, so the access mode is checked as it is for the
    // menu.
    case WM_UNDO: UndoClick(); Message.Result = 1; return;
    case WM_CUT: CutClick(); Message.Result = 1; return;
    case WM_COPY: CopyClick(); Message.Result = 1; return;
    case WM_PASTE: PasteClick(); Message.Result = 1; return;
    case WM_CLEAR: ClearClick(); Message.Result = 1; return;
    case WM_APPCOMMAND:
        // The high word holds the command with device bits on top, and the cast keeps the low
        // byte: 0x80240000 gives 0x24, which is APPCOMMAND_COPY.
        if (AppCommand(uint8_t(uint32_t(Message.LParam) >> 16))) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_DIALOGKEY:
        if (DialogKey(uint16_t(Message.WParam))) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_CONTEXTMENU:
        // A menu assigned to the memo takes the place of the built-in one.
        if (!PopupMenu() && FCurAccessMode != qmViewOnly) {
            ShowContextMenu(PointFromLParam(Message.LParam));
            Message.Result = 1;
            return;
        }
        break;
    case WM_SETFOCUS:
        // The inherited handling comes first, as FocusGained goes on to ask whether the memo is
        // focused.
        TVectorPanel::WndProc(Message);
        FocusGained();
        return;
    case WM_KILLFOCUS:
        TVectorPanel::WndProc(Message);
        FocusLost();
        return;
    case CM_FONTCHANGED:
        TVectorPanel::WndProc(Message);
        // The offset and line height follow the new font before UpdateVisual uses them.
        UpdateFontYOffset();
        UpdateLineHeight();
        UpdateVisual();
        return;
    case CM_COLORCHANGED:
        TVectorPanel::WndProc(Message);
        SetSelColor(FSelColor);
        return;
    default: break;
    }
    TVectorPanel::WndProc(Message);
}
