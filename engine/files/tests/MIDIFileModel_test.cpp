// The in-memory model: tracks, events, the middle-pointer lists and the two maps.
#include <gtest/gtest.h>

#include "engine/files/MIDIFileParser.h"

namespace {

// Walks the list to the item at Index, independently of the list's own look-up.
template <class TItem>
TItem* Walk(const TMIDList<TItem>& List, int32_t Index)
{
    TItem* Item = List.First();
    while (Item && Index-- > 0)
        Item = Item->Next;
    return Item;
}

template <class TItem>
void ExpectConsistent(const TMIDList<TItem>& List, const std::string& Where)
{
    SCOPED_TRACE(Where);
    const int32_t Count = List.Count();
    EXPECT_EQ(List.Middle(), Count ? Walk(List, (Count - 1) / 2) : nullptr);
    EXPECT_EQ(List.Last(), Count ? Walk(List, Count - 1) : nullptr);
    TItem* Back = List.Last();
    for (int32_t I = Count - 1; I >= 0; --I, Back = Back->Prev) {
        ASSERT_EQ(Back, Walk(List, I));
        EXPECT_EQ(List.SearchByIndex(I), Back);
    }
    EXPECT_EQ(Back, nullptr);
    EXPECT_EQ(List.SearchByIndex(Count), nullptr);
    EXPECT_EQ(List.SearchByIndex(-1), nullptr);
}

} // namespace

TEST(MIDIFileModel, NewStreamHasOnlyTheDefaultTimeSignature) {
    TMidiStream S;
    EXPECT_EQ(S.TrackCount(), 0);
    EXPECT_EQ(S.TempoMap().Count(), 0);
    ASSERT_EQ(S.TimeSigMap().Count(), 1);
    const TMIDTimeSig& Sig = *S.TimeSigMap().First();
    EXPECT_EQ(Sig.Time, 0);
    EXPECT_EQ(Sig.Numerator, 4);
    EXPECT_EQ(Sig.Denominator, 4);
    EXPECT_EQ(Sig.Clocks, 24);
    EXPECT_EQ(Sig.Num32ndsPerQuarter, 8);
}

TEST(MIDIFileModel, MiddleStaysInTheMiddleAfterEveryAddAndInsert) {
    for (int32_t N = 1; N <= 9; ++N) {
        TMidTempoList Added;
        for (int32_t I = 0; I < N; ++I) {
            Added.Add()->Time = I;
            ExpectConsistent(Added, "Add " + std::to_string(I + 1));
        }
        // Inserting at every index of a list of N items, front, middle and back.
        for (int32_t At = 0; At <= N; ++At) {
            TMidTempoList L;
            for (int32_t I = 0; I < N; ++I)
                L.Add()->Time = I * 10;
            TMIDTempo* New = L.Insert(At);
            ASSERT_NE(New, nullptr);
            New->Time = -1;
            EXPECT_EQ(New->Tempo, 0);
            EXPECT_EQ(L.SearchByIndex(At), New);
            ExpectConsistent(L, "Insert at " + std::to_string(At) + " of " + std::to_string(N));
        }
        TMidTempoList L;
        L.Add();
        EXPECT_EQ(L.Insert(-1), nullptr);
        EXPECT_EQ(L.Insert(2), nullptr);
        EXPECT_EQ(L.Count(), 1);
    }
    TMidTimeSigList Grown;
    for (int32_t I = 0; I < 9; ++I) {
        Grown.Insert(I % 2 ? 0 : Grown.Count() / 2);
        ExpectConsistent(Grown, "mixed insert " + std::to_string(I + 1));
    }
    Grown.Clear();
    EXPECT_EQ(Grown.Count(), 0);
    ExpectConsistent(Grown, "cleared");
}

