/*
 * Renders single controls of a channel rack row and compares them with stored pictures. Each test
 * places a control in the kit, sets the channel and control state that affects its look, and
 * passes the rendered bitmap to ExpectDIBGolden.
 */
#include <gtest/gtest.h>

#include "Units/gui/tests/DIBGolden.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/tests/RackRowFixture.h"
#include "engine/channels/tests/RackRowPictures.h"

namespace {

// The rows' looks as reviewed once and kept, with the real fonts for the name.
class RackRowGoldens : public TRackRowFixture {
protected:
    // The fixture's default is recording fonts; a picture with a name in it needs real glyphs.
    RackRowGoldens() : TRackRowFixture(TKitFonts::Real) {}

    TPublicChannel& C = F.Chan(1);
};

TEST_F(RackRowGoldens, StepRow)
{
    auto& Grid = Kit.Place<TSSGrid>(StepRowBounds(10, 10), nullptr, C, Rack);
    ShowStepRow(*this, Grid);
    ExpectDIBGolden(*Kit.Render(Grid), VN_TEST_DATA "/RackStepRow.png", 0);
}

TEST_F(RackRowGoldens, OverviewRow)
{
    // Same bounds and channel as the step row, so the two pictures differ by what the Show call
    // sets up.
    auto& Grid = Kit.Place<TSSGrid>(StepRowBounds(10, 10), nullptr, C, Rack);
    ShowOverviewRow(*this, Grid);
    ExpectDIBGolden(*Kit.Render(Grid), VN_TEST_DATA "/RackOverviewRow.png", 0);
}

TEST_F(RackRowGoldens, HoveredNameButtonWithIcon)
{
    C.PluginName = u"Kick";
    C.IconIndex = 7;
    auto& Btn = Kit.Place<TChannelSetBtn>({10, 10, 130, 34}, nullptr, C, Rack);
    Btn.OldColor = Btn.BtnColor = 0x00A04060;
    Btn.SetHovered(true);
    ExpectDIBGolden(*Kit.Render(Btn), VN_TEST_DATA "/RackNameButtonHovered.png", 0);
}

TEST_F(RackRowGoldens, SelectLightAtTwoLevels)
{
    auto& Btn = Kit.Place<TChannelSelectBtn>({10, 10, 18, 36}, nullptr, C, Hooks, SelectButtons);
    Btn.SetColor(TColor(0x00302824)); // the rack's back colour around the light
    C.ActivityColor = int32_t(0xFF4080C0);
    const struct {
        float Level;
        const char* Golden;
    } Cases[] = {{0.25f, VN_TEST_DATA "/RackSelectLight25.png"}, {0.75f, VN_TEST_DATA "/RackSelectLight75.png"}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Golden);
        // One button is drawn twice with just the level changed, so the second picture also shows
        // that it follows the channel without being set up again.
        C.Activity.Level_Vis = K.Level;
        ExpectDIBGolden(*Kit.Render(Btn), K.Golden, 0);
    }
}

} // namespace
