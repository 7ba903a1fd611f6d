// The channel menus' plugin list in the program's graph: a backup before the window opens, then
// the chosen generator's database preset in a new channel; a cancelled window adds nothing.
#include "engine/app/PluginListChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/forms/PluginListWindow.h"
#include "Units/host/tests/PluginScanTree.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateModel.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"

namespace pluginlistchannel_test {

// The scanner, the rack and the log live as long as one test. SetUp leaves exactly one database
// preset and one source channel, so the tests compare the channel count with its value beforehand
// instead of with a fixed number.
class PluginListChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        PluginScanner = Tree.MakeScanner();
        // The hook writes its trigger into the same log as the window's caption, so a single
        // comparison proves the order of the two.
        E.MainWindowLinks().AutoSaveProject = [this](int32_t Trigger) {
            Log.push_back("autosave " + std::to_string(Trigger));
        };
        // A generator of the database whose preset is a channel with a 441-frame sample.
        WriteTestWAV(Tree.Path("Tone.wav"), 44100, 441, TestTone);
        TPublicChannel& Source = InsertChannel(E.Rack(), InsertAtEnd, false);
        LoadPublicChannelSample(E.SampleWork(), Source, Tree.Path16("Tone.wav"), 0);
        TStateTarget Saved;
        Saved.Channel = &Source;
        const std::string Preset = "Data/Patches/Plugin database/Installed/Generators/VST/Tone.bst";
        Tree.File(Preset);
        // The preset has to exist before the .nfo entry that names it is written; a result of 0
        // means the channel was saved.
        ASSERT_EQ(SaveStateFile(Tree.Path16(Preset), sfChannel, Saved, false, E.Model()), 0);
        TPluginScanResult R;
        R.Init(Tree.Path16("Plugins/VST/Tone.so"), true, 4);
        R.Name = u"Tone";
        R.Flags = srfWasVerified;
        R.PresetFilename = Tree.Path16(Preset);
        UpdatePluginNFOFile(Tree.Path16("Data/Patches/Plugin database/Installed/Generators/VST/Tone.nfo"), false, R,
                            nullptr);
    }
    void TearDown() override
    {
        // The hook captures the fixture, and the global scanner was made from Tree, so both are
        // let go while the members still exist.
        E.MainWindowLinks().AutoSaveProject = nullptr;
        PluginScanner.reset();
    }

    // Once the window runs: what it shows, then Answer (the first item chosen, or Escape).
    void WhenShown(bool Choose)
    {
        // Must be called before AddChannelFromPluginList, which returns only when its window has
        // closed: the queued call runs from inside the window's own loop.
        QueueCall([this, Choose] {
            TPluginListForm* Form = nullptr;
            for (int32_t I = 0; I < Screen->FormCount(); ++I)
                if (auto* F = dynamic_cast<TPluginListForm*>(Screen->Forms(I)))
                    Form = F;
            // A failed assertion leaves only this lambda. The window would then stay open, with
            // neither an answer nor a key.
            ASSERT_NE(Form, nullptr);
            Log.push_back("shown " + Utf16ToUtf8(Form->Caption()));
            if (Choose) {
                Form->PluginListView->SetItemIndex(0);
                Form->ModalResult = mrOk;
            } else {
                FeedKey(VK_ESCAPE, true);
                FeedKey(VK_ESCAPE, false);
            }
        });
    }
    int32_t SampleLength(int32_t Channel)
    {
        const TPublicChannel* C = E.Rack().ChanList.GetChannel(Channel);
        // A missing channel and one without a sample both give 0, so an expected 441 rules out
        // both.
        return C && C->WAVSample ? C->WAVSample->Length : 0;
    }

    scan_tree::TScanTree Tree;
    TControlKit Kit;
    TEngineObjects E;
    std::vector<std::string> Log;
};

TEST_F(PluginListChannel, TheChosenGeneratorBecomesANewChannelAfterABackup)
{
    const int32_t Before = E.Rack().ChanList.Count();
    WhenShown(true);
    EXPECT_TRUE(AddChannelFromPluginList(E, 0));
    // Trigger 1 comes first: the backup was requested before the window was shown.
    EXPECT_EQ(Log, (std::vector<std::string>{"autosave 1", "shown Select generator plugin"}));
    ASSERT_EQ(E.Rack().ChanList.Count(), Before + 1);
    // Channels count from 0, so the old count is the index of the channel added at the end.
    EXPECT_EQ(SampleLength(Before), 441);
}

TEST_F(PluginListChannel, ACancelledWindowAddsNothing)
{
    const int32_t Before = E.Rack().ChanList.Count();
    WhenShown(false);
    EXPECT_FALSE(AddChannelFromPluginList(E, 0));
    EXPECT_EQ(E.Rack().ChanList.Count(), Before);
}

} // namespace pluginlistchannel_test
