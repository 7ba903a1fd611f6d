#pragma once
// The first step of a key message from the message loop: the focused control sees it as its
// CN_ message (the dialog keys and CM_CHILDKEY run there) before the message is translated
// and dispatched. The loop skips a message this answers true for.
#include "platform/win/Messages.h"

bool PreProcessKeyMessage(const TMsg& Msg);

// The data (lParam) of the key message being handled, recorded before a control's KeyDown and
// KeyUp run: bit 30 set means the key was already down (auto-repeat).
extern LPARAM LastKeyData;
