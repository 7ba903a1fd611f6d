/*
 * Drives the rack window through the headless control kit and checks it as a user would see it:
 * keys, mouse, wheel, gestures, group menus, file drops, row layout and the play step lights.
 * Input goes to the form or its child controls, and results are read from the rack model, from the
 * form's fields or from the strings recorded by the main window. MakeForm has to run before
 * anything touches Form, while pattern lengths a test depends on are often set before it. Fields
 * such as Zipped are plain data, so RearrangeChannels must follow before the rows show them.
 * Main.Take hands over the recorded calls and empties the record, so successive checks do not see
 * each other's calls.
 */
#include "engine/channels/tests/StepSeqFormFixture.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/channels/tests/RackLayoutGoldens.h"

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/NumB.h"
#include "Units/gui/EditName.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickPopup.h"
#include "engine/channels/ChannelMuteBtn.h"
#include "engine/channels/ChannelSelectBtn.h"
#include "engine/channels/EventControls.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "platform/vcl/Gestures.h"
#include "platform/vcl/Screen.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Input.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RackRowKnobs.h"
#include "platform/win/Keyboard.h"

namespace {

using TRackKeys = TStepSeqFormFixture;

// Group 0 "Bass", 1 "Drums", 2 "Keys"; channels 0..3 in groups 0, 1, 1, 2.
void ThreeGroups(TRackModel& F)
{
    // Needs at least four channels. It writes the model alone, so the form must be refreshed, or a
    // filter set, before its selector knows the groups.
    F.Rack.FilterGroups.Names = {u"Bass", u"Drums", u"Keys"};
    const int32_t Groups[] = {0, 1, 1, 2};
    for (int32_t I = 0; I < 4; ++I)
        F.Rack.ChanList.GetChannel(I)->FilterNum = Groups[I];
}

TEST_F(TRackKeys, PageKeysWrapThroughAll)
{
    MakeForm(4);
    ThreeGroups(F);
    Form->RefreshFilterItems();
    Kit.Focus(*Form);
    struct TCase {
        int32_t From;
        uint16_t Key;
        int32_t To;
    };
    // The filter runs in a ring of -1 for all channels, then 0, 1 and 2. Page down from the last
    // group therefore reaches -1, and page up from -1 reaches the last group.
    for (const TCase& C : {TCase{2, VK_NEXT, -1}, TCase{-1, VK_PRIOR, 2}, TCase{-1, VK_NEXT, 0}, TCase{0, VK_PRIOR, -1},
                           TCase{1, VK_NEXT, 2}}) {
        Form->SetChanFilter(C.From);
        Kit.Press(C.Key);
        EXPECT_EQ(Form->ChanFilter, C.To) << C.From << " key " << C.Key;
        EXPECT_EQ(F.Rack.ShownFilterGroup, C.To);
        // Item 0 stands for all channels, and group N sits at N + 2, so item 1 is not a group.
        EXPECT_EQ(Form->FilterSelect->ItemIndex(), C.To < 0 ? 0 : C.To + 2);
    }
    Form->SetChanFilter(1);
    EXPECT_EQ(F.Rack.FilteredChanList.Count(), 2);
    EXPECT_EQ(F.StepLinks.Hints.back(), u"^^2 channels^Drums");
}

TEST_F(TRackKeys, DigitsMuteAndCtrlDigitsSolo)
{
    // Ten channels, because 0 stands for the tenth and must be seen to act on channel 9.
    MakeForm(10);
    Kit.Focus(*Form);
    Kit.Press('1');
    EXPECT_FALSE(Chan(0).ChanEnabled);
    Kit.Press('0');
    EXPECT_FALSE(Chan(9).ChanEnabled);
    Kit.Press('1');
    EXPECT_TRUE(Chan(0).ChanEnabled);

    Kit.Key(VK_CONTROL, true);
    Kit.Press('3');
    Kit.Key(VK_CONTROL, false);
    // Solo sets every channel and does not toggle: channel 9 is already muted and stays so, the
    // others are muted, and channel 2 stays on.
    for (int32_t I = 0; I < 10; ++I)
        EXPECT_EQ(Chan(I).ChanEnabled, I == 2) << I;

    Kit.Key(VK_MENU, true);
    Kit.Press('2');
    Kit.Key(VK_MENU, false);
    // Channel 1 was muted by the solo, so a toggle caused by the Alt press would show as an
    // enabled channel.
    EXPECT_FALSE(Chan(1).ChanEnabled) << "Alt is ignored";
}

TEST_F(TRackKeys, HandledKeysAreConsumed)
{
    MakeForm(3);
    std::vector<uint16_t> Reached;
    // This handler sees just the keys the rack does not use itself. '4' has no fourth channel to
    // mute here but is consumed all the same, so it does not reach shortcuts further on.
    Form->OnKeyDown = [&](TObject&, uint16_t& Key, TShiftState) { Reached.push_back(Key); };
    Kit.Focus(*Form);
    for (uint16_t Key : {uint16_t('4'), VK_NEXT, VK_DOWN, VK_HOME, uint16_t('A')})
        Kit.Press(Key);
    EXPECT_EQ(Reached, std::vector<uint16_t>{uint16_t('A')});
}

TEST_F(TRackKeys, LeftRightScrollStepsOrStepThePatternOrRotate)
{
    // 32 steps do not fit into the 16 shown, which gives the arrows something to scroll.
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).SSLength = 32;
    MakeForm(2);
    Kit.Focus(*Form);
    ASSERT_TRUE(Form->TimeScroller->Visible());
    Kit.Press(VK_RIGHT);
    EXPECT_EQ(F.Rack.StepView.FirstStepShown, 1);
    Kit.Press(VK_LEFT);
    EXPECT_EQ(F.Rack.StepView.FirstStepShown, 0);

