// The hint texts the graph's links give before their windows exist.
#include "engine/app/EngineObjects.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/channels/ChannelSteps.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineHints, TheStepGridsPositionIsASongPositionAndHintsLoseTheirCodes)
{
    TEngineObjects E;
    EXPECT_EQ(E.Steps().StepPosText(3), u"1:04:00");
    EXPECT_EQ(E.Steps().StepPosText(-1), u"");
    EXPECT_EQ(MainWindowLinks().Settings->StripHintPrefix(u"^^F5^Playlist"), u"Playlist");
}

} // namespace
