/*
 * Collects named markers in a fixed pool while a render captures, then turns them into the final
 * set of beats and regions. Reserve comes first and sets the pool's size; AddSliceMarker filters
 * by render state and feeds Add, which extends the last marker or takes the next slot. Finish
 * belongs after the last Add, because lengths and identifiers depend on the complete list and on
 * the song's length.
 */
#include "engine/mixer/RenderFileMarkers.h"

#include "engine/mixer/MixRoutine.h"

#include <algorithm>
#include <cstring>

const char SliceBeat[5] = "beat";
const char SliceRegion[5] = "rgn ";
const char SliceNone[5] = "none";

namespace {

constexpr size_t MarkerMergeLongName = 24;
constexpr std::u16string_view MarkerSeparator = u" + ";
constexpr std::u16string_view MarkerEllipsis = u" + ...";

// Whether Sep + Part occurs in Sep + Name, without building either text.
bool MarkerAdditionOccurs(std::u16string_view Name, std::u16string_view Part)
{
    // Putting the separator before both texts lets the first name match like the later ones. "Hat"
    // is found in "Kick + Hat", while "at" is not, because no part begins with it.
    const size_t Sep = MarkerSeparator.size();
    const size_t HayLength = Sep + Name.size(), NeedleLength = Sep + Part.size();
    auto Hay = [&](size_t I) { return I < Sep ? MarkerSeparator[I] : Name[I - Sep]; };
    auto Needle = [&](size_t I) { return I < Sep ? MarkerSeparator[I] : Part[I - Sep]; };
    for (size_t At = 0; At + NeedleLength <= HayLength; ++At) {
        size_t I = 0;
        while (I < NeedleLength && Hay(At + I) == Needle(I))
            ++I;
        if (I == NeedleLength)
            return true;
    }
    return false;
}

} // namespace

bool TSliceMarker::HasPurpose(const char* Code) const { return std::memcmp(Purpose, Code, 4) == 0; }

void TSliceMarkerList::Reserve(int32_t Capacity)
{
    // Slots and name buffers exist before the render starts, so Add works on memory already held.
    // A negative capacity gives no slots.
    FMarkers.resize(size_t(std::max(Capacity, 0)));
    for (TSliceMarker& M : FMarkers)
        M.Name.reserve(NameCapacity);
    Clear();
}

void TSliceMarkerList::Clear()
{
    FCount = 0;
    FDropped = 0;
}

void TSliceMarkerList::Add(int32_t Position, std::u16string_view Name, const char (&Purpose)[5])
{
    if (FCount > 0) {
        TSliceMarker& Last = FMarkers[size_t(FCount - 1)];
        // Just the last marker is compared, so names merge when they arrive one after another. A
        // merge needs no free slot.
        if (Last.SampleStart == Position && Last.HasPurpose(Purpose)) {
            MergeName(Last, Name);
            return;
        }
    }
    if (size_t(FCount) == FMarkers.size()) {
        ++FDropped;
        return;
    }
    TSliceMarker& M = FMarkers[size_t(FCount++)];
    M.SampleStart = Position;
    M.SampleLength = -1;
    M.Name.assign(Name.substr(0, NameCapacity));
    std::memcpy(M.Purpose, Purpose, 4);
    M.ID = 0;
}

void TSliceMarkerList::MergeName(TSliceMarker& Last, std::u16string_view Name)
{
    // A long name only says that more sounded there.
    const bool Long = Last.Name.size() >= MarkerMergeLongName;
    // From 24 characters on the added part is "...", which the check below finds the next time, so
    // it is not added twice.
    const std::u16string_view Part = Long ? MarkerEllipsis.substr(MarkerSeparator.size()) : Name;
    if (MarkerAdditionOccurs(Last.Name, Part))
        return;
    auto Append = [&](std::u16string_view Text) {
        Last.Name.append(Text.substr(0, NameCapacity - std::min<size_t>(Last.Name.size(), NameCapacity)));
    };
    Append(MarkerSeparator);
    Append(Part);
}

void TSliceMarkerList::Finish(int32_t RenderedSongFrames)
{
    // Beats outside the song part go first, so that no slice runs on to one of them.
    for (int32_t I = 0; I < FCount; ++I) {
        TSliceMarker& M = FMarkers[size_t(I)];
        if (M.HasPurpose(SliceBeat) && (M.SampleStart < 0 || M.SampleStart > RenderedSongFrames - 1))
            std::memcpy(M.Purpose, SliceNone, 4);
    }
    for (int32_t I = 0; I < FCount; ++I) {
        TSliceMarker& M = FMarkers[size_t(I)];
        if (!M.HasPurpose(SliceBeat))
            continue;
        // The last beat runs to the end, an earlier one to the next beat: beats at 0 and 1000 in
        // 5000 frames get lengths 1000 and 4000.
        M.SampleLength = RenderedSongFrames - M.SampleStart;
        for (int32_t J = I + 1; J < FCount; ++J)
            if (FMarkers[size_t(J)].HasPurpose(SliceBeat)) {
                M.SampleLength = FMarkers[size_t(J)].SampleStart - M.SampleStart;
                break;
            }
    }
    const auto End = std::stable_partition(FMarkers.begin(), FMarkers.begin() + FCount,
                                           [](const TSliceMarker& M) { return !M.HasPurpose(SliceNone); });
    FCount = int32_t(End - FMarkers.begin());
    for (int32_t I = 0; I < FCount; ++I) {
        TSliceMarker& M = FMarkers[size_t(I)];
        // Beats and regions share one index but get separate ranges: a beat in slot 0 gets 1, a
        // region in slot 1 gets 65537.
        M.ID = M.HasPurpose(SliceBeat) ? I + 1 : I + 65536;
    }
}

int32_t TSliceMarkerList::BeatCount() const
{
    const auto All = Markers();
    return int32_t(std::count_if(All.begin(), All.end(), [](const TSliceMarker& M) { return M.HasPurpose(SliceBeat); }));
}

int32_t TSliceMarkerList::TriggerBaseNote() const
{
    // With 80 markers the last note from 60 would be 139, so the base drops to 48 and the last
    // note is 127. The base goes no lower than 0.
    int32_t B = 60;
    while (FCount - 1 + B >= 132 && B >= 12)
        B -= 12;
    return B;
}

void AddSliceMarker(TSliceMarkerList& List, int32_t RenderState, int32_t SliceStart, int32_t RenderStartPos,
                    std::u16string_view Name, const char (&Purpose)[5])
{
    if (RenderState == RenderState_Capturing)
        List.Add(SliceStart - RenderStartPos, Name, Purpose);
}