    Kit.Key(VK_SHIFT, true);
    Kit.Key(VK_CONTROL, true);
    Kit.Press(VK_RIGHT);
    Kit.Key(VK_CONTROL, false);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(Main.Take(), std::vector<std::string>{"Rotate right"});

    // With the whole pattern in view there is nothing to scroll, so the same key moves to the
    // previous pattern instead.
    Form->SetnStepsShown(32);
    ASSERT_FALSE(Form->TimeScroller->Visible());
    Kit.Press(VK_LEFT);
    EXPECT_EQ(Main.Take(), std::vector<std::string>{"StepPattern -1"});
}

TEST_F(TRackKeys, SelectNextChanSkipsFoldedAndFilteredRowsAndWraps)
{
    MakeForm(5);
    Chan(1).Zipped = true;
    Chan(3).FilterNum = 1;
    F.Rack.FilterGroups.Names = {u"A", u"B"};
    Form->SetChanFilter(0);
    // With no starting point the method answers -1 and selects nothing; it does not fall back to
    // the first row.
    EXPECT_EQ(Form->SelectNextChan(1), -1) << "nothing selected";
    Chan(0).Select(true);
    struct TCase {
        int32_t Direction, Expected;
    };
    // The cases build on each other, as each starts from the row the last one selected. Row 1 is
    // folded and row 3 is in the other group, which leaves 0, 2 and 4: forwards 2, 4 and around to
    // 0, then back around to 4 and 2.
    for (const TCase& C : {TCase{1, 2}, TCase{1, 4}, TCase{1, 0}, TCase{-1, 4}, TCase{-1, 2}}) {
        EXPECT_EQ(Form->SelectNextChan(C.Direction), C.Expected);
        for (int32_t I = 0; I < 5; ++I)
            EXPECT_EQ(Chan(I).Selected, I == C.Expected) << I;
    }
    Kit.Focus(*Form);
    Kit.Press(VK_DOWN);
    EXPECT_TRUE(Chan(4).Selected);
}

using TRackGroups = TStepSeqFormFixture;

TEST_F(TRackGroups, TheOnlyGroupCannotBeDeleted)
{
    MakeForm(2);
    Form->SetChanFilter(0);
    // The items' Enabled state is worked out when the menu opens, so the handler is called again
    // after each change of the groups or the filter.
    Form->SSGroupMenu->OnPopup(*Form->SSGroupMenu);
    EXPECT_FALSE(Form->SSFilterDelMenu->Enabled);
    EXPECT_TRUE(Form->SSFilterRenameMenu->Enabled);
    // Calling the handler directly goes past the disabled item, so the handler must refuse to
    // remove the last group by itself.
    Form->SSFilterDelMenu->OnClick(*Form->SSFilterDelMenu);
    EXPECT_EQ(F.Rack.FilterGroups.Count(), 1);

    F.Rack.FilterGroups.Names.push_back(u"Two");
    Form->SSGroupMenu->OnPopup(*Form->SSGroupMenu);
    EXPECT_TRUE(Form->SSFilterDelMenu->Enabled);
    Form->SetChanFilter(-1);
    Form->SSGroupMenu->OnPopup(*Form->SSGroupMenu);
    // With all channels shown no group is chosen, so there is nothing to delete or rename.
    EXPECT_FALSE(Form->SSFilterDelMenu->Enabled);
    EXPECT_FALSE(Form->SSFilterRenameMenu->Enabled);
}

TEST_F(TRackGroups, DeletingMovesItsChannelsToGroupZeroAndRenumbersTheRest)
{
    MakeForm(4);
    ThreeGroups(F);
    Form->SetChanFilter(1);
    // The answers are scripted before the click, since the box is shown within it. The first run
    // cancels and must leave the groups alone.
    ScriptMsgBoxAnswers({{IDCANCEL}});
    Form->SSFilterDelMenu->OnClick(*Form->SSFilterDelMenu);
    EXPECT_EQ(F.Rack.FilterGroups.Count(), 3) << "cancelled";
    ScriptMsgBoxAnswers({{IDOK}});
    Form->SSFilterDelMenu->OnClick(*Form->SSFilterDelMenu);
    const auto Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(F.Rack.FilterGroups.Names, (std::vector<std::u16string>{u"Bass", u"Keys"}));
    // The groups were 0, 1, 1, 2. Members of the deleted group 1 go to 0, and "Keys" moves down
    // from 2 to 1, so channel 3 has to be renumbered to stay in it.
    for (int32_t I = 0; I < 4; ++I)
        EXPECT_EQ(Chan(I).FilterNum, (std::array{0, 0, 0, 1})[size_t(I)]) << I;
    // The shown group no longer exists, so the filter returns to all channels. The selector has
    // two groups and its two other items.
    EXPECT_EQ(Form->ChanFilter, -1);
    EXPECT_EQ(Form->FilterSelect->Items().Count(), 4);
}

