#pragma once
// The universal SysEx messages the program answers: the identity request and the machine
// control commands. Negative results are malformed or unknown messages, which are ignored.
#include <cstdint>
#include <vector>

constexpr int32_t SysExIdentityRequest = 0x80;
constexpr int32_t SysExNotUniversal = -1;
constexpr int32_t SysExNotMMC = -3;
constexpr int32_t SysExUnknownCommand = -4;

int32_t DecodeUniversalSysEx(const std::vector<uint8_t>& SysEx, int32_t& DeviceID, int32_t& Value);
