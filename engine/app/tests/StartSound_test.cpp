/*
 * Starts the whole engine twice under a hosted record, on the null audio device with a temporary
 * home and temp folder, and inspects the preview channel after each start. The first pass leaves
 * hfNoStartSound unset and expects a loaded sample and an emptied hint; the second sets it and
 * expects silence. Both passes must end without a message box, and the instance is destroyed while
 * its host and folders still exist.
 */
#include <gtest/gtest.h>

#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/Channel.h"
#include "engine/app/VisualUpdates.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace start_sound_test {

struct TTestHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

TEST(StartSound, TheDefaultSkinsChordPlaysThroughThePreviewChannelUnlessTheHostSaysNo)
{
    for (const bool Quiet : {false, true}) {
        SCOPED_TRACE(Quiet);
        vntest::TTempVelvonaHome Home;
        vntest::TTempFolder Temp;
        vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
        vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
        TTestHost Host;
        Host.Flags = hfHosted | hfNoSplash | (Quiet ? hfNoStartSound : 0);
        TBrivoComInstance* Instance = nullptr;
        ASSERT_EQ(StartBrivoInstance(&Host, &Instance), BrivoStarted);
        TChannel& Preview = EngineObjects->PreviewChannel();
        if (Quiet) {
            // No sample at all and a sample of length 0 both count as silence.
            EXPECT_TRUE(!Preview.WAVSample || Preview.WAVSample->Length == 0);
        } else {
            ASSERT_TRUE(Preview.WAVSample);
            EXPECT_EQ(Preview.WAVSample->Length, 52920) << "1.2 s at 44.1 kHz";
            ASSERT_FALSE(EngineObjects->VisualUpdates().Texts.Hints.empty());
            EXPECT_EQ(EngineObjects->VisualUpdates().Texts.Hints.back(), u"") << "the hint is cleared after it";
        }
        EXPECT_TRUE(TakePresentedMsgBoxes().empty());
        Instance->DestroyObject();
    }
}

} // namespace start_sound_test
