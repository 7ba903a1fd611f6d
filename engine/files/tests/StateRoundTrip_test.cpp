// Saving and loading again gives the same model and, with the clock held still, the same bytes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/files/StateEventIDs.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/StateRig.h"

TEST(StateRoundTrip, ProjectComesBackWhole)
{
    TStateRig First;
    First.BuildProject();
    const std::vector<uint8_t> Saved = First.Save();
    const std::string Model = First.Dump();

    TStateRig Second;
    EXPECT_EQ(Second.Load(Saved), StateLoadOK);
    EXPECT_EQ(LastLoadError, 0);
    // Comparing saves alone would miss a part that Save leaves out, as it would be absent from
    // both; the dump compares the models themselves.
    EXPECT_EQ(Second.Dump(), Model);
    EXPECT_EQ(Second.Save(), Saved);
}

TEST(StateRoundTrip, EventChannelStreams)
{
    TStateRig Source;
    Source.BuildProject();
    struct {
        TStreamFormat Format;
        TRecChannel* From;
        std::unique_ptr<TRecChannel> Into;
    } Cases[] = {
        {sfNoteEvents, &Source.Patterns.GetPatNoteRecChan(3, false), std::make_unique<TNoteRecChannel>()},
        {sfCtrlEvents, &Source.Patterns.GetPatCtrlRecChan(3, false), std::make_unique<TCtrlRecChannel>()},
    };
    for (auto& Case : Cases) {
        SCOPED_TRACE(Case.Format);
        // Only the target's first member is set, which names the record channel this stream is
        // taken from or loaded into.
        const std::vector<uint8_t> Saved = Source.Save(Case.Format, {Case.From});
        TStateRig Target;
        // This rig has no project built in it, so it gets two channels by hand, as many as the
        // built project's header gives in ProjectLayout.
        Target.Engine.InsertChannel(Target.Channels.Rack);
        Target.Engine.InsertChannel(Target.Channels.Rack);
        EXPECT_EQ(Target.Load(Saved, Case.Format, {Case.Into.get()}), StateLoadOK);
        EXPECT_EQ(DumpRecords(*Case.Into), DumpRecords(*Case.From));
        EXPECT_EQ(Target.Save(Case.Format, {Case.Into.get()}), Saved);
    }
}

TEST(StateRoundTrip, ProjectLayout)
{
    TStateRig Rig;
    Rig.BuildProject();
    const std::vector<uint8_t> Saved = Rig.Save();
    TReadMemoryStream S(Saved.data(), int64_t(Saved.size()));
    TStreamFrameReader R(S);
    // The header has to be read before the data chunk is entered, and && keeps the two calls in
    // that order.
    ASSERT_TRUE(R.ReadHeaderChunk() && R.EnterDataChunk());
    std::vector<int32_t> IDs;
    while (R.Next() == TFrameItem::Event)
        IDs.push_back(R.ItemID);
    // IDs.size() - 2 below is unsigned and would wrap on a shorter list, so the test must stop
    // here rather than go on.
    ASSERT_GE(IDs.size(), 3u);
    EXPECT_EQ(IDs.front(), ID_Version);
    EXPECT_EQ(IDs[IDs.size() - 2], ID_InitCtrlValues);
    EXPECT_EQ(IDs.back(), ID_RackHeight);
    EXPECT_EQ(R.ChanCount, 2);
    EXPECT_EQ(R.PPQ, 96);
}

TEST(StateRoundTrip, WithoutChannelsNoPatternPropertiesAndAnEmptyPlaylist)
{
    TStateRig Rig;
    Rig.Patterns.Pattern(5).Name = u"Lost";
    const std::vector<uint8_t> Saved = Rig.Save();
    TReadMemoryStream S(Saved.data(), int64_t(Saved.size()));
    TStreamFrameReader R(S);
    ASSERT_TRUE(R.ReadHeaderChunk() && R.EnterDataChunk());
    bool EmptyItems = false, Named = false;
    while (R.Next() == TFrameItem::Event) {
        // The playlist event must be present with no bytes, which differs from no event at all; |=
        // keeps a hit through the later events.
        EmptyItems |= R.ItemID == ID_PLItems && R.ItemSize == 0;
        Named |= R.ItemID == ID_PatName;
    }
    EXPECT_TRUE(EmptyItems);
    EXPECT_FALSE(Named);
}
