#pragma once
// The computer keyboard as the engine's piano: its option, and the key messages (their data
// word) handed to the note router. Nothing without the engine. GUI thread.
#include <cstdint>

bool TypingKeyboardOn();
// True when the key belongs to the layout (the caller swallows it).
bool TypingKeyDown(uint32_t KeyData);
// True when a note ended.
bool TypingKeyUp(uint32_t KeyData);
