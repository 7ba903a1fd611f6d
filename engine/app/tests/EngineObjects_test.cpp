#include "engine/app/EngineObjects.h"

#include "engine/channels/ChannelRack.h"

#include <gtest/gtest.h>

TEST(EngineObjects, AFreshEngineHasItsFirstChannel)
{
    TEngineObjects E;
    EXPECT_EQ(E.Rack().ChanList.Count(), 1);
}
