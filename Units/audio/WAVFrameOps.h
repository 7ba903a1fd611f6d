#pragma once
// Value-level loops of the sample object: conversions, channel changes, interleaving, peaks
// and the zero-crossing search. Counts are values unless a name says frames.
#include <cstdint>

void StereoToMono(const float* Source, float* Dest, int64_t Frames);
void MonoToStereo(const float* Source, float* Dest, int64_t Frames);
// Big-endian 16-bit values in the machine's order. A large block is written past the caches, as
// memcpy writes large copies: a long sample's values would push out all the loader's other data.
void BigEndianToInt16(const uint8_t* Source, int16_t* Dest, int64_t Count);
void MinMaxInt16(const int16_t* Data, int64_t Count, int16_t& Min, int16_t& Max);
void MinMaxFloat(const float* Data, int64_t Count, float& Min, float& Max);
// One channel of interleaved frames (Chans 1 or 2).
void MinMaxInt16Chan(const int16_t* Data, int64_t Frames, int Chans, int Chan, int16_t& Min, int16_t& Max);
void MinMaxFloatChan(const float* Data, int64_t Frames, int Chans, int Chan, float& Min, float& Max);
// The same for each run of BlockFrames frames (the last may be shorter), into Min[b] and Max[b]:
// one call for a whole display mipmap piece.
void MinMaxInt16ChanBlocks(const int16_t* Data, int64_t Frames, int Chans, int Chan, int64_t BlockFrames,
                           int16_t* Min, int16_t* Max);
void MinMaxFloatChanBlocks(const float* Data, int64_t Frames, int Chans, int Chan, int64_t BlockFrames,
                           float* Min, float* Max);
void InterleaveInt16(const int16_t* const* Sources, int Chans, int16_t* Dest, int64_t Frames);
void InterleaveFloat(const float* const* Sources, int Chans, float* Dest, int64_t Frames);
void DeinterleaveInt16(const int16_t* Source, int Chans, int16_t* const* Dests, int64_t Frames);
void DeinterleaveFloat(const float* Source, int Chans, float* const* Dests, int64_t Frames);
// Offset (Lowest..Highest frames from Frame) of the nearest frame where all channels change
// sign, else where one does, else of the quietest frame; magnitudes below 2^-14 count as zero.
int32_t FindZeroCross(const uint8_t* Frame, int Chans, bool IsFloat, int32_t Lowest, int32_t Highest);
