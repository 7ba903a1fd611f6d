#pragma once
// Hooks of the sample edits (the edits themselves are members of TWAVSample).
#include <cstdint>

class TWAVSample;

// The audio clipboard installs this: DeleteFromTo with Copy puts the span on the clipboard.
extern void (*WAVCopyToClipboardHook)(TWAVSample& Sample, int32_t x1, int32_t x2);
