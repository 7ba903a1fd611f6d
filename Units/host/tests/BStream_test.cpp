/*
 * Checks a stream that exposes a window of another stream: reads, seeks, writes and reference
 * counting. Most tests lay a section over the ten digits, so the text read back shows which source
 * positions were touched. Positions are counted from the section's start, not the source's. The
 * source is declared before the section in each test, so it outlives the section.
 */
#include <string>

#include <gtest/gtest.h>

#include "Units/host/BStream.h"
#include "platform/vcl/Classes.h"

namespace {

constexpr char Digits[] = "0123456789";

// A section and its one reference, given back at the end of the test.
struct TSection {
    TSection(TStream* Source, int64_t Offset, int64_t Size, bool ReadOnly = true)
        : S(new TBStream(Source, Offset, Size, ReadOnly))
    {
        // A new stream starts with no references, so this one is what the destructor's release
        // gives back.
        S->addRef();
    }
    ~TSection() { S->release(); }
    TSection(const TSection&) = delete;
    TSection& operator=(const TSection&) = delete;

    std::string Read(int32_t Count, tresult& Result)
    {
        std::string Got(size_t(Count), '\0');
        // A read that failed to set its count would leave -1, and the resize below would throw.
        int32_t Done = -1;
        Result = S->read(Got.data(), Count, &Done);
        Got.resize(size_t(Done));
        return Got;
    }
    TBStream* S;
};

} // namespace

TEST(BStream, ReadsStopAtTheSectionsEnd)
{
    TReadMemoryStream Source(Digits, 10);
    // Covers "23456". The second read asks for 8 bytes, gets the 2 that remain and still succeeds,
    // as does a read at the very end.
    TSection Section(&Source, 2, 5);
    tresult Result;
    EXPECT_EQ(Section.Read(3, Result), "234");
    EXPECT_EQ(Result, kResultOk);
    EXPECT_EQ(Section.Read(8, Result), "56");
    EXPECT_EQ(Result, kResultOk);
    EXPECT_EQ(Section.Read(4, Result), "");
    EXPECT_EQ(Result, kResultOk);
    int64_t At = -1;
    EXPECT_EQ(Section.S->tell(&At), kResultOk);
    EXPECT_EQ(At, 5);
}

// Running out of source differs from reaching the section's end: of the bytes at 2 to 6 only 2 and
// 3 exist, and the result is false. Without a source the read fails but still reports 0 bytes.
TEST(BStream, ASourceShorterThanTheSectionAnswersFalseWithWhatItHad)
{
    TReadMemoryStream Source(Digits, 4);
    TSection Section(&Source, 2, 5);
    tresult Result;
    EXPECT_EQ(Section.Read(5, Result), "23");
    EXPECT_EQ(Result, kResultFalse);

    TSection Nowhere(nullptr, 0, 5);
    EXPECT_EQ(Nowhere.Read(1, Result), "");
    EXPECT_EQ(Result, kNotInitialized);
}

TEST(BStream, SeeksAreClampedToTheSection)
{
    TReadMemoryStream Source(Digits, 10);
    TSection Section(&Source, 2, 5);
    const struct {
        int64_t Pos;
        int32_t Mode;
        int64_t Expected;
    } Cases[] = {
        {100, kIBSeekSet, 5}, {-3, kIBSeekCur, 2}, {-10, kIBSeekCur, 0}, {-2, kIBSeekEnd, 3},
        {INT64_MAX, kIBSeekEnd, 5}, {INT64_MIN, kIBSeekCur, 0}, {3, kIBSeekSet, 3},
    };
    for (const auto& C : Cases) {
        int64_t At = -1;
        EXPECT_EQ(Section.S->seek(C.Pos, C.Mode, &At), kResultOk) << C.Pos;
        EXPECT_EQ(At, C.Expected) << C.Pos << " mode " << C.Mode;
    }
    tresult Result;
    // The last seek left the position at 3, which is source byte 5, with two bytes to go.
    EXPECT_EQ(Section.Read(5, Result), "56");
}

TEST(BStream, ReadOnlySectionsRefuseWritesAndWritableOnesWriteAtTheSource)
{
    TReadMemoryStream Source(Digits, 10);
    TSection ReadOnly(&Source, 0, 10);
    char Byte = 'x';
    int32_t Written = -1;
    EXPECT_EQ(ReadOnly.S->write(&Byte, 1, &Written), kNotImplemented);

    TMemoryStream Target;
    // A size of 0 does not stop a writable section: the byte lands in the target and the position
    // moves on.
    TSection Writable(&Target, 0, 0, false);
    EXPECT_EQ(Writable.S->write(&Byte, 1, &Written), kResultOk);
    EXPECT_EQ(Written, 1);
    EXPECT_EQ(Target.GetSize(), 1);
    int64_t At = -1;
    Writable.S->tell(&At);
    EXPECT_EQ(At, 1);
}

TEST(BStream, AnswersOnlyItsOwnInterfaceAndFreesItselfAtTheLastRelease)
{
    TReadMemoryStream Source(Digits, 10);
    auto* S = new TBStream(&Source, 0, 10, true);
    void* Obj = nullptr;
    ASSERT_EQ(S->queryInterface(GUIDToTUID(IID_IBStream).data(), &Obj), kResultOk);
    EXPECT_EQ(Obj, static_cast<IBStream*>(S));
    // The successful query took the only reference.
    EXPECT_EQ(S->References(), 1u);
    // Set to something other than null, so that the check below proves the failed query cleared
    // it.
    Obj = S;
    EXPECT_EQ(S->queryInterface(GUIDToTUID(IID_IPluginFactory).data(), &Obj), kResultFalse);
    EXPECT_EQ(Obj, nullptr);
    // LeakSanitizer reports the object when the release to 0 does not free it.
    EXPECT_EQ(S->release(), 0u);
}