TEST_F(TRackGroups, NamesAreSortedAndALeadingDashGetsABlank)
{
    MakeForm(4);
    ThreeGroups(F);
    std::u16string Typed;
    // The override answers the name prompt for as long as it is in scope. It reads Typed by
    // reference, so assigning Typed before a click decides what the next prompt returns.
    vntest::TScopedOverride<TEditNameHook> Prompt{EditNameHook, [&](int32_t, int32_t, const std::u16string& Caption,
                                                                    std::u16string& Name, int32_t, uint32_t) {
                                                      EXPECT_EQ(Caption, u"Filter group name");
                                                      Name = Typed;
                                                      return true;
                                                  }};
    Typed = u"-Bass";
    Form->SSFilterAddMenu->OnClick(*Form->SSFilterAddMenu);
    // The blank put before the dash also sorts the name ahead of the letters. The new group takes
    // index 0 and pushes the others up by one.
    EXPECT_EQ(F.Rack.FilterGroups.Names,
              (std::vector<std::u16string>{u" -Bass", u"Bass", u"Drums", u"Keys"}));
    EXPECT_EQ(Form->ChanFilter, 0) << "the new group is selected";
    EXPECT_EQ(Chan(0).FilterNum, 1) << "channels follow their group";

    // "Keys" renamed to "Alto" moves up before "Bass"; its channel keeps it.
    Form->SetChanFilter(3);
    Typed = u"Alto";
    Form->SSFilterRenameMenu->OnClick(*Form->SSFilterRenameMenu);
    EXPECT_EQ(F.Rack.FilterGroups.Names,
              (std::vector<std::u16string>{u" -Bass", u"Alto", u"Bass", u"Drums"}));
    // "Keys" was group 3 after the insertion and becomes 1. "Bass" moves from 1 to 2 and "Drums"
    // from 2 to 3, and the channels' numbers move with them.
    EXPECT_EQ(Chan(3).FilterNum, 1);
    EXPECT_EQ(Chan(0).FilterNum, 2);
    EXPECT_EQ(Chan(1).FilterNum, 3);
    EXPECT_EQ(Form->ChanFilter, 1);
    EXPECT_EQ(Form->GetChanFilterName(Form->ChanFilter), u"Alto");

    // The prompt still answers true here, so the refusal has to come from the check of the name
    // and not from a cancelled prompt.
    Typed.clear();
    Form->SSFilterAddMenu->OnClick(*Form->SSFilterAddMenu);
    EXPECT_EQ(F.Rack.FilterGroups.Count(), 4) << "an empty name is refused";
    // Adding a name that is there already returns its index, 3, and creates no second group.
    EXPECT_EQ(Form->SetChanFilterName(-1, u"drums", true), 3) << "an existing name, compared in upper case";
}

using TRackInput = TStepSeqFormFixture;

TEST_F(TRackInput, WheelStepsThePatternAndShiftWheelMovesIt)
{
    MakeForm(2);
    Kit.Wheel(*Form->BackWP, {50, 20}, 120);
    Kit.Wheel(*Form->BackWP, {50, 20}, -120);
    Kit.Key(VK_SHIFT, true);
    Kit.Wheel(*Form->BackWP, {50, 20}, 120);
    Kit.Wheel(*Form->BackWP, {50, 20}, -120);
    Kit.Key(VK_SHIFT, false);
    // Turning the wheel up goes to the previous pattern, or moves the pattern up with Shift. Each
    // turn is followed by a repaint, so the calls come in pairs.
    EXPECT_EQ(Main.Take(), (std::vector<std::string>{"StepPattern -1", "PaintPattern", "StepPattern 1", "PaintPattern",
                                                     "MovePattern up", "PaintPattern", "MovePattern down",
                                                     "PaintPattern"}));
}

TEST_F(TRackInput, HeaderRightDragChangesTheHeightThreeTimesTheMovement)
{
    MakeForm(2);
    // Clears the size limits, which would otherwise cut the heights that the drag asks for.
    Form->SetMinMax({0, 0, 0, 0});
    const int32_t H = Form->Height();
    // On the caption after the play button.
    const int32_t X = Form->SSPlayBtn->Left() + Form->SSPlayBtn->Width() + 2;
    Kit.MouseDown(*Form->TopPanel, {X, 10}, VK_RBUTTON);
    EXPECT_EQ(Form->CurrentAction, RackHeightDragAction);
    Kit.MouseMove(*Form->TopPanel, {X, 5});
    // Moving 5 pixels up from the press adds 5 * 3 = 15.
    EXPECT_EQ(Form->Height(), H + 15);
    Kit.MouseMove(*Form->TopPanel, {X, 14});
    // Measured from the press and not from the last move: 4 pixels below it takes off 12. Adding
    // up single moves would give the same result unless a limit cut in between.
    EXPECT_EQ(Form->Height(), H - 12);
    Kit.MouseUp(*Form->TopPanel, {X, 14}, VK_RBUTTON);
    EXPECT_EQ(Form->CurrentAction, 0);
    Kit.MouseMove(*Form->TopPanel, {X, 0});
    // The button is up, so a further move must not resize the window.
    EXPECT_EQ(Form->Height(), H - 12);
}

TEST_F(TRackInput, ApplicationCommandsClickTheMainMenusEditItems)
{
    MakeForm(2);
    const struct {
        int16_t Command;
        const char* Click; // nullptr: left to the default handler
    } Cases[] = {{APPCOMMAND_UNDO, "Edit Undo"},   {APPCOMMAND_REDO, "Edit Undo"},  {APPCOMMAND_COPY, "Edit Copy"},
                 {APPCOMMAND_CUT, "Edit Cut"},     {APPCOMMAND_PASTE, "Edit Paste"}, {APPCOMMAND_MEDIA_STOP, nullptr}};
    for (const auto& C : Cases) {
        // The command is passed in the high word of lParam. An answer of 1 tells the sender it was
        // handled; 0 leaves the media key to others. Redo clicks the same Undo item.
        const LRESULT Answer = SendMessage(Form->Handle(), WM_APPCOMMAND, 0, LPARAM(C.Command) << 16);
        EXPECT_EQ(Answer, C.Click ? 1 : 0) << C.Command;
        EXPECT_EQ(Main.Take(), C.Click ? std::vector<std::string>{C.Click} : std::vector<std::string>{}) << C.Command;
    }
}

