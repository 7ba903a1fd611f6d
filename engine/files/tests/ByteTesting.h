#pragma once
// Bytes for the file tests: what a memory stream holds, and blocks joined in order.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/vcl/Classes.h"

inline std::vector<uint8_t> StreamBytes(TMemoryStream& S)
{
    const auto* P = static_cast<const uint8_t*>(S.Memory());
    return {P, P + S.GetSize()};
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> Parts)
{
    std::vector<uint8_t> All;
    for (const auto& P : Parts)
        All.insert(All.end(), P.begin(), P.end());
    return All;
}
