#pragma once
// Channel rack rows on a plain form of the headless window core.
#include "Units/controls/tests/ControlKit.h"
#include "engine/channels/tests/RackRowModel.h"

class TRackRowFixture : public ::testing::Test, public TRackRowModel {
protected:
    explicit TRackRowFixture(TKitFonts Fonts = TKitFonts::Recording) : Kit(Fonts) {}

    TControlKit Kit;
};