// A pan scrolls the rows with the finger, from where they stood; it waits while the middle
// button pans, and every gesture counts as handled.
TEST_F(TRackInput, APanGestureScrollsTheRowsWithTheFinger)
{
    // Enough rows to scroll by more than the gestures below move, so the ends of the scroller do
    // not cut the results.
    MakeForm(24);
    ASSERT_GT(Form->BackWP->VScroller()->Max(), 100);
    Form->BackWP->SetVPos(20);
    Kit.Step(500);
    // Each gesture is checked for being handled, including the zoom and the moves that change
    // nothing.
    const auto Gesture = [&](int32_t Id, TInteractiveGestureFlags Flags, int32_t Y) {
        bool Handled = false;
        Form->BackWP->DoGesture({Id, {100, Y}, Flags, 0, 0}, Handled);
        EXPECT_TRUE(Handled) << Id;
    };
    Gesture(igiPan, gfBegin, 200);
    Gesture(igiPan, 0, 170);
    // The finger went up by 30, so the rows move from 20 to 50. The end event at 180 still counts
    // as movement: 20 + 20 = 40.
    EXPECT_EQ(Form->BackWP->VPos(), 50);
    Gesture(igiPan, gfEnd, 180);
    EXPECT_EQ(Form->BackWP->VPos(), 40);
    EXPECT_EQ(Form->BackWP->CurrentAction, 0);
    Gesture(igiPan, 0, 100);
    EXPECT_EQ(Form->BackWP->VPos(), 40) << "after the end";
    Gesture(igiZoom, gfBegin, 100);

    Kit.MouseDown(*Form->BackWP, {200, 10}, VK_MBUTTON);
    // With the middle button held the gesture must not take over, or two pans would write the same
    // position.
    Gesture(igiPan, gfBegin, 200);
    Gesture(igiPan, 0, 100);
    EXPECT_EQ(Form->BackWP->VPos(), 40) << "the mouse pans";
    Kit.MouseUp(*Form->BackWP, {200, 10}, VK_MBUTTON);
}

class TRackLayout : public TStepSeqFormFixture, public ::testing::WithParamInterface<size_t> {
protected:
    // The resolution has to be known when the base is built, so it is looked up here; gtest
    // provides the parameter before the constructor runs.
    TRackLayout() : TStepSeqFormFixture(RackLayoutGoldens[GetParam()].PPI) {}
};

TEST_P(TRackLayout, ColumnsRowsAndFoldedLinesFollowTheRules)
{
    const TRackLayoutGolden& G = RackLayoutGoldens[GetParam()];
    // One channel per letter of RackLayoutRows; the size of the array includes its closing zero,
    // hence the - 1.
    MakeForm(int32_t(sizeof(RackLayoutRows) - 1));
    // The expected numbers hold for these two widths, so the test stops here if they differ,
    // before a long list of follow-on failures.
    ASSERT_EQ(Form->TopPanel->Width(), G.HeaderWidth);
    ASSERT_EQ(Form->BackWP->VScrollerSize(), G.ScrollerWidth);
    for (int32_t I = 0; RackLayoutRows[I]; ++I)
        Chan(I).Zipped = RackLayoutRows[I] == 'F';
    Form->RearrangeChannels(false);
    const TRackColumns& C = Form->RackColumns;
    EXPECT_EQ((std::array{C.Mute, C.Pan, C.Vol, C.Track, C.SetBtn, C.SelectBtn, C.Grid}), G.Columns);
    EXPECT_EQ(Form->RackLeftWidth, G.LeftWidth);
    EXPECT_EQ(Form->GridWidth(), G.GridWidth);
    for (int32_t I = 0; RackLayoutRows[I]; ++I) {
        TRackRow& R = Row(I);
        EXPECT_EQ(R.SetBtn->BoundsRect(), G.NameButtons[size_t(I)]) << I;
        EXPECT_TRUE(R.SetBtn->Visible()) << I;
        // An 'F' row keeps its name button and hides its grid and its mute button. The bounds of a
        // hidden grid mean nothing, so they are not compared.
        const bool Folded = RackLayoutRows[I] == 'F';
        EXPECT_EQ(R.Grid->Visible(), !Folded) << I;
        EXPECT_EQ(R.MuteBtn->Visible(), !Folded) << I;
        if (!Folded) {
            EXPECT_EQ(R.Grid->BoundsRect(), G.Grids[size_t(I)]) << I;
        }
    }
    EXPECT_EQ(Form->RowsHeight(), G.RowsHeight);
    EXPECT_EQ(Form->MinMax().Left, G.MinWidth);
    EXPECT_EQ(Form->MinMax().Right, G.MaxWidth);
}

// The parameters are indexes into the goldens. The resolution serves as the test name and so has
// to differ between the entries.
INSTANTIATE_TEST_SUITE_P(Ppi, TRackLayout, ::testing::Values(size_t(0), size_t(1)),
                         [](const auto& Info) { return std::to_string(RackLayoutGoldens[Info.param].PPI); });

using TRackRows = TStepSeqFormFixture;

