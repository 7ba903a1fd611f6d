#pragma once
// What the probe program answers its scanner through its result pipe: the probe's success, its
// log lines and its results, field by field. The scanner reads it as outside input: a count,
// length or value out of range, a short answer or bytes after its end make it invalid.
#include <string>
#include <string_view>
#include <vector>

#include "Units/host/PluginScanResult.h"

struct TProbeAnswer {
    bool Ok = false;
    std::vector<std::u16string> Log;
    std::vector<TPluginScanResult> Results;
};

constexpr size_t MaxProbeAnswerBytes = 1 << 20;

std::string EncodeProbeAnswer(const TProbeAnswer& Answer);
// The results are made anew for FileName (BaseClass 0 for a VST2 file, 8 for a VST3 one); of
// the child's results only their fields are taken, never a file name. False leaves Out empty.
bool DecodeProbeAnswer(std::string_view Bytes, const std::u16string& FileName, int32_t BaseClass, TProbeAnswer& Out);
