#include "platform/midi/MIDIRelay.h"

#include "platform/midi/MIDIRing.h"
#include "platform/midi/MIDIWorker.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowRecords.h"

#include <cstdlib>
#include <cstring>

namespace {

struct TRelayed {
    HWND Wnd;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

struct TRelay {
    TMIDIRing Ring{1 << 16};
    TMIDIWorker Worker{[this] {
        Ring.Drain([](const uint8_t* Record, size_t) {
            TRelayed R;
            std::memcpy(&R, Record, sizeof R);
            PostMessage(R.Wnd, R.Msg, R.WParam, R.LParam);
            return true;
        });
    }};
};

// Made before any callback can run (the ports make it when they open) and kept to the end of the
// process: a callback may still run while static objects are destroyed. Posting needs the window
// core's clock and table: made before the relay, they are destroyed only after its worker stopped
// at exit.
TRelay& Relay()
{
    static TRelay* R = [] {
        GetTickCount();
        wincore::Table();
        auto* Made = new TRelay;
        std::atexit([] { Relay().Worker.Stop(); });
        return Made;
    }();
    return *R;
}

} // namespace

void PrepareMessageRelay()
{
    Relay();
}

bool RelayPostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept
{
    TRelay& R = Relay();
    const TRelayed Item{Wnd, Msg, WParam, LParam};
    if (!R.Ring.Push(&Item, sizeof Item))
        return false;
    R.Worker.Wake();
    return true;
}