TEST_F(TRackRows, ControlsCarryTheirChannelsIDsAndIndexes)
{
    MakeForm(3);
    for (int32_t I = 0; I < 3; ++I) {
        TRackRow& R = Row(I);
        // Controls that change a value carry the channel's event ID plus a parameter number, while
        // the name button, select button and grid carry the index in the rack. The two must not be
        // mixed up when a handler reads Tag.
        const int32_t ID = Chan(I).RECEventID;
        EXPECT_EQ(R.MuteBtn->Tag, ID + 7);
        EXPECT_EQ(R.PanKnob->Tag, ID + 1);
        EXPECT_EQ(R.VolKnob->Tag, ID + 0);
        EXPECT_EQ(R.TrackSelector->Tag, ID + 8);
        EXPECT_EQ(R.SetBtn->Tag, I);
        EXPECT_EQ(R.SelectBtn->Tag, I);
        EXPECT_EQ(R.Grid->Tag, I);
        EXPECT_EQ(R.SelectBtn->Width(), 8);
        EXPECT_EQ(R.SelectBtn->Height(), 26);
    }
    // A channel gone takes its row along.
    DeleteChannelAt(F.Rack, 1);
    Form->RearrangeChannels(false);
    // Channel 1 is now the one that used to be 2. Its row moved with it, and rearranging renewed
    // the index in its tag from 2 to 1.
    EXPECT_EQ(Form->RowOf(Chan(1))->SetBtn->Tag, 1);
}

// Every row knob draws its cap from the rack's one picture, which holds nothing of a value: a
// knob turned to its end paints as it does without the picture.
TEST_F(TRackRows, KnobsShareOneCapPicture)
{
    MakeForm(2);
    // The knobs borrow this picture, so their state is icAtRest and a knob must not free it.
    TDIBmp* Shared = Row(0).PanKnob->ImageCache();
    ASSERT_NE(Shared, nullptr);
    for (int32_t I = 0; I < 2; ++I)
        for (TVectorWheel* Knob : {Row(I).PanKnob, Row(I).VolKnob}) {
            EXPECT_EQ(Knob->ImageCache(), Shared);
            EXPECT_EQ(Knob->ImageCacheState(), icAtRest) << "the rack owns it";
        }
    TVectorWheel& Pan = *Row(1).PanKnob;
    // The end of the range is the position where a value drawn into the shared picture would show
    // most clearly.
    Pan.SetValue(FrontKnobMax);
    const auto Cached = TControlKit::Render(Pan);
    // Taking the picture away makes the knob paint itself in full, which gives the reference for
    // the comparison.
    Pan.SetImageCache(nullptr, icAtRest);
    const auto Live = TControlKit::Render(Pan);
    ASSERT_EQ(Cached->Width(), Live->Width());
    // The largest difference in a single 8 bit colour or alpha component. Up to 2 is allowed for
    // rounding when the cap is blended from the picture.
    int32_t MaxDiff = 0;
    for (int32_t Y = 0; Y < Live->Height(); ++Y)
        for (int32_t X = 0; X < Live->Width(); ++X)
            for (int32_t Shift : {0, 8, 16, 24})
                MaxDiff = std::max(MaxDiff, std::abs(int32_t((Cached->ReadPixel(X, Y) >> Shift) & 0xFF) -
                                                     int32_t((Live->ReadPixel(X, Y) >> Shift) & 0xFF)));
    EXPECT_LE(MaxDiff, 2);
}

TEST_F(TRackRows, ChannelsOffTheMixerShowTheirKindInstead)
{
    MakeForm(3);
    // The type alone does not change the row; the icons, captions and hints are set when the rows
    // are arranged again.
    Chan(1).SetType(ChanType_Layer, false);
    Chan(2).SetType(ChanType_AutoClip, false);
    Form->RearrangeChannels(false);
    EXPECT_FALSE(Row(0).KindIcon->Visible());
    EXPECT_FALSE(Row(0).TrackSelector->Visible()) << "the mixer column is not shown";
    EXPECT_EQ(Row(1).KindIcon->Caption(), u"\uF44D");
    EXPECT_EQ(Row(1).KindIcon->Hint, u"|Layer channel");
    EXPECT_EQ(Row(2).KindIcon->Caption(), u"\uF44A");
    EXPECT_EQ(Row(2).KindIcon->Hint, u"|Automation clip");
    EXPECT_EQ(Row(2).KindIcon->QuickFont().Name(), "P_QVGlyphs");

    Main.MixerTracks = true;
    // Showing the mixer column moves the ones after it, so the columns are worked out first and
    // the rows placed on them afterwards.
    Form->AdjustControlPositions();
    Form->RearrangeChannels(false);
    EXPECT_TRUE(Row(0).TrackSelector->Visible());
    EXPECT_EQ(Row(0).TrackSelector->Left(), Form->RackColumns.Track);
    EXPECT_EQ(Form->RackColumns.SetBtn, Form->RackColumns.Track + 41);
}

TEST_F(TRackRows, HeightLimitFollowsTheRowsWithTheLinkedSetting)
{
    MakeForm(3);
    Form->Layout.AutoSelectLinked = true;
    Form->RearrangeChannels(false);
    // What the window needs around its rows. Together with three rows of 30 pixels it gives the
    // greatest height.
    const int32_t Frame = Form->Height() - Form->BackWP->Height();
    EXPECT_EQ(Form->MinMax().Bottom, 3 * 30 + Frame);
    // Placed lower than the parent leaves room for: cut to what is there, not below the minimum.
    int32_t H = 400;
    Form->StopAtBottom(250, H);
    // Starting 250 pixels down, the window may use what is left of the parent's client area, but
    // it never becomes lower than its minimum content height plus its borders.
    EXPECT_EQ(H, std::max(Form->Height() - Form->ClientHeight() + Form->MinMax().Top,
                          Kit.Host().ClientHeight() - 250));
    H = 100;
    Form->StopAtBottom(0, H);
    EXPECT_EQ(H, 100) << "it fits";
    Form->Layout.AutoSelectLinked = false;
    H = 400;
    Form->StopAtBottom(250, H);
    // Without the linked setting the height passes through unchanged, even where it would reach
    // past the parent's bottom.
    EXPECT_EQ(H, 400);
}

