#pragma once
// Ogg Vorbis and FLAC files through the codec library, loaded as 32-bit float samples.
#include <cstdint>
#include <string>

#include "platform/oggio/Oggio.h"

class TWAVSample;

bool LoadOggioLibrary();
void UnloadOggioLibrary();

// 0 success, 1 library missing, 3 neither 1 nor 2 channels, 4 the library failed or no memory,
// else the library's own result.
int32_t LoadOggFile(const std::u16string& FileName, TWAVSample& Sample);
// 0 success, 5 any failure (the file is written beside the target and renamed over it when
// complete: a failed save leaves no new file and keeps an old one).
int32_t SaveSampleAsOggOrFLAC(TWAVSample& Sample, const std::u16string& FileName, float Quality);
int32_t SaveSampleAsFLAC(TWAVSample& Sample, const std::u16string& FileName, int32_t BitDepth,
                         float Quality);

bool OggSaveInit(const std::u16string& FileName, const TOggioSaveParams& Params, TOggioHandle& Handle);
bool OggSaveEncode(TOggioHandle Handle, const float* Frames, int32_t Count);
bool OggSaveFinish(TOggioHandle Handle);
