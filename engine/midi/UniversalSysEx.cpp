/*
 * Classifies a complete SysEx message by its second byte, then by its sub-ids, and returns a
 * command code or a negative result. The framing check comes first, because the command decoder
 * indexes the bytes without testing the length.
 */
#include "engine/midi/UniversalSysEx.h"

namespace {

int32_t DecodeMMCCommand(const std::vector<uint8_t>& SysEx)
{
    const uint8_t Command = SysEx[4];
    switch (Command) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
    case 0x09: case 0x0A: case 0x0F: case 0x40:
        return Command;
    case 0x08: // record pause carries its own data
        return SysEx.size() >= 9 ? Command : SysExNotMMC;
    case 0x44: // locate: the time field's length and sub-command
        // Thirteen bytes are the seven up to the sub-command, five of time and the closing 0xF7.
        return SysEx.size() == 13 && SysEx[5] == 0x06 && SysEx[6] == 0x01 ? Command : SysExNotMMC;
    default:
        return SysExUnknownCommand;
    }
}

} // namespace

int32_t DecodeUniversalSysEx(const std::vector<uint8_t>& SysEx, int32_t& DeviceID, int32_t& Value)
{
    Value = 0;
    DeviceID = 0x7F;
    // Six bytes at least keep SysEx[4] in front of the end byte.
    if (SysEx.size() < 6 || SysEx.front() != 0xF0 || SysEx.back() != 0xF7)
        return SysExNotUniversal;
    switch (SysEx[1]) {
    case 0x7E:
        DeviceID = SysEx[2];
        return SysEx[3] == 0x06 && SysEx[4] == 0x01 ? SysExIdentityRequest : SysExNotUniversal;
    case 0x7F:
        DeviceID = SysEx[2];
        return SysEx[3] == 0x06 ? DecodeMMCCommand(SysEx) : SysExNotMMC;
    default:
        return SysExNotUniversal;
    }
}