TEST_F(TRackInput, TheSwingSliderSetsTheSongsSwing)
{
    MakeForm(2);
    EXPECT_EQ(Form->ShuffleSlider->Tag, GlobalSwing);
    EXPECT_EQ(Form->ShuffleSlider->Max(), 128);
    Form->ShuffleSlider->SetValue(64);
    // The handler is called by hand, so the test does not depend on whether setting the value
    // reports a change.
    Form->ShuffleSlider->OnChange(*Form->ShuffleSlider);
    EXPECT_EQ(F.SongRig.Song.SwingAmount, 64);
}

using TRackSteps = TStepSeqFormFixture;

TEST_F(TRackSteps, LedsScrollToThePlayStepWithAutoScroll)
{
    // Both lengths are set to 32 steps before the window is made: SSLength gives the grid its
    // steps, and PatLength keeps the later play positions inside the pattern.
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).SSLength = 32;
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).PatLength = 32 * F.SongRig.Song.TicksPerStep;
    MakeForm(2);
    F.Steps.PRSetBit(Chan(0), 20, 1);
    F.Steps.PRSetBit(Chan(0), 5, 1);
    ASSERT_EQ(Form->TimeScroller->Max(), 16);
    // Two stages: this call notes the play step, and UpdateLeds later brings it to the lights and
    // grids. Reading LastLedStep in between would give the old step.
    Form->SetStepSeqPosition(5 * F.SongRig.Song.TicksPerStep);
    Form->UpdateLeds();
    EXPECT_EQ(Form->LastLedStep, 5);
    EXPECT_EQ(Row(0).Grid->LocatorPos, 5) << "without auto-scroll the steps stay";
    EXPECT_EQ(F.Rack.StepView.FirstStepShown, 0);

    Main.AutoScroll = true;
    Form->SetStepSeqPosition(20 * F.SongRig.Song.TicksPerStep + 3);
    Form->UpdateLeds();
    // The play step is put in the middle of the 16 shown: 20 - 8 = 12, which brings steps 12 to 27
    // into view. The 3 extra ticks stay within step 20.
    EXPECT_EQ(Form->TimeScroller->Position(), 12);
    EXPECT_EQ(F.Rack.StepView.FirstStepShown, 12);
    EXPECT_EQ(Form->LastLedStep, 20);
    EXPECT_EQ(Row(0).Grid->LocatorPos, 5) << "a scroll does nothing else";
    // A second update is needed, as the one that scrolled left the grids' locator at 5.
    Form->UpdateLeds();
    EXPECT_EQ(Row(0).Grid->LocatorPos, 20);
    EXPECT_EQ(F.StepLinks.Hints.back(), F.Steps.StepPosText(12) + u" по " + F.Steps.StepPosText(27));

    Form->SetStepSeqPosition(31 * F.SongRig.Song.TicksPerStep);
    Form->UpdateLeds();
    // Centring step 31 would ask for 23, but the scroller ends at 32 - 16 = 16.
    EXPECT_EQ(Form->TimeScroller->Position(), 16) << "clamped to the scroller";
}

TEST_F(TRackSteps, TheLedOfALoopingPatternWrapsAndNoneLightsPastItsSteps)
{
    TPatInfo& Pat = F.Patterns.Pattern(F.SongRig.Song.CurPatNum);
    // The pattern is longer than its step grid, so play can reach a step for which there is no
    // light.
    Pat.PatLength = 64 * F.SongRig.Song.TicksPerStep;
    MakeForm(2);
    Form->SetStepSeqPosition(20 * F.SongRig.Song.TicksPerStep);
    EXPECT_EQ(Form->Layout.PlayStep, -1) << "the grid has " << Pat.SSLength << " steps";
    Pat.SSLoop = true;
    Form->SetStepSeqPosition(20 * F.SongRig.Song.TicksPerStep);
    // With looping the step is taken modulo the grid's length; without it the answer above was -1,
    // so no light is on.
    EXPECT_EQ(Form->Layout.PlayStep, 20 % Pat.SSLength);
}

TEST_F(TRackSteps, TheLoopSwitchLoopsTheCurrentPatternsSteps)
{
    MakeForm(2);
    TPatInfo& Pat = F.Patterns.Pattern(F.SongRig.Song.CurPatNum);
    for (bool Looped : {true, false}) {
        // Cleared in each pass, so that switching the loop off has to report its own resync and
        // change as well.
        F.ListLinks.Calls.clear();
        F.PatLinks.Calls.clear();
        Form->LoopSelectClick(Looped);
        EXPECT_EQ(Pat.SSLoop, Looped);
        EXPECT_EQ(F.ListLinks.Calls, std::vector<std::string>{"ResyncPlayPosition"});
        EXPECT_NE(std::find(F.PatLinks.Calls.begin(), F.PatLinks.Calls.end(), "SetProjectModified"),
                  F.PatLinks.Calls.end());
    }
    // Its length measured again: a note past the step grid's bars lengthens it.
    const int32_t Bar = F.SongRig.Song.PatTicksPerBar;
    // The note starts at the sixth bar and is added behind the pattern's back, without an update
    // of its length. The click must measure it again and round up to six whole bars.
    F.Patterns.GetPatNoteRecChan(F.SongRig.Song.CurPatNum, false).AddNoteEvent(5 * Bar, PianoRollItemID, 12, 60, 0, 0);
    Form->LoopSelectClick(true);
    EXPECT_EQ(Pat.PatLength, 6 * Bar);
}

