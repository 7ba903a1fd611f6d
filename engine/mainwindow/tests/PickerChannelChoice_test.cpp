// A channel chosen in the project picker of the running program: its window opens and the rack
// scrolls down to its row.
#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

TEST(PickerChannelChoice, TheChosenChannelsWindowOpensAndTheRackScrollsToIt)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TChannelRack& Rack = EngineObjects->Rack();
    // Forty channels make the rack taller than its view, so that reaching the last row takes a
    // scroll.
    for (int32_t i = 0; i < 40; ++i)
        InsertChannel(Rack, InsertAtEnd, false);
    ASSERT_NE(StepSeqForm, nullptr);
    // The rows are laid out and the messages handled before TopBefore is read, so a later change
    // of the origin comes from the choice and not from a late layout.
    StepSeqForm->RearrangeRack(nullptr);
    Application->ProcessMessages();
    const int32_t TopBefore = StepSeqForm->BackWP->Origin().Y;

    const int32_t Last = Rack.ChanList.Count() - 1;
    TPlugList List(1, -10, *PlugListLinks);
    List.OpenProjectPicker(1, PlugListLinks->ReadProjectTiles(nullptr, 1), {1920, 1080, 1, true, true}, false);
    List.Shown = true;
    // A channel's tile carries the channel's index as its tag, which is how the last channel is
    // found. The pointer moves onto the middle of the tile before the press, as it would by hand.
    for (const auto& I : List.PlugItems)
        if (I->ItemType == itChannel && I->Tag == Last) {
            const TRect& R = I->ZoneR;
            List.MouseMove((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
            List.MouseDown(TMouseButton::mbLeft, 0, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        }
    // If no tile matched, nothing was pressed and the list is not closing, so the test stops here.
    ASSERT_TRUE(List.Closing());
    TPublicChannel& Chosen = *Rack.ChanList.GetChannel(Last);
    ASSERT_NE(Chosen.EditorForm, nullptr);
    EXPECT_TRUE(Chosen.EditorForm->Visible());
    EXPECT_NE(StepSeqForm->BackWP->Origin().Y, TopBefore);
    // Channel 0 may have no editor form at all, so the pointer is tested before its visibility.
    EXPECT_FALSE(Rack.ChanList.GetChannel(0)->EditorForm && Rack.ChanList.GetChannel(0)->EditorForm->Visible());
}

} // namespace
