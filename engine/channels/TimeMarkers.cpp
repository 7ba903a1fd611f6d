/*
 * Keeps a plain list of time markers and builds the labels shown for them. A label starts from the
 * marker's own name or, without one, from its mode and its number within that mode; the full form
 * adds the mode's long name.
 */
#include "engine/channels/TimeMarkers.h"

namespace {

const char16_t* const MarkerShortNames[TimeMarkerModeCount] = {
    u"Marker", u"Loop", u"Skip", u"Pause", u"Loop", u"Start", u"Length", u"Bar"};
const char16_t* const MarkerLongNames[TimeMarkerModeCount] = {
    u"normal", u"marker loop", u"marker skip", u"marker pause", u"loop", u"start", u"pattern length", u"bar override"};

// Project files may carry any mode; those outside the table read as a bar override, whose
// counter they already share.
int32_t NameTableIndex(int32_t Mode) { return Mode >= 0 && Mode < TimeMarkerModeCount ? Mode : MarkerModeBar; }

std::u16string Decimal(int32_t V)
{
    const std::string S = std::to_string(V);
    return std::u16string(S.begin(), S.end());
}

} // namespace

void TTimeMarkerChan::AddMarker(int32_t SetTime, const std::u16string& SetName, int32_t SetMode)
{
    Markers.push_back({SetTime, SetMode, SetName, 0, 0});
}

int32_t TTimeMarkerChan::LengthMarkerTime() const
{
    for (const TTimeMarker& M : Markers)
        if (M.Mode == MarkerModeLength)
            return M.Time;
    return -1;
}

int32_t TTimeMarkerChan::GetLastMarkerTime() const { return Markers.empty() ? 0 : Markers.back().Time; }

std::u16string TTimeMarkerChan::GetMarkerName(int32_t Num, bool Full, const int32_t* SongStartTime) const
{
    // Num must be a valid index into Markers.
    const TTimeMarker& M = Markers[size_t(Num)];
    const int32_t Mode = NameTableIndex(M.Mode);
    std::u16string Result;
    if (!M.Name.empty()) {
        // A single blank leaves Result empty on purpose, so the short form shows nothing and the
        // full form only the long mode name.
        if (M.Name != u" ")
            Result = M.Name;
    } else if (Mode == MarkerModeBar) {
        Result = Decimal(M.ModeNum + 1);
    } else {
        Result = Mode == 0 && SongStartTime && M.Time < *SongStartTime ? u"Pad" : MarkerShortNames[Mode];
        // Modes 4 and 5 go without a number. Others count from 1: mode 1 with ModeNum 2 reads
        // "Loop #3", or "Loop #3 - marker loop" in full.
        if (Mode != 4 && Mode != 5)
            Result += u" #" + Decimal(M.ModeNum + 1);
    }
    if (Full && Mode != 0)
        Result = Result.empty() ? std::u16string(MarkerLongNames[Mode]) : Result + u" - " + MarkerLongNames[Mode];
    return Result;
}
