/*
 * Pins the byte layout of the event records and the way channels store, order and reload them.
 * Records are copied into plain bytes and checked at fixed offsets, so a moved field fails even
 * where setter and getter still agree. The channel tests then add events through the channel
 * calls, take the whole array out through EventList and BufferSize, and bring it back through
 * ReadFrom or CopyFrom. ReadFrom puts events in time order and ignores an incomplete record, while
 * CopyFrom keeps the order it finds.
 */
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

template <class T> std::vector<uint8_t> Bytes(const T& R)
{
    std::vector<uint8_t> B(sizeof(T));
    std::memcpy(B.data(), &R, sizeof(T));
    return B;
}

uint32_t U32At(const std::vector<uint8_t>& B, size_t Offset)
{
    // The top byte is widened before its shift, because as a plain int a byte of 0x80 or more
    // would run into the sign bit.
    return B[Offset] | B[Offset + 1] << 8 | B[Offset + 2] << 16 | uint32_t(B[Offset + 3]) << 24;
}

} // namespace

TEST(RecEvents, AccessorsWriteTheStoredBytes)
{
    TRecEvent C{};
    C.Time = -2;
    C.SetItemID(0x1234);
    C.SetChanID(0xABCD);
    C.SetFloatValue(0.5f);
    auto B = Bytes(C);
    EXPECT_EQ(U32At(B, 0), 0xFFFFFFFEu);
    // The item takes the low half of the ID and the channel the high half, each low byte first.
    EXPECT_EQ(std::vector<uint8_t>(B.begin() + 4, B.begin() + 8), (std::vector<uint8_t>{0x34, 0x12, 0xCD, 0xAB}));
    EXPECT_EQ(U32At(B, 8), 0x3F000000u);
    EXPECT_EQ(C.ID, int32_t(0xABCD1234));

    TPLEvent P{};
    P.Time = 0x01020304;
    P.Length = 96;
    P.NoteNum = -2;
    P.GroupNum = 0xBEEF;
    P.SetPitch(0x44332211);
    P.Levels.SetWord(DefaultNoteLevels);
    // Level 5 is the second byte of the levels word, so 7 lands in bits 8 to 15 and the word reads
    // 0x80800740.
    P.SetLevel(5, 7); // velocity
    P.SetSampleStart(-1.0f);
    P.ClipEnd = -1;
    B = Bytes(P);
    EXPECT_EQ(U32At(B, 0), 0x01020304u);
    EXPECT_EQ(U32At(B, 8), 96u);
    EXPECT_EQ(B[12], 0xFE);
    EXPECT_EQ(B[13], 0xFF);
    EXPECT_EQ(B[14], 0xEF);
    EXPECT_EQ(B[15], 0xBE);
    EXPECT_EQ(U32At(B, 16), 0x44332211u);
    EXPECT_EQ(P.PitchOfs, 0x11);
    EXPECT_EQ(P.Reserved2(), 0x33);
    EXPECT_EQ(P.SpecialFlags, 0x44);
    EXPECT_EQ(U32At(B, 20), 0x80800740u);
    EXPECT_EQ(P.Levels.Pan, 0x40);
    EXPECT_EQ(P.Levels.Velocity, 7);
    EXPECT_EQ(P.Level(6), 0x80);
    // Offset 24 holds the float -1.0f as its bits, whereas ClipEnd is an integer whose -1 is all
    // ones.
    EXPECT_EQ(U32At(B, 24), 0xBF800000u);
    EXPECT_EQ(U32At(B, 28), 0xFFFFFFFFu);
}

TEST(RecEvents, NoteTests)
{
    TNoteEvent N{};
    N.Time = 10;
    N.ID = 0x00014000;
    EXPECT_EQ(N.GetEndTime(), 11); // zero length counts as one tick
    N.Length = -5;
    EXPECT_EQ(N.GetEndTime(), 11);
    N.Length = 4;
    EXPECT_EQ(N.GetEndTime(), 14);
    EXPECT_FALSE(N.IsSlide());
    // Only the item half changes: 0x4000 is a plain note and 0x4001 a slide.
    N.SetItemID(0x4001);
    EXPECT_TRUE(N.IsSlide());
    N.SpecialFlags = NF_Selected | NF_Muted | 3;
    EXPECT_TRUE(IsEventSelected(N));
    EXPECT_TRUE(IsEventMuted(N));
    EXPECT_EQ(N.Color(), 3);
}

