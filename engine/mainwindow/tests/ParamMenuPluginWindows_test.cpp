// The parameter menu on a channel's plugin window, in the program: the control's tag, the
// window's channel and its tracking page make the event the menu works on.
#include "engine/mainwindow/ParamMenu.h"

#include <gtest/gtest.h>

#include "Units/host/engine/PluginForm.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "Units/gui/QuickPopup.h"
#include "platform/vcl/Menus.h"

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

TEST(ParamMenuOnPluginWindows, AChannelControlsTagBecomesTheChannelsEvent)
{
    // The environment is declared before the start, so the program starts with its folders and
    // audio setting in place and they outlive it.
    TStartEnvironment Env;
    TMainWindowStart Start;
    // The channel under test goes in behind another one, so an ID that took the first channel by
    // mistake would not match C.RECEventID.
    InsertChannel(EngineObjects->Rack(), InsertAtEnd, false);
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, false);
    C.ShowEditor(1);
    // The cast gives null both for a missing editor and for a form of another type, so the one
    // check below covers both.
    auto* Form = dynamic_cast<TPluginForm*>(C.EditorForm.get());
    ASSERT_NE(Form, nullptr);
    TPluginChannelControls& Controls = Form->ChannelControls();
    TControl& Vol = *Controls.ControlByName(u"VolWheel");
    EXPECT_EQ(Vol.PopupMenu(), static_cast<TComponent*>(Start.Main().WheelMenu)) << "the control opens the menu";
    const TMenuTargetPlace Place = MenuTargetPlace(Vol);
    EXPECT_EQ(Place.Area, TMenuTargetArea::PluginWindow);
    EXPECT_EQ(ResolveMenuEventID(int32_t(Vol.Tag), Place).LinkID, C.RECEventID + CI_Vol);
    Controls.SetTrackTarget(0);
    TControl& Track = *Controls.ControlByName(u"TrackFCutWheel");
    EXPECT_EQ(ResolveMenuEventID(int32_t(Track.Tag), MenuTargetPlace(Track)).LinkID, C.RECEventID + CI_Track + 1);
    Controls.SetTrackTarget(1);
    // Each target takes 16 IDs, so the step from target 0 to 1 moves the offset from 1 to 17. The
    // place is read again after SetTrackTarget because it carries the tracking page.
    EXPECT_EQ(ResolveMenuEventID(int32_t(Track.Tag), MenuTargetPlace(Track)).LinkID, C.RECEventID + CI_Track + 17);
}

} // namespace
