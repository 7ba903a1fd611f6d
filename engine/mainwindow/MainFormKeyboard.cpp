// The global shortcut table: transport, pattern selection, tempo nudge and position keys that
// work wherever the focus is, the computer keyboard as a piano, and the on-screen modifiers.
#include "engine/mainwindow/MainForm.h"

#include <algorithm>

#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "platform/vcl/KeyChain.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/KeyboardState.h"

namespace {

// Windows virtual-key codes. The numpad digits are consecutive, and GlobalKey relies on that when
// it turns a digit key into a pattern number.
enum : uint16_t {
    KeyNumpad0 = 96,
    KeyNumpad1 = 97,
    KeyNumpad9 = 105,
    KeyMultiply = 106,
    KeyAdd = 107,
    KeySubtract = 109,
    KeyDecimal = 110,
    KeyDivide = 111,
    KeyBrowserBack = 166,
    KeyBrowserForward = 167,
    KeyBrowserRefresh = 168,
    KeyBrowserSearch = 170,
    KeyBrowserHome = 172,
    KeyMediaStop = 178,
    KeyMediaPlayPause = 179,
    KeyPlay = 250,
};
// Scan codes go by a key's place, not its letter: 2 is the 1 key of the top row and 53 the slash
// key. Space (57) and the numpad digits (71 to 82) lie above the range, so they stay shortcuts
// while the typing keyboard is on.
constexpr uint32_t FirstTypedScanCode = 2, LastTypedScanCode = 53;

// Bit 30 of a key message's LParam tells that the key was already down, so a set bit means
// auto-repeat.
bool KeyIsRepeat() { return LastKeyData & (LPARAM(1) << 30); }

// Bits 16 to 23 hold the scan code; the mask drops the extended flag in bit 24. Numpad divide,
// 0x01350001, gives 0x135 and then 0x35 = 53, the same as the main slash key.
uint32_t ScanCodeOf(LPARAM KeyData) { return uint32_t(KeyData >> 16) & 0xFF; }

TTransport& KeyTransport() { return EngineObjects->Transport(); }

void SelectPatternBy(TTamborelMainForm& Main, int32_t Pattern)
{
    if (Main.PatSelect)
        Main.PatSelect->UpdateValue(Pattern, true);
}

// These keys are taken only while the browser shows. Otherwise false lets the key travel on
// through the other tables to the focused control.
bool BrowserKey(uint16_t Key)
{
    TGlobalCommandLinks& Links = GlobalCommandLinks();
    if (!Links.BrowserVisible())
        return false;
    switch (Key) {
    case KeyBrowserBack: Links.BrowserSearchNext(-1); return true;
    case KeyBrowserForward: Links.BrowserSearchNext(1); return true;
    case KeyBrowserRefresh: Links.BrowserReread(); return true;
    case KeyBrowserSearch: Links.BrowserSmartSearch(); return true;
    case KeyBrowserHome: Links.BrowserCollapse(); return true;
    default: return false;
    }
}

// The keys that work whatever the song position may do; true when the key is the table's.
bool GlobalKey(TTamborelMainForm& Main, uint16_t Key, TShiftState Shift)
{
    // Toggles act on the first press only, yet a repeat still returns true: holding the key
    // neither flips the state back and forth nor reaches the focused control.
    const bool Once = !KeyIsRepeat();
    if (Key >= KeyNumpad1 && Key <= KeyNumpad9) {
        SelectPatternBy(Main, Key - KeyNumpad1 + 1);
        return true;
    }
    switch (Key) {
    case VK_BACK:
        if (Once)
            GlobalCommandLinks().SwitchSnap();
        return true;
    case VK_RETURN:
        // Plain Enter must stay with the focused control, so only Alt+Enter is taken.
        if (!(Shift & ssAlt))
            return false;
        ToggleTaskbarAutoHide(-1);
        Main.SetWindowState(TWindowState::wsMaximized);
        return true;
    case VK_SPACE:
    case VK_PAUSE:
        if (!Once)
            return true;
        // The start button's state decides: when it is up, Space and Pause both start playing,
        // whatever modifiers are held. When it is down, Pause or Ctrl+Space pauses and Space alone
        // stops.
        if (!Main.StartBtn->Down())
            KeyTransport().SetTransportPlaying(Transport_Play, 0);
        else if ((Shift & ssCtrl) || Key == VK_PAUSE)
            KeyTransport().SetTransportPlaying(Transport_Pause, 0);
        else {
            // Reached only without Ctrl, so Ctrl+Shift+Space pauses and leaves the marker alone.
            // The marker changes before the transport stops.
            if (Shift & ssShift)
                KeyTransport().SetPlayStartMarker(-1);
            KeyTransport().SetTransportPlaying(Transport_Stop, 0);
        }
        return true;
    case 'R':
        if (Once)
            Main.RecBtn->Switch();
        return true;
    case KeyAdd:
    case KeySubtract:
        // No repeat check here, so holding the key steps through the patterns one by one.
        if (Main.PatSelect)
            SelectPatternBy(Main, Main.PatSelect->Value() + (Key == KeyAdd ? 1 : -1));
        return true;
    case VK_F3: ExecuteGlobalCommand(90, 1, PME_System | PME_System_Safe, GC_All); return true;
    case KeyMediaStop: ExecuteGlobalCommand(11, 1, GetCommandFlags(), GC_All); return true;
    case KeyMediaPlayPause:
    case KeyPlay: ExecuteGlobalCommand(10, 1, GetCommandFlags(), GC_All); return true;
    default: return false;
    }
}

// The keys that move the song position or the play mode; only while the position is free.
bool PositionKey(TTamborelMainForm& Main, uint16_t Key, TShiftState Shift)
{
    const bool Once = !KeyIsRepeat();
    const bool Ctrl = Shift & ssCtrl;
    switch (Key) {
    case 'L':
        if (Once)
            Main.PatBtn->Switch();
        return true;
    case KeyNumpad0:
        if (Once) {
            // The key alone gives 4, with Ctrl 1/4, with Alt 2, and with both 1/2. FormKeyUp puts
            // the factor back to 1.
            const double Factor = (Shift & ssAlt) ? 2 : 4;
            KeyTransport().SetTempoNudge(Ctrl ? 1 / Factor : Factor);
        }
        return true;
    case KeyMultiply:
    case KeyDivide: {
        // Multiply goes forward, divide back. Ctrl+divide moves -1 * 4 = -4 bars; with Alt the
        // jump is to a marker instead, and Ctrl is handed on to JumpToMarker.
        const int32_t Direction = Key == KeyMultiply ? 1 : -1;
        if (Shift & ssAlt)
            GlobalCommandLinks().JumpToMarker(Direction, Ctrl);
        else
            GlobalCommandLinks().MoveSongPosByBars(Direction * (Ctrl ? 4 : 1));
        return true;
    }
    case KeyDecimal: GlobalCommandLinks().JumpToMarker(1, Ctrl); return true;
    default: return false;
    }
}

bool KeysMayMovePosition() { return KeyTransport().Links().SongPosFree(); }

} // namespace

