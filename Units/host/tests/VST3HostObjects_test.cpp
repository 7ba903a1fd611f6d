// The host objects a VST3 plugin is handed: the host application's messages and their
// attribute lists, and the streams of the state it keeps.
#include <string>

#include <gtest/gtest.h>

#include "Units/host/VST3AttributeList.h"
#include "Units/host/VST3BStream.h"
#include "Units/host/VST3HostInstance.h"
#include "Units/host/VST3Message.h"

namespace {

// Takes over the single reference of a new host object and gives it back when the scope ends. A
// failed ASSERT returns from the test at once, so a release written at the end of the test body
// would be skipped. It adds no reference of its own, so a copy would release the same one twice.
template <class T> struct THeld {
    ~THeld()
    {
        if (Object)
            Object->release();
    }
    T* Object = nullptr;
};

} // namespace

TEST(VST3HostObjects, TheHostCreatesMessagesOnly)
{
    THeld<TVST3HostInstance> Host{new TVST3HostInstance(nullptr)};
    TUID Any = {};
    for (const TGUID& Other : {IID_IAttributeList, IID_IBStream, IID_FUnknown}) {
        // Points at something before the call, so the null found afterwards shows that a refused
        // request clears the output.
        void* Obj = &Any;
        TUIDValue IID = GUIDToTUID(Other);
        EXPECT_EQ(Host.Object->createInstance(Any, IID.data(), &Obj), kResultFalse);
        EXPECT_EQ(Obj, nullptr);
    }
    TUIDValue IID = GUIDToTUID(IID_IMessage);
    void* Obj = nullptr;
    ASSERT_EQ(Host.Object->createInstance(Any, IID.data(), &Obj), kResultOk);
    // The void pointer holds the address of the IMessage base, so it goes back to that interface
    // before the cast down to the class. A direct cast from void* would not adjust for where the
    // base lies in the object.
    THeld<TVST3Message> Message{static_cast<TVST3Message*>(static_cast<IMessage*>(Obj))};
    EXPECT_EQ(Message.Object->References(), 1u);
    Message.Object->setMessageID("Hello");
    EXPECT_STREQ(Message.Object->getMessageID(), "Hello");
    IAttributeList* Attributes = Message.Object->getAttributes();
    ASSERT_NE(Attributes, nullptr);
    EXPECT_EQ(Attributes->setInt("n", 5), kResultOk);
    // Asking again gives the same list, so attributes set through one pointer are there for the
    // next caller.
    EXPECT_EQ(Message.Object->getAttributes(), Attributes);
}

TEST(VST3HostObjects, TheHostNameIsCutTo127Characters)
{
    THeld<TVST3HostInstance> Host{new TVST3HostInstance(nullptr)};
    String128 Name;
    // With every character set to 'x', a zero in Name[0] can only have come from getName.
    std::fill(std::begin(Name), std::end(Name), u'x');
    EXPECT_EQ(Host.Object->getName(Name), kResultOk);
    EXPECT_EQ(Name[0], 0);
    // The host name is shared by the whole process, so it is put back right after the call, before
    // the check, for the tests that follow.
    const std::string Saved = VST3HostName;
    VST3HostName = std::string(200, 'V');
    Host.Object->getName(Name);
    VST3HostName = Saved;
    // String128 has room for 128 characters with the terminator, so 127 of the 200 remain.
    EXPECT_EQ(std::u16string(Name), std::u16string(127, u'V'));
}

TEST(VST3HostObjects, AnAttributeSetAgainWithAnotherKindIsReplaced)
{
    THeld<TVST3AttributeList> List{new TVST3AttributeList};
    IAttributeList* L = List.Object;
    ASSERT_EQ(L->setInt("key", 42), kResultOk);
    // One key holds one value of one kind: storing text under "key" drops the 42, and getInt then
    // fails instead of converting.
    ASSERT_EQ(L->setString("key", u"ten chars!"), kResultOk);
    int64_t Int = 0;
    EXPECT_EQ(L->getInt("key", Int), kResultFalse);
    TChar Text[16];
    // The size is given in bytes: 16 characters of two bytes are 32, and the ten characters with
    // their terminator need 22.
    ASSERT_EQ(L->getString("key", Text, sizeof Text), kResultOk);
    EXPECT_EQ(std::u16string(Text), u"ten chars!");
    double Float = 0;
    EXPECT_EQ(L->getFloat("key", Float), kResultFalse);
    // Keys are matched with regard to case.
    EXPECT_EQ(L->getString("KEY", Text, sizeof Text), kResultFalse);

    ASSERT_EQ(L->setFloat("key", 0.25), kResultOk);
    EXPECT_EQ(L->getFloat("key", Float), kResultOk);
    EXPECT_EQ(Float, 0.25);
    ASSERT_EQ(L->setInt("key", -7), kResultOk);
    ASSERT_EQ(L->setInt("key", 9), kResultOk);
    EXPECT_EQ(L->getInt("key", Int), kResultOk);
    EXPECT_EQ(Int, 9);
}

