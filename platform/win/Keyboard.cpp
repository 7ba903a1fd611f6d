/*
 * Turns fed keys into queued messages and keeps two key tables behind one lock. FeedKey updates
 * the physical table at once, uses it for repeats and Alt, and posts to the focus or the active
 * window. NoteKeyTaken updates the other table from messages taken, and GetKeyState, ModifierFlags
 * and TranslateMessage read that one, so they follow the messages handled so far and not the keys
 * held at this moment. The lock is not recursive and is released before window calls and posting.
 */
#include "platform/win/Keyboard.h"

#include <array>

#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/KeyboardState.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

constexpr uint8_t Down = 0x80;
constexpr uint8_t Toggled = 0x01;
constexpr uint16_t VK_F10 = 0x79;

struct TKeys {
    std::mutex Lock;
    std::array<uint8_t, 256> Taken{};    // as the program's threads took the messages
    std::array<uint8_t, 256> Physical{}; // as fed, for repeats and Alt
};

TKeys& Keys()
{
    static TKeys K;
    return K;
}

// The caller holds the lock. The toggle flips on a press from the up state, so repeats leave it:
// down, down, up, down gives 0x81, 0x81, 0x01, 0x80.
void SetTaken(uint16_t Key, bool IsDown)
{
    uint8_t& S = Keys().Taken[Key & 0xFF];
    if (IsDown && !(S & Down))
        S ^= Toggled;
    S = IsDown ? S | Down : S & ~Down;
}

// The button whose state a mouse message tells, 0 for none.
uint16_t ButtonOf(UINT Message, WPARAM WParam, bool& IsDown)
{
    // The non-client mouse messages lie in the same order a fixed distance lower, so 0x00A1
    // becomes 0x0201, WM_LBUTTONDOWN, and one switch serves both.
    UINT M = Message < WM_MOUSEFIRST ? Message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE) : Message;
    IsDown = M == WM_LBUTTONDOWN || M == WM_LBUTTONDBLCLK || M == WM_RBUTTONDOWN || M == WM_RBUTTONDBLCLK ||
             M == WM_MBUTTONDOWN || M == WM_MBUTTONDBLCLK || M == WM_XBUTTONDOWN || M == WM_XBUTTONDBLCLK;
    switch (M) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return VK_MBUTTON;
    case WM_XBUTTONDOWN: case WM_XBUTTONUP: case WM_XBUTTONDBLCLK:
        return (WParam >> 16) == 2 ? VK_XBUTTON2 : VK_XBUTTON1;
    default: return 0;
    }
}

// Returns 0 for a key without a character here. Control with a letter gives codes 1 to 26, such as
// 3 for C; Shift and Caps Lock together give the small letter again.
char16_t CharacterOf(uint16_t Key, bool Shift, bool Caps, bool Control)
{
    if (Key >= 'A' && Key <= 'Z') {
        if (Control)
            return char16_t(Key - 'A' + 1);
        return char16_t(Shift != Caps ? Key : Key - 'A' + 'a');
    }
    if (Control)
        return 0;
    if (Key >= '0' && Key <= '9')
        return Shift ? u")!@#$%^&*("[Key - '0'] : char16_t(Key);
    switch (Key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

} // namespace

namespace wincore {

void NoteKeyTaken(const TMsg& Msg)
{
    std::lock_guard<std::mutex> Guard(Keys().Lock);
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        const bool IsDown = Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN;
        SetTaken(uint16_t(Msg.wParam), IsDown);
        // The message carries the common key and its extended bit tells the side, so the common
        // and the sided entry change together.
        if (Msg.wParam == VK_CONTROL)
            SetTaken(Msg.lParam & (LPARAM(1) << 24) ? VK_RCONTROL : VK_LCONTROL, IsDown);
        return;
    }
    default: {
        bool IsDown;
        if (uint16_t Button = ButtonOf(Msg.message, Msg.wParam, IsDown))
            SetTaken(Button, IsDown);
    }
    }
}

WPARAM ModifierFlags()
{
    std::lock_guard<std::mutex> Guard(Keys().Lock);
    return (Keys().Taken[VK_SHIFT] & Down ? MK_SHIFT : 0) | (Keys().Taken[VK_CONTROL] & Down ? MK_CONTROL : 0);
}

} // namespace wincore

