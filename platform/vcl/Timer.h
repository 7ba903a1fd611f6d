#pragma once
// A timer component: OnTimer every Interval milliseconds while Enabled, from WM_TIMER of a
// hidden window of the thread that made it.
#include "platform/vcl/Controls.h"
#include "platform/win/Messages.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value);
    // Setting the event starts the timer when it is enabled; nullptr stops it.
    void SetOnTimer(TNotifyEvent Value);

private:
    void UpdateTimer();

    HWND FWindow = nullptr;
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
};
