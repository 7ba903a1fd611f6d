// The mixer strips in the window: body colours, the strip buttons' states and hints, the shared
// panel's slot rows, which meters repaint and how, and the mouse on a strip.
#include "FXFormFixture.h"
#include "Units/base/AllTools_Color.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/mixer/PlugNameBtn.h"
#include "engine/mixer/PluginRacks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the mixer form through its own methods and through simulated mouse and keys, then checks
// colours, hints, selection and repaint counts. Tests write track data and options straight into
// Mixer, and the controls follow when the form updates or rebuilds, so such a call has to stand
// between a change and its check. Levels go in through the tracks' audio meters, while opened
// menus and refreshes are read back from Links. Mouse positions come from the strips' own
// rectangles and the layout's strip width. Keys pressed with Kit.Key stay down until released, so
// each test lets go of them itself.
class FXStrip : public TFXFormFixture {
protected:
    TMixerTrackBtn& Strip(int32_t T) { return *Form->Controls(T).BackBtn; }
    // The colour behind the strip, made opaque; the expected body colours are worked out from it.
    uint32_t PanelPixel(int32_t T) { return OpaqueFromTColor(uint32_t(Strip(T).Parent()->Color())); }
    // On the name, where a left press starts a drag (below the send buttons the routing will
    // place, which wait at the panel's top left).
    TPoint Header(int32_t T) { return {Strip(T).Width() / 2, (Strip(T).LabelR.Top + Strip(T).LabelR.Bottom) / 2}; }
    // Gives every entry of the block the same level. The form takes no notice until the next
    // UpdateMixerControls.
    void SetLevel(int32_t T, float Level)
    {
        for (auto& V : Mixer.Track(T).AudioMeter.BlockPH)
            V = Level;
    }
    // Callers read the slot list's rectangle right after this, so the rebuild and its pending
    // messages are dealt with before it returns.
    void ViewMode(int32_t Mode)
    {
        Mixer.Options.FXViewMode = Mode;
        Form->RebuildTracksPanels();
        Kit.Pump();
    }
    // Goes by track index, so the result is in rising order whichever way a drag selected the
    // tracks.
    std::vector<int32_t> SelectedTracks()
    {
        std::vector<int32_t> Result;
        for (int32_t T = 0; T < FXTrackCount; ++T)
            if (Mixer.Track(T).Selected)
                Result.push_back(T);
        return Result;
    }
};

TEST_F(FXStrip, BodyColourByColourfulLevelArmingInputAndCurrent)
{
    // Track 5 must not be current while the table runs, as the current strip gets a shade of its
    // own.
    Form->SetCurrentFXTrack(1, 0);
    Mixer.Track(5).Color = 0x3050C0;
    const uint32_t Panel = PanelPixel(5);
    Mixer.Options.ColorfulMixer = 2;
    const uint32_t Colourful = OpaqueFromTColor(Mixer.FXTrackStripColor(0x3050C0) & 0xFFFFFF);
    // The tints are plain integer sums on the packed colour. 0x06FBFC is 0x070000 - 0x000404, so
    // adding it changes the three colour bytes, from the top, by +7, -4 and -4. Subtracting
    // 0x0403FB changes them by -4, -4 and +5. Armed with an input gives both, +3, -8 and +1. The
    // OR puts the opaque top byte back whatever the sum did to it.
    struct Case {
        int32_t Level;
        bool Armed;
        int32_t Input;
        uint32_t Expected;
    } Cases[] = {
        {0, false, -1, Panel},
        {2, false, -1, Colourful},
        {2, true, -1, (Panel + 0x0006FBFC) | 0xFF000000},   // reddish even with colourful strips
        {2, false, 3, (Panel - 0x000403FB) | 0xFF000000},   // cyan
        {0, true, 3, (Panel + 0x0006FBFC - 0x000403FB) | 0xFF000000},
    };
    for (const Case& C : Cases) {
        Mixer.Options.ColorfulMixer = C.Level;
        Mixer.Track(5).RecEnabled = C.Armed;
        Mixer.Track(5).InputChanNum = C.Input;
        Form->UpdateFXTrackPanel(5, 26);
        EXPECT_EQ(Strip(5).BottomColor, C.Expected) << C.Level << C.Armed << C.Input;
    }
    // Colour level, arming and input are cleared first, so the shade of the current track is
    // measured against the bare panel colour.
    Mixer.Options.ColorfulMixer = 0;
    Mixer.Track(5).RecEnabled = false;
    Mixer.Track(5).InputChanNum = -1;
    // No panel update follows: changing the current track has to recolour both the strip it
    // reaches and the one it leaves.
    Form->SetCurrentFXTrack(5, 0);
    EXPECT_EQ(Strip(5).BottomColor, ScaleColor(Panel, 284));
    EXPECT_EQ(Strip(1).BottomColor, Panel);
}