int16_t GetKeyState(int32_t VirtualKey)
{
    std::lock_guard<std::mutex> Guard(Keys().Lock);
    uint8_t S = Keys().Taken[VirtualKey & 0xFF];
    // 0xFF80 makes the result negative while the key is down, which callers test with < 0; bit 0
    // is the toggle.
    return int16_t((S & Down ? 0xFF80 : 0) | (S & Toggled));
}

void GetKeyboardState(std::array<uint8_t, 256>& State)
{
    std::lock_guard<std::mutex> Guard(Keys().Lock);
    State = Keys().Taken;
}

void SetKeyboardState(const std::array<uint8_t, 256>& State)
{
    std::lock_guard<std::mutex> Guard(Keys().Lock);
    for (size_t I = 0; I < State.size(); ++I)
        Keys().Taken[I] = State[I] & (Down | Toggled);
}

bool TranslateMessage(const TMsg& Msg)
{
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN)
        return false;
    // Control held together with Alt does not count as Control, so no control code comes from it.
    // GetKeyState takes the lock itself.
    char16_t C = CharacterOf(uint16_t(Msg.wParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CAPITAL) & 1,
                             GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0);
    if (!C)
        return false;
    // Ahead of the input still queued, as the next message taken.
    PostInputMessage(TMsg{Msg.hwnd, Msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, WPARAM(C), Msg.lParam,
                          Msg.time, Msg.pt, Msg.ExtraInfo},
                     true);
    return true;
}

int32_t ToAscii(uint16_t VirtualKey, const std::array<uint8_t, 256>& KeyState, char16_t& Character)
{
    const bool Control = (KeyState[VK_CONTROL] & Down) && !(KeyState[VK_MENU] & Down);
    Character = CharacterOf(VirtualKey, KeyState[VK_SHIFT] & Down, KeyState[VK_CAPITAL] & Toggled, Control);
    // Keys that CharacterOf does not know go to the backend, with the caller's state and not the
    // taken one.
    if (!Character)
        Character = WindowBackend().KeyCharacter(VirtualKey, KeyState);
    return Character ? 1 : 0;
}

void FeedKey(uint16_t VirtualKey, bool IsDown, uint8_t ScanCode, bool Extended)
{
    bool Previous, Alt, Control;
    {
        std::lock_guard<std::mutex> Guard(Keys().Lock);
        auto& P = Keys().Physical;
        // Read before the entry is overwritten: a press while down is a repeat. Alt's own release
        // still counts as Alt, so without Control it goes out as a system key.
        Previous = P[VirtualKey & 0xFF] & Down;
        Alt = VirtualKey == VK_MENU || (P[VK_MENU] & Down);
        P[VirtualKey & 0xFF] = IsDown ? Down : 0;
        Control = P[VK_CONTROL] & Down;
    }
    HWND Target = GetFocus();
    bool System = (Alt && !Control) || VirtualKey == VK_F10;
    if (!Target) {
        // Without a focus the active window gets the keys as system keys.
        Target = GetActiveWindow();
        System = true;
    }
    if (!Target)
        return;
    // Without Alt or Extended, a first press with scan code 0x1E gives 0x001E0001 and its release
    // 0xC01E0001: bit 30 says the key was down before, bit 31 that it is released.
    LPARAM LParam = 1 | LPARAM(ScanCode) << 16 | (Extended ? LPARAM(1) << 24 : 0) | (Alt ? LPARAM(1) << 29 : 0) |
                    (Previous || !IsDown ? LPARAM(1) << 30 : 0) | (IsDown ? 0 : LPARAM(1) << 31);
    UINT Message = IsDown ? (System ? WM_SYSKEYDOWN : WM_KEYDOWN) : (System ? WM_SYSKEYUP : WM_KEYUP);
    TPoint Cursor;
    WindowBackend().CursorPos(Cursor);
    PostInputMessage(TMsg{Target, Message, VirtualKey, LParam & 0xFFFFFFFF, GetTickCount(), Cursor, 0});
}

void FeedText(const std::u16string& Text)
{
    // Without a focus the text is dropped; unlike keys, it does not fall to the active window. A
    // surrogate pair goes out as two messages.
    HWND Target = GetFocus();
    if (!Target)
        return;
    for (char16_t Unit : Text)
        PostInputMessage(TMsg{Target, WM_CHAR, WPARAM(Unit), 1, GetTickCount(), {}, 0});
}
