#pragma once
// The tools menu's programs, shared with the family's other programs under the current user's
// "Software\Quorvane\Shared\Velvona tools".
#include <array>
#include <cstdint>
#include <string>

// Params bits.
constexpr int32_t tpPassDataFolder = 1;
constexpr int32_t tpPassChannelSample = 2;
constexpr int32_t tpStartWithProgram = 8;

struct TExternalTool {
    std::u16string Name, FileName;
    int32_t Params = 0;
};
constexpr size_t ExternalToolCount = 8;
using TExternalTools = std::array<TExternalTool, ExternalToolCount>;

TExternalTools ReadExternalTools();
// Every entry, the empty ones too.
void WriteExternalTools(const TExternalTools& Tools);
