/*
 * Decodes a preset into a parameter block, then applies it to a channel: synth first, filter knobs
 * and gate time next, and last the levels and times computed from them.
 */
#include "engine/channels/KV720Preset.h"

#include <fstream>
#include <iterator>

#include "engine/channels/Channel.h"
#include "engine/channels/SampleLinks.h"
#include "platform/win/CodePage.h"

bool ReadKV720Preset(const uint8_t* Data, size_t Size, TKV720Params& Params)
{
    if (Size < KV720PresetSize)
        return false;
    TKV720 Synth;
    // The size check covers the two trailing bytes, but only the block before them is decoded.
    Synth.ReadParams(Data, KV720ParamsSize);
    Params = Synth;
    return true;
}

bool LoadKV720State(TChannel& Channel, const std::u16string& FileName, TSampleLinks& Links)
{
    std::ifstream F(Utf16ToUtf8(FileName), std::ios::binary);
    std::vector<uint8_t> Bytes(KV720PresetSize);
    if (!F.read(reinterpret_cast<char*>(Bytes.data()), std::streamsize(Bytes.size())))
        return false;
    TKV720Params Params;
    if (!ReadKV720Preset(Bytes.data(), Bytes.size(), Params))
        return false;
    if (Channel.KV720)
        Channel.KV720->Reset();
    Links.SetBassSynthParams(Channel, Params);
    Channel.IntLevels.FCut = Params.OldFCut * 2;
    // Resonance is stored the other way round: 0 gives 256, 100 gives 56.
    Channel.IntLevels.FRes = 256 - Params.OldFRes * 2;
    Channel.GateTime = Links.TimeToLogKnob(Params.ADec * 48 / 256);
    Channel.UpdateLevels_Filter();
    Channel.UpdateTimes();
    return true;
}
