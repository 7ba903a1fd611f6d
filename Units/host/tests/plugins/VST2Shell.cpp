// A VST2 shell of three sub-plugins. The host names the one it wants through
// audioMasterCurrentId while the entry point runs; the effect then carries that ID.
#include "VST2TestPlug.h"

namespace {

struct TSubPlug {
    int32_t ID;
    const char* Name;
};
constexpr TSubPlug SubPlugs[] = {{0x53684131, "Shell Alpha"}, {0x53684232, "Shell Beta"}, {0x53684333, "Shell Gamma"}};

class TShell : public TVST2TestPlug {
public:
    explicit TShell(audioMasterCallback SetHost)
        : TVST2TestPlug(SetHost, 0, 0, 2, int32_t(SetHost(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0)))
    {
        if (Effect.uniqueID == 0)
            Effect.uniqueID = 0x5368656C;
    }

protected:
    intptr_t Dispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt) override
    {
        switch (Opcode) {
        case effGetPlugCategory: return kPlugCategShell;
        case effShellGetNextPlugin:
            if (Next >= std::size(SubPlugs)) {
                static_cast<char*>(Ptr)[0] = 0;
                return 0;
            }
            Copy(Ptr, SubPlugs[Next].Name);
            return SubPlugs[Next++].ID;
        default: return TVST2TestPlug::Dispatch(Opcode, Index, Value, Ptr, Opt);
        }
    }

private:
    size_t Next = 0;
};

} // namespace

VN_EXPORT_VST2_PLUG(TShell)