TEST_F(FXStrip, StripButtonsStatesAndHints)
{
    // The reference is kept over several updates, so the checks below see the same buttons change
    // in place.
    TFXTrackControls& C = Form->Controls(4);
    Form->UpdateFXTrackPanel(4, 26);
    EXPECT_FALSE(C.PluginsBtn->Enabled());
    EXPECT_EQ(C.PluginsBtn->Hint, u"|^dEnable effect slots / view editors");
    EXPECT_EQ(C.RecBtn->Hint, u"|^dЗаписать в браузер");
    EXPECT_EQ(C.RecBtn->Caption(), u"\uF095");
    ASSERT_NE(C.DelBtn, nullptr);
    EXPECT_EQ(C.DelBtn->Hint, u"|Компенсация задержки трека");
    EXPECT_FALSE(C.DelBtn->Enabled());  // automatic compensation

    GivePlugin(4, 0, u"Reverb");
    Form->UpdateFXTrackPanel(4, 26);
    EXPECT_EQ(C.PluginsBtn->Hint, u"|^^ 1 effect^^dEnable effect slots / view editors");
    // Slots 0 and 6 are far apart, so the hint has to count filled slots and not the last index.
    // The second plugin also turns "effect" into "effects".
    GivePlugin(4, 6, u"Delay");
    Mixer.Track(4).RecEnabled = true;
    // The hint shows the file name without its folder: "/takes/Vocal take.wav" becomes "Vocal
    // take.wav".
    Mixer.Track(4).RecWAVFileName = "/takes/Vocal take.wav";
    Mixer.Track(4).DelayMS = 2.5f;
    // With automatic compensation off the delay button becomes usable, and the track's 2.5 reads
    // as 2.50ms in its hint.
    Mixer.Options.AutoPDC = false;
    Form->UpdateFXTrackPanel(4, 26);
    EXPECT_TRUE(C.PluginsBtn->Enabled());
    EXPECT_TRUE(C.PluginsBtn->Checked());
    EXPECT_EQ(C.PluginsBtn->Hint, u"|^^ 2 effects^^dEnable effect slots / view editors");
    EXPECT_EQ(C.RecBtn->Hint, u"|^dЗапись в : Vocal take.wav");
    EXPECT_EQ(C.RecBtn->Caption(), u"\uF096");
    EXPECT_TRUE(C.RecBtn->Checked());
    EXPECT_EQ(C.DelBtn->Hint, u"|^^2.50ms^Компенсация задержки трека");
    EXPECT_TRUE(C.DelBtn->Enabled());
    EXPECT_TRUE(C.DelBtn->Checked());
    // Switching the track's plugins off takes the button's check away although both slots are
    // still filled.
    Mixer.Track(4).EnablePlugins = false;
    Form->UpdateFXTrackPanel(4, 26);
    EXPECT_FALSE(C.PluginsBtn->Checked());
}

