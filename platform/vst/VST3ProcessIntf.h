/*
 * Gathers in one ProcessData record all that a processor gets for a block. Audio arrives as plain
 * arrays of bus buffers, while events and parameter changes are reached through interfaces, so
 * either side may store them in its own way. A reader walks an event list by index, and a
 * parameter change in two steps, first to a parameter's queue and then to the points in it. Sample
 * offsets in events and points count from the start of the block, which ties them to positions in
 * the audio buffers.
 */
#pragma once
// What a VST3 processor is handed for one block: the transport context, note events, the
// parameter-change lists with their value queues, and the presentation-latency extension.
// Methods are virtual in the order below (the vtable slots plugins are built against); records
// carry static_asserts of their x86-64 layout.
#include <cstddef>
#include <cstdint>

#include "platform/vst/VST3ComponentIntf.h"

enum ProcessModes : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

// Bits 1 to 3 tell what the transport is doing; the bits from 8 up tell which ProcessContext
// fields hold a value. A host that plays at a known tempo sets kPlaying | kTempoValid, 0x002 |
// 0x400 = 0x402, and a reader must test the valid bit before it uses the field. No bit here covers
// the chord, the SMPTE offset or the frame rate.
enum ProcessContextFlags : uint32_t {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
};

struct ProcessChord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct ProcessFrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

// The 4-byte state is followed by 4 bytes of padding, so sampleRate starts at 8. Reordering or
// resizing a field moves the ones after it for plugins already built.
struct ProcessContext {
    uint32_t state; // ProcessContextFlags
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime; // nanoseconds
    int64_t continousTimeSamples;
    double projectTimeMusic; // quarter notes
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    ProcessChord chord;
    int32_t smpteOffsetSubframes;
    ProcessFrameRate frameRate;
    int32_t samplesToNextClock;
};

enum EventTypes : uint16_t { kNoteOnEvent = 0, kNoteOffEvent = 1 };
enum EventFlags : uint16_t { kIsLive = 1 };

// Tuning comes before velocity here but after noteId in NoteOffEvent, so only channel and pitch
// sit at the same offsets in both; pick the record by Event::type.
struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning; // cents
    float velocity;
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

// The type field decides which union member may be read. The union starts at 24, not 20, because
// the pointer inside it needs 8-byte alignment.
struct Event {
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags; // EventFlags
    uint16_t type;  // EventTypes
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        // Sets the union's size and alignment as other event kinds have them.
        struct {
            // These fields take 4 + 4 + 8 + 8 = 24 bytes, more than the 20 of NoteOnEvent, and so
            // bring Event to 24 + 24 = 48.
            uint32_t size;
            uint32_t type;
            const uint8_t* bytes;
            uint64_t spare;
        } other;
    };
};

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

protected:
    ~IEventList() = default;
};

// The changes of one parameter within a block. Each point pairs a sample offset with a value, so a
// parameter can move several times in a block.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    // Hands back the queue to add points to and sets index to its place in the list.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;

protected:
    ~IParameterChanges() = default;
};

// The five counts take 20 bytes and 4 of padding follow; the seven pointers then fill 24 to 80.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioPresentationLatency : public FUnknown {
public:
    virtual tresult setAudioPresentationLatencySamples(BusDirection dir, int32_t busIndex, uint32_t latencyInSamples) = 0;

protected:
    ~IAudioPresentationLatency() = default;
};

// The controller number a MIDI mapping answers for pitch bend.
constexpr CtrlNumber kPitchBend = 129;

// D1 to D3 are stored low byte first, so this ID begins with the bytes 14 42 2C 3A once GUIDToTUID
// has converted it.
inline constexpr TGUID IID_IEventList = {0x3A2C4214, 0x3463, 0x49FE, {0xB2, 0xC4, 0xF3, 0x97, 0xB9, 0x69, 0x5A, 0x44}};
inline constexpr TGUID IID_IParamValueQueue = {0x01263A18, 0xED07, 0x4F6F, {0x98, 0xC9, 0xD3, 0x56, 0x46, 0x86, 0xF9, 0xBA}};
inline constexpr TGUID IID_IParameterChanges = {0xA4779663, 0x0BB6, 0x4A56, {0xB4, 0x43, 0x84, 0xA8, 0x46, 0x6F, 0xEB, 0x9D}};
inline constexpr TGUID IID_IAudioPresentationLatency = {0x309ECE78, 0xEB7D, 0x4FAE, {0x8B, 0x22, 0x25, 0xD9, 0x09, 0xFD, 0x08, 0xB6}};

static_assert(offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(Event, noteOn) == 24 && sizeof(Event) == 48);
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16);
static_assert(offsetof(ProcessData, inputs) == 24 && sizeof(ProcessData) == 80);
