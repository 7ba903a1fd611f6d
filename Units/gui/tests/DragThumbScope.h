#pragma once
// What the drag thumbnail's tests share: the GUI services, the virtual animation clock at 16 ms
// and a picture that differs at every pixel.
#include <memory>

#include "Units/base/QuickThreads.h"
#include "Units/gui/DragThumb.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "testing/ScopedOverride.h"

// Opaque, with a transparent corner, and no two neighbouring pixels alike.
inline std::unique_ptr<TDIB> ThumbTestPicture(int32_t W, int32_t H)
{
    auto Picture = std::make_unique<TDIB>(W, H, 32, false);
    for (int32_t Y = 0; Y < H; ++Y)
        for (int32_t X = 0; X < W; ++X) {
            uint8_t* P = Picture->GetPixelP(X, Y);
            const bool Clear = X < W / 8 && Y < H / 8;
            P[0] = Clear ? 0 : uint8_t(X * 7);
            P[1] = Clear ? 0 : uint8_t(Y * 5);
            P[2] = Clear ? 0 : uint8_t((X ^ Y) * 3);
            P[3] = Clear ? 0 : 255;
        }
    return Picture;
}

// Handles what the thumbnails posted (their release at the end of the hide).
inline void PumpThumbMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

// One display at Ppi; the clock ticks every 16 ms; the pointer starts at (400, 300); no worker
// bank unless a test installs one.
class TDragThumbScope {
public:
    explicit TDragThumbScope(uint32_t Ppi = 96, TAcquireSharedThreadBank Banks = nullptr)
        : FBanks(AcquireSharedThreadBank, Banks)
    {
        TGuiServicesScope::SetDisplay(1080, Ppi);
        InitDispMetrics();
        Clock.Clock.ClockInterval = 16;
        HeadlessBackend()->SetCursorPos({400, 300});
    }
    ~TDragThumbScope()
    {
        ThumbZoomMode = 0;
        ThumbNoShowAnim = false;
    }

    // Ms of ticks, each followed by what they posted.
    void Run(int32_t Ms)
    {
        for (int32_t T = 0; T < Ms; T += 16) {
            Clock.Clock.Tick(16);
            PumpThumbMessages();
        }
    }

    TGuiServicesScope Services;
    TAnimClockScope Clock;

private:
    vntest::TScopedOverride<TAcquireSharedThreadBank> FBanks;
};