TEST(MIDIFileModel, MapsFindAndInsertByTime) {
    TMidTempoList Map;
    EXPECT_EQ(Map.SearchByTime(0), nullptr);
    TMIDTempo* At96 = Map.InsertByTime(96);
    At96->Tempo = 120;
    EXPECT_EQ(Map.InsertByTime(96), At96);
    EXPECT_EQ(Map.Count(), 1);
    // Out of order: each lands in time order, with every other field zero.
    for (int32_t T : {500, 0, 300, 48, 1000, 200, 700})
        EXPECT_EQ(Map.InsertByTime(T)->Tempo, 0);
    ExpectConsistent(Map, "after inserts");
    const int32_t Sorted[] = {0, 48, 96, 200, 300, 500, 700, 1000};
    int32_t I = 0;
    for (TMIDTempo* T = Map.First(); T; T = T->Next)
        EXPECT_EQ(T->Time, Sorted[I++]);
    for (int32_t T : Sorted)
        EXPECT_EQ(Map.SearchByTime(T), Map.SearchByIndex(int32_t(std::find(Sorted, Sorted + 8, T) - Sorted))) << T;
    for (int32_t T : {-5, 1, 97, 250, 600, 999, 5000})
        EXPECT_EQ(Map.SearchByTime(T), nullptr) << T;
}

TEST(MIDIFileModel, AddEventTakesTheLastEventsTime) {
    TMidiStream S;
    TMidiTrack& T = *S.AddTrack();
    EXPECT_EQ(T.Stream(), &S);
    EXPECT_EQ(T.AddEvent(mekMidiEvent)->Time(), 0);
    T.Events(0)->SetTime(900);
    T.AddEvent(mekMarker)->SetTime(500);
    EXPECT_EQ(T.AddEvent(mekSysExEvent)->Time(), 500);
    EXPECT_EQ(T.AddEvent(mekSpecificEvent), nullptr);
    EXPECT_EQ(T.EventCount(), 3);
    const TMidiEventKind Kinds[] = {mekMidiEvent, mekMidiFileEvent, mekSysExEvent, mekMarker};
    for (TMidiEventKind K : Kinds)
        EXPECT_EQ(T.AddEvent(K)->Kind(), K);
    const auto* C = dynamic_cast<TChannelEvent*>(T.Events(3));
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->FSize, 1);
    EXPECT_EQ(C->FStatus | C->FChannel | C->FData1 | C->FData2, 0);
}

TEST(MIDIFileModel, SortIsStable) {
    TMidiTrack T(nullptr);
    const int32_t Times[] = {10, 5, 5, 0};
    for (int32_t I = 0; I < 4; ++I) {
        auto* E = static_cast<TChannelEvent*>(T.AddEvent(mekMidiEvent));
        E->SetTime(Times[I]);
        E->FData1 = uint8_t(I); // tells the two 5s apart
    }
    T.SortEventsByTime();
    const int32_t WantTime[] = {0, 5, 5, 10};
    const uint8_t WantTag[] = {3, 1, 2, 0};
    for (int32_t I = 0; I < 4; ++I) {
        EXPECT_EQ(T.Events(I)->Time(), WantTime[I]);
        EXPECT_EQ(static_cast<TChannelEvent*>(T.Events(I))->FData1, WantTag[I]);
    }
}

TEST(MIDIFileModel, SetPackedSizesByStatus) {
    struct Case { uint32_t Msg; uint8_t Status, Channel, Data1, Data2, Size; };
    const Case Cases[] = {
        {0x7F3C90, 0x90, 0, 0x3C, 0x7F, 2}, {0x0000C5, 0xC0, 5, 0, 0, 1}, {0x0000F8, 0xF0, 8, 0, 0, 0},
        {0x402280, 0x80, 0, 0x22, 0x40, 2}, {0x0040A3, 0xA0, 3, 0x40, 0, 2}, {0x0007BF, 0xB0, 15, 7, 0, 2},
        {0x000FD1, 0xD0, 1, 0x0F, 0, 1},    {0x4000E2, 0xE0, 2, 0, 0x40, 2}, {0x00007F, 0x70, 15, 0, 0, 0},
    };
    for (const Case& C : Cases) {
        TChannelEvent E;
        E.SetPacked(C.Msg);
        EXPECT_EQ(E.FStatus, C.Status) << std::hex << C.Msg;
        EXPECT_EQ(E.FChannel, C.Channel) << std::hex << C.Msg;
        EXPECT_EQ(E.FData1, C.Data1) << std::hex << C.Msg;
        EXPECT_EQ(E.FData2, C.Data2) << std::hex << C.Msg;
        EXPECT_EQ(E.FSize, C.Size) << std::hex << C.Msg;
    }
}

