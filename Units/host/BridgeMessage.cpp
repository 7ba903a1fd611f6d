/*
 * Keeps a message in one buffer, the header followed by the payload, and reads or writes header
 * fields by offset. A message starts with one reference; the last Release gives it to its owner's
 * pool, or deletes it when it has no owner. Text travels in the payload as zero-terminated UTF-16.
 */
#include "Units/host/BridgeMessage.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Units/host/BridgeShares.h"

// SetSize includes the header, so anything below 52 is raised to 52 and leaves an empty payload.
TBridgeMessage::TBridgeMessage(TBridgeMessageShare* SetOwner, int64_t SetSize)
    : FSize(std::max<int64_t>(SetSize, BridgeHeader::Size)), Owner(SetOwner), FBuffer(size_t(FSize))
{
    FData = FBuffer.data();
    FDataPtr = FData + BridgeHeader::Size;
}

void TBridgeMessage::Release()
{
    if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (Owner)
            Owner->ReleaseMessage(this);
        else
            delete this;
    }
}

void TBridgeMessage::ClearHeader()
{
    std::memset(FData, 0, size_t(BridgeHeader::Size));
}

void TBridgeMessage::TurnIntoReply()
{
    SetCommand(bcReply);
    SetFlags(Flags() & ~bmfWantReply);
}

// Takes the header along, ID and flags included; a shorter source leaves the rest of this buffer
// as it was.
void TBridgeMessage::CopyFrom(const TBridgeMessage& Other)
{
    std::memcpy(FData, Other.FData, size_t(std::min(FSize, Other.FSize)));
}

std::u16string TBridgeMessage::AsString() const
{
    const size_t Units = std::min<size_t>(BridgeStringReadMax, size_t(PayloadSize() / 2));
    std::u16string Text;
    for (size_t I = 0; I < Units; ++I) {
        char16_t C;
        std::memcpy(&C, FDataPtr + 2 * I, 2);
        if (C == 0)
            break;
        Text += C;
    }
    return Text;
}

void TBridgeMessage::SetAsString(const std::u16string& Value)
{
    // One unit is kept for the zero: a 10-byte payload has room for 10 / 2 - 1 = 4 units, and one
    // below 2 bytes gives -1 and is left untouched.
    const int64_t Room = PayloadSize() / 2 - 1;
    if (Room < 0)
        return;
    const size_t N = std::min({Value.size(), BridgeStringWriteMax, size_t(Room)});
    std::memcpy(FDataPtr, Value.data(), 2 * N);
    std::memset(FDataPtr + 2 * N, 0, 2);
}

// The host is little-endian, as the wire is (asserted below), so a copy is the field.
uint32_t TBridgeMessage::Get32(int64_t At) const
{
    uint32_t V;
    std::memcpy(&V, FData + At, 4);
    return V;
}

uint64_t TBridgeMessage::Get64(int64_t At) const
{
    uint64_t V;
    std::memcpy(&V, FData + At, 8);
    return V;
}

void TBridgeMessage::Put32(int64_t At, uint32_t Value) { std::memcpy(FData + At, &Value, 4); }
void TBridgeMessage::Put64(int64_t At, uint64_t Value) { std::memcpy(FData + At, &Value, 8); }

static_assert(std::endian::native == std::endian::little, "the bridge header is little-endian");
