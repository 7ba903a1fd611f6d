// The mixer window's caption bar: its buttons' glyphs and hints, what their clicks do, and where
// the caption text and the view controls stand by the shared panel's side.
#include "FXFormFixture.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/tests/TouchScreen.h"
#include "engine/mixer/FXSendBtn.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickPopup.h"

#include <gtest/gtest.h>

namespace {

class FXCaption : public TFXFormFixture {
protected:
    // Presses at the button's centre, then pumps the messages, so that work the click left in the
    // queue is finished before a test looks at the form.
    void Click(TQuickBtn& Btn, uint16_t Button = VK_LBUTTON)
    {
        Kit.Click(Btn, {Btn.Width() / 2, Btn.Height() / 2}, Button);
        Kit.Pump();
    }
};

TEST_F(FXCaption, ButtonsCarryTheirGlyphsAndHints)
{
    struct TCase {
        TQuickBtn& Btn;
        const char16_t* Name;
        const char16_t* Hint;
    };
    // The first entry names TCase because the list's element type is deduced from it; the bare
    // braces after it could not supply one.
    for (const TCase& C : {TCase{Form->CloseBtn(), u"CloseBtn", u"|^^Escape^Закрыть"},
                           {Form->MaxBtn(), u"MaxBtn", u"|^^Enter^Развернуть / Восстановить"},
                           {Form->CaptionizeBtn(), u"CaptionizeBtn", u"|Свернуть"},
                           {Form->MenuBtn(), u"MenuBtn", u"|Опции эффектов"},
                           {Form->ViewWaveBtn(), u"ViewWaveBtn", u"|^^Alt+W ^Вид осциллограмм"},
                           {Form->MultiTouchBtn(), u"MultiTouchBtn", u"|Мультитач управление"},
                           {Form->ViewSSBtn(), u"ViewSSBtn", u"|Вид экстра громкости / стерео свойство"},
                           {Form->ViewPPanelBtn(), u"ViewPPanelBtn", u"|^d^^Ctrl+Enter ^Вид / панель замены трека"}}) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(C.Name)));
        EXPECT_EQ(C.Btn.Name(), C.Name);
        EXPECT_EQ(C.Btn.Hint, C.Hint);
        EXPECT_EQ(C.Btn.Parent(), &Form->NewCaption());
        EXPECT_TRUE(C.Btn.Visible());
    }
    // These captions are single letters that select a glyph. MaxBtn's letter depends on the
    // window's state: "o" here, "p" once maximised.
    EXPECT_EQ(Form->CloseBtn().Caption(), u"m");
    EXPECT_EQ(Form->MaxBtn().Caption(), u"o");
    EXPECT_EQ(Form->CaptionizeBtn().Caption(), u"q");
}

TEST_F(FXCaption, SystemButtonsMaximiseRollUpCloseAndOpenTheMenu)
{
    Click(Form->MenuBtn());
    ASSERT_EQ(Links.EffectsMenus.size(), 1u);
    EXPECT_EQ(Links.PoppedUp, &Form->EffectsMenu());
    // The window's own menu, with its options part.
    EXPECT_TRUE(Form->EffectsMenuItem(u"ViewWaveMenu").Visible());
    // Navigation code 90 opens the same menu as the button, so the count rises to two.
    EXPECT_TRUE(Form->NavigateMessage(90, 0));
    EXPECT_EQ(Links.EffectsMenus.size(), 2u);

    Click(Form->MaxBtn());
    EXPECT_TRUE(Form->GetMaximized());
    EXPECT_EQ(Form->MaxBtn().Caption(), u"p");
    Click(Form->MaxBtn());
    EXPECT_FALSE(Form->GetMaximized());
    EXPECT_EQ(Form->MaxBtn().Caption(), u"o");

    Click(Form->CaptionizeBtn());
    EXPECT_TRUE(Form->GetCaptionized());
    // Rolling up hides the shared panel, and rolling down must bring it back.
    EXPECT_FALSE(Form->SharedPanel().Visible());
    Click(Form->CaptionizeBtn());
    EXPECT_FALSE(Form->GetCaptionized());
    EXPECT_TRUE(Form->SharedPanel().Visible());

    // Closing comes last because it hides the form the other clicks need.
    Click(Form->CloseBtn());
    EXPECT_FALSE(Form->Visible());
}

