#include "engine/app/EngineObjects.h"

#include "Units/host/BrivoHost.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"

#include <gtest/gtest.h>

// A new engine is an empty project ready to play: one sampler channel at the default tempo,
// the workers running the mix routine's jobs, no device open; freed, it leaves no host object
// or event-value service behind it.
TEST(EngineObjects, ANewEngineIsAnEmptyProjectReadyToPlay)
{
    const bool HadHost = BrivoPlugHost != nullptr;
    {
        TEngineObjects E;
        ASSERT_EQ(E.Rack().ChanList.Count(), 1);
        EXPECT_EQ(E.Rack().ChanList.GetChannel(0)->ChanType, ChanType_Sampler);
        EXPECT_DOUBLE_EQ(E.Song().GetProjectTempo(), 140);
        EXPECT_EQ(E.Output().OutputDeviceKind, OutputKind_None);
        if (E.Mix().TaskGroup) {
            EXPECT_EQ(E.Mix().TaskGroup->OnExecute.Code, &TMixRoutine::MixTaskLoop);
            EXPECT_EQ(E.Mix().TaskGroup->OnExecute.Data, &E.Routine());
        }
        EXPECT_NE(BrivoPlugHost, nullptr);
        EXPECT_NE(InstalledEventValues(), nullptr);
    }
    EXPECT_EQ(BrivoPlugHost != nullptr, HadHost);
    EXPECT_EQ(InstalledEventValues(), nullptr);
}
