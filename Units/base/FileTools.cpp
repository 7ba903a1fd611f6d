/*
 * Turns values into tagged events on a stream and walks them back from memory. The writer sends
 * each event straight to the stream, while the reader first copies everything from the stream's
 * current position into its own buffer and then decodes in place. Decoding stops at an event's
 * value, so the caller must add ItemSize to FPos before asking for the next one. Events do not
 * record how their text is encoded, so Unicode must be set alike on both sides.
 */
#include "Units/base/FileTools.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {
constexpr int64_t MaxTransfer = 0x40000000; // 1 GiB per stream call
constexpr int MaxVarLengthBytes = 10;       // 64 bits in 7-bit groups
} // namespace

// 300 (0x12C) becomes AC 02: the low seven bits with bit 7 set, then 300 >> 7 = 2. Zero still
// takes one byte, and P needs room for up to ten.
void PutVarLength(uint8_t*& P, uint64_t Value)
{
    while (Value >= 0x80) {
        *P++ = uint8_t(Value | 0x80);
        Value >>= 7;
    }
    *P++ = uint8_t(Value);
}

bool ReadVarLength(const uint8_t*& P, const uint8_t* End, uint64_t& Value)
{
    // Works on a copy, so P and Value change only on success.
    const uint8_t* Q = P;
    uint64_t Result = 0;
    for (int Shift = 0; Shift < 7 * MaxVarLengthBytes; Shift += 7) {
        if (Q >= End)
            return false;
        const uint8_t B = *Q++;
        Result |= uint64_t(B & 0x7F) << Shift;
        if (!(B & 0x80)) {
            Value = Result;
            P = Q;
            return true;
        }
    }
    return false;
}

// Needs ten readable bytes at P unless the number ends sooner. Without an end in those ten it
// returns 0 and P stays put.
uint64_t ReadVarLength(const uint8_t*& P)
{
    uint64_t Value = 0;
    ReadVarLength(P, P + MaxVarLengthBytes, Value);
    return Value;
}

// ---------------------------------------------------------------- writing

void TEventsHandler_Write::StoreByte(uint8_t ID, uint8_t Value)
{
    const uint8_t Bytes[2] = {ID, Value};
    Stream->WriteBuffer(Bytes, 2);
}

void TEventsHandler_Write::StoreWord(uint8_t ID, uint16_t Value)
{
    uint8_t Bytes[3] = {ID};
    PutLE16(Bytes + 1, Value);
    Stream->WriteBuffer(Bytes, 3);
}

void TEventsHandler_Write::StoreInt(uint8_t ID, int32_t Value)
{
    uint8_t Bytes[5] = {ID};
    PutLE32(Bytes + 1, uint32_t(Value));
    Stream->WriteBuffer(Bytes, 5);
}

void TEventsHandler_Write::StoreVarLength(uint64_t Length)
{
    uint8_t Bytes[MaxVarLengthBytes];
    uint8_t* P = Bytes;
    PutVarLength(P, Length);
    Stream->WriteBuffer(Bytes, P - Bytes);
}

void TEventsHandler_Write::StoreBuffer(uint8_t ID, const void* p, int64_t Length)
{
    if (!p)
        return;
    // A negative length still writes the id and a zero count, unlike a null pointer.
    if (Length < 0)
        Length = 0;
    uint8_t Header[1 + MaxVarLengthBytes] = {ID};
    uint8_t* P = Header + 1;
    PutVarLength(P, uint64_t(Length));
    Stream->WriteBuffer(Header, P - Header);
    const auto* Data = static_cast<const uint8_t*>(p);
    // A 2.5 GiB block goes out as 1, 1 and 0.5 GiB.
    for (int64_t Done = 0; Done < Length; Done += MaxTransfer)
        Stream->WriteBuffer(Data + Done, std::min(MaxTransfer, Length - Done));
}