TEST_F(FXCaption, ViewButtonsToggleTheirOptions)
{
    EXPECT_FALSE(Form->ViewWaveBtn().Down());
    Click(Form->ViewWaveBtn());
    EXPECT_TRUE(Mixer.Options.WaveformView);
    EXPECT_TRUE(Form->ViewWaveBtn().Down());
    // Switching the waveform view on must also give the track meters a history to draw from.
    EXPECT_GT(Mixer.Track(3).AudioMeter.HistoryLength, 0);
    // The menu item and the button show one state.
    Form->EffectsMenuItem(u"ViewWaveMenu").Click();
    EXPECT_FALSE(Mixer.Options.WaveformView);
    EXPECT_FALSE(Form->ViewWaveBtn().Down());

    // The wheel exists only while the stereo option is on. Switching it off leaves a null pointer,
    // so fetch the control anew after each toggle and do not keep it.
    ASSERT_NE(Form->Controls(3).SSWheel, nullptr);
    EXPECT_TRUE(Form->ViewSSBtn().Down());
    Click(Form->ViewSSBtn());
    EXPECT_FALSE(Mixer.Options.ShowStereo);
    EXPECT_FALSE(Form->ViewSSBtn().Down());
    EXPECT_EQ(Form->Controls(3).SSWheel, nullptr);

    Click(Form->ViewPPanelBtn());
    EXPECT_FALSE(Mixer.Options.ShowSharedPanel);
    EXPECT_FALSE(Form->SharedPanel().Visible());
    // Ctrl+Enter reverses what the button did, and the button's state follows the option.
    EXPECT_TRUE(Form->FormKeyDown(VK_RETURN, ssCtrl));
    EXPECT_TRUE(Form->ViewPPanelBtn().Down());
    EXPECT_TRUE(Form->SharedPanel().Visible());
    // A right click moves the shared panel to the other side.
    const int32_t Right = Form->SharedPanel().Left();
    Click(Form->ViewPPanelBtn(), VK_RBUTTON);
    EXPECT_TRUE(Mixer.Options.InspectorOnLeft);
    // The right click changes the side only; the panel stays shown.
    EXPECT_TRUE(Mixer.Options.ShowSharedPanel);
    EXPECT_LT(Form->SharedPanel().Left(), Right);

    // Touch off leaves the panels to the system's gestures.
    Click(Form->MultiTouchBtn());
    EXPECT_TRUE(Form->MultiTouchBtn().Down());
    // The first click switched multi-touch on; this one switches it off, which is the state the
    // loop checks.
    Click(Form->MultiTouchBtn());
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side) {
        EXPECT_EQ(Form->TracksPanel(Side).Panel->Touch.InteractiveGestures, 26) << Side;
        EXPECT_EQ(Form->TracksPanel(Side).Panel->Touch.TabletOptions, 1) << Side;
    }
}

// While multi-touch is on, strip controls and send knobs made later take touch as well.
TEST_F(FXCaption, ControlsMadeWhileMultiTouchIsOnTakeTouch)
{
    TTouchScreen Screen;
    // A null control counts as not taking touch, so a true result also proves that the control has
    // been made.
    const auto Touches = [](TControl* Control) { return Control && (Control->ControlStyle & csTouch); };
    // Hiding the stereo wheels and rebuilding makes sure that none exists when multi-touch goes
    // on. The wheel checked further down is therefore one created afterwards.
    Mixer.Options.ShowStereo = false;
    Form->RebuildTracksPanels();
    ASSERT_EQ(Form->Controls(5).SSWheel, nullptr);
    Click(Form->MultiTouchBtn());
    EXPECT_TRUE(Touches(Form->Controls(5).VolSlider));
    Click(Form->ViewSSBtn());
    EXPECT_TRUE(Touches(Form->Controls(5).SSWheel));
    // Track 7's send knob belongs to the current track's route, so the route is set first and
    // track 5 is then made current.
    Mixer.SetRouteTo(5, 7, 1);
    Form->SetCurrentFXTrack(5, 0);
    EXPECT_TRUE(Touches(Form->Controls(7).SendWheel));

    // Switching off must reach the controls made in the meantime too, not just those present when
    // it was switched on.
    Click(Form->MultiTouchBtn());
    EXPECT_FALSE(Touches(Form->Controls(5).SSWheel));
    EXPECT_FALSE(Touches(Form->Controls(7).SendWheel));
}

TEST_F(FXCaption, TextStartsAboveTheSharedPanelOrAfterTheMenuButton)
{
    TNewCaption& Bar = Form->NewCaption();
    // TextLeft counts from the bar's own left edge, so the bar's position is added to compare it
    // with the panel.
    EXPECT_EQ(Bar.Left() + Bar.TextLeft(), Form->SharedPanel().Left());
    EXPECT_LT(Form->FXViewModeSelect().Left(), Bar.Width() / 2);
    EXPECT_LT(Form->ViewPPanelBtn().Left() + Form->ViewPPanelBtn().Width(), Bar.TextLeft());

    // With the panel on the left, the text starts 2 pixels after the menu button. The view
    // controls change to the right half and must end before CaptionizeBtn, or the two would
    // overlap.
    Form->EffectsMenuItem(u"ViewInspectorLeftMenu").Click();
    EXPECT_EQ(Bar.TextLeft(), Form->MenuBtn().Left() + Form->MenuBtn().Width() + 2);
    EXPECT_GT(Form->FXViewModeSelect().Left(), Bar.Width() / 2);
    EXPECT_LE(Form->ViewPPanelBtn().Left() + Form->ViewPPanelBtn().Width(), Form->CaptionizeBtn().Left());
}

} // namespace
