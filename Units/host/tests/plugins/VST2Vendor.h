#pragma once
// The vendor-specific calls the VST2 test effect answers, shared with its tests: it keeps Value
// 32-bit values from Ptr, gives them back into Ptr, and moves parameter 1 to 0.5 itself, then
// tells the host its display changed; the variant with an editor asks the host to size its
// editor to (Value >> 16) by (Value & 0xFFFF).
#include <cstdint>

constexpr int32_t TestVendorKeepValues = 0x75920002;
constexpr int32_t TestVendorGiveValues = 0x75920001;
constexpr int32_t TestVendorMoveParam = 0x54456362;
constexpr int32_t TestVendorResizeEditor = 0x54456372;
