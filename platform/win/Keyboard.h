#pragma once
// Keys as the window core delivers them: WM_KEYDOWN and WM_KEYUP (WM_SYSKEY* while Alt is
// held) to the focus, the previous-state bit 30 on repeats, characters from TranslateMessage,
// the key state as the thread has taken its messages, and media keys as WM_APPCOMMAND.
#include <array>

#include "platform/win/WindowTree.h"

constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_APPCOMMAND = 0x0319;

constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_SPACE = 0x20;
// A key the input method took: its character comes as the method composes it.
constexpr uint16_t VK_PROCESSKEY = 0xE5;
constexpr uint16_t VK_PRIOR = 0x21; // Page Up
constexpr uint16_t VK_NEXT = 0x22;  // Page Down
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_NUMPAD0 = 0x60;
constexpr uint16_t VK_NUMPAD9 = 0x69;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F3 = 0x72;
constexpr uint16_t VK_F8 = 0x77;
constexpr uint16_t VK_SCROLL = 0x91;
constexpr uint16_t VK_VOLUME_MUTE = 0xAD;
constexpr uint16_t VK_VOLUME_DOWN = 0xAE;
constexpr uint16_t VK_VOLUME_UP = 0xAF;
constexpr uint16_t VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr uint16_t VK_MEDIA_PREV_TRACK = 0xB1;
constexpr uint16_t VK_MEDIA_STOP = 0xB2;
constexpr uint16_t VK_MEDIA_PLAY_PAUSE = 0xB3;

constexpr int16_t APPCOMMAND_VOLUME_MUTE = 8;
constexpr int16_t APPCOMMAND_VOLUME_DOWN = 9;
constexpr int16_t APPCOMMAND_VOLUME_UP = 10;
constexpr int16_t APPCOMMAND_MEDIA_NEXTTRACK = 11;
constexpr int16_t APPCOMMAND_MEDIA_PREVIOUSTRACK = 12;
constexpr int16_t APPCOMMAND_MEDIA_STOP = 13;
constexpr int16_t APPCOMMAND_MEDIA_PLAY_PAUSE = 14;
constexpr int16_t APPCOMMAND_UNDO = 34;
constexpr int16_t APPCOMMAND_REDO = 35;
constexpr int16_t APPCOMMAND_COPY = 36;
constexpr int16_t APPCOMMAND_CUT = 37;
constexpr int16_t APPCOMMAND_PASTE = 38;
constexpr uint16_t FAPPCOMMAND_KEY = 0;
inline int16_t GET_APPCOMMAND_LPARAM(LPARAM L) { return int16_t(uint16_t(uint32_t(L) >> 16) & ~0xF000); }

// The key's state as of the last message this thread took: bit 15 down, bit 0 toggled.
int16_t GetKeyState(int32_t VirtualKey);
// WM_KEYDOWN of a key with a character posts WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN); true
// when it did.
bool TranslateMessage(const TMsg& Msg);
// The character a key gives with KeyState (by virtual key: bit 7 down, bit 0 toggled): the one
// TranslateMessage makes, or for the keys the core leaves to the desktop, the one the desktop's
// keyboard map gives as typed text. Answers how many characters result, 0 or 1.
int32_t ToAscii(uint16_t VirtualKey, const std::array<uint8_t, 256>& KeyState, char16_t& Character);
