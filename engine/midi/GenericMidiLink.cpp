/*
 * Packs port, channel and control into one sortable 64-bit id and takes it apart again, also for
 * negative ports. The link itself keeps its window name in two spellings, compares itself with
 * others and gives up its formula share when destroyed.
 */
#include "engine/midi/GenericMidiLink.h"

#include "engine/midi/LinkFormulas.h"
#include "platform/vcl/SysUtils.h"

namespace {
// Equals 64 * 65536: 16 bits for the control, 6 for the channel, and port + 1 above them.
constexpr int64_t GenericPortUnit = 4194304;

// Floor division, so that negative ports decode as they were built.
int64_t GenericPortPart(TGenericLinkID ID)
{
    // Port -1000 has part -999; plain division would round toward zero and, with channel 2, give
    // -998 and so port -999.
    return ID >= 0 ? ID / GenericPortUnit : -((-ID + GenericPortUnit - 1) / GenericPortUnit);
}
} // namespace

TGenericLinkID MakeGenericLinkID(int32_t Port, int32_t Channel, int32_t Control)
{
    // Port 0, channel 2, control 7 gives 7 + 131072 + 4194304 = 4325383.
    return int64_t(Control) + int64_t(Channel) * 65536 + (int64_t(Port) + 1) * GenericPortUnit;
}

int32_t GenericLinkPort(TGenericLinkID ID) { return int32_t(GenericPortPart(ID) - 1); }

int32_t GenericLinkChannel(TGenericLinkID ID)
{
    return int32_t((ID - GenericPortPart(ID) * GenericPortUnit) >> 16);
}

int32_t GenericLinkControl(TGenericLinkID ID) { return int32_t(ID & 0xFFFF); }

TGenericMidiLink::~TGenericMidiLink() { ReleaseLinkFormula(MapFormulaEval); }

void TGenericMidiLink::SetWindowName(const std::u16string& Value)
{
    FWindowName = Value;
    // Kept in step here because FindLinkForID compares only this spelling.
    WindowNameLower = LowerCase(Value);
}

bool TGenericMidiLink::SameAs(const TGenericMidiLink& Other) const
{
    // The negations compare only whether both links have a formula; smoothing is not compared.
    if (Kind != Other.Kind || ID != Other.ID || WindowNameLower != Other.WindowNameLower ||
        WindowParameter != Other.WindowParameter || WindowIdentifier != Other.WindowIdentifier ||
        CtrlType != Other.CtrlType || !MapFormulaEval != !Other.MapFormulaEval)
        return false;
    return !MapFormulaEval || SameText(MapFormulaEval->Text(), Other.MapFormulaEval->Text());
}
