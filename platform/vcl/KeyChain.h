#pragma once
// The first step of a key message from the message loop: the focused control sees it as its
// CN_ message (the dialog keys and CM_CHILDKEY run there) before the message is translated
// and dispatched. The loop skips a message this answers true for.
#include "platform/win/Messages.h"

bool PreProcessKeyMessage(const TMsg& Msg);
