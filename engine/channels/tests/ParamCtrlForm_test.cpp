// The parameter-controller window over the event values: what it shows for a value and its
// range, its three layouts at two screen densities, the type it keeps, and quick mode's drag
// with the button still held.
#include <gtest/gtest.h>

#include <functional>

#include "EventValuesRig.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/ParamCtrlForm.h"
#include "engine/mixer/FXEventIDs.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/InputFeed.h"
#include "testing/TempVelvonaHome.h"

namespace {

constexpr int32_t VolumeID = CI_Vol;          // channel 0's volume, 0..12800
constexpr int32_t EnabledID = CI_Enabled;  // on or off

// Kit is a member, so it stands with its Ppi before the constructor's body calls InitDispMetrics.
// Settings lives as long as the rig, which lets a second Open find what the first one stored.
struct TParamRig {
    // The program's densities from the display, as at start.
    explicit TParamRig(uint32_t Ppi = 96) : Kit(TKitFonts::Recording, Ppi) { InitDispMetrics(); }
    // Inside runs while the window shows, then it is closed unless Inside closed it.
    void Open(int32_t ID, std::function<void(TParamCtrlForm&)> Inside, int32_t Flags = 0,
              TPoint At = {400, 300})
    {
        // ShowParamCtrlForm returns only once the window has closed, so the checks are queued
        // first and run while it is showing.
        QueueCall([Inside] {
            ASSERT_NE(ParamCtrlForm, nullptr);
            Inside(*ParamCtrlForm);
            // A ModalResult set by Inside is kept. Without one the window would stay open and Open
            // would never return, so it is cancelled here.
            if (ParamCtrlForm && !ParamCtrlForm->ModalResult)
                ParamCtrlForm->ModalResult = mrCancel;
        });
        ShowParamCtrlForm(Values.Values, &Settings, At, ID, Flags);
        EXPECT_EQ(ParamCtrlForm, nullptr);
    }
    TControlKit Kit;
    vntest::TTempVelvonaHome Home;
    TQuickRegIniFile Settings{u"Software\\VelvonaParamCtrlTest"};
    TEventValuesRig Values;
};

} // namespace

TEST(ParamCtrlForm, ShowsTheValueInItsRangeAndSetsItNormalised)
{
    TParamRig Rig;
    Rig.Values.Chan(0).IntLevels.Vol = 6400;
    Rig.Open(VolumeID, [&](TParamCtrlForm& F) {
        EXPECT_EQ(F.ParamLabel->Caption(), u"50.0");
        EXPECT_EQ(F.Shown().Value(), 6400);
        EXPECT_EQ(F.Shown().DefaultValue(), 6400);
        // One step is a 32nd of the range, here 400.
        EXPECT_EQ(F.Shown().MoveSpeed(), 12800 / 32);
        EXPECT_FALSE(F.ParamNameLabel->Caption().empty());
        F.Shown().UpdateValue(3200, true);
        EXPECT_EQ(F.ParamLabel->Caption(), u"25.0");
    });
    // Open ended the window with mrCancel, yet the value stays at 3200: a change is written as it
    // is made, and cancelling does not take it back.
    EXPECT_EQ(Rig.Values.Chan(0).IntLevels.Vol, 3200);
    EXPECT_EQ(Rig.Values.Values.LastTweakedID, VolumeID);
}

TEST(ParamCtrlForm, SmallAndCentredRangesGetTheirRulers)
{
    TParamRig Rig;
    int32_t Min = 0, Max = 0;
    Rig.Values.Values.GetEventRange(EnabledID, Min, Max);
    // With a range of 1, a 32nd would come to 0 in whole numbers and the wheel could not move, so
    // the speed below has to be 1.
    ASSERT_EQ(Max - Min, 1);
    Rig.Open(EnabledID, [](TParamCtrlForm& F) {
        for (TBaseVectorWheel* W : F.WheelT) {
            EXPECT_EQ(W->MoveSpeed(), 1);
            EXPECT_EQ(W->RulerBigSteps(), 0);
            EXPECT_EQ(W->RulerSmallSteps(), 1);
            EXPECT_TRUE(W->Options() & wwTweakSmoothing);
        }
        EXPECT_EQ(F.ParamWheel->RailStyle, VWR_None);
    });

    const int32_t Pan = FXEventID(3, 0, FXItemPan);
    ASSERT_TRUE(Rig.Values.Values.GetEventRange(Pan, Min, Max) & EF_Centred);
    // From 32 upwards a 32nd of the range is at least 1, which keeps this case apart from the
    // on/off one above.
    ASSERT_GE(Max - Min, 32);
    Rig.Open(Pan, [&](TParamCtrlForm& F) {
        for (TBaseVectorWheel* W : F.WheelT) {
            EXPECT_TRUE(W->Options() & wwCentered);
            EXPECT_EQ(W->RulerBigSteps(), 2);
            EXPECT_EQ(W->RulerSmallSteps(), 8);
            // The only value to pause at is the middle of the range, the neutral position of a
            // centred parameter.
            EXPECT_EQ(W->PauseStepList(), std::vector<int32_t>{(Min + Max) / 2});
        }
        EXPECT_NE(F.ParamWheel->RailStyle, VWR_None);
    });
}

