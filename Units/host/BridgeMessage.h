#pragma once
// The bridge's messages. The header is a wire format shared by builds of either bitness: 52 bytes,
// little-endian, no padding, read and written field by field; the payload follows it.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace BridgeHeader {
constexpr int64_t CommandAt = 0;
constexpr int64_t IDAt = 4;
constexpr int64_t FlagsAt = 8;
constexpr int64_t ParamsAt = 12;
constexpr int64_t DataSizeAt = 44;
constexpr int64_t Size = 52;
constexpr int64_t ParamAt(int I) { return ParamsAt + 8 * I; }
} // namespace BridgeHeader

constexpr uint32_t bmfWantReply = 1;
constexpr uint32_t bmfGUIThread = 2;

constexpr uint32_t bcConnected = 0x100;
constexpr uint32_t bcConnectionAccepted = 0x101;
constexpr uint32_t bcClosed = 0x102;
constexpr uint32_t bcPing = 0x103;
constexpr uint32_t bcResizeShare = 0x104;
constexpr uint32_t bcReply = 0x200;

// Longest text AsString writes and reads, in UTF-16 units without the zero.
constexpr size_t BridgeStringWriteMax = 997;
constexpr size_t BridgeStringReadMax = 996;

class TBridgeMessageShare;

// Pooled and reference-counted: the last Release hands it back to its share's pool.
class TBridgeMessage {
public:
    TBridgeMessage(TBridgeMessageShare* SetOwner, int64_t SetSize);
    TBridgeMessage(const TBridgeMessage&) = delete;
    TBridgeMessage& operator=(const TBridgeMessage&) = delete;

    uint32_t Command() const { return Get32(BridgeHeader::CommandAt); }
    void SetCommand(uint32_t Value) { Put32(BridgeHeader::CommandAt, Value); }
    uint32_t ID() const { return Get32(BridgeHeader::IDAt); }
    void SetID(uint32_t Value) { Put32(BridgeHeader::IDAt, Value); }
    uint32_t Flags() const { return Get32(BridgeHeader::FlagsAt); }
    void SetFlags(uint32_t Value) { Put32(BridgeHeader::FlagsAt, Value); }
    int64_t Param(int I) const { return int64_t(Get64(BridgeHeader::ParamAt(I))); }
    void SetParam(int I, int64_t Value) { Put64(BridgeHeader::ParamAt(I), uint64_t(Value)); }
    int64_t DataSize() const { return int64_t(Get64(BridgeHeader::DataSizeAt)); }

    void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    void ClearHeader();
    // Command Reply without bmfWantReply; ID, parameters and payload stay.
    void TurnIntoReply();
    // The other message's bytes, as many as both buffers hold.
    void CopyFrom(const TBridgeMessage& Other);

    // UTF-16 with a terminating zero, bounded by the payload.
    std::u16string AsString() const;
    void SetAsString(const std::u16string& Value);

    int64_t PayloadSize() const { return FSize - BridgeHeader::Size; }

    uint8_t* FData;
    uint8_t* FDataPtr;
    const int64_t FSize;
    std::atomic<int32_t> RefCount{1};
    TBridgeMessageShare* const Owner;

private:
    uint32_t Get32(int64_t At) const;
    uint64_t Get64(int64_t At) const;
    void Put32(int64_t At, uint32_t Value);
    void Put64(int64_t At, uint64_t Value);
    std::vector<uint8_t> FBuffer;
};
