#pragma once
// Slice markers of an offline render: note starts ("beat") and the song's time markers ("rgn ")
// collected while the master is captured, then given lengths and cue identifiers for the WAV
// files' cue, label and trigger chunks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TSliceMarker {
    int32_t SampleStart = 0;   // frames from the start of capturing
    int32_t SampleLength = -1; // -1 until the render ends
    std::u16string Name;
    char Purpose[4] = {'b', 'e', 'a', 't'};
    int32_t ID = 0;

    bool HasPurpose(const char* Code) const;
};

extern const char SliceBeat[5];   // "beat"
extern const char SliceRegion[5]; // "rgn "
extern const char SliceNone[5];   // "none"

// Filled on the render thread: room is reserved before the render, so adding never allocates;
// a marker beyond the room is dropped and counted, a name beyond its room is cut.
class TSliceMarkerList {
public:
    static constexpr int32_t DefaultCapacity = 32768;
    static constexpr int32_t NameCapacity = 64;

    void Reserve(int32_t Capacity = DefaultCapacity);
    // A marker at Position; one at the same position with the same purpose takes the name into
    // its own ("Kick + Hat").
    void Add(int32_t Position, std::u16string_view Name, const char (&Purpose)[5]);
    // At the end of the render: beat markers run to the next beat marker or to the end of the
    // song part; beat markers outside it are dropped; cue identifiers are given.
    void Finish(int32_t RenderedSongFrames);
    void Clear();

    std::span<const TSliceMarker> Markers() const { return {FMarkers.data(), size_t(FCount)}; }
    bool Empty() const { return FCount == 0; }
    int32_t Count() const { return FCount; }
    int32_t Dropped() const { return FDropped; }
    int32_t BeatCount() const;
    // The note of the first trigger, lowered by octaves until every marker's note fits below 132.
    int32_t TriggerBaseNote() const;

private:
    void MergeName(TSliceMarker& Last, std::u16string_view Name);

    std::vector<TSliceMarker> FMarkers; // the first FCount are in use
    int32_t FCount = 0;
    int32_t FDropped = 0;
};

// What the mix routine calls: markers count only while the master is captured, at the slice
// start measured from where capturing began.
void AddSliceMarker(TSliceMarkerList& List, int32_t RenderState, int32_t SliceStart, int32_t RenderStartPos,
                    std::u16string_view Name, const char (&Purpose)[5]);
