#include <gtest/gtest.h>

#include <cstring>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/gui/tests/DIBGolden.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/tests/StepSeqFormFixture.h"

namespace {

// The rack's own pictures as reviewed once and kept, with the real fonts for the names.
class TRackGoldens : public TStepSeqFormFixture {
protected:
    TRackGoldens() : TStepSeqFormFixture(96, TKitFonts::Real) {}
};

// Two bars of steps, the second darker, with the play step lit.
TEST_F(TRackGoldens, LedPanel)
{
    MakeForm(1);
    Form->Layout.PlayStep = 21;
    Form->SetnStepsShown(32);
    Form->RearrangeChannels(false);
    ASSERT_EQ(Form->PosLEDPanel->Width(), Form->GridWidth());
    ExpectDIBGolden(*Kit.Render(*Form->PosLEDPanel), VN_TEST_DATA "/RackLedPanel.png", 0);
}

// Folded rows share a line of name buttons, 10 pixels apart.
TEST_F(TRackGoldens, ALineOfFoldedRows)
{
    MakeForm(2);
    const char16_t* Names[] = {u"Kick", u"Clap"};
    for (int32_t I = 0; I < 2; ++I) {
        Chan(I).PluginName = Names[I];
        Chan(I).Zipped = true;
    }
    Form->RearrangeChannels(false);
    const auto Shown = Kit.Shown(*Form->BackWP);
    const int32_t Height = Form->RowsHeight();
    ASSERT_GT(Height, 0);
    ASSERT_LE(Height, Shown->Height());
    TDIB Line(Shown->Width(), Height, 32, true);
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Line.GetScanLine(y), Shown->GetScanLine(y), size_t(4 * Line.Width()));
    ExpectDIBGolden(Line, VN_TEST_DATA "/RackFoldedLine.png", 0);
}

} // namespace
