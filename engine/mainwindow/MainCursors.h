#pragma once
// The main window's cursors 5 to 26, each a glyph of the cursor font; 0 in the table is a
// number left without a cursor.
#include <array>
#include <cstdint>

constexpr int32_t FirstMainCursor = 5;
constexpr std::array<char16_t, 22> MainCursorGlyphs{100, 101, 66, 97, 99, 102, 106, 75, 76, 0, 0,
                                                    98, 104, 84, 88, 76, 107, 97, 105, 89, 103, 119};
// Cursor 10 is drawn in this colour (TColor), the others in the default one.
constexpr int32_t OrangeCursor = 10;
constexpr int32_t OrangeCursorColor = int32_t(0xFF007BFF);

void CreateMainCursors();
