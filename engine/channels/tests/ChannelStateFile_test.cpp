/*
 * Checks where a channel state file ends up when it is loaded like a sample. Each test sets in
 * R.Links what the fake reader or plugin should answer, calls a load function, then compares the
 * recorded calls, the lock and mark seen during the read, and the channel's name. Public channels
 * and the preview channel take different paths: the first read under the lock, the second stops
 * its voices instead.
 */
#include "SampleLoadRig.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PluginStateFiles.h"

#include <gtest/gtest.h>

namespace {

// A state file beside the test; the fake reader never opens it.
std::u16string StateFile(TSampleLoadRig& R, const std::u16string& Name)
{
    // The name is converted to UTF-8 for writing, and the returned path is UTF-16 as the load
    // functions take it.
    std::ofstream(R.T.Path(Utf16ToUtf8(Name))) << "state";
    return R.T.Path16(Utf16ToUtf8(Name));
}

TEST(ChannelStateFile, APublicChannelReadsItUnderTheLockAndTakesTheFileName)
{
    struct TCase {
        const char16_t* File;
        int32_t Result;
        const char16_t* Name;
    };
    // Only a successful read renames the channel, and the name in brackets in the second row
    // leaves "Lead" in place even then.
    const TCase Cases[] = {
        {u"Drum Kit.bst", ChannelStateRead, u"Drum Kit"},
        {u"(нет) .bst", ChannelStateRead, u"Lead"},
        {u"Broken.bst", 2, u"Lead"},  // a failed read names nothing
    };
    for (const TCase& Case : Cases) {
        TSampleLoadRig R;
        TPublicChannel& C = R.Rig.Add(ChanType_KV720);
        C.SetName(u"Lead");
        R.Links.StateResult = Case.Result;
        const std::u16string File = StateFile(R, Case.File);
        LoadPublicChannelSample(R.Work, C, File, 0);
        EXPECT_EQ(R.Links.Calls, std::vector<std::u16string>{u"state " + File});
        EXPECT_TRUE(R.Links.StateReadLocked);
        // Lock and mark are noted by the fake during the read, while ChannelStateLoading is looked
        // at afterwards: the mark must be gone again, also after the failed read.
        EXPECT_TRUE(R.Links.StateReadMarked);
        EXPECT_FALSE(ChannelStateLoading);
        EXPECT_EQ(R.Links.KV720Refreshes, Case.Result == ChannelStateRead ? 1 : 2);  // before, and after while still one
        EXPECT_EQ(C.GetValidName(0), Case.Name);
    }
}

// With Wirrow set, the file goes to the plugin and the state reader is not called at all.
TEST(ChannelStateFile, AModularHostTakesTheFileItself)
{
    TSampleLoadRig R;
    TPublicChannel& C = R.Rig.Add(ChanType_Generator);
    R.Links.Wirrow = true;
    const std::u16string File = StateFile(R, u"rack.bst");
    LoadPublicChannelSample(R.Work, C, File, 0);
    EXPECT_EQ(R.Links.Calls, std::vector<std::u16string>{u"plugin " + File});
}

TEST(ChannelStateFile, ThePreviewChannelStopsItsVoicesAndReadsWithoutTheLock)
{
    TSampleLoadRig R;
    R.Links.Wirrow = true;  // a public channel's option only
    // Drops the calls made while the rig was set up, so that the list compared below holds only
    // what the load did.
    R.Rig.PluginLinks.Calls.clear();
    const std::u16string File = StateFile(R, u"Drum Kit.bst");
    LoadChannelSample(R.Work, *R.Work.PreviewChannel, File, 0);
    EXPECT_EQ(R.Links.Calls, std::vector<std::u16string>{u"state " + File});
    EXPECT_FALSE(R.Links.StateReadLocked);
    EXPECT_EQ(R.Rig.PluginLinks.Calls, std::vector<std::string>{"KillPluginVoices"});
}

TEST(ChannelStateFile, AStateOfAnotherKindGoesWhereItBelongs)
{
    TSampleLoadRig R;
    TPublicChannel& C = R.Rig.Add();
    C.SetName(u"Lead");
    // The track state has to reach the track this channel is routed to, so 3 is what TrackStates
    // should record. The channel itself keeps its name, since the state was not its own.
    C.SetTargetFXTrack(3);
    R.Links.StateResult = ChannelStateOfAnotherKind;
    R.Links.StateKind = StateKind_Track;
    LoadPublicChannelSample(R.Work, C, StateFile(R, u"Vocal bus.bst"), 0);
    EXPECT_EQ(R.Links.TrackStates, std::vector<int32_t>{3});
    EXPECT_EQ(C.GetValidName(0), u"Lead");
}

} // namespace