TEST_F(TRackSteps, OverviewHidesTheScrollerAndTheLeds)
{
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).SSLength = 32;
    MakeForm(2);
    EXPECT_TRUE(Form->TimeScroller->Visible());
    // Switches from interactive steps to the overview, where the notes are drawn to fit and there
    // is neither a step to scroll to nor a light to show.
    Kit.Click(*Form->IntSSBtn, {4, 4});
    EXPECT_FALSE(F.Rack.StepView.InteractiveSteps);
    Form->SetnStepsShown(16);
    EXPECT_FALSE(Form->TimeScroller->Visible());
    EXPECT_FALSE(Form->PosLEDPanel->Visible());
    EXPECT_EQ(Form->GridWidth(), Form->ClientWidth() - Form->RackLeftWidth - 2 * Form->GridMargin + 16 + 2 - 16);
}

// A press on a step grid that shows its overview leaves the active window as it was.
TEST_F(TRackInput, APressOnAnOverviewDoesNotActivateTheRack)
{
    MakeForm(2);
    const auto Answer = [&](UINT Press) {
        // The message holds no position, so the mouse must stand on the grid first. Its lParam
        // carries the hit test code in the low word and the mouse message in the high word.
        Kit.MouseMove(*Row(1).Grid, {5, 5});
        return SendMessage(Form->Handle(), WM_MOUSEACTIVATE, 0, LPARAM(HTCLIENT) | (LPARAM(Press) << 16));
    };
    EXPECT_NE(Answer(WM_LBUTTONDOWN), MA_NOACTIVATE) << "interactive steps";
    Kit.Click(*Form->IntSSBtn, {4, 4});
    ASSERT_NE(Row(1).Grid->Mode(), PRViewSteps);
    EXPECT_EQ(Answer(WM_LBUTTONDOWN), MA_NOACTIVATE);
    EXPECT_EQ(Answer(WM_RBUTTONDOWN), MA_NOACTIVATE);
    // The middle button pans the rack, so it is not among the presses that leave the window
    // inactive.
    EXPECT_NE(Answer(WM_MBUTTONDOWN), MA_NOACTIVATE);
}

TEST_F(TRackInput, MiddleButtonPansTheStepsAndShowsWhatCanScroll)
{
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).SSLength = 64;
    MakeForm(2);
    Kit.MouseDown(*Form->BackWP, {200, 10}, VK_MBUTTON);
    EXPECT_EQ(Form->BackWP->CurrentAction, 1);
    // The cursor tells in which directions there is something to scroll: 64 steps exceed the 16
    // shown, while two rows fit.
    EXPECT_EQ(::GetCursor(), Screen->Cursors(crSizeWE)) << "only the steps scroll";
    Kit.MouseMove(*Form->BackWP, {168, 10});
    // 32 pixels to the left are two steps of 16 pixels. The content follows the mouse, so moving
    // left scrolls forwards.
    EXPECT_EQ(Form->TimeScroller->Position(), 2);
    EXPECT_EQ(F.Rack.StepView.FirstStepShown, 2);
    Kit.MouseUp(*Form->BackWP, {168, 10}, VK_MBUTTON);
    EXPECT_EQ(Form->BackWP->CurrentAction, 0);

    // Rows past the bottom too.
    while (F.Rack.ChanList.Count() < 12)
        F.Add();
    F.Rack.RebuildFilteredChanList();
    Form->RearrangeChannels(false);
    Kit.Pump();
    Kit.MouseDown(*Form->BackWP, {200, 10}, VK_MBUTTON);
    EXPECT_EQ(::GetCursor(), Screen->Cursors(crSizeAll));
    // Straight up by 10 pixels, so the rows end at position 10.
    Kit.MouseMove(*Form->BackWP, {200, 0});
    Kit.Step(500);
    EXPECT_EQ(Form->BackWP->VPos(), 10) << "the rows pan with the mouse";
    Kit.MouseUp(*Form->BackWP, {200, 0}, VK_MBUTTON);
    Form->BackWP->SetVPos(0);

    // Only the rows.
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).SSLength = 16;
    // All 16 steps fit now, so the horizontal direction drops out and the up and down cursor
    // remains.
    Form->SetnStepsShown(16);
    Kit.MouseDown(*Form->BackWP, {200, 10}, VK_MBUTTON);
    EXPECT_EQ(::GetCursor(), Screen->Cursors(crSizeNS));
    Kit.MouseUp(*Form->BackWP, {200, 10}, VK_MBUTTON);
}

using TRackDrops = TStepSeqFormFixture;

// A move to the point has to come before the release, as it is what chooses the target of the
// drop.
TDragStep DragTo(TPoint At) { return {TDragStep::Move, At}; }

TEST_F(TRackDrops, OntoARowTheFirstFileStaysAndTheOthersGetNewChannelsAfterIt)
{
    MakeForm(3);
    // 10 pixels down is well inside the name button. Near its top edge, as in the next test, the
    // drop counts as being between rows.
    const TPoint OnRow = Kit.ScreenOf(*Row(1).SetBtn, {20, 10});
    const TDragData Data{{u"/a.wav", u"/b.wav", u"/c.wav"}, std::nullopt, {}};
    // The pointers are kept to tell the old channels from new ones, since their indexes shift.
    TPublicChannel* Before[] = {&Chan(0), &Chan(1), &Chan(2)};
    EXPECT_EQ(FeedIncomingDrag(Data, DROPEFFECT_COPY, {DragTo(OnRow), {TDragStep::Release, OnRow}}), DROPEFFECT_COPY);
    Kit.Pump();
    ASSERT_EQ(F.Rack.ChanList.Count(), 5);
    EXPECT_EQ(&Chan(0), Before[0]);
    EXPECT_EQ(&Chan(1), Before[1]);
    // The first file goes to row 1 itself. The other two get channels 2 and 3, so the old channel
    // 2 ends up at 4, and the row dropped on stays the selected one.
    EXPECT_EQ(&Chan(4), Before[2]);
    for (int32_t I = 0; I < 5; ++I)
        EXPECT_EQ(Chan(I).Selected, I == 1) << I;
    EXPECT_EQ(Main.Take(), std::vector<std::string>{"AutoSave"});
    EXPECT_EQ(Form->DragInsertChanNum, -1);
}

