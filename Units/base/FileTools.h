#pragma once
// Tagged-event streams: a one-byte id, then a value whose length the id tells, so that a
// reader can step over events it does not know.
//   ids   0-63   1 byte           ids 128-191  4 bytes, signed
//   ids  64-127  2 bytes          ids 192-255  variable-length count L, then L bytes
// Numbers are little-endian; a variable-length number is 7-bit groups, lowest first, bit 7
// set on every byte but the last.
#include <cstdint>
#include <string>

class TStream;

class TEventsHandler {
public:
    explicit TEventsHandler(TStream* SetStream) : Stream(SetStream) {}
    TStream* Stream;
    bool Unicode = false; // texts as UTF-16 (else the ANSI code page)
};

class TEventsHandler_Write : public TEventsHandler {
public:
    explicit TEventsHandler_Write(TStream* SetStream) : TEventsHandler(SetStream) {}

    // The caller picks an id of the matching range.
    void StoreByte(uint8_t ID, uint8_t Value);
    void StoreWord(uint8_t ID, uint16_t Value);
    void StoreInt(uint8_t ID, int32_t Value);
    void StoreVarLength(uint64_t Length);
    // Nothing at all is written when p is null (callers rely on it to omit empty events).
    void StoreBuffer(uint8_t ID, const void* p, int64_t Length);
    // The text with one terminating zero unit (Unicode) or byte (ANSI).
    void StoreString(uint8_t ID, const std::u16string& s);
};

// Reads the rest of a stream into memory and walks its events in place:
//   while (!R.HasEnded()) { R.NextItem(); ...use ItemID, ItemData...; R.FPos += R.ItemSize; }
// The data is never trusted: an event that does not fit in what is left ends the walk.
class TEventsHandler_Read : public TEventsHandler {
public:
    explicit TEventsHandler_Read(TStream* SetStream);
    ~TEventsHandler_Read();
    TEventsHandler_Read(const TEventsHandler_Read&) = delete;
    TEventsHandler_Read& operator=(const TEventsHandler_Read&) = delete;

    // Fewer than two bytes left: no event is shorter.
    bool HasEnded() const { return FPos >= DataBufferSize - 1; }
    // Decodes the event at FPos and leaves FPos at its value. An event cut short by the end of
    // the data gives false, ItemID -1, ItemSize 0, and ends the walk.
    bool NextItem();
    // The current data event as text, up to its zero terminator or its end; empty for a
    // fixed-size event.
    std::u16string ReadString() const;
    // The bytes of the current data event (null for a fixed-size one).
    const uint8_t* ItemPtr() const;

    uint8_t* DataBuffer = nullptr;
    int64_t DataBufferSize = 0;
    int64_t FPos = 0;
    int64_t GoalPos = 0; // for the caller's own use
    int32_t ItemID = -1;
    int64_t ItemSize = 0;
    int64_t ItemData = 0; // the value of a fixed-size event, or the address of a data event's bytes
};

// The variable-length number in memory buffers; P advances past it.
void PutVarLength(uint8_t*& P, uint64_t Value);
uint64_t ReadVarLength(const uint8_t*& P);
// The checked form: false (P unchanged) when the number does not end before End or has more
// groups than 64 bits hold.
bool ReadVarLength(const uint8_t*& P, const uint8_t* End, uint64_t& Value);