TEST_F(FXStrip, SlotRowsShowTheCurrentTracksSlotsOnly)
{
    GivePlugin(6, 2, u"Chorus");
    Slot(6, 2).Color = 0x204080;
    // 441 samples shown as 10.00ms means 44100 samples a second. The slot has no plugin, so the
    // latency alone brings this hint.
    Slot(6, 4).Latency = 441;
    Form->SetCurrentFXTrack(6, 0);
    TFXSlotControls& Row = Form->SlotControls(2);
    EXPECT_EQ(Row.NameBtn->Slot(), &Slot(6, 2));
    EXPECT_EQ(Row.NameBtn->Caption(), Slot(6, 2).GetValidName(0));
    // Hints count slots from one, so index 2 reads as slot 3.
    EXPECT_EQ(Row.NameBtn->Hint, u"|^dEffect slot 3");
    EXPECT_EQ(Form->SlotControls(4).NameBtn->Hint, u"|^d^h441 samples / 10.00ms latency");
    // The caption of the slot without a plugin starts with a hair space, while the filled slot
    // above shows its name as it is.
    EXPECT_EQ(Form->SlotControls(4).NameBtn->Caption(), u"\u200A" + Slot(6, 4).GetValidName(0));
    float H, S, L;
    // The slot colour has a lightness of about 0.31, (128 + 32) / 2 / 255, so the text has to be
    // raised well above it. The bounds leave room for rounding to whole colour bytes.
    ColorToHSL(uint32_t(Row.NameBtn->QuickFont().Color()), H, S, L);
    EXPECT_GE(L, 0.795f);
    EXPECT_LE(L, 0.855f);
    EXPECT_EQ(Row.MenuBtn->QuickFont().Color(), Row.NameBtn->QuickFont().Color());

    // Another track's slot leaves the rows alone.
    GivePlugin(7, 2, u"Flanger");
    // The rows are shared by all tracks, so an update for the same row index of track 7 must not
    // overwrite what track 6 shows.
    Form->UpdateFXSlotRow(7, 2);
    EXPECT_EQ(Row.NameBtn->Slot(), &Slot(6, 2));
    EXPECT_EQ(Row.NameBtn->Hint, u"|^dEffect slot 3");
}

TEST_F(FXStrip, OnlyMovedMetersRepaintUnlessTheyShowHistories)
{
    Form->SetMetersVisible(true);
    // This first update settles the meters. The counters are read after it, so the checks measure
    // differences only.
    Form->UpdateMixerControls();
    const int32_t Refreshes = Links.Refreshes;
    const int32_t Before = Form->MeterInvalidations;
    Form->UpdateMixerControls();
    EXPECT_EQ(Form->MeterInvalidations, Before);
    // Two tracks move, so both the form's count and the refreshes asked of Links must grow by
    // exactly two.
    SetLevel(3, 0.5f);
    SetLevel(40, 1.0f);
    Form->UpdateMixerControls();
    EXPECT_EQ(Form->MeterInvalidations, Before + 2);
    EXPECT_EQ(Links.Refreshes, Refreshes + 2);

    // With the meters hidden a changed level must not cost a repaint.
    Form->SetMetersVisible(false);
    SetLevel(3, 0.7f);
    Form->UpdateMixerControls();
    EXPECT_EQ(Form->MeterInvalidations, Before + 2);

    Mixer.Options.WaveformView = true;
    Form->RebuildTracksPanels();
    Form->SetMetersVisible(true);
    // Read again because the rebuild and showing the meters may have counted too. From here no
    // level changes, yet one update repaints all FXTrackCount meters.
    const int32_t Waves = Form->MeterInvalidations;
    Form->UpdateMixerControls();
    EXPECT_EQ(Form->MeterInvalidations, Waves + FXTrackCount);
}

