/*
 * Passes audio frames between two threads through a pair of buffers. Input appends to the
 * recording half under CS; GetOutput swaps the halves under the same lock, then moves the frames
 * into an output buffer and works out how many overlapping blocks start there. Frames not yet used
 * up by whole blocks stay in the output for the next call. After an overflow the counting starts
 * over. SetFormat and SetBlockLength end in Reset, which discards what waited.
 */
#include "engine/mixer/WAVMonitor.h"

#include <algorithm>
#include <cstring>
#include <new>

TWAVMonitor::TWAVMonitor()
    : RecWAVSample(std::make_unique<TWAVSample>()), FlushWAVSample(std::make_unique<TWAVSample>()),
      FOutWAVSample(std::make_unique<TWAVSample>())
{
    SetBlockLength(FBlockLength);
}

void TWAVMonitor::Reset()
{
    TPICriticalSectionLock Lock(CS);
    for (TWAVSample* Half : {RecWAVSample.get(), FlushWAVSample.get()})
        if (!Half->AllocWAVP(RecBufferMaxLength, false))
            throw std::bad_alloc();
    // What stays after the blocks handed out is shorter than a block; then come at most
    // RecBufferMaxLength frames. The output keeps that room and only its length changes.
    if (!FOutWAVSample->AllocWAVP(FBlockLength + RecBufferMaxLength, false))
        throw std::bad_alloc();
    FOutWAVSample->Length = 0;
    RecBufferLength = 0;
    RecBufferGoalLength = FBlockLength;
    Overflow = false;
    OutNumBlocks = 0;
}

void TWAVMonitor::SetFormat(TWAVNumChans NewNumChans, TWAVFormat NewFormat)
{
    for (TWAVSample* S : {RecWAVSample.get(), FlushWAVSample.get(), FOutWAVSample.get()}) {
        S->FreeWAVP(true);
        S->SetFormat(NewNumChans, NewFormat);
    }
    Reset();
}

void TWAVMonitor::SetBlockLength(int32_t Value)
{
    FBlockLength = Value;
    // Room for one block and two further hops while FOverflowCount is 3: by default 2 * 4096 +
    // 4096 = 12288 frames.
    RecBufferMaxLength = (FOverflowCount - 1) * FOverlapLength + FBlockLength;
    Reset();
}

void TWAVMonitor::SetOverlapLength(int32_t Value)
{
    FOverlapLength = std::min(Value, FBlockLength);
    SetBlockLength(FBlockLength);
}

bool TWAVMonitor::Input(const void* SourceBuffer, int32_t Length)
{
    TPICriticalSectionLock Lock(CS);
    const int32_t FrameBytes = RecWAVSample->GetBytesPerFrame();
    const auto* Source = static_cast<const uint8_t*>(SourceBuffer);
    uint8_t* Rec = RecWAVSample->WAVP;
    if (int64_t(RecBufferLength) + Length <= RecBufferMaxLength) {
        std::memcpy(Rec + size_t(RecBufferLength) * FrameBytes, Source, size_t(Length) * FrameBytes);
        RecBufferLength += Length;
    } else {
        // Keep only the newest RecBufferMaxLength frames of what waited and what came.
        const int32_t Keep = std::max(RecBufferMaxLength - Length, 0);
        // With room for 12288, 10000 waiting and 4096 arriving, Keep is 8192, so the first 1808
        // frames go. The ranges can overlap, hence memmove.
        std::memmove(Rec, Rec + size_t(RecBufferLength - Keep) * FrameBytes, size_t(Keep) * FrameBytes);
        const int32_t Taken = RecBufferMaxLength - Keep;
        std::memcpy(Rec + size_t(Keep) * FrameBytes, Source + size_t(Length - Taken) * FrameBytes,
                    size_t(Taken) * FrameBytes);
        RecBufferLength = RecBufferMaxLength;
        RecBufferGoalLength = FBlockLength;
        Overflow = true;
    }
    return RecBufferLength >= RecBufferGoalLength;
}

void TWAVMonitor::GetOutput()
{
    TWAVSample& Out = *FOutWAVSample;
    const int32_t FrameBytes = Out.GetBytesPerFrame();
    const int32_t Handed = std::min(OutNumBlocks * FOverlapLength, Out.Length);
    if (Handed > 0) {
        std::memmove(Out.WAVP, Out.WAVP + size_t(Handed) * FrameBytes, size_t(Out.Length - Handed) * FrameBytes);
        Out.Length -= Handed;
    }
    int32_t N;
    {
        TPICriticalSectionLock Lock(CS);
        // Frames were lost between the output's remainder and the new ones, so the remainder is
        // dropped rather than joined across the gap.
        if (Overflow) {
            Out.Length = 0;
            Overflow = false;
        }
        std::swap(RecWAVSample, FlushWAVSample);
        N = std::min(FlushWAVSample->Length, std::max(RecBufferLength, 0));
        const int32_t OutLength = Out.Length + N;
        const int32_t Whole = std::max(OutLength + FOverlapLength - FBlockLength, 0);
        OutNumBlocks = Whole / FOverlapLength;
        RecBufferLength = 0;
        // With 10000 frames, blocks of 4096 and a hop of 1024, Whole is 6928: six blocks, and 240
        // more frames complete the seventh.
        RecBufferGoalLength = FOverlapLength - Whole % FOverlapLength;
    }
    // The copy runs after the lock is released, so Input waits only for the swap and the
    // arithmetic.
    std::memcpy(Out.WAVP + size_t(Out.Length) * FrameBytes, FlushWAVSample->WAVP, size_t(N) * FrameBytes);
    Out.Length += N;
}