TEST(VST3HostObjects, ShortStringDestinationsKeepTheirTerminator)
{
    THeld<TVST3AttributeList> List{new TVST3AttributeList};
    List.Object->setString("s", u"0123456789");
    // The room is in bytes and includes the terminator: 6 bytes are three characters, so "01" and
    // a zero; the odd byte of 7 is not used; 2 bytes hold the terminator alone; 22 hold all ten
    // digits.
    const struct {
        uint32_t Bytes;
        std::u16string Expected;
    } Cases[] = {{6, u"01"}, {7, u"01"}, {2, u""}, {22, u"0123456789"}};
    for (const auto& C : Cases) {
        TChar Text[12];
        // Without a terminator written by getString, the comparison would run on into the '#'
        // characters.
        std::fill(std::begin(Text), std::end(Text), u'#');
        ASSERT_EQ(List.Object->getString("s", Text, C.Bytes), kResultOk);
        EXPECT_EQ(std::u16string(Text), C.Expected) << C.Bytes;
    }
}

TEST(VST3HostObjects, BinaryAttributesAreCopiedAndStayTheLists)
{
    THeld<TVST3AttributeList> List{new TVST3AttributeList};
    std::string Bytes("a\0b", 3);
    ASSERT_EQ(List.Object->setBinary("b", Bytes.data(), 3), kResultOk);
    // Changes the source after the call; the list must still give the old bytes, zero byte
    // included.
    Bytes = "xyz";
    const void* Data = nullptr;
    uint32_t Size = 0;
    ASSERT_EQ(List.Object->getBinary("b", Data, Size), kResultOk);
    EXPECT_EQ(std::string(static_cast<const char*>(Data), Size), std::string("a\0b", 3));
    List.Object->Clear();
    EXPECT_EQ(List.Object->getBinary("b", Data, Size), kResultFalse);
}

TEST(VST3HostObjects, StateStreamsReadWriteAndSeekTheirMemory)
{
    THeld<TVST3BStream> S{new TVST3BStream};
    IBStream* B = S.Object;
    char Text[] = "state";
    int32_t Count = -1;
    ASSERT_EQ(B->write(Text, 5, &Count), kResultOk);
    EXPECT_EQ(Count, 5);
    // Each row starts where the one before it stopped, so their order matters. The write leaves
    // the position at 5; the seeks then give 1, 1+2=3, 5-2=3, and 3-10=-7, which is held at 0.
    const struct {
        int64_t Pos;
        int32_t Mode;
        int64_t Expected;
    } Seeks[] = {{1, kIBSeekSet, 1}, {2, kIBSeekCur, 3}, {-2, kIBSeekEnd, 3}, {-10, kIBSeekCur, 0}};
    for (const auto& C : Seeks) {
        int64_t At = -1;
        EXPECT_EQ(B->seek(C.Pos, C.Mode, &At), kResultOk);
        EXPECT_EQ(At, C.Expected) << C.Pos << " mode " << C.Mode;
    }
    char Got[8] = {};
    // Reads from the 0 the last seek left. Asking for 8 bytes where 5 remain still succeeds, and
    // Count tells how many came.
    ASSERT_EQ(B->read(Got, 8, &Count), kResultOk);
    EXPECT_EQ(std::string(Got, size_t(Count)), "state");
    int64_t At = -1;
    B->tell(&At);
    EXPECT_EQ(At, 5);
    EXPECT_EQ(S.Object->Stream().GetSize(), 5);
}