TEST(RecEvents, PlaylistDefaultsAndClipIdentity)
{
    TPLRecChannel C;
    // The two item IDs are neighbours on either side of a switch: 0x0FFFFFFF gets float bounds of
    // -1.0f, 0x10000000 integer bounds of -1.
    C.AddNoteEvent(0, 0x0FFFFFFF, 4, 199, 0x00400078, DefaultNoteLevels); // the pitch word sets four bytes
    C.AddNoteEvent(0, 0x10000000, 4, 198, 0, DefaultNoteLevels);
    EXPECT_EQ(C.PLEvent(0).ClipStart, -1); // inserted ahead: the pattern item
    EXPECT_EQ(C.PLEvent(0).ClipEnd, -1);
    EXPECT_EQ(C.PLEvent(1).SampleStart(), -1.0f);
    EXPECT_EQ(C.PLEvent(1).SampleEnd(), -1.0f);
    EXPECT_EQ(C.PLEvent(1).PitchOfs, DefaultPitchOfs);
    EXPECT_EQ(C.PLEvent(1).Release, DefaultRelease);
    EXPECT_EQ(C.PLEvent(0).PitchOfs, 0);

    TPLEvent A = C.PLEvent(1), B = A;
    EXPECT_TRUE(SamePLClip(A, B));
    B.SetSampleEnd(-0.0f); // equal as floats, not as bits
    A.SetSampleEnd(0.0f);
    EXPECT_FALSE(SamePLClip(A, B));
}

TEST(RecEvents, RawArraysReadBackAsTheSameChannel)
{
    TPLRecChannel Pl;
    Pl.AddNoteEvent(3, 0x60010000, 96, 197, 0x78, 0x80806440);
    Pl.AddNoteEvent(9, 0x00020000, 48, 199, 0x78, 0x01020304);
    Pl.PLEvent(1).SetSampleStart(0.25f);
    TCtrlRecChannel Ctrl;
    Ctrl.AddEventAtTime(1, 7, -9);
    Ctrl.AddEventAtTime(2, 8, 0x7FFFFFFF);

    for (TRecChannel* Source : {static_cast<TRecChannel*>(&Pl), static_cast<TRecChannel*>(&Ctrl)}) {
        std::vector<uint8_t> Raw(Source->EventList(), Source->EventList() + Source->BufferSize());
        Raw.push_back(0xAA); // a torn record at the end is dropped
        std::unique_ptr<TRecChannel> Copy;
        // The raw bytes do not tell which record type they hold, so the copy has to be of the
        // source's class.
        if (Source == &Pl)
            Copy = std::make_unique<TPLRecChannel>();
        else
            Copy = std::make_unique<TCtrlRecChannel>();
        Copy->ReadFrom(Raw.data(), int64_t(Raw.size()));
        ASSERT_EQ(Copy->Count(), Source->Count());
        EXPECT_EQ(Copy->Capacity(), Source->Count());
        EXPECT_EQ(0, std::memcmp(Copy->EventList(), Source->EventList(), size_t(Source->BufferSize())));
    }

    // Times out of order in a file are put in order before anything searches them.
    const TRecEvent Unordered[] = {{5, 1, 0}, {2, 1, 0}, {9, 1, 0}};
    TCtrlRecChannel C;
    C.ReadFrom(Unordered, sizeof(Unordered));
    EXPECT_EQ(C.Event(0).Time, 2);
    EXPECT_EQ(C.Event(2).Time, 9);
    // C still holds three events here, so a negative size must empty it and not just be ignored.
    C.ReadFrom(Unordered, -12);
    EXPECT_EQ(C.Count(), 0);

    // A copy for undo keeps the records exactly as they were, order included.
    TCtrlRecChannel Take, Copy;
    for (const TRecEvent& E : Unordered)
        Take.AddEvent(E.Time, E.ID, E.Value);
    Copy.CopyFrom(&Take);
    ASSERT_EQ(Copy.Count(), 3);
    EXPECT_EQ(0, std::memcmp(Copy.EventList(), Take.EventList(), size_t(Take.BufferSize())));
    Copy.CopyFrom(nullptr);
    EXPECT_EQ(Copy.Count(), 0);
}