TEST_F(FXStrip, MeterRepaintPaintsOnlyTheMeter)
{
    const TRect M = Form->Controls(3).MeterR;
    const int32_t Row = (M.Bottom - M.Top) / 2;
    // The meter's rectangle is in strip coordinates but the shown picture is the whole form's, so
    // the point goes through the screen into the form.
    const TPoint InMeter = Form->ScreenToClient(Strip(3).ClientToScreen({M.Left + 1, M.Top + Row}));
    // Fetches the shown picture anew at each call, so it reads what the last paint left, or 0 when
    // nothing is shown.
    const auto ShownPixel = [&] {
        const auto Shown = HeadlessBackend()->Shown(Form->Handle());
        return Shown ? Shown->Pixels[size_t(InMeter.Y) * Shown->Width + InMeter.X] : 0u;
    };
    Form->SetMetersVisible(true);
    Form->UpdateMixerControls();
    Kit.Pump();
    const uint32_t Quiet = ShownPixel();
    // Cleared after the first full paint, so any text recorded below comes from the meter's
    // repaint.
    Kit.RecordedFont().Texts.clear();
    SetLevel(3, 1.0f);
    Form->UpdateMixerControls();
    Kit.Pump();
    EXPECT_TRUE(Kit.RecordedFont().Texts.empty());  // no number, name or glyph drawn again
    const TDIB& Images = *Form->Meters().FXMeterIL[NormalMeter];
    EXPECT_NE(ShownPixel(), Quiet);
    // The lit meter is taken from the right half of the image: column 1 of the meter matches
    // column Width / 2 + 1, at the same row.
    EXPECT_EQ(ShownPixel(), Images.ReadPixel(Images.Width() / 2 + 1, Row));
    // A repaint of the whole strip draws its texts.
    Strip(3).Invalidate();
    Kit.Pump();
    // The counter-check: text drawing is recorded when the whole strip repaints, so the empty list
    // above did mean something.
    const auto& Texts = Kit.RecordedFont().Texts;
    EXPECT_NE(std::find(Texts.begin(), Texts.end(), Strip(3).Caption()), Texts.end());
}

TEST_F(FXStrip, CtrlDragSelectsOrWithShiftDeselects)
{
    // Strips in a panel lie side by side at this width, so moving 3 * W from strip 3 ends on strip
    // 6.
    const int32_t W = Form->Layout().StripWidth;
    Form->SetCurrentFXTrack(3, 0);
    for (int32_t T = 3; T <= 6; ++T)
        Form->SelectFXTrack(T, true);
    Kit.Key(VK_CONTROL, true);
    Kit.Key(VK_SHIFT, true);
    Kit.Drag(Strip(3), Header(3), {Header(3).X + 3 * W, Header(3).Y});
    // Only Shift is released; Ctrl stays down for the next drag.
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(SelectedTracks(), std::vector<int32_t>{});

    Kit.Drag(Strip(8), Header(8), {Header(8).X + 3 * W, Header(8).Y});
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(SelectedTracks(), (std::vector<int32_t>{8, 9, 10, 11}));
    // The current track is the strip where the drag began, not strip 11 where it ended.
    EXPECT_EQ(Form->CurrentFXTrack(), 8);
    // The drag state is shared outside the form, so a drag that left it set would reach into the
    // next one.
    EXPECT_EQ(StripDragState, 0);

    // A plain drag moves the current track along.
    Kit.Drag(Strip(12), Header(12), {Header(12).X + 2 * W, Header(12).Y});
    // Two strip widths from 12 end on 14. Without Ctrl the selection moves along instead of
    // growing.
    EXPECT_EQ(Form->CurrentFXTrack(), 14);
    EXPECT_EQ(SelectedTracks(), std::vector<int32_t>{14});
}

TEST_F(FXStrip, DragIgnoresStripsOfAnotherPanel)
{
    // Tracks 100 to 104 lie in the right panel; left of them lie the middle panel's strips.
    Kit.Key(VK_CONTROL, true);
    // The target is relative to strip 100, so a negative X lies left of it, over the other panel.
    Kit.Drag(Strip(100), Header(100), {-4 * Form->Layout().StripWidth, Header(100).Y});
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(SelectedTracks(), std::vector<int32_t>{100});
    EXPECT_EQ(Form->CurrentFXTrack(), 100);
}

