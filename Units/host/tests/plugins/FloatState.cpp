// A plugin whose library initialiser and constructor load other x87 and SSE control words
// (round toward zero, no flush-to-zero); Dispatcher 100 answers the SSE word its constructor
// left loaded.
#include "TestPlug.h"

namespace {

constexpr uint32_t ForeignMXCSR = 0x7F80;
constexpr uint16_t ForeignFPUControlWord = 0x0C7F;

void LoadForeignFloatState()
{
    uint32_t MXCSR = ForeignMXCSR;
    uint16_t CW = ForeignFPUControlWord;
    asm volatile("ldmxcsr %0" : : "m"(MXCSR));
    asm volatile("fldcw %0" : : "m"(CW));
}

__attribute__((constructor)) void OnLibraryLoad() { LoadForeignFloatState(); }

} // namespace

class TFloatStatePlug : public TTestPlug {
public:
    TFloatStatePlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, 0)
    {
        LoadForeignFloatState();
        asm volatile("stmxcsr %0" : "=m"(FLoaded));
    }
    intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t Value) override
    {
        return ID == 100 ? intptr_t(FLoaded) : TTestPlug::Dispatcher(ID, Index, Value);
    }
private:
    uint32_t FLoaded = 0;
};

VN_EXPORT_TEST_PLUG(TFloatStatePlug)
