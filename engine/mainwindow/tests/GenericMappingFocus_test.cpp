// The generic mappings in the started program: the window the user works in is their target,
// and the parameter menu checks its generic-link item from them.
#include <gtest/gtest.h>

#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mainwindow/ParamMenuLinks.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Screen.h"

namespace main_form_test {

// The target is asked for again after each change of the active form or the channel, so the answer
// has to follow the state at the moment of the call.
TEST(GenericMappingFocus, TheFocusedFormIsTheTargetAndTheParameterMenuSeesTheLinks)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TEngineGenericMappings& Mappings = EngineObjects->GenericMappings();
    TPublicChannel& First = *EngineObjects->Rack().ChanList.GetChannel(0);
    First.Selected = true;

    Screen->SetActiveForm(StepSeqForm);
    TMappingFocus Rack = Mappings.GetFocusedMappingTarget();
    EXPECT_EQ(Rack.WindowName, u"channelsettings");
    EXPECT_TRUE(Rack.HasChannel);
    EXPECT_EQ(Rack.ChannelEventBase, First.RECEventID);
    First.Zipped = true;
    EXPECT_FALSE(Mappings.GetFocusedMappingTarget().HasChannel) << "a zipped channel is not the rack's";
    First.Zipped = false;

    Screen->SetActiveForm(AppForm(TAppForm::FX));
    EXPECT_EQ(Mappings.GetFocusedMappingTarget().WindowName, u"mixer");
    Screen->SetActiveForm(&Start.Main());
    // The main window gives the same window name as the rack, so the name alone can't tell them
    // apart. HasChannel does, and here it is false although the channel is still selected.
    const TMappingFocus Main = Mappings.GetFocusedMappingTarget();
    EXPECT_EQ(Main.WindowName, u"channelsettings");
    EXPECT_FALSE(Main.HasChannel);

    TGenericMidiMapping* Mapping = Mappings.Mappings().Mapping();
    ASSERT_NE(Mapping, nullptr) << "the start opened the inputs and loaded the mappings";
    const int32_t Volume = First.RECEventID + CI_Vol;
    EXPECT_FALSE(ParamMenuLinks().ControllerLinks->HasGenericLink(Volume));
    // The link is stored under a window name and the bare CI_Vol, while the menu is asked with
    // RECEventID + CI_Vol, so the lookup has to match the channel's own event to the
    // channel-relative link. The same query gave false just before, so only this link can turn it
    // true.
    Mapping->AddLink(gmlPort, u"channelsettings", CI_Vol, gmwChannel, MakeGenericLinkID(0, 0, 7), -1);
    EXPECT_TRUE(ParamMenuLinks().ControllerLinks->HasGenericLink(Volume));
}

} // namespace main_form_test
