#pragma once
// Inside the window core: the frames between a proxy window and the process that published the
// window. A frame is a 32-bit little-endian body length, then the body; a whole frame is at most
// MaxFrameBytes. A request body starts with its kind: copy data (64-bit dwData, 32-bit cbData,
// the bytes), a registered message (16-bit name length in UTF-16 units, the name, 64-bit WParam
// and LParam) or a present; every field's length must agree with the body's. An answer's body is
// the 64-bit Result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wincore {

constexpr size_t FrameHeadBytes = 4;
constexpr size_t MaxFrameBytes = 64 * 1024;

struct TFrameRequest {
    enum TKind : uint8_t { CopyData = 1, Registered = 2, Present = 3 } Kind = Present;
    uint64_t DataId = 0;        // CopyData
    std::vector<uint8_t> Bytes; // CopyData
    std::u16string Name;        // Registered, never empty
    int64_t WParam = 0;         // Registered
    int64_t LParam = 0;
    bool operator==(const TFrameRequest&) const = default;
};

// The whole frame, head included; empty when it would be longer than MaxFrameBytes.
std::vector<uint8_t> EncodeRequest(const TFrameRequest& Request);
std::vector<uint8_t> EncodeAnswer(int64_t Result);
std::optional<TFrameRequest> DecodeRequest(const uint8_t* Body, size_t Size);
std::optional<int64_t> DecodeAnswer(const uint8_t* Body, size_t Size);

// Takes a stream's bytes as they come and cuts frames out of them. Never holds more than one
// frame: a head announcing more than MaxFrameBytes makes it bad at once.
class TFrameReader {
public:
    enum TState { NeedMore, Complete, Bad };
    // Consumes bytes up to the end of the current frame; Used says how many it took.
    TState Feed(const uint8_t* Data, size_t Size, size_t& Used);
    // The body of the complete frame; the next Feed starts a new frame.
    const std::vector<uint8_t>& Body() const { return FBody; }
    // Some bytes of a frame arrived, not all of it.
    bool InFrame() const { return FHeadHave > 0 && FState == NeedMore; }

private:
    uint8_t FHead[FrameHeadBytes] = {};
    size_t FHeadHave = 0;
    size_t FWant = 0;
    std::vector<uint8_t> FBody;
    TState FState = NeedMore;
};

} // namespace wincore