void TEventsHandler_Write::StoreString(uint8_t ID, const std::u16string& s)
{
    if (Unicode) {
        std::string Bytes;
        Bytes.reserve(s.size() * 2 + 2);
        // Low byte first whatever the host's byte order: "Hi" is stored as 48 00 69 00 00 00 with
        // a count of 6.
        for (char16_t C : s) {
            Bytes += char(C & 0xFF);
            Bytes += char(C >> 8);
        }
        Bytes.append(2, '\0');
        StoreBuffer(ID, Bytes.data(), int64_t(Bytes.size()));
    } else {
        const std::string Ansi = UnicodeToAnsi(s);
        // The extra byte is the terminator that c_str() guarantees.
        StoreBuffer(ID, Ansi.c_str(), int64_t(Ansi.size()) + 1);
    }
}

// ---------------------------------------------------------------- reading

TEventsHandler_Read::TEventsHandler_Read(TStream* SetStream) : TEventsHandler(SetStream)
{
    // With nothing left to read, the buffer stays null and its size 0, so HasEnded is true at
    // once.
    const int64_t Wanted = Stream->GetSize() - Stream->GetPosition();
    if (Wanted <= 0)
        return;
    DataBuffer = new uint8_t[size_t(Wanted)];
    // A stream that delivers less than it announced is buffered as far as it goes.
    while (DataBufferSize < Wanted) {
        const int32_t Got = Stream->Read(DataBuffer + DataBufferSize, int32_t(std::min(MaxTransfer, Wanted - DataBufferSize)));
        if (Got <= 0)
            break;
        // Counts only bytes received, so decoding never reaches the unfilled tail.
        DataBufferSize += Got;
    }
}

TEventsHandler_Read::~TEventsHandler_Read() { delete[] DataBuffer; }

bool TEventsHandler_Read::NextItem()
{
    // Moving FPos to the end makes HasEnded true, which stops the caller's loop.
    auto Fail = [this] {
        ItemID = -1;
        ItemSize = 0;
        ItemData = 0;
        FPos = DataBufferSize;
        return false;
    };
    if (FPos < 0 || FPos >= DataBufferSize)
        return Fail();
    const uint8_t* P = DataBuffer + FPos;
    const uint8_t* End = DataBuffer + DataBufferSize;
    const uint8_t ID = *P++;
    const int64_t Left = End - P;
    if (ID < 64) {
        if (Left < 1)
            return Fail();
        ItemSize = 1;
        ItemData = P[0];
    } else if (ID < 128) {
        if (Left < 2)
            return Fail();
        ItemSize = 2;
        ItemData = GetLE16(P);
    } else if (ID < 192) {
        if (Left < 4)
            return Fail();
        ItemSize = 4;
        ItemData = GetLEI32(P);
    } else {
        uint64_t Length = 0;
        // Comparing with the bytes left avoids forming a pointer from a huge length.
        if (!ReadVarLength(P, End, Length) || Length > uint64_t(End - P))
            return Fail();
        ItemSize = int64_t(Length);
        // The address points into DataBuffer and is valid only while this reader lives.
        ItemData = int64_t(reinterpret_cast<intptr_t>(P));
    }
    ItemID = ID;
    // For C0 03 41 42 00 at position 0, FPos becomes 2 and ItemSize 3, so the next event starts at
    // 5.
    FPos = P - DataBuffer;
    return true;
}

const uint8_t* TEventsHandler_Read::ItemPtr() const
{
    return ItemID >= 192 ? reinterpret_cast<const uint8_t*>(intptr_t(ItemData)) : nullptr;
}

std::u16string TEventsHandler_Read::ReadString() const
{
    const uint8_t* P = ItemPtr();
    if (!P)
        return {};
    if (Unicode) {
        std::u16string Text;
        // An odd last byte is ignored.
        for (int64_t I = 0; I + 1 < ItemSize; I += 2) {
            const char16_t C = GetLE16(P + I);
            if (C == 0)
                break;
            Text += C;
        }
        return Text;
    }
    // The search is bounded by ItemSize, so text without a terminator is taken whole.
    const void* Zero = std::memchr(P, 0, size_t(ItemSize));
    const size_t Length = Zero ? size_t(static_cast<const uint8_t*>(Zero) - P) : size_t(ItemSize);
    return AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(P), Length));
}
