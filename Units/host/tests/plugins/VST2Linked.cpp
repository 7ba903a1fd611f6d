// A VST2 effect with eight parameters whose first moves others: setting parameter 0 to V sets
// parameter 3 to V / 2 and parameter 7 to V / 4 and tells the host of 3, 7 and 3 again, from
// inside the call. Audio passes through.
#include "VST2TestPlug.h"

namespace {

class TLinked : public TVST2TestPlug {
public:
    explicit TLinked(audioMasterCallback SetHost) : TVST2TestPlug(SetHost, 0, 8, 2, 0x544C6E6B)
    {
        Effect.setParameter = &SetLinked;
    }

private:
    static void SetLinked(AEffect* E, int32_t Index, float Value)
    {
        auto* Self = static_cast<TLinked*>(E->vObject);
        if (Index < 0 || Index >= E->numParams)
            return;
        Self->Params[size_t(Index)] = Value;
        if (Index != 0)
            return;
        Self->Params[3] = Value / 2;
        Self->Params[7] = Value / 4;
        for (const int32_t Moved : {3, 7, 3})
            Self->Host(E, audioMasterAutomate, Moved, 0, nullptr, Self->Params[size_t(Moved)]);
    }
};

} // namespace

VN_EXPORT_VST2_PLUG(TLinked)
