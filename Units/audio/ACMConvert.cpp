// Conversion through the compression manager in 64 KB source blocks, and the loop hints that
// an Ogg Vorbis encoder receives before it starts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/Rounding.h"
#include "platform/acm/ACM.h"
#include "platform/win/ByteOrder.h"

namespace {

constexpr uint32_t BlockBytes = 65536;

// A malloc block that grows by doubling, handed to the caller at the end.
struct TGrowingOutput {
    // Owned by this object until the pointer is taken and set to null; otherwise the destructor
    // frees it on every way out.
    uint8_t* Data = nullptr;
    size_t Size = 0, Capacity = 0;
    ~TGrowingOutput() { std::free(Data); }
    bool Append(const uint8_t* p, size_t n) {
        if (Size + n > Capacity) {
            // The first small append reserves 65536 bytes, the next growth 196608. Size + n wins
            // when one append is larger than that step.
            const size_t NewCapacity = std::max(Size + n, Capacity * 2 + 65536);
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // allocated; Data still refers to it and the destructor can free it.
            auto* Grown = static_cast<uint8_t*>(std::realloc(Data, NewCapacity));
            if (!Grown)
                return false;
            Data = Grown;
            Capacity = NewCapacity;
        }
        if (n > 0)
            std::memcpy(Data + Size, p, n);
        Size += n;
        return true;
    }
};

void SendLoopHints(HACMSTREAM Stream, const TWAVSample& Sample, double Rate) {
    for (const TACMLoopSegment& s : ACMLoopSegments(Sample, Rate)) {
        // Seven little-endian 32-bit fields: the record's own size, the stream handle as low and
        // high half, then start, length, lead-in and lead-out in sample frames.
        uint8_t Record[28];
        PutLE32(Record, 28);
        const uint64_t Handle = reinterpret_cast<uintptr_t>(Stream);
        PutLE32(Record + 4, uint32_t(Handle));
        PutLE32(Record + 8, uint32_t(Handle >> 32));
        PutLE32(Record + 12, uint32_t(s.Start));
        PutLE32(Record + 16, uint32_t(s.Length));
        PutLE32(Record + 20, uint32_t(s.LeadIn));
        PutLE32(Record + 24, uint32_t(s.LeadOut));
        // The result is not looked at, so a driver that refuses a hint does not stop the
        // conversion.
        acmStreamMessage(Stream, ACMDM_USER + 1, reinterpret_cast<intptr_t>(Record), 0);
    }
}

// Runs the blocks through an open stream; 0 or a failure code.
int32_t RunStream(HACMSTREAM Stream, const uint8_t* Source, uint32_t Count, TGrowingOutput& Out,
                  uint64_t Limit) {
    // Asks how much output a full source block can produce; one destination buffer of that size
    // then serves every step.
    uint32_t DestRoom = 0;
    if (acmStreamSize(Stream, BlockBytes, DestRoom, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
        return 2;
    auto* SourceBuffer = static_cast<uint8_t*>(std::malloc(BlockBytes));
    auto* DestBuffer = static_cast<uint8_t*>(std::malloc(DestRoom));
    ACMSTREAMHEADER Header;
    Header.pbSrc = SourceBuffer;
    Header.pbDst = DestBuffer;
    Header.cbDstLength = DestRoom;
    // A failure in the setup below skips the loop through its Result == 0 test and still reaches
    // the shared cleanup at the end.
    int32_t Result = 0;
    if (!SourceBuffer || !DestBuffer)
        Result = 2;
    else if (acmStreamPrepareHeader(Stream, Header, 0) != MMSYSERR_NOERROR)
        Result = 3;
    // Bytes a step leaves (a partial block) start the next one.
    uint64_t Taken = 0;
    bool Ended = false;
    // The limit is tested between steps, so the output may pass it by part of one step. Stopping
    // there is a success with shortened output, not an error.
    for (bool First = true; Result == 0 && Out.Size <= Limit; First = false) {
        // With Count = 100000 the first step offers 65536 bytes. If the codec uses 65000, the
        // second offers the remaining 35000 and sets Ended. Later steps offer 0 bytes and only
        // drain what the codec still holds.
        const uint32_t n = Ended ? 0 : uint32_t(std::min<uint64_t>(BlockBytes, Count - Taken));
        std::memcpy(SourceBuffer, Source + Taken, n);
        Header.cbSrcLength = n;
        uint32_t Flags = ACM_STREAMCONVERTF_END;
        if (!Ended) {
            Ended = Count - Taken <= BlockBytes;
            // START goes with the first step only. BLOCKALIGN lets the codec leave a partial block
            // unused, and END on the last data asks for everything that remains. A source that
            // fits one block gets START and END together.
            Flags = (First ? ACM_STREAMCONVERTF_START : 0) |
                    (Ended ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN);
        }
        if (acmStreamConvert(Stream, Header, Flags) != MMSYSERR_NOERROR || !Out.Append(DestBuffer, Header.cbDstLengthUsed)) {
            Result = 4;
            break;
        }
        // Draining is finished once a step without input also gives no output.
        if (n == 0 && Header.cbDstLengthUsed == 0)
            break;
        // A step that takes nothing would repeat for ever: the codec's block exceeds ours.
        if (!Ended && Header.cbSrcLengthUsed == 0) {
            Result = 4;
            break;
        }
        // The last block counts as taken in full, which keeps Count - Taken at zero while
        // draining.
        Taken += Ended ? n : Header.cbSrcLengthUsed;
        ReportThreadProgress(nullptr, int64_t(Taken), Count);
    }
    // Unpreparing has to come before the buffers are freed, and only a header that was really
    // prepared may be unprepared.
    if (Header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)
        acmStreamUnprepareHeader(Stream, Header, 0);
    std::free(SourceBuffer);
    std::free(DestBuffer);
    return Result;
}

} // namespace

bool IsVorbisACMTag(uint16_t Tag) {
    return Tag == 0x674F || Tag == 0x6750 || Tag == 0x6751 || Tag == 0x676F || Tag == 0x6770 || Tag == 0x6771;
}

// Builds a span around each loop and region boundary, then sorts and merges them, so the segments
// returned are in rising order and neither overlap nor touch. The lead-in and lead-out are the
// margins outside the protected part.
std::vector<TACMLoopSegment> ACMLoopSegments(const TWAVSample& Sample, double Rate) {
    // Segments as [Start, End) with the protected span [Kept, KeptEnd) inside.
    struct TSpan { int64_t Start, End, Kept, KeptEnd; };
    std::vector<TSpan> Spans;
    const int64_t Length = Sample.Length;
    auto Add = [&](int64_t Start, int64_t Size, int64_t Margin) {
        TSpan s{Start, Start + Size, Start + Margin, Start + Size - Margin};
        // A span that reaches the sample's beginning or end is cut there and loses that margin.
        // One that lies wholly outside ends up empty or reversed and is dropped below.
        if (s.Start <= 0)
            s.Start = s.Kept = 0;
        if (s.End >= Length)
            s.End = s.KeptEnd = Length;
        if (s.End > s.Start)
            Spans.push_back(s);
    };
    auto AddRegion = [&](const TWAVRegion& r, bool IsLoop) {
        if (r.SampleStart < 0)
            return;
        // At 48000 Hz a loop has Margin 720 and Hold 2400. A start at 10000 gives the span 9280 to
        // 13120 with 10000 to 12400 protected; an end at 50000 gives 46880 to 50720 with 47600 to
        // 50000 protected. The hold thus lies inside the loop on both sides. Other regions protect
        // just the boundary itself, with 240 samples around it.
        const int64_t Margin = Round(Rate * (IsLoop ? 0.015 : 0.005));
        const int64_t Hold = IsLoop ? Round(Rate * 0.05) : 0;
        Add(r.SampleStart - Margin, Hold + 2 * Margin, Margin);
        // An end equal to MaxInt adds no span.
        if (r.SampleEnd != MaxInt)
            Add(int64_t(r.SampleEnd) - Margin - Hold, Hold + 2 * Margin, Margin);
    };
    AddRegion(Sample.LoopRegion, true);
    for (const TWAVRegion& r : Sample.Regions)
        AddRegion(r, false);

    // The merge below compares a span only with those after it, so it depends on this order.
    std::sort(Spans.begin(), Spans.end(), [](const TSpan& a, const TSpan& b) { return a.Start < b.Start; });
    std::vector<TACMLoopSegment> Segments;
    for (size_t i = 0; i < Spans.size();) {
        TSpan m = Spans[i++];
        for (; i < Spans.size() && Spans[i].Start <= m.End; ++i) { // overlapping or touching
            // Joining 9280 to 13120 (protected 10000 to 12400) with a region boundary at 13200,
            // span 12960 to 13440, gives start 9280, length 4160, lead-in 720 and lead-out 240.
            m.End = std::max(m.End, Spans[i].End);
            m.Kept = std::min(m.Kept, Spans[i].Kept);
            m.KeptEnd = std::max(m.KeptEnd, Spans[i].KeptEnd);
        }
        Segments.push_back({m.Start, m.End - m.Start, std::max<int64_t>(m.Kept - m.Start, 0),
                            std::max<int64_t>(m.End - m.KeptEnd, 0)});
    }
    return Segments;
}

// Returns 0, or 1 when the stream does not open, 2 for a failed size query or buffer allocation, 3
// for a failed prepare and 4 for a failed conversion, output growth or size check. Output stays
// null and OutputSize 0 on failure; on success the caller owns the malloc block and releases it
// with free.
int32_t ACMConvert(const uint8_t* Source, uint32_t Count, uint8_t*& Output, uint32_t& OutputSize,
                   const TWaveFormatBytes& SourceFormat, const TWaveFormatBytes& DestFormat,
                   TWAVSample* Sample, HACMDRIVER Driver) {
    Output = nullptr;
    OutputSize = 0;
    HACMSTREAM Stream = nullptr;
    if (acmStreamOpen(&Stream, Driver, SourceFormat, DestFormat, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR)
        return 1;
    const TWaveFormatExtensible S = WaveFormatFromBytes(SourceFormat.data(), SourceFormat.size());
    const TWaveFormatExtensible D = WaveFormatFromBytes(DestFormat.data(), DestFormat.size());
    // The bytes of MaxLoadSeconds of output; checked between blocks.
    uint64_t Limit = UINT32_MAX;
    // 10 seconds at 44100 Hz with 4-byte blocks allow 1764000 bytes. Zero seconds means no time
    // limit, and a block size of 0 counts as 1.
    if (MaxLoadSeconds != 0)
        Limit = uint64_t(std::max<int64_t>(Round(double(MaxLoadSeconds) * D.WaveFormatEx.nSamplesPerSec), 0)) *
                std::max<uint16_t>(D.WaveFormatEx.nBlockAlign, 1);
    // The hints have to arrive before the first block is converted. Their positions are source
    // samples, hence the source rate.
    if (Sample && IsVorbisACMTag(D.WaveFormatEx.wFormatTag))
        SendLoopHints(Stream, *Sample, S.WaveFormatEx.nSamplesPerSec);
    TGrowingOutput Out;
    int32_t Result = RunStream(Stream, Source, Count, Out, Limit);
    acmStreamClose(Stream, 0);
    // The size is returned in 32 bits, and the limit above can be larger than that.
    if (Result == 0 && Out.Size > UINT32_MAX)
        Result = 4;
    if (Result == 0) {
        OutputSize = uint32_t(Out.Size);
        // An empty result still gets a block, so that a successful call with size 0 need not look
        // like a failure.
        Output = Out.Data ? Out.Data : static_cast<uint8_t*>(std::malloc(1));
        // Ends the ownership of Out, whose destructor would otherwise free the block just handed
        // over.
        Out.Data = nullptr;
    }
    return Result;
}