TEST(ParamCtrlForm, EachControlTypeSizesTheWindowAtEachDensity)
{
    // The widths grow by exactly one half from 96 to 144, as 154 to 231. The heights are sums of
    // parts that are rounded down one by one, so 119 becomes 178 and 171 becomes 256.
    const struct {
        uint32_t Ppi;
        int32_t Type, Width, BelowTop; // BelowTop: from the control's top to the inner bottom
    } Cases[] = {
        // Each length is scaled alone: 29 and 9 pixels become 43 and 13 at 144.
        {96, pcKnob, 154, 119},    {96, pcHFader, 252, 29},   {96, pcVFader, 104, 171},
        {144, pcKnob, 231, 178},  {144, pcHFader, 378, 43},  {144, pcVFader, 156, 256},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Ppi << " ppi, type " << C.Type);
        // A rig for each case, because the density is fixed when the rig is built and a stored
        // control type would carry over to the next case.
        TParamRig Rig(C.Ppi);
        Rig.Open(VolumeID, [&](TParamCtrlForm& F) {
            F.CtrlTypeSelect->UpdateValue(C.Type, true);
            const TRect Inner = F.GetInnerRect();
            EXPECT_EQ(Inner.Right - Inner.Left, C.Width);
            EXPECT_EQ(Inner.Bottom - F.Shown().Top(), C.BelowTop);
            // The control type is also the index into WheelT, so exactly one of the three may be
            // visible.
            for (int32_t I = 0; I < 3; ++I)
                EXPECT_EQ(F.WheelT[I]->Visible(), I == C.Type);
        });
    }
}

TEST(ParamCtrlForm, TheTypeIsKeptAndOpeningAgainCloses)
{
    // Both windows share this rig and its Settings, which is how the second one learns the type
    // chosen in the first.
    TParamRig Rig;
    Rig.Values.Chan(0).IntLevels.Vol = 9600;
    Rig.Open(VolumeID, [](TParamCtrlForm& F) {
        F.CtrlTypeSelect->UpdateValue(pcVFader, true);
        EXPECT_EQ(F.Shown().Value(), 9600) << "the new control takes the value";
    });
    Rig.Open(VolumeID, [&](TParamCtrlForm& F) {
        EXPECT_EQ(F.CtrlType, pcVFader);
        EXPECT_TRUE(F.ParamVFader->Visible());
        // Asked again while open: the window closes, and nothing else happens.
        ShowParamCtrlForm(Rig.Values.Values, &Rig.Settings, {0, 0}, VolumeID, 0);
        EXPECT_EQ(F.ModalResult, mrCancel);
    });
    // The default of -1 matches no control type, so a missing entry cannot pass for a stored one.
    EXPECT_EQ(Rig.Settings.ReadInteger(u"General\\ParamCtrlForm", u"CtrlType", -1), pcVFader);
}

TEST(ParamCtrlForm, QuickModeDragsWithTheButtonHeldAndPutsThePointerBack)
{
    TParamRig Rig;
    Rig.Values.Chan(0).IntLevels.Vol = 6400;
    const TPoint Start{500, 400};
    // The pointer is placed and the button pressed before the window opens, since quick mode takes
    // over a drag that is already under way.
    TControlKit::PutCursor(Start);
    FeedMouseMove(Start);
    FeedMouseButton(VK_LBUTTON, true);
    TControlKit::TakeCursorLog();
    Rig.Open(VolumeID, [&](TParamCtrlForm& F) {
        EXPECT_FALSE(F.NewCaption->Visible());
        for (int32_t Step = 1; Step <= 4; ++Step) {
            // Each position is counted from Start, so the pointer goes to 390, 380, 370 and 360.
            // Pumping after each one lets the window handle the moves one at a time.
            FeedMouseMove({Start.X, Start.Y - 10 * Step});
            TControlKit::Pump();
        }
        FeedMouseButton(VK_LBUTTON, false);
        TControlKit::Pump();
        // Checked before Inside returns, because Open would then set mrCancel itself and hide a
        // release that closed nothing.
        EXPECT_NE(F.ModalResult, mrNone) << "the release closes the window";
    }, 1, {ParamCtrlAtCursor, 0});
    // Dragging upwards raises the value. Only the direction is checked, not the amount.
    EXPECT_GT(Rig.Values.Chan(0).IntLevels.Vol, 6400);
    // The last move left the pointer 40 pixels above Start, so it is back only if the window put
    // it there.
    EXPECT_EQ(TControlKit::CursorPos(), Start);
}
