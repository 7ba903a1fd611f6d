#pragma once
// The three event records of the event channels. Project files, undo copies and clipboards keep
// them as raw little-endian bytes, so their layout is fixed byte for byte; the second readings of
// a field (item and channel halves of an ID, a float value, the pitch word, the level bytes, the
// clip bounds) are accessors over those bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "event records are stored little-endian");

// Times are signed 32-bit ticks that wrap like the stored values do.
inline int32_t WrapAddTime(int32_t A, int64_t B) { return int32_t(uint32_t(A) + uint32_t(uint64_t(B))); }

constexpr int32_t DeletedEventID = -1;             // also a free slot in a controller channel
constexpr int32_t HeldNoteLength = 0x7FFFFFF0;     // + the recording source's channel
constexpr int32_t NoReadStartTickPos = int32_t(0x80000001);

// Every record starts with Time and ID; the channel base works on records of any kind through these.
inline int32_t RecordTime(const void* E) { int32_t V; std::memcpy(&V, E, 4); return V; }
inline int32_t RecordID(const void* E) { int32_t V; std::memcpy(&V, static_cast<const uint8_t*>(E) + 4, 4); return V; }
inline void SetRecordTime(void* E, int32_t V) { std::memcpy(E, &V, 4); }
inline void SetRecordID(void* E, int32_t V) { std::memcpy(static_cast<uint8_t*>(E) + 4, &V, 4); }

// The channel number of an ID that means every channel (controller links).
constexpr int32_t OmniChannel = 4095;

inline uint16_t ItemIDOf(int32_t ID) { return uint16_t(uint32_t(ID)); }
inline uint16_t ChanIDOf(int32_t ID) { return uint16_t(uint32_t(ID) >> 16); }
inline int32_t WithItemID(int32_t ID, uint16_t Item) { return int32_t((uint32_t(ID) & 0xFFFF0000u) | Item); }
inline int32_t WithChanID(int32_t ID, uint16_t Chan) { return int32_t((uint32_t(ID) & 0xFFFFu) | (uint32_t(Chan) << 16)); }

struct TRecEvent {
    int32_t Time;
    int32_t ID;
    int32_t Value;

    uint16_t ItemID() const { return ItemIDOf(ID); }
    uint16_t ChanID() const { return ChanIDOf(ID); }
    void SetItemID(uint16_t V) { ID = WithItemID(ID, V); }
    void SetChanID(uint16_t V) { ID = WithChanID(ID, V); }
    float FloatValue() const { return std::bit_cast<float>(Value); }
    void SetFloatValue(float V) { Value = std::bit_cast<int32_t>(V); }
};

struct TNoteEventLevels {
    uint8_t Pan;
    uint8_t Velocity;
    uint8_t FCut;
    uint8_t FRes;

    uint32_t Word() const { return std::bit_cast<uint32_t>(*this); }
    void SetWord(uint32_t V) { *this = std::bit_cast<TNoteEventLevels>(V); }
};

constexpr uint32_t DefaultNoteLevels = 0x80806440; // pan 64, velocity 100, cut-off and resonance 128
constexpr uint8_t DefaultPitchOfs = 120;
constexpr uint8_t DefaultRelease = 64;

constexpr uint8_t NF_Selected = 0x80;
constexpr uint8_t NF_Special = 0x40;
constexpr uint8_t NF_Muted = 0x20;
constexpr uint8_t NF_Porta = 0x10;
constexpr uint8_t NF_ColorMask = 0x0F;
constexpr uint16_t PianoRollItemID = 0x4000;

// Playlist items (TPLEvent) share these 24 bytes; offset 18 is their Reserved2.
struct TNoteEvent {
    int32_t Time;
    int32_t ID;
    int32_t Length;
    int16_t NoteNum;
    uint16_t GroupNum;
    uint8_t PitchOfs;
    uint8_t Reserved;
    uint8_t Release;
    uint8_t SpecialFlags;
    TNoteEventLevels Levels;

    uint16_t ItemID() const { return ItemIDOf(ID); }
    uint16_t ChanID() const { return ChanIDOf(ID); }
    void SetItemID(uint16_t V) { ID = WithItemID(ID, V); }
    void SetChanID(uint16_t V) { ID = WithChanID(ID, V); }

