// Frames come from other processes: the reader must cut them without crashing however the bytes
// are split, refuse whatever disagrees with its lengths, and every request it accepts must
// encode back to the very bytes it came from.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win/ByteOrder.h"
#include "platform/win/WindowFrames.h"

using namespace wincore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    // The first byte says how the rest arrives: in pieces of that many bytes (0: at once).
    const size_t Piece = Data[0] ? Data[0] : Size;
    const uint8_t* Bytes = Data + 1;
    const size_t Count = Size - 1;
    TFrameReader Reader;
    size_t At = 0, FrameStart = 0;
    while (At < Count) {
        const size_t Offer = std::min(Piece, Count - At);
        size_t Used = 0;
        const TFrameReader::TState State = Reader.Feed(Bytes + At, Offer, Used);
        if (Used > Offer)
            std::abort();
        At += Used;
        if (State == TFrameReader::Bad)
            break;
        if (State != TFrameReader::Complete)
            continue;
        const std::vector<uint8_t>& Body = Reader.Body();
        if (Body.size() + FrameHeadBytes > MaxFrameBytes || GetLE32(Bytes + FrameStart) != Body.size())
            std::abort();
        if (const auto Request = DecodeRequest(Body.data(), Body.size())) {
            const std::vector<uint8_t> Again = EncodeRequest(*Request);
            if (Again != std::vector<uint8_t>(Bytes + FrameStart, Bytes + At))
                std::abort();
        }
        DecodeAnswer(Body.data(), Body.size());
        FrameStart = At;
    }
    return 0;
}
