/*
 * Passes typed keys to the engine's note input; without an engine the option reads as off and both
 * key calls return false, so no key is claimed.
 */
#include "engine/mainwindow/TypingKeyboard.h"

#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"

bool TypingKeyboardOn() { return EngineObjects && EngineObjects->Transport().TypingKeyboardToMIDI; }

bool TypingKeyDown(uint32_t KeyData) { return EngineObjects && EngineObjects->NoteInput().Typed().TypedKeyDown(KeyData); }

bool TypingKeyUp(uint32_t KeyData) { return EngineObjects && EngineObjects->NoteInput().Typed().TypedKeyUp(KeyData); }