    // PitchOfs, Reserved, Release and SpecialFlags as one word.
    int32_t Pitch() const { int32_t V; std::memcpy(&V, reinterpret_cast<const uint8_t*>(this) + 16, 4); return V; }
    void SetPitch(int32_t V) { std::memcpy(reinterpret_cast<uint8_t*>(this) + 16, &V, 4); }
    // Bytes 16..23 by index: PitchOfs, Reserved, Release, SpecialFlags, Pan, Velocity, FCut, FRes.
    uint8_t Level(int32_t Index) const { return reinterpret_cast<const uint8_t*>(this)[16 + Index]; }
    void SetLevel(int32_t Index, uint8_t V) { reinterpret_cast<uint8_t*>(this)[16 + Index] = V; }

    // Zero-length notes still take one tick.
    int64_t GetEndTime() const { return int64_t(Time) + (Length < 1 ? 1 : Length); }
    bool IsSelected() const { return SpecialFlags & NF_Selected; }
    bool IsMuted() const { return SpecialFlags & NF_Muted; }
    bool IsSlide() const { return ItemID() != PianoRollItemID; }
    uint8_t Color() const { return SpecialFlags & NF_ColorMask; }
};

struct TPLEvent : TNoteEvent {
    // Channel clips (ID up to 0x0FFFFFFF) read these as float sample positions, other items as
    // tick counts; -1.0 or -1 means not set.
    int32_t ClipStart;
    int32_t ClipEnd;

    uint8_t Reserved2() const { return Release; }
    float SampleStart() const { return std::bit_cast<float>(ClipStart); }
    float SampleEnd() const { return std::bit_cast<float>(ClipEnd); }
    void SetSampleStart(float V) { ClipStart = std::bit_cast<int32_t>(V); }
    void SetSampleEnd(float V) { ClipEnd = std::bit_cast<int32_t>(V); }
};

static_assert(sizeof(TRecEvent) == 12 && alignof(TRecEvent) == 4);
static_assert(offsetof(TRecEvent, Time) == 0 && offsetof(TRecEvent, ID) == 4 && offsetof(TRecEvent, Value) == 8);
static_assert(sizeof(TNoteEventLevels) == 4);
static_assert(offsetof(TNoteEventLevels, Pan) == 0 && offsetof(TNoteEventLevels, Velocity) == 1 &&
              offsetof(TNoteEventLevels, FCut) == 2 && offsetof(TNoteEventLevels, FRes) == 3);
static_assert(sizeof(TNoteEvent) == 24);
static_assert(offsetof(TNoteEvent, Time) == 0 && offsetof(TNoteEvent, ID) == 4 && offsetof(TNoteEvent, Length) == 8 &&
              offsetof(TNoteEvent, NoteNum) == 12 && offsetof(TNoteEvent, GroupNum) == 14 &&
              offsetof(TNoteEvent, PitchOfs) == 16 && offsetof(TNoteEvent, Reserved) == 17 &&
              offsetof(TNoteEvent, Release) == 18 && offsetof(TNoteEvent, SpecialFlags) == 19 &&
              offsetof(TNoteEvent, Levels) == 20);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(TPLEvent) == 32 && offsetof(TPLEvent, ClipStart) == 24 && offsetof(TPLEvent, ClipEnd) == 28);
#pragma GCC diagnostic pop
static_assert(std::is_trivially_copyable_v<TRecEvent> && std::is_trivially_copyable_v<TNoteEvent> &&
              std::is_trivially_copyable_v<TPLEvent>);

inline bool IsEventSelected(const TNoteEvent& E) { return E.IsSelected(); }
inline bool IsEventMuted(const TNoteEvent& E) { return E.IsMuted(); }
// Same ID and the same clip bounds, compared as bits.
inline bool SamePLClip(const TPLEvent& A, const TPLEvent& B)
{
    return A.ID == B.ID && A.ClipStart == B.ClipStart && A.ClipEnd == B.ClipEnd;
}
// Clip bounds "not set": float for channel clips, integer for pattern and other items.
void InitPLEventClipBounds(TPLEvent& E);
