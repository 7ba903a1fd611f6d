#pragma once
// A touch screen on the headless core and the touch engine made for it, for controls that take
// touch themselves (register them with TouchEngine->RegisterTouch).
#include "Units/gui/TouchTools.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowBackend.h"

struct TTouchScreen {
    TTouchScreen()
    {
        HeadlessBackend()->SetDigitizer(NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY, 10);
        InitTouchTools();
    }
    ~TTouchScreen()
    {
        FreeTouchTools();
        HeadlessBackend()->SetDigitizer(0, 0);
    }
    TTouchScreen(const TTouchScreen&) = delete;
    TTouchScreen& operator=(const TTouchScreen&) = delete;
};