void TTamborelMainForm::InstallKeyboard()
{
    // The shortcut table sees every key of the window before its controls do.
    KeyPreview = true;
    for (TQuickBtn* Button : {CtrlKeyBtn, AltKeyBtn, ShiftKeyBtn})
        if (Button)
            Button->OnClick = [this](TObject& Sender) { CtrlKeyBtnClick(Sender); };
}

// Sets Key to 0 when the key is used up, which KeyDown reads as "stop here". The typing keyboard
// comes before the shortcuts, and the position keys come last.
void TTamborelMainForm::FormKeyDown(TObject&, uint16_t& Key, TShiftState Shift)
{
    // GlobalKey uses StartBtn and the transport without checking them, so this test has to come
    // first.
    if (!EngineObjects || !StartBtn)
        return;
    if (Key == VK_SCROLL) {
        if (AutoScrollBtn && AutoScrollBtn->Tag == 0) {
            // The tag guards against re-entry: while it is -1, a Scroll Lock key arriving from
            // inside UpdateState is left alone. Bit 0 of GetKeyState is the lock's toggle state,
            // and the button shows its opposite.
            AutoScrollBtn->Tag = -1;
            AutoScrollBtn->UpdateState(!(GetKeyState(VK_SCROLL) & 1), true);
            AutoScrollBtn->Tag = 0;
            Key = 0;
        }
        return;
    }
    TGlobalCommandLinks& Links = GlobalCommandLinks();
    const uint32_t ScanCode = ScanCodeOf(LastKeyData);
    // With the typing keyboard on, a plain R or L is offered as a note before it can record or
    // switch the play mode. Any modifier skips this, and a key that TypedKeyDown declines goes on
    // to the shortcuts.
    if (Links.TypingKeyboardOn() && !(Shift & (ssShift | ssAlt | ssCtrl)) && ScanCode >= FirstTypedScanCode &&
        ScanCode <= LastTypedScanCode && Links.TypedKeyDown(uint32_t(LastKeyData))) {
        Key = 0;
        return;
    }
    if (BrowserKey(Key) || GlobalKey(*this, Key, Shift) || (KeysMayMovePosition() && PositionKey(*this, Key, Shift)))
        Key = 0;
}

