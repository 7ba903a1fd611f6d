#pragma once
// The events of a MIDI file track, with absolute times in ticks.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TMidiEventKind : uint8_t {
    mekMidiEvent = 0,     // channel, system and real-time messages
    mekMidiFileEvent = 1, // meta events
    mekSysExEvent = 2,
    mekSpecificEvent = 3, // has no class: tracks make none and the writer refuses it
    mekMarker = 4,
};

class TMidiEvent {
public:
    TMidiEvent() = default;
    virtual ~TMidiEvent() = default;
    TMidiEvent(const TMidiEvent&) = delete;
    TMidiEvent& operator=(const TMidiEvent&) = delete;

    // Copies the time and the notification. A descendant copies only from its own class,
    // and from any other copies nothing at all.
    virtual void Assign(const TMidiEvent& Source);

    TMidiEventKind Kind() const { return FKind; }
    int32_t Time() const { return FTime; }
    void SetTime(int32_t Value);

    std::function<void(TMidiEvent& Sender)> OnTimeChange;

protected:
    explicit TMidiEvent(TMidiEventKind Kind) : FKind(Kind) {}

private:
    TMidiEventKind FKind = mekMidiEvent;
    int32_t FTime = 0;
};

class TChannelEvent : public TMidiEvent {
public:
    TChannelEvent() : TMidiEvent(mekMidiEvent) {}
    void Assign(const TMidiEvent& Source) override;
    // From a packed short message: status in bits 0-7, data bytes in bits 8-15 and 16-23.
    void SetPacked(uint32_t Msg);

    uint8_t FStatus = 0;  // the status without its channel
    uint8_t FChannel = 0;
    uint8_t FData1 = 0;
    uint8_t FData2 = 0;
    uint8_t FSize = 1;    // data bytes used, 0-2
};

class TMidiFileEvent : public TMidiEvent {
public:
    TMidiFileEvent() : TMidiEvent(mekMidiFileEvent) {}
    void Assign(const TMidiEvent& Source) override;

    std::vector<uint8_t> FData;
    uint8_t FStatus = 0; // the meta type
};

class TSysExEvent : public TMidiEvent {
public:
    TSysExEvent() : TMidiEvent(mekSysExEvent) {}
    void Assign(const TMidiEvent& Source) override;

    std::vector<uint8_t> FData; // the bytes after 0xF0
};

class TMarkerEvent : public TMidiEvent {
public:
    TMarkerEvent() : TMidiEvent(mekMarker) {}
    void Assign(const TMidiEvent& Source) override;

    std::string FName; // one character per byte of the file
};

// Orders events (owning or plain pointers) by time; events at equal times keep their order.
template <class TEventPointer>
void StableSortByTime(std::vector<TEventPointer>& Events)
{
    std::stable_sort(Events.begin(), Events.end(),
                     [](const TEventPointer& A, const TEventPointer& B) { return A->Time() < B->Time(); });
}
