#pragma once
// The message record that controls pass among themselves, the component notifications (CM_)
// and the messages a window's parent reflects back to its control (CN_), and the shift state of
// keyboard and mouse events.
#include <cstdint>

#include "platform/win/WinTypes.h"

// A message as controls perform it: Result is what the handler answers.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The point a mouse message carries in LParam: signed 16-bit X and Y.
inline TPoint PointFromLParam(LPARAM L) { return TPoint{int16_t(L & 0xFFFF), int16_t((L >> 16) & 0xFFFF)}; }
inline LPARAM PointToLParam(TPoint P)
{
    return LPARAM(uint32_t(uint16_t(int16_t(P.X))) | uint32_t(uint16_t(int16_t(P.Y))) << 16);
}

constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_GETDLGCODE = 0x0087;

// What WM_GETDLGCODE answers: the keys a control handles itself rather than the dialog.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_PARENTTABLETOPTIONSCHANGED = CM_BASE + 88;

// A windowed control's own keys come back to it as CN_ messages before the window gets them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_KEYDOWN = CN_BASE + 0x0100;
constexpr UINT CN_KEYUP = CN_BASE + 0x0101;
constexpr UINT CN_CHAR = CN_BASE + 0x0102;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + 0x0104;
constexpr UINT CN_SYSCHAR = CN_BASE + 0x0106;

// A key message as shortcut handlers take it: the virtual key and the key data.
struct TWMKey {
    UINT Msg = 0;
    uint16_t CharCode = 0;
    int32_t KeyData = 0;
    LRESULT Result = 0;
};

// CM_CONTROLCHANGE: WParam the control, LParam non-zero when inserted.
// CM_CONTROLLISTCHANGE: the same, sent before an insertion and after a removal.

enum TShiftFlag : uint16_t {
    ssShift = 0x0001,
    ssAlt = 0x0002,
    ssCtrl = 0x0004,
    ssLeft = 0x0008,
    ssRight = 0x0010,
    ssMiddle = 0x0020,
    ssDouble = 0x0040,
    ssTouch = 0x0080,
    ssPen = 0x0100,
    ssCommand = 0x0200,
};
using TShiftState = uint16_t;

enum class TMouseButton { mbLeft, mbRight, mbMiddle, mbX1, mbX2 };

// The keyboard's modifiers as the thread has taken its messages.
TShiftState KeyboardStateToShiftState();
// Modifiers and buttons of a mouse message's MK_ keys, plus touch or pen from its extra info.
TShiftState MouseKeysToShiftState(WPARAM Keys, LPARAM ExtraInfo);