void TTamborelMainForm::FormKeyUp(TObject&, uint16_t& Key, TShiftState)
{
    // Ends the nudge that PositionKey began. Modifiers are ignored, since they may have been let
    // go before the numpad key.
    if (Key == KeyNumpad0 && EngineObjects && KeysMayMovePosition()) {
        KeyTransport().SetTempoNudge(1);
        Key = 0;
    }
}

// The shortcuts see the key first and the base form gets what they leave. Key is a reference, so
// the caller sees the 0 as well.
void TTamborelMainForm::KeyDown(uint16_t& Key, TShiftState Shift)
{
    FormKeyDown(*this, Key, Shift);
    if (Key != 0)
        TVectorForm::KeyDown(Key, Shift);
}

void TTamborelMainForm::KeyUp(uint16_t& Key, TShiftState Shift)
{
    FormKeyUp(*this, Key, Shift);
    if (Key != 0)
        TVectorForm::KeyUp(Key, Shift);
}

// The buttons' tags name them in stored layouts, so the key goes by which button it is.
void TTamborelMainForm::CtrlKeyBtnClick(TObject& Sender)
{
    const std::pair<TObject*, uint16_t> Buttons[] = {{CtrlKeyBtn, VK_CONTROL}, {AltKeyBtn, VK_MENU},
                                                      {ShiftKeyBtn, VK_SHIFT}};
    for (const auto& [Button, Key] : Buttons)
        if (Button == &Sender) {
            // SetKeyboardState replaces the whole 256-byte table, so it is read in full, one entry
            // is changed and it is written back.
            std::array<uint8_t, 256> State;
            GetKeyboardState(State);
            // The top bit means "down": one click holds the modifier, the next releases it.
            State[Key] ^= 0x80;
            SetKeyboardState(State);
        }
    UpdateModifierButtons();
}

void TTamborelMainForm::UpdateModifierButtons()
{
    const std::pair<TQuickBtn*, uint16_t> Buttons[] = {{CtrlKeyBtn, VK_CONTROL}, {AltKeyBtn, VK_MENU},
                                                        {ShiftKeyBtn, VK_SHIFT}};
    // A negative GetKeyState means the key is down. It reads the same table that CtrlKeyBtnClick
    // writes, so the buttons show real key presses and clicked ones alike.
    for (const auto& [Button, Key] : Buttons)
        if (Button && Button->Visible())
            Button->UpdateState(GetKeyState(Key) < 0, false);
}

bool TTamborelMainForm::CtrlKeyBtnMouseActivate()
{
    TPoint Cursor;
    if (!GetCursorPos(Cursor))
        return false;
    const TControl* Clicked = FindDragTarget(Cursor, false);
    const TControl* KeepFocus[] = {CtrlKeyBtn, AltKeyBtn, ShiftKeyBtn,   PatBtn,          StartBtn,
                                   StopBtn,    RecBtn,    MainVolSlider, MainPitchSlider, SongPosSlider};
    // The list may hold null for a button that was not made; testing Clicked first keeps a click
    // on no control from matching such an entry.
    return Clicked && std::find(std::begin(KeepFocus), std::end(KeepFocus), Clicked) != std::end(KeepFocus);
}
