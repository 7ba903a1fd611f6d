// The lists handed to a VST3 processor: parameter queues in the order of the IDs' texts with
// their points in order of offset, a reserve that is never outgrown, and note lists.
#include <gtest/gtest.h>

#include "Units/host/VST3EventList.h"
#include "Units/host/VST3ParameterChanges.h"

TEST(VST3ParameterChanges, IDsSortByTheirDecimalText)
{
    const struct {
        ParamID A, B;
        bool Less;
    } Cases[] = {{100, 20, true}, {20, 100, false}, {9, 10, false}, {10, 9, true},
                 {1, 10, true},   {10, 10, false},  {0, 4294967295u, true}, {4294967295u, 5, true}};
    for (const auto& C : Cases)
        EXPECT_EQ(ParamIDTextLess(C.A, C.B), C.Less) << C.A << " " << C.B;
}

TEST(VST3ParameterChanges, QueuesComeFromTheReserveAndGoBackOnClear)
{
    auto* List = new TVST3ParameterChanges;
    List->Reserve(2, 2);
    int32_t Index;
    IParamValueQueue* Q300 = List->addParameterData(300, Index);
    ASSERT_NE(Q300, nullptr);
    IParamValueQueue* Q1000 = List->addParameterData(1000, Index);
    EXPECT_EQ(Index, 0); // "1000" before "300"
    EXPECT_EQ(List->getParameterData(0), Q1000);
    EXPECT_EQ(List->addParameterData(300, Index), Q300);
    EXPECT_EQ(Index, 1);
    EXPECT_EQ(List->addParameterData(7, Index), nullptr); // past the reserve
    EXPECT_EQ(Index, -1);
    EXPECT_EQ(List->getParameterData(2), nullptr);

    int32_t At;
    EXPECT_EQ(Q300->addPoint(12, 0.5, At), kResultOk);
    EXPECT_EQ(Q300->addPoint(9, 0.25, At), kResultOk);
    EXPECT_EQ(At, 0);
    EXPECT_EQ(Q300->addPoint(12, 0.75, At), kResultOk); // the same offset again
    EXPECT_EQ(At, 1);
    EXPECT_EQ(Q300->addPoint(20, 1.0, At), kResultFalse); // past the points' reserve
    int32_t Offset = -1;
    ParamValue Value = -1;
    ASSERT_EQ(Q300->getPoint(1, Offset, Value), kResultOk);
    EXPECT_EQ(Offset, 12);
    EXPECT_EQ(Value, 0.75);
    EXPECT_EQ(Q300->getPoint(2, Offset, Value), kResultFalse);

    List->Clear();
    EXPECT_EQ(List->getParameterCount(), 0);
    EXPECT_EQ(List->addParameterData(7, Index), Q300); // the same queue, emptied
    EXPECT_EQ(Q300->getPointCount(), 0);
    List->release();
}

TEST(VST3EventList, EventsPastTheRoomAreRefused)
{
    auto* List = new TVST3EventList(1);
    Event E{};
    E.sampleOffset = 7;
    EXPECT_EQ(List->addEvent(E), kResultOk);
    EXPECT_EQ(List->addEvent(E), kResultFalse);
    Event Got;
    Got.sampleOffset = 99;
    EXPECT_EQ(List->getEvent(1, Got), kResultFalse);
    EXPECT_EQ(Got.sampleOffset, 0);
    EXPECT_EQ(List->getEvent(0, Got), kResultOk);
    EXPECT_EQ(Got.sampleOffset, 7);
    List->release();
}
