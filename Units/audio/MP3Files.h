#pragma once
// Loading MP3 files through the compressed-format decoder and saving them through the MP3
// encoder library, with their ID3 tags.
#include <cstdint>
#include <string>
#include <vector>

class TWAVSample;
class TID3v2;

// 0 success, 1 no MPEG audio found, 2 the file could not be read, 3 decoding failed or gave
// no audio. The encoder's delay and padding are left out, as the stream's info frame gives them.
int32_t LoadMP3File(const std::u16string& FileName, TWAVSample& Sample);
// 0 success, 3 more than 2 channels, 5 the encoder is unavailable, refuses the settings or
// fails, or the file could not be written (an old file of that name is then kept). Tag:
// written in front when given, else one is made from the sample. No VBR header is written,
// so decoders play the encoder's delay and padding.
int32_t SaveSampleAsMP3(TWAVSample& Sample, const std::u16string& FileName, int32_t BitRate,
                        TID3v2* Tag = nullptr);
int32_t SaveSampleAsMP3(TWAVSample& Sample, const std::u16string& FileName, int32_t BitRate,
                        int32_t MaxBitRate, TID3v2* Tag);
bool LoadLameEncoder();

// The encoder's 331-byte settings record.
std::vector<uint8_t> MakeLameConfig(double SampleRate, int32_t NumChans, int32_t BitRate,
                                    int32_t MaxBitRate);
