/*
 * Delays stereo frames through zero-filled rings where one position both reads and writes: the
 * stored frame leaves as the new one takes its slot, so the delay equals the ring's length. A byte
 * ring without a length leaves its input unchanged.
 */
#include "Units/audio/DelayLine.h"

#include <algorithm>
#include <cstring>

void TBaseDelayLine::SetBufferLength(int32_t Length)
{
    BufferSize = std::max(Length, 0) * FrameSize;
    FStorage.assign(static_cast<size_t>(BufferSize), 0);
    FStorage.shrink_to_fit();
    Buffer = BufferSize > 0 ? FStorage.data() : nullptr;
    ClearBuffer();
    ReadP = Buffer;
    WriteP = Buffer ? Buffer + FrameSize : nullptr;
    EndP = Buffer ? Buffer + BufferSize : nullptr;
}

void TBaseDelayLine::ClearBuffer()
{
    if (BufferSize > 0)
        std::memset(Buffer, 0, static_cast<size_t>(BufferSize));
}

void TBasicDelay_32FS::Process_Normal(float* SourceBuffer, int32_t Length)
{
    if (BufferSize == 0 || Length <= 0)
        return;
    auto* Src = reinterpret_cast<uint8_t*>(SourceBuffer);
    int64_t Left = Length;
    // Swap in runs up to the ring's end: the source gets the stored frames, the ring the new ones.
    while (Left > 0) {
        // Run is at least 1 because ReadP wraps on reaching EndP: a 4-frame ring standing at frame
        // 3 takes 6 frames as runs of 1, 4 and 1.
        const int64_t Run = std::min<int64_t>(Left, (EndP - ReadP) / 8);
        for (int64_t I = 0; I < Run; ++I) {
            uint64_t Stored, Incoming;
            std::memcpy(&Stored, ReadP + I * 8, 8);
            std::memcpy(&Incoming, Src + I * 8, 8);
            std::memcpy(ReadP + I * 8, &Incoming, 8);
            std::memcpy(Src + I * 8, &Stored, 8);
        }
        Src += Run * 8;
        ReadP += Run * 8;
        Left -= Run;
        if (ReadP == EndP)
            ReadP = Buffer;
    }
}

// SetDelay 10 makes 9 slots, so an input reaches LastOutput on the ninth Tick after its own; 2 or
// less still leaves one slot.
TDelayLine::TDelayLine(int32_t SetDelay)
    : Delay(std::max(SetDelay - 1, 1)), InputT(static_cast<size_t>(Delay))
{
}