TEST_F(FXStrip, CtrlDoubleClickSelectsTheGroup)
{
    // A separator opens a group at its own track. Those at 5 and 10 therefore enclose 5 to 9, and
    // 10 belongs to the next group.
    Mixer.Track(5).Separator = true;
    Mixer.Track(10).Separator = true;
    Form->RebuildTracksPanels();
    Kit.Pump();
    Kit.Key(VK_CONTROL, true);
    // Two clicks on the same spot in a row count as the double click.
    Kit.Click(Strip(7), Header(7));
    Kit.Click(Strip(7), Header(7));
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(SelectedTracks(), (std::vector<int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(StripDragState, 0);
}

TEST_F(FXStrip, RightClicksOnTheSlotListOpenTheSlotOrTrackMenu)
{
    GivePlugin(3, 2, u"Phaser");
    ViewMode(5);
    const TRect List = Strip(3).PlugListR;
    // In an empty list the clicks below would land elsewhere on the strip and test nothing.
    ASSERT_GT(List.Bottom, List.Top);
    const int32_t Row = Form->Layout().SlotRowHeight;
    // Ten slots up to the last used one: the first row is slot 0, empty.
    Kit.Click(Strip(3), {List.Left + 2, List.Top + 1}, VK_RBUTTON);
    ASSERT_EQ(Links.PluginMenus.size(), 1u);
    EXPECT_EQ(Links.PluginMenus[0].Slot, &Slot(3, 0));
    // The menu opens at the right edge of the list, not at the mouse.
    EXPECT_EQ(Links.PluginMenus[0].At.X, Strip(3).ClientToScreen({List.Right, 0}).X);
    EXPECT_EQ(Form->CurrentFXTrack(), 3);

    // Compact: the used slot first, nothing past it (another track has three rows).
    for (int32_t S = 0; S < 3; ++S)
        GivePlugin(5, S, u"Filter");
    Form->CompPlugListMenuClick();
    Kit.Pump();
    // The top is read again, since the compact list may have moved. Its first row is now slot 2,
    // the only one track 3 uses.
    Kit.Click(Strip(3), {List.Left + 2, Strip(3).PlugListR.Top + 1}, VK_RBUTTON);
    ASSERT_EQ(Links.PluginMenus.size(), 2u);
    EXPECT_EQ(Links.PluginMenus[1].Slot, &Slot(3, 2));
    EXPECT_TRUE(Links.EffectsMenus.empty());
    // Track 5 makes the list three rows high, so strip 3 has a second row with no slot behind it.
    // A click there opens the track's menu and leaves the slot menus at two.
    Kit.Click(Strip(3), {List.Left + 2, Strip(3).PlugListR.Top + Row + 1}, VK_RBUTTON);
    EXPECT_EQ(Links.PluginMenus.size(), 2u);
    EXPECT_EQ(Links.EffectsMenus.size(), 1u);
}

TEST_F(FXStrip, ShiftClickOnASlotReachesItsEnableButton)
{
    GivePlugin(3, 0, u"Gate");
    ViewMode(5);
    int32_t Clicks = 0;
    // The counter takes the place of the button's handler, so the test sees the click arrive
    // without depending on what it would do to the slot.
    Form->SlotControls(0).EnableBtn->OnClick = [&](TObject&) { ++Clicks; };
    const TRect List = Strip(3).PlugListR;
    Kit.Key(VK_SHIFT, true);
    Kit.Click(Strip(3), {List.Left + 2, List.Top + 1});
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(Clicks, 1);
    // The slot rows show the current track, so the click must also make track 3 current for the
    // button to concern its slot.
    EXPECT_EQ(Form->CurrentFXTrack(), 3);
}

TEST_F(FXStrip, HoverHintsTheLevelOverTheMeter)
{
    Mixer.Track(2).Name = u"Keys";
    const TRect M = Form->Controls(2).MeterR;
    auto& Hints = Rig.Project.PluginLinks.Hints;
    // Level 1.0 lies this far down because the scale is shorter than the meter; the rows above it
    // are for levels over 0 dB.
    const int32_t Unity = M.Top + Form->Meters().MeterHeight[NormalMeter] - Form->Meters().MeterScaleHeight[NormalMeter];
    Kit.MouseMove(Strip(2), {(M.Left + M.Right) / 2, Unity});
    ASSERT_FALSE(Hints.empty());
    EXPECT_EQ(Hints.back(), u"^d^^0.00dB  1.00^Keys");
    // Away from the meter the level part of the hint is left empty, but the track's name stays.
    Kit.MouseMove(Strip(2), Header(2));
    EXPECT_EQ(Hints.back(), u"^d^^^Keys");
}

} // namespace
