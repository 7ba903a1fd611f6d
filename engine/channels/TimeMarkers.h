#pragma once
// Time markers: labelled positions on a pattern's or the song's time line. The mode gives a
// marker its role (loop, skip, pause, song loop and start, pattern length, bar override). The
// editors keep a list sorted by time under the time-marker lock; these operations neither sort
// nor lock.
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t TimeMarkerModeCount = 8;
constexpr int32_t MarkerModeLoop = 1;
constexpr int32_t MarkerModeSkip = 2;
constexpr int32_t MarkerModePause = 3;
constexpr int32_t MarkerModeLength = 6;
constexpr int32_t MarkerModeBar = 7;

struct TTimeMarker {
    int32_t Time = 0;
    int32_t Mode = 0;
    std::u16string Name; // empty: the default label; a single blank: no label
    int32_t Width = 0;   // label width, set by the editor's marker layout
    int32_t ModeNum = 0; // number among the markers of its mode, in time order
};

// A skip or pause marker ends what plays before it; while rendering only a skip does.
inline bool MarkerEndsSegment(int32_t Mode, bool Rendering)
{
    return Mode == MarkerModeSkip || (Mode == MarkerModePause && !Rendering);
}

struct TTimeMarkerChan {
    std::vector<TTimeMarker> Markers;

    void AddMarker(int32_t SetTime, const std::u16string& SetName, int32_t SetMode);
    void Clear() { Markers.clear(); }
    void Assign(const TTimeMarkerChan& Source) { Markers = Source.Markers; }
    // The first Length marker's time, -1 without one.
    int32_t LengthMarkerTime() const;
    // The last marker's time, 0 for an empty list.
    int32_t GetLastMarkerTime() const;
    int32_t GetMarkerCount() const { return int32_t(Markers.size()); }
    // SongStartTime is given for the song's list only: unnamed plain markers before it read "Pad".
    std::u16string GetMarkerName(int32_t Num, bool Full, const int32_t* SongStartTime = nullptr) const;
};
