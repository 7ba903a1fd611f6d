// One block a peer wrote into share 0 of a connected bridge, routed and handled as the reader
// thread would hand it on: the header, the flags and the payload are the peer's and must never
// make this side touch memory outside the block, wait for ever or grow a share.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Units/host/Bridge.h"
#include "platform/vcl/Synchronize.h"

namespace {

class TFuzzBridge : public TBridge {
public:
    TFuzzBridge() : TBridge({}, 1996) {}
    using TBridge::DoConnected;
};

void Pump(int Ms)
{
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < End) {
        TMsg M;
        while (PeekMessage(M, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(M);
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TFuzzBridge Bridge;
    Bridge.FOnReceiveMessage = [](TBridge&, int, TBridgeMessage& Msg) {
        // What a handler reads of a peer's message.
        volatile size_t Length = Msg.AsString().size();
        (void)Length;
    };
    Bridge.Start();
    Bridge.DoConnected();
    auto& Share = static_cast<TBridgeMessageShare&>(*Bridge.Share(0));
    TBridgeMessage* Msg = Bridge.RequestMessage(0);
    std::memcpy(Msg->FData, Data, std::min(Size, size_t(Msg->FSize)));
    Bridge.RouteMessage(Share, Msg);
    Msg->Release();
    Pump(5);
    for (int I = 0; I < Bridge.ShareCount(); ++I)
        if (Bridge.GetShareBlockSize(I) != (I == 0 ? 2048 : I == 1 ? 4 : 52))
            std::abort();
    return 0;
}
