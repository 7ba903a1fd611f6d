#pragma once
// The audio clipboard: a span of a sample goes on the clipboard as a WAV image in the system's
// wave format or, when the clipboard cannot take an image that large, into a file in the
// temporary folder whose name goes on the clipboard in a private format.
#include <cstdint>

#include "platform/win/WinTypes.h"

class TWAVSample;

// The private format of the file reference, registered as "Audio clipboard file". The reference
// is 268 bytes: 4 zero bytes, then the file's 8-bit zero-terminated path, then zeros.
UINT AudioClipboardFormat();

// Writer flags as for WriteWAVToStream. Failures of the fallback file are not reported: the
// clipboard then holds no audio.
void CopyWAVToClipboard(TWAVSample& Sample, int32_t x1, int32_t x2, uint32_t Flags);
// Loads the clipboard's audio into the sample; the result codes of WAV reading.
int32_t LoadWAVFromClipboard(TWAVSample& Sample);
