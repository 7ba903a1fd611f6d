// A channel window's keyboard in the program: its notes go to the channel, and the keys the
// channel's voices report light while the window shows.
#include "engine/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include "Units/controls/MusicControls_VectorKeyboard.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/host/engine/PluginKeyboard.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/VoiceEngine.h"

namespace channel_window_keyboard_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

TEST(ChannelWindowKeyboard, ItsNotesGoToTheChannelAndTheChannelsKeysLight)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TPublicChannel& Channel = *EngineObjects->Rack().ChanList.GetChannel(0);
    Channel.ShowEditor(1);
    auto* Window = dynamic_cast<TPluginForm*>(Channel.EditorForm.get());
    ASSERT_NE(Window, nullptr);
    ASSERT_TRUE(Window->Visible());
    TQuickVectorMIDIKb& Keys = Window->ChannelControls().Keyboard().Keyboard();

    TVoiceEngine& Voices = EngineObjects->Voices();
    Voices.Mix.OutputOpen = true;  // the note queues; with no output nothing plays it
    Voices.Mix.TriggerQueue->SetCount(0);
    Keys.OnNoteOn(Keys, 64, 100);
    EXPECT_EQ(Voices.Mix.TriggerQueue->Count(), 1) << "the note starts on the channel";
    Voices.Mix.TriggerQueue->SetCount(0);
    Voices.Mix.OutputOpen = false;

    // What a voice of the channel reports as it starts and ends.
    TVisualUpdates& Updates = EngineObjects->VisualUpdates();
    Updates.PushMsg(1, 0, (100 << 16) | 67);
    Main.Refresh->VisualTimerTimer();
    EXPECT_TRUE(Keys.IsKeyPressed(67));
    Updates.PushMsg(1, 0, int32_t(0xFFFF0000u | 67));
    Main.Refresh->VisualTimerTimer();
    EXPECT_FALSE(Keys.IsKeyPressed(67));

    // Two voices on one key: the key goes up with the second.
    Updates.PushMsg(1, 0, (100 << 16) | 67);
    Updates.PushMsg(1, 0, (90 << 16) | 67);
    Updates.PushMsg(1, 0, int32_t(0xFFFF0000u | 67));
    Main.Refresh->VisualTimerTimer();
    EXPECT_TRUE(Keys.IsKeyPressed(67));
    Updates.PushMsg(1, 0, int32_t(0xFFFF0000u | 67));
    Main.Refresh->VisualTimerTimer();
    EXPECT_FALSE(Keys.IsKeyPressed(67));

    Window->Hide();
    Updates.PushMsg(1, 0, (100 << 16) | 67);
    Main.Refresh->VisualTimerTimer();
    EXPECT_FALSE(Keys.IsKeyPressed(67)) << "a hidden window shows no keys";
}

} // namespace channel_window_keyboard_test
