#pragma once
// Handles every message waiting for the test's thread, as its message loop would.
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

inline void PumpWindowMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}
