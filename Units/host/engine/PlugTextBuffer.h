#pragma once
// Texts the host writes into a plugin's 8-bit buffers: UTF-8, cut at a character boundary so
// that the plugin never reads half a character, always followed by a zero.
#include <cstddef>
#include <string_view>

// The file-name buffers of the contract hold 260 characters and the zero, the prompt's 255.
inline constexpr size_t FileNameTextCapacity = 260;
inline constexpr size_t PromptTextCapacity = 255;

// At most MaxBytes bytes of Text into Buffer, then a zero (Buffer holds MaxBytes + 1).
void CopyToPlugText(std::string_view Text, char* Buffer, size_t MaxBytes);
