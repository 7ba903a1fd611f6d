// VST2 plugins that fail on purpose, each chosen by its file: PLUG_CRASH_ON_LOAD segfaults in
// its entry point, PLUG_HANG_ON_LOAD never returns from it. The plain one passes its input
// through until parameter 0 names a fault for processReplacing: FaultCrash segfaults,
// FaultHang spins forever, FaultSleep sleeps parameter 1 × 1000 ms per call, FaultThrow throws.
#include <sys/mman.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "VST2TestPlug.h"
#include "VST2Faults.h"

namespace {

// A store to a page that may not be touched: a real fault, which no sanitizer reports first.
[[maybe_unused]] void Crash()
{
    void* Page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(Page) = 1;
}

[[maybe_unused]] void Spin()
{
    for (volatile bool Forever = true; Forever;) {
    }
}

class TFaults : public TVST2TestPlug {
public:
    explicit TFaults(audioMasterCallback SetHost) : TVST2TestPlug(SetHost, 0, 2, 2, 0x54466C74) {}

protected:
    void Render(float** Inputs, float** Outputs, int32_t Frames) override
    {
        switch (FaultOf(Params[0])) {
        case FaultCrash: Crash(); break;
        case FaultHang: Spin(); break;
        case FaultThrow: throw std::runtime_error("refuses to process");
        case FaultSleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(std::lround(Params[1] * 1000.0f)));
            break;
        default: break;
        }
        TVST2TestPlug::Render(Inputs, Outputs, Frames);
    }
};

} // namespace

VN_VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback Host)
{
#if defined(PLUG_CRASH_ON_LOAD)
    Crash();
#elif defined(PLUG_HANG_ON_LOAD)
    Spin();
#endif
    return &(new TFaults(Host))->Effect;
}
