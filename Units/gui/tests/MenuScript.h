#pragma once
// The user at an open vector menu, on the headless window core: a list of mouse, key and
// clock steps (and checks between them) played into the menu's own loop, one step each time the
// loop runs out of messages, so every step's messages are handled before the next one. A menu
// still open after the last step is closed, so that the showing returns, and counts as left open.
#include <functional>
#include <vector>

#include "Units/gui/QuickPopup.h"
#include "platform/vcl/Application.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"

class TMenuScript {
public:
    TMenuScript()
    {
        Application->OnIdle = [this](TObject&, bool& Done) {
            Done = false;
            if (FNext < FSteps.size()) {
                FSteps[FNext++]();
            } else if (GetActivePopupMenu()) {
                LeftOpen = true;
                CloseActivePopupMenu();
            }
        };
    }
    ~TMenuScript() { Application->OnIdle = nullptr; }
    TMenuScript(const TMenuScript&) = delete;
    TMenuScript& operator=(const TMenuScript&) = delete;

    TMenuScript& Move(TPoint P, TPointerKind Kind = TPointerKind::Mouse)
    {
        return Then([P, Kind] { FeedMouseMove(P, Kind); });
    }
    TMenuScript& Press(uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse)
    {
        return Then([Button, Kind] { FeedMouseButton(Button, true, Kind); });
    }
    TMenuScript& Release(uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse)
    {
        return Then([Button, Kind] { FeedMouseButton(Button, false, Kind); });
    }
    TMenuScript& Click(TPoint P, uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse)
    {
        return Move(P, Kind).Press(Button, Kind).Release(Button, Kind);
    }
    // Pressed and let go.
    TMenuScript& Key(uint16_t VirtualKey)
    {
        return Then([VirtualKey] {
            FeedKey(VirtualKey, true);
            FeedKey(VirtualKey, false);
        });
    }
    TMenuScript& Wheel(int32_t Delta)
    {
        return Then([Delta] { FeedMouseWheel(Delta); });
    }
    // The virtual clock moves on; timers falling due on the way tick.
    TMenuScript& Wait(uint32_t Ms)
    {
        return Then([Ms] { HeadlessBackend()->AdvanceClock(Ms); });
    }
    TMenuScript& Then(std::function<void()> Step)
    {
        FSteps.push_back(std::move(Step));
        return *this;
    }

    bool Played() const { return FNext == FSteps.size(); }
    bool LeftOpen = false;

private:
    std::vector<std::function<void()>> FSteps;
    size_t FNext = 0;
};
