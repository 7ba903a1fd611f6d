/*
 * Opens real test plugins from disk in generator channels and checks how the channel takes on the
 * plugin's kind, name and cut groups, and what is left when the plugin can't be found. A plugin
 * host has to exist first, which the rig sees to.
 */
#include "ChannelRig.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/host/BrivoHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TPluginID TestGenerator(const std::string& Name)
{
    TPluginID ID;
    ID.Name = Name;
    ID.FileName = std::string(VN_TEST_PLUGINS) + "Generators/" + Name + "/" + Name + ".dll";
    ID.PlugClass = PlugClass_NativeGenerator;
    return ID;
}

struct TChannelPluginRig : TChannelRig {
    TChannelPluginRig()
    {
        // The host is global and stays for later tests, so it is created only when there is none.
        if (!BrivoPlugHost)
            CreateBrivoHost();
        // Drops message boxes recorded earlier; the destructor does the same, so those of a failed
        // open don't reach the next test.
        TakeShownMessageBoxes();
    }
    ~TChannelPluginRig() { TakeShownMessageBoxes(); }
};

TEST(ChannelPlugins, OpeningSetsTheChannelUp)
{
    struct TCase {
        const char* Plugin;
        int32_t GenType;
        bool MIDIOut;
    };
    const TCase Cases[] = {{"Generator", GenType_HostVoices, false}, {"MIDIOut", GenType_OwnVoices, true}};
    for (const TCase& Case : Cases) {
        TChannelPluginRig R;
        // Takes index 0, so the generator channel sits at index 1, the number both cut fields are
        // expected to hold.
        R.Add();
        TPublicChannel& C = R.Add(ChanType_Generator);
        ASSERT_EQ(C.OpenPlugin(TestGenerator(Case.Plugin)), 0) << Case.Plugin;
        EXPECT_EQ(C.GenType, Case.GenType) << Case.Plugin;
        EXPECT_EQ(C.IsMIDIOut, Case.MIDIOut) << Case.Plugin;
        EXPECT_EQ(C.CutNum, 1) << Case.Plugin;
        EXPECT_EQ(C.CutByNum, 1) << Case.Plugin;
        EXPECT_EQ(C.GetValidName(0), std::u16string(Case.Plugin, Case.Plugin + std::strlen(Case.Plugin)));
        C.SetType(ChanType_Sampler, true);  // the plugin closes with the kind
        EXPECT_FALSE(C.IsValid());
    }
}

TEST(ChannelPlugins, AMissingPluginLeavesASampler)
{
    TChannelPluginRig R;
    TPublicChannel& C = R.Add(ChanType_Generator);
    C.OpenPlugin(TestGenerator("NoSuchPlugin"));
    EXPECT_EQ(C.ChanType, ChanType_Sampler);
    EXPECT_EQ(R.Rack.ChannelTypeLists[ChanType_Generator].Count(), 0);
}

}
