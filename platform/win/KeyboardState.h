#pragma once
// The key state GetKeyState reads (Keyboard.h), whole: by virtual key, bit 7 down and bit 0
// toggled. Replacing it makes the next key or click behave as if a modifier were held, as the
// on-screen modifier buttons do.
#include <array>
#include <cstdint>

constexpr uint16_t VK_PAUSE = 0x13;

void GetKeyboardState(std::array<uint8_t, 256>& State);
// Only the down and toggled bits are kept.
void SetKeyboardState(const std::array<uint8_t, 256>& State);