TEST(MIDIFileModel, AssignCopiesWithinAKindOnly) {
    int Fired = 0;
    TChannelEvent Note;
    Note.SetPacked(0x403C91);
    Note.SetTime(77);
    Note.OnTimeChange = [&](TMidiEvent&) { ++Fired; };
    TMidiFileEvent Meta;
    Meta.FStatus = 1;
    Meta.FData = {'h', 'i'};
    Meta.SetTime(5);

    TChannelEvent Copy;
    Copy.Assign(Note);
    EXPECT_EQ(Copy.Time(), 77);
    EXPECT_EQ(Copy.FStatus, 0x90);
    EXPECT_EQ(Copy.FChannel, 1);
    EXPECT_EQ(Copy.FData1, 0x3C);
    EXPECT_EQ(Copy.FData2, 0x40);
    Copy.SetTime(1);
    EXPECT_EQ(Fired, 1); // the notification came along

    TMidiFileEvent Other;
    Other.Assign(Note);
    EXPECT_EQ(Other.Time(), 0);
    EXPECT_FALSE(Other.OnTimeChange);
    Copy.Assign(Meta);
    EXPECT_EQ(Copy.Time(), 1);
    EXPECT_EQ(Copy.FStatus, 0x90);

    TSysExEvent X;
    X.FData = {1, 2, 0xF7};
    TMarkerEvent M;
    M.FName = "Verse";
    TSysExEvent XCopy;
    TMarkerEvent MCopy;
    XCopy.Assign(X);
    MCopy.Assign(M);
    Other.Assign(Meta);
    EXPECT_EQ(XCopy.FData, X.FData);
    EXPECT_EQ(MCopy.FName, "Verse");
    EXPECT_EQ(Other.FData, Meta.FData);
    EXPECT_EQ(Other.FStatus, 1);
    XCopy.Assign(M);
    MCopy.Assign(X);
    EXPECT_EQ(XCopy.FData, X.FData);
    EXPECT_EQ(MCopy.FName, "Verse");
}

TEST(MIDIFileModel, TrackAssignCopiesEventsNotTheByteSize) {
    TMidiStream S;
    TMidiTrack& From = *S.AddTrack();
    From.FName = "Lead";
    From.FInstrument = "Organ";
    From.Tag = -1;
    From.FByteSize = 1234;
    From.AddEvent(mekMidiEvent)->SetTime(10);
    static_cast<TMarkerEvent*>(From.AddEvent(mekMarker))->FName = "Chorus";
    TMidiTrack& To = *S.AddTrack();
    To.AddEvent(mekSysExEvent);
    To.AddEvent(mekSysExEvent);
    To.AddEvent(mekSysExEvent);
    To.Assign(From);
    EXPECT_EQ(To.FName, "Lead");
    EXPECT_EQ(To.FInstrument, "Organ");
    EXPECT_EQ(To.Tag, -1);
    EXPECT_EQ(To.FByteSize, 0);
    ASSERT_EQ(To.EventCount(), 2);
    EXPECT_EQ(To.Events(0)->Kind(), mekMidiEvent);
    EXPECT_EQ(To.Events(1)->Time(), 10);
    EXPECT_EQ(static_cast<TMarkerEvent*>(To.Events(1))->FName, "Chorus");
    EXPECT_NE(To.Events(1), From.Events(1));
}

TEST(MIDIFileModel, ClearTracksKeepsTheMaps) {
    TMidiStream S;
    S.AddTrack()->AddEvent(mekMidiEvent);
    S.AddTrack();
    S.TempoMap().InsertByTime(0)->Tempo = 140;
    S.TimeSigMap().InsertByTime(384)->Numerator = 3;
    S.ClearTracks();
    EXPECT_EQ(S.TrackCount(), 0);
    ASSERT_EQ(S.TempoMap().Count(), 1);
    EXPECT_EQ(S.TempoMap().First()->Tempo, 140);
    EXPECT_EQ(S.TimeSigMap().Count(), 2);
}
