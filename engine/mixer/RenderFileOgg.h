#pragma once
// The master's Ogg Vorbis and FLAC files of an offline render, through the codec library:
// opened with the render's settings and the project's texts, fed float frames, closed at the end.
#include "platform/oggio/Oggio.h"

#include <cstdint>
#include <string>

struct TRenderProjectInfo;

enum : int32_t { RenderOggVorbis = 0, RenderOggFLAC = 1 };

// Vorbis: Quality is the bit rate in kbps. FLAC: Quality is the compression 0..1 (level / 8)
// and Bits 16 or 24 (anything else: 24). Null when the library is missing or the file cannot
// be opened.
TOggioHandle OpenRenderOggFile(const std::u16string& FileName, int32_t Container, int32_t SampleRate,
                               float Quality, int32_t Bits, const TRenderProjectInfo& Info);