TEST_F(TRackDrops, BetweenRowsEveryFileGetsANewChannelThere)
{
    MakeForm(3);
    // The top edge of row 1's name button.
    const TPoint Between = Kit.ScreenOf(*Row(1).SetBtn, {20, 1});
    const TDragData Data{{u"/a.wav", u"/b.wav", u"/c.wav"}, std::nullopt, {}};
    TPublicChannel* Second = &Chan(1);
    FeedIncomingDrag(Data, DROPEFFECT_COPY, {DragTo(Between), {TDragStep::Release, Between}});
    Kit.Pump();
    ASSERT_EQ(F.Rack.ChanList.Count(), 6);
    // No row takes a file here, so three channels are inserted at 1 and the former second one
    // moves to 4. The first new channel is selected.
    EXPECT_EQ(&Chan(4), Second);
    EXPECT_TRUE(Chan(1).Selected);

    // Below the last row: after it.
    const TPoint Below = Kit.ScreenOf(*Form->BackWP, {20, Form->BackWP->Height() - 4});
    FeedIncomingDrag(TDragData{{u"/d.wav"}, std::nullopt, {}}, DROPEFFECT_COPY, {DragTo(Below), {TDragStep::Release, Below}});
    Kit.Pump();
    EXPECT_EQ(F.Rack.ChanList.Count(), 7);
    EXPECT_TRUE(Chan(6).Selected);
}

TEST_F(TRackDrops, OnALitStepAreaTheStepIsSetButNotByAScore)
{
    MakeForm(2);
    TSSGrid& Grid = *Row(0).Grid;
    // Four pixels into step 3, so the drop is clearly inside one step.
    const int32_t X = Form->GridMargin + 3 * Form->Layout.StepWidth + 4;
    const TPoint OnStep = Kit.ScreenOf(Grid, {X, 12});
    FeedIncomingDrag(TDragData{{u"/a.wav"}, std::nullopt, {}}, DROPEFFECT_COPY, {DragTo(OnStep), {TDragStep::Release, OnStep}});
    Kit.Pump();
    EXPECT_EQ(Chan(0).SSGrid.PRGetBit(3), 1);
    const TPoint OnOther = Kit.ScreenOf(Grid, {X + 2 * Form->Layout.StepWidth, 12});
    // The extension is in capitals, so it must be recognised without regard to case. A score
    // brings its own notes, and setting step 5 would add one that is not in it.
    FeedIncomingDrag(TDragData{{u"/song.MID"}, std::nullopt, {}}, DROPEFFECT_COPY, {DragTo(OnOther), {TDragStep::Release, OnOther}});
    Kit.Pump();
    EXPECT_EQ(Chan(0).SSGrid.PRGetBit(5), 0);
    EXPECT_EQ(F.Rack.ChanList.Count(), 2);
}

TEST_F(TRackDrops, TheHighlightFollowsTheDrag)
{
    MakeForm(3);
    // The drag is fed move by move, without a release, so that the state between the moves can be
    // read.
    TIncomingDrag Drag(TDragData{{u"/a.wav"}, std::nullopt, {}}, DROPEFFECT_COPY);
    EXPECT_EQ(Drag.Over(Kit.ScreenOf(*Row(0).SetBtn, {20, 10}), 1), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(Form->DragInsertChanNum, 0);
    EXPECT_TRUE(Row(0).SetBtn->Hovered());
    Drag.Over(Kit.ScreenOf(*Row(2).SetBtn, {20, 10}), 1);
    EXPECT_EQ(Form->DragInsertChanNum, 2);
    EXPECT_FALSE(Row(0).SetBtn->Hovered());
    EXPECT_TRUE(Row(2).SetBtn->Hovered());
    Drag.Over(Kit.ScreenOf(*Row(2).SetBtn, {20, 1}), 1);
    // Near the top edge the target is a gap, so the row that was lit a moment ago has to be let
    // go.
    EXPECT_EQ(Form->DragInsertChanNum, -1) << "between rows: no row is the target";
    Drag.Over(Kit.ScreenOf(*Row(1).SetBtn, {20, 10}), 1);
    // Leaving without a drop has to undo both marks, or the row would stay lit after the drag has
    // gone elsewhere.
    Drag.Leave();
    EXPECT_EQ(Form->DragInsertChanNum, -1);
    EXPECT_FALSE(Row(1).SetBtn->Hovered());
}

TEST_F(TRackDrops, OutsideTheRowsTheMainWindowTakesTheFiles)
{
    MakeForm(2);
    const TPoint OnHeader = Kit.ScreenOf(*Form->TopPanel, {150, 10});
    FeedIncomingDrag(TDragData{{u"/a.wav"}, std::nullopt, {}}, DROPEFFECT_COPY, {DragTo(OnHeader), {TDragStep::Release, OnHeader}});
    Kit.Pump();
    // The header is not part of the rows, so the rack passes the files on and adds no channel of
    // its own.
    EXPECT_EQ(Main.Take(), std::vector<std::string>{"MainDrop"});
    EXPECT_EQ(F.Rack.ChanList.Count(), 2);
}

} // namespace
