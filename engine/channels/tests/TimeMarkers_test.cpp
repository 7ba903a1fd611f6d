/*
 * Checks how a marker list builds display names and how its operations treat order, empty lists
 * and copies. The name test runs a table, putting each marker alone in a fresh list and asking for
 * its short and full names.
 */
#include "engine/channels/TimeMarkers.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeMarkers, Names)
{
    struct TCase {
        const char* What;
        TTimeMarker Marker;
        bool SongList;
        std::u16string Short, Full;
    };
    const int32_t SongStart = 2 * 384; // a Start marker at bar 3
    // The last marker field counts from 0, so 2 shows as #3 and a bar override of 4 shows as 5. A
    // name of one space hides the text, and the full form then has the mode label without a dash.
    const TCase Cases[] = {
        {"third plain marker", {0, 0, u"", 0, 2}, false, u"Marker #3", u"Marker #3"},
        {"loop section", {0, 1, u"", 0, 0}, false, u"Loop #1", u"Loop #1 - marker loop"},
        {"song start", {0, 5, u"", 0, 0}, true, u"Start", u"Start - start"},
        {"song loop", {0, 4, u"", 0, 3}, true, u"Loop", u"Loop - loop"},
        {"single blank", {0, 3, u" ", 0, 0}, false, u"", u"marker pause"},
        {"single blank, plain", {0, 0, u" ", 0, 0}, false, u"", u""},
        {"named", {0, 2, u"Bridge \u00e9", 0, 0}, false, u"Bridge \u00e9", u"Bridge \u00e9 - marker skip"},
        {"bar override", {0, 7, u"", 0, 4}, false, u"5", u"5 - bar override"},
        {"before the song start", {384, 0, u"", 0, 0}, true, u"Pad #1", u"Pad #1"},
        {"same on a pattern", {384, 0, u"", 0, 0}, false, u"Marker #1", u"Marker #1"},
        {"at the song start", {SongStart, 0, u"", 0, 0}, true, u"Marker #1", u"Marker #1"},
        {"length", {0, 6, u"", 0, 0}, false, u"Length #1", u"Length #1 - pattern length"},
        // Modes from a project file outside 0..7 read as a bar override.
        {"mode 9", {0, 9, u"", 0, 1}, false, u"2", u"2 - bar override"},
        {"mode -1", {0, -1, u"", 0, 0}, false, u"1", u"1 - bar override"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TTimeMarkerChan List;
        List.Markers.push_back(C.Marker);
        // Null stands for a pattern, which has no song start: a marker at 384 is a pad before the
        // start at 768, but a plain marker in a pattern.
        const int32_t* Start = C.SongList ? &SongStart : nullptr;
        EXPECT_EQ(List.GetMarkerName(0, false, Start), C.Short);
        EXPECT_EQ(List.GetMarkerName(0, true, Start), C.Full);
    }
}

TEST(TimeMarkers, ListOperations)
{
    TTimeMarkerChan List;
    // Without a length marker the time is -1, while the last marker time of an empty list is 0.
    EXPECT_EQ(List.LengthMarkerTime(), -1);
    EXPECT_EQ(List.GetLastMarkerTime(), 0);

    List.AddMarker(500, u"b", 6);
    List.AddMarker(100, u"a", 0);
    List.AddMarker(900, u"", 6);
    ASSERT_EQ(List.GetMarkerCount(), 3);
    EXPECT_EQ(List.LengthMarkerTime(), 500) << "first in array order";
    EXPECT_EQ(List.GetLastMarkerTime(), 900) << "the operations do not sort";
    // Index 1 still holds the marker at 100, although it is the earliest.
    EXPECT_EQ(List.Markers[1].Width, 0);
    EXPECT_EQ(List.Markers[1].ModeNum, 0);

    TTimeMarkerChan Copy;
    Copy.Assign(List);
    // Renaming and clearing the source after Assign shows that the copy keeps its own markers and
    // names.
    List.Markers[0].Name = u"changed";
    List.Clear();
    EXPECT_EQ(List.GetMarkerCount(), 0);
    ASSERT_EQ(Copy.GetMarkerCount(), 3);
    EXPECT_EQ(Copy.Markers[0].Name, u"b");
}

} // namespace
