/*
 * Drives the knob's value model and its input: drags, wheel notches, zone and side-button repeats,
 * gestures, touch and pen, then the display that follows the value. One scale runs through the
 * numbers: a pixel is worth MoveSpeed / 16, so a speed of 32 gives 2 per pixel, and a wheel notch
 * of 120 counts as 8 pixels, or 16. Some cases call the probe directly; others place it in a
 * TControlKit, whose Step advances the time that repeats, smoothing and effects run on. The probe
 * logs changes, releases and mouse events in Events, so their order is checked along with the
 * values.
 */
#include "Units/controls/CommonQuickControls_Wheel.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/TouchScreen.h"
#include "Units/controls/tests/WheelProbe.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/win/Touch.h"

using Events = std::vector<std::string>;

// Drags given straight to the model (logical pixels), on 0..100 with MoveSpeed 32 and
// SlowMotionDiv 4.
TEST(CustomWheel, DragArithmetic)
{
    // ShiftAtPress is the Shift key held when InitDragPos runs, which suspends the pauses for that
    // drag; Shift is the modifier state passed with each move. Moves and Values run in parallel,
    // one value per move.
    struct TCase {
        const char* Name;
        int32_t From;
        std::vector<int32_t> Pauses;
        bool ShiftAtPress;
        TShiftState Shift;
        std::vector<double> Moves;
        std::vector<int32_t> Values; // after each move
    } Cases[] = {
        {"plain", 0, {}, false, 0, {10}, {20}},
        {"slow with Ctrl", 0, {}, false, ssCtrl, {10}, {5}},
        {"slow with the right button", 0, {}, false, ssRight, {10}, {5}},
        {"into the pause", 40, {50}, false, 0, {5, 10, 10, 1}, {50, 50, 50, 52}},
        {"resting, down", 50, {50}, false, 0, {-1}, {48}},
        {"resting, up", 50, {50}, false, 0, {1}, {52}},
        {"pauses suspended", 40, {50}, true, 0, {5, 1}, {50, 52}},
        {"clamped", 90, {}, false, 0, {10, -100}, {100, 0}},
    };
    for (const TCase& C : Cases) {
        TWheelProbe W(0, 100);
        W.SetPauseSteps(C.Pauses);
        W.SetValue(C.From);
        W.HoldShift(C.ShiftAtPress);
        W.InitDragPos();
        for (size_t i = 0; i < C.Moves.size(); ++i) {
            // Into the pause: 40 + 5 * 2 reaches 50, the next two moves of 10 pixels are swallowed
            // there, and one more pixel gives 52. A drag that starts on the pause leaves it at the
            // first pixel. With Ctrl, 20 / SlowMotionDiv is 5.
            W.DragBy(C.Moves[i], C.Shift);
            EXPECT_EQ(W.Value(), C.Values[i]) << C.Name << ", move " << i;
        }
    }
}

TEST(CustomWheel, EndlessDragAndStepsWrap)
{
    TWheelProbe W(0, 99);
    W.SetOptions(W.Options() | wwEndless);
    W.SetValue(95);
    W.InitDragPos();
    W.DragBy(5, 0);
    // 0..99 is a turn of 100: 95 + 10 = 105 wraps to 5, and 5 - 20 = -15 wraps to 85.
    EXPECT_EQ(W.Value(), 5);
    W.DragBy(-10, 0);
    EXPECT_EQ(W.Value(), 85);
    W.DragBy(-1e7, 0); // a far jump lands in the turn at once
    EXPECT_GE(W.Value(), 0);
    EXPECT_LE(W.Value(), 99);

    W.SetValue(99);
    W.StepValue(8);
    // 8 pixels are 16: 99 + 16 - 100 = 15, and back again 15 - 16 = -1 becomes 99.
    EXPECT_EQ(W.Value(), 15);
    W.StepValue(-8);
    EXPECT_EQ(W.Value(), 99);
}

TEST(CustomWheel, EmptyRangesAndZeroWidthsDoNotFault)
{
    // With Max below Min the value has to stay at Min, 10, even though the endless option has no
    // turn of positive length to wrap by.
    TWheelProbe W(10, 5); // Max < Min
    W.SetOptions(W.Options() | wwEndless);
    W.InitDragPos();
    W.DragBy(10, 0);
    EXPECT_EQ(W.Value(), 10);
    W.DragBy(-3, 0);
    EXPECT_EQ(W.Value(), 10);
    W.StepValue(8);
    EXPECT_EQ(W.Value(), 10);

    TWheelProbe Endless(0, 99);
    Endless.SetOptions(Endless.Options() | wwEndless);
    Endless.SetValue(40);
    Endless.JumpToPauseStep(1); // no pause steps to go to
    EXPECT_EQ(Endless.Value(), 40);

    Endless.SetMoveSpeed(7);
    // A zero or negative width cannot set a speed, so 7 stays; it differs from the 8 that the
    // valid width gives: 99 * 16 / 198.
    Endless.AutoMoveSpeed_Width(0, 1);
    Endless.AutoMoveSpeed_Width(-20, 1);
    EXPECT_EQ(Endless.MoveSpeed(), 7);
    Endless.AutoMoveSpeed_Width(99 * 16 / 8.0f, 1); // the range over 198 pixels
    EXPECT_EQ(Endless.MoveSpeed(), 8);
}

TEST(CustomWheel, StepsStopAtPausesAndJumpBetweenThem)
{
    TWheelProbe W(0, 100);
    W.SetPauseSteps({20, 50});
    W.SetValue(45);
    W.StepValue(8);
    // 45 + 16 would be 61, but a step does not cross a pause. Starting on 50 it is free again: 50
    // + 16 = 66.
    EXPECT_EQ(W.Value(), 50);
    W.StepValue(8);
    EXPECT_EQ(W.Value(), 66);
    W.StepValue(-8);
    EXPECT_EQ(W.Value(), 50);

    W.JumpToPauseStep(-1);
    EXPECT_EQ(W.Value(), 20);
    W.JumpToPauseStep(-1);
    // With no pause left below, the jump goes to Min, as it goes to Max from 60; an endless knob
    // goes round instead.
    EXPECT_EQ(W.Value(), 0);
    W.JumpToPauseStep(1);
    EXPECT_EQ(W.Value(), 20);
    W.SetValue(60);
    W.JumpToPauseStep(1);
    EXPECT_EQ(W.Value(), 100);

    W.SetOptions(W.Options() | wwEndless);
    W.SetValue(60);
    W.JumpToPauseStep(1); // past the last comes the first
    EXPECT_EQ(W.Value(), 20);
}

TEST(CustomWheel, DefaultAsPauseAndLoadedSmoothing)
{
    TWheelProbe W(0, 100);
    W.SetDefaultValue(30);
    W.SetOptions(W.Options() | wwPause);
    EXPECT_EQ(W.PauseStepList(), std::vector<int32_t>{30});

    TWheelProbe Narrow(0, 32), Wide(0, 33);
    // Loaded turns smoothing on for ranges wider than 32.
    Narrow.Loaded();
    Wide.Loaded();
    EXPECT_FALSE(Narrow.Options() & wwSmoothing);
    EXPECT_TRUE(Wide.Options() & wwSmoothing);
}

TEST(CustomWheel, SmoothingJumpsOffScreenAndGlidesOnScreen)
{
    TControlKit Kit;
    TWheelProbe Off(0, 100);
    Off.SetOptions(Off.Options() | wwSmoothing);
    // Off has no parent, so there is nothing to glide on and the display follows at once.
    Off.SetValue(50);
    EXPECT_EQ(Off.SmoothedValue(), 0.5);

    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    W.SetOptions(W.Options() | wwSmoothing);
    W.SetValue(50);
    EXPECT_EQ(W.SmoothedValue(), 0);
    double Last = 0;
    // The 200 steps are a limit: a glide that stalls fails at the check below instead of looping
    // forever.
    for (int i = 0; i < 200 && W.SmoothedValue() != 0.5; ++i) {
        Kit.Step(16);
        EXPECT_GE(W.SmoothedValue(), Last);
        Last = W.SmoothedValue();
    }
    EXPECT_EQ(W.SmoothedValue(), 0.5); // exactly, once closer than 0.0005
}

TEST(CustomWheel, EndlessDisplayTakesTheShortWay)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 99);
    W.SetOptions(W.Options() | wwEndless);
    W.SetValue(99); // not smoothed yet: jumps
    W.SetOptions(W.Options() | wwSmoothing);
    EXPECT_DOUBLE_EQ(W.SmoothedValue(), 0.99);
    // A notch takes 99 to 115, which is 15. Upwards the display has 0.16 to go, back down 0.84, so
    // it must rise to the top and start again from 0.
    Kit.Wheel(W, {14, 14}, 120);
    EXPECT_EQ(W.Value(), 15);
    bool Wrapped = false;
    double Last = W.SmoothedValue();
    for (int i = 0; i < 200 && W.SmoothedValue() != 0.15; ++i) {
        Kit.Step(16);
        const double V = W.SmoothedValue();
        if (V < Last) {
            EXPECT_FALSE(Wrapped);
            EXPECT_GE(Last, 0.99);
            Wrapped = true;
        }
        EXPECT_LE(V, Wrapped ? 0.15 : 1.0);
        Last = V;
    }
    EXPECT_TRUE(Wrapped);
    EXPECT_DOUBLE_EQ(W.SmoothedValue(), 0.15);
}

TEST(CustomWheel, MouseWheelSteps)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    // One notch is 16: 40 becomes 56. Ctrl halves it to 8, Shift doubles it to 32, and Alt goes to
    // the end of the range as there are no pauses.
    W.SetValue(40);
    Kit.Wheel(W, {14, 14}, 120);
    EXPECT_EQ(W.Value(), 56);
    Kit.Key(VK_CONTROL, true);
    Kit.Wheel(W, {14, 14}, -120);
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(W.Value(), 48);
    Kit.Key(VK_SHIFT, true);
    Kit.Wheel(W, {14, 14}, 120);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(W.Value(), 80);
    Kit.Key(VK_MENU, true);
    Kit.Wheel(W, {14, 14}, 120);
    EXPECT_EQ(W.Value(), 100);
    Kit.Wheel(W, {14, 14}, -120);
    Kit.Key(VK_MENU, false);
    EXPECT_EQ(W.Value(), 0);

    W.SetOrientation(trHorizontal);
    W.SetValue(50);
    Kit.Wheel(W, {14, 14}, 120);
    EXPECT_EQ(W.Value(), 34);
    EXPECT_EQ(W.Events.back(), "release 34");
}

TEST(CustomWheel, DragAtDoublePpiCountsLogicalPixels)
{
    TControlKit Kit(TKitFonts::Recording, 192);
    auto& W = Kit.Place<TWheelProbe>({10, 10, 68, 68}, 0, 100);
    // The control's context as on a 192-PPI monitor, for this test only.
    TDispMetrics& Metrics = *GetDispMetrics(W);
    const TDispMetrics Saved = Metrics;
    Metrics.SetPPI(192);
    Kit.Drag(W, {20, 40}, {20, 20}, 4); // 20 device pixels
    Metrics = Saved;
    EXPECT_EQ(W.Value(), 20);
    EXPECT_EQ(W.Events.back(), "up");
    EXPECT_EQ(W.CurrentAction(), waNone);
    EXPECT_FALSE(W.IsPressed());
}

TEST(CustomWheel, PressGestures)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    W.SetValue(40);

    Kit.Click(W, {14, 14}, VK_MBUTTON); // no default: nothing but the mouse events
    EXPECT_EQ(W.Events, (Events{"down", "up"}));
    EXPECT_EQ(W.Value(), 40);

    W.SetDefaultValue(10);
    W.Events.clear();
    Kit.Key(VK_MENU, true);
    // Alt with a default set makes the press a reset instead of a drag, hence no action and no
    // pressed look while the button is down.
    Kit.MouseDown(W, {14, 14});
    EXPECT_EQ(W.CurrentAction(), waNone);
    EXPECT_FALSE(W.IsPressed());
    Kit.MouseUp(W, {14, 14});
    Kit.Key(VK_MENU, false);
    EXPECT_EQ(W.Events, (Events{"down", "change 10", "release 10", "up"}));

    // Right click without a menu asks the value at the point, then drags.
    W.Events.clear();
    W.PointAnswer = 3;
    W.PointValue = 70;
    Kit.MouseDown(W, {5, 6}, VK_RBUTTON);
    EXPECT_EQ(W.CurrentAction(), waDrag);
    EXPECT_EQ(W.Asked, (std::vector<TPoint>{{5, 6}}));
    Kit.MouseUp(W, {5, 6}, VK_RBUTTON);
    EXPECT_EQ(W.Events, (Events{"down", "change 70", "release 70", "up"}));

    // The right Ctrl key asks as well; the left one does not.
    W.Asked.clear();
    W.PointAnswer = 1;
    Kit.Key(VK_CONTROL, true);
    Kit.Click(W, {7, 8});
    Kit.Key(VK_CONTROL, false);
    EXPECT_TRUE(W.Asked.empty());
    // FeedKey sends the key with its last argument true, which makes it the right one; Pump has it
    // handled before the click.
    FeedKey(VK_CONTROL, true, 0, true);
    Kit.Pump();
    Kit.Click(W, {7, 8});
    FeedKey(VK_CONTROL, false, 0, true);
    Kit.Pump();
    EXPECT_EQ(W.Asked, (std::vector<TPoint>{{7, 8}}));
}

TEST(CustomWheel, RightClickWithAMenuOnlyOpensIt)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    TPopupMenu Menu(nullptr);
    W.SetPopupMenu(&Menu);
    // The probe would answer now, so an empty Asked shows that the menu kept the question from
    // being put.
    W.PointAnswer = 1;
    Kit.MouseDown(W, {5, 6}, VK_RBUTTON);
    EXPECT_EQ(W.CurrentAction(), waNone);
    EXPECT_TRUE(W.Asked.empty());
    Kit.MouseUp(W, {5, 6}, VK_RBUTTON);
    // Menu is destroyed before Kit, so the knob must not keep it.
    W.SetPopupMenu(nullptr);
}

TEST(CustomWheel, ReleaseRules)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    Kit.Click(W, {14, 14});
    // A click that changes nothing gives no release unless wwNeedRelease asks for it.
    EXPECT_EQ(W.Events, (Events{"down", "up"}));
    W.SetOptions(W.Options() | wwNeedRelease);
    W.Events.clear();
    Kit.Click(W, {14, 14});
    EXPECT_EQ(W.Events, (Events{"down", "release 0", "up"}));

    // Delayed change: a release 60 ms after the drag stops moving, and one at the end.
    W.SetOptions(wwDelayedChange);
    W.Events.clear();
    Kit.MouseDown(W, {14, 20});
    Kit.MouseMove(W, {14, 15});
    Kit.Step(50);
    // 50 ms after the move is too early, 70 ms is past the 60. The longer wait then adds no second
    // release; that one comes with the button.
    EXPECT_EQ(W.Events, (Events{"down", "change 10"}));
    Kit.Step(20);
    EXPECT_EQ(W.Events, (Events{"down", "change 10", "release 10"}));
    Kit.Step(200);
    Kit.MouseUp(W, {14, 15});
    EXPECT_EQ(W.Events, (Events{"down", "change 10", "release 10", "release 10", "up"}));
}

TEST(CustomWheel, ZonesRepeatAndAccelerate)
{
    TControlKit Kit;
    auto& Small = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 16);
    Small.SetOptions(Small.Options() | wwIncMode);
    Kit.MouseMove(Small, {14, 3}); // one pixel inside the upper edge line
    EXPECT_EQ(Small.HitPoint(), 1);
    // The press steps by 2 at once, the next step comes after 240 ms and the one after that 60 ms
    // later.
    Kit.MouseDown(Small, {14, 3});
    EXPECT_EQ(Small.CurrentAction(), waZoneRepeat);
    EXPECT_EQ(Small.Value(), 2);
    Kit.Step(230, 10);
    EXPECT_EQ(Small.Value(), 2);
    Kit.Step(10, 10);
    EXPECT_EQ(Small.Value(), 4);
    Kit.Step(60, 10);
    EXPECT_EQ(Small.Value(), 6);
    // 32 pixels beyond the line: the interval halves.
    Kit.MouseMove(Small, {14, -29});
    EXPECT_EQ(Small.HitPoint(), 33);
    // The value is taken only after these 60 ms, once the shorter interval has set in; from then
    // on 30 ms give one step of 2.
    Kit.Step(60, 10);
    const int32_t At = Small.Value();
    Kit.Step(30, 10);
    EXPECT_EQ(Small.Value(), At + 2);
    Kit.MouseUp(Small, {14, -29});
    EXPECT_EQ(Small.Events.back(), "up");
    EXPECT_EQ(Small.Events[Small.Events.size() - 2], "release " + std::to_string(Small.Value()));
    EXPECT_EQ(Small.CurrentAction(), waNone);
    Kit.Step(200, 10);
    EXPECT_EQ(Small.Value(), At + 2);

    auto& Wide = Kit.Place<TWheelProbe>({50, 10, 79, 39}, 0, 65536);
    Wide.SetOptions(Wide.Options() | wwIncMode);
    Kit.MouseDown(Wide, {14, 3});
    // A range of 65536 repeats at 30 ms from the start, without the 240 ms wait of the small
    // range.
    Kit.Step(30, 10);
    EXPECT_EQ(Wide.Value(), 4);
    Kit.Step(30, 10);
    EXPECT_EQ(Wide.Value(), 6);
    Kit.MouseUp(Wide, {14, 3});

    // The second side button with Shift: magnitude 33, half the interval from the start.
    Wide.SetValue(0);
    Kit.Key(VK_SHIFT, true);
    // With Shift the button counts like a pointer 32 pixels beyond the line, so the 30 ms become
    // 15.
    Kit.MouseDown(Wide, {14, 14}, VK_XBUTTON2);
    EXPECT_EQ(Wide.CurrentAction(), waSideRepeat);
    EXPECT_EQ(Wide.HitPoint(), 33);
    EXPECT_EQ(Wide.Value(), 2);
    Kit.Step(15, 5);
    EXPECT_EQ(Wide.Value(), 4);
    Kit.MouseUp(Wide, {14, 14}, VK_XBUTTON2);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(Wide.CurrentAction(), waNone);
}

TEST(CustomWheel, ContinuousMoveStopsOnlyForItsOwnSpeed)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    W.StartContinuousMove(8);
    EXPECT_EQ(W.CurrentAction(), waContinuousMove);
    Kit.Step(60, 10);
    EXPECT_EQ(W.Value(), 4);
    W.StartContinuousMove(4);
    // The speed serves as the key: 8 no longer matches the running 4, so this stop must leave the
    // move alone.
    W.StopContinuousMove(8); // an older start's stop
    EXPECT_EQ(W.CurrentAction(), waContinuousMove);
    W.StopContinuousMove(4);
    EXPECT_EQ(W.CurrentAction(), waNone);
    const int32_t At = W.Value();
    Kit.Step(200, 10);
    EXPECT_EQ(W.Value(), At);
}

TEST(CustomWheel, GesturesZoomRotateAndTap)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    W.SetDefaultValue(5);
    bool Handled = false;
    W.DoGesture({igiZoom, {}, gfBegin, 0, 100}, Handled);
    EXPECT_TRUE(W.IsPressed());
    W.DoGesture({igiZoom, {}, 0, 0, 120}, Handled);
    EXPECT_EQ(W.Value(), 20);
    W.DoGesture({igiZoom, {}, gfEnd, 0, 120}, Handled);
    EXPECT_FALSE(W.IsPressed());
    EXPECT_EQ(W.Events.back(), "release 20");

    W.DoGesture({igiRotate, {}, gfBegin, 0, 0}, Handled);
    // A gfEnd message can carry motion too: 0.25 clockwise adds 32 to the 20.
    W.DoGesture({igiRotate, {}, gfEnd, -0.25, 0}, Handled); // clockwise raises
    EXPECT_EQ(W.Value(), 52);

    W.DoGesture({igiTwoFingerTap, {}, 0, 0, 0}, Handled);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(W.Value(), 5);
}

// A knob that takes touch itself follows the engine's contacts; the mouse made from the first
// finger does not move it a second time.
TEST(CustomWheel, TouchDragsFromTheContacts)
{
    TTouchScreen Screen;
    TControlKit Kit;
    InitDispMetrics(); // contacts are measured in the main display context, as after start-up
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 1000);
    auto& Linked = Kit.Place<TWheelProbe>({50, 10, 79, 39}, 0, 1000);
    // Registered with rtfTakeTouch, the knob follows the contacts themselves, and Events below
    // holds no down or up.
    TouchEngine->RegisterTouch(W, rtfTakeTouch);
    Kit.Pump();
    auto Contact = [&](TPoint At, DWORD Event) { Kit.Touch(W, {{1, At, Event}}); };

    Contact({14, 24}, TOUCHEVENTF_DOWN);
    EXPECT_EQ(W.CurrentAction(), waTouchDrag);
    EXPECT_TRUE(W.IsPressed());
    Contact({14, 14}, TOUCHEVENTF_MOVE); // a touch pixel counts two
    EXPECT_EQ(W.Value(), 40);
    Contact({226, 14}, TOUCHEVENTF_MOVE); // 212 px off the line: half the speed
    EXPECT_EQ(W.Value(), 40);
    Contact({226, 4}, TOUCHEVENTF_MOVE);
    EXPECT_EQ(W.Value(), 60);
    Contact({226, 4}, TOUCHEVENTF_UP);
    EXPECT_EQ(W.CurrentAction(), waNone);
    EXPECT_FALSE(W.IsPressed());
    EXPECT_EQ(W.Events, (Events{"change 40", "change 60", "release 60"}));

    // Unchanged: a release only with wwNeedRelease.
    W.Events.clear();
    Contact({14, 14}, TOUCHEVENTF_DOWN);
    Contact({14, 14}, TOUCHEVENTF_UP);
    W.SetOptions(W.Options() | wwNeedRelease);
    Contact({14, 14}, TOUCHEVENTF_DOWN);
    Contact({14, 14}, TOUCHEVENTF_UP);
    // One entry for two taps: the first, without wwNeedRelease, logged nothing.
    EXPECT_EQ(W.Events, (Events{"release 60"}));

    // The linked knob takes the sideways motion, and nothing is braked.
    W.LinkedWheel = &Linked;
    W.SetOrientation(trHorizontal);
    W.SetValue(0);
    Contact({14, 14}, TOUCHEVENTF_DOWN);
    // The knob is horizontal now, so its 10 pixels are those to the right, while the 10 upwards go
    // to Linked; 40 each.
    Contact({24, 4}, TOUCHEVENTF_MOVE);
    EXPECT_EQ(W.Value(), 40);
    EXPECT_EQ(Linked.Value(), 40);
    Contact({24, -96}, TOUCHEVENTF_MOVE);
    EXPECT_EQ(W.Value(), 40);
    EXPECT_EQ(Linked.Value(), 440);
    Contact({24, -96}, TOUCHEVENTF_UP);
    W.LinkedWheel = nullptr;

    // Alt with a default resets and starts nothing; a running interaction keeps the finger out.
    W.SetDefaultValue(5);
    Kit.Key(VK_MENU, true);
    Contact({14, 14}, TOUCHEVENTF_DOWN);
    EXPECT_EQ(W.Value(), 5);
    EXPECT_EQ(W.CurrentAction(), waNone);
    Contact({14, 14}, TOUCHEVENTF_UP);
    Kit.Key(VK_MENU, false);
    // The running move owns the knob, so the finger neither presses it nor ends the move.
    W.StartContinuousMove(8);
    Contact({14, 14}, TOUCHEVENTF_DOWN);
    EXPECT_EQ(W.CurrentAction(), waContinuousMove);
    EXPECT_FALSE(W.IsPressed());
    Contact({14, 14}, TOUCHEVENTF_UP);
    W.StopContinuousMove(8);
}

// A pen's mouse drag moves three times as far (at mouse speed with wwFixedMoveSpeed) and halves
// its speed 112 pen pixels off its line.
TEST(CustomWheel, PenDragsAreBrakedSideways)
{
    for (bool Fixed : {false, true}) {
        SCOPED_TRACE(Fixed ? "fixed move speed" : "pen speed");
        TControlKit Kit;
        auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 1000);
        W.SetOptions(Fixed ? W.Options() | wwFixedMoveSpeed : W.Options());
        // 10 * 2 * 3 = 60 at pen speed, 20 at mouse speed. The brake applies to both, so the last
        // 10 pixels add Step / 2.
        const int32_t Step = Fixed ? 20 : 60; // 10 pixels up
        Kit.MouseDown(W, {14, 24}, VK_LBUTTON, TPointerKind::Pen);
        Kit.MouseMove(W, {14, 14}, TPointerKind::Pen);
        EXPECT_EQ(W.Value(), Step);
        Kit.MouseMove(W, {126, 14}, TPointerKind::Pen);
        EXPECT_EQ(W.Value(), Step);
        Kit.MouseMove(W, {126, 4}, TPointerKind::Pen);
        EXPECT_EQ(W.Value(), Step + Step / 2);
        Kit.MouseUp(W, {126, 4}, VK_LBUTTON, TPointerKind::Pen);
        EXPECT_EQ(W.CurrentAction(), waNone);
    }
}

TEST(CustomWheel, PressedEffect)
{
    TControlKit Kit;
    auto& W = Kit.Place<TWheelProbe>({10, 10, 39, 39}, 0, 100);
    Kit.MouseDown(W, {14, 14});
    float Last = W.FXStep();
    for (int i = 0; i < 100 && W.FXStep() < 1; ++i) {
        Kit.Step(16);
        EXPECT_GE(W.FXStep(), Last);
        Last = W.FXStep();
    }
    EXPECT_EQ(W.FXStep(), 1.0f);
    Kit.MouseUp(W, {14, 14});
    for (int i = 0; i < 300 && W.FXStep() > 0; ++i)
        Kit.Step(16);
    EXPECT_EQ(W.FXStep(), 0.0f);

    // A flash rises and falls by itself.
    W.Flash();
    bool Rose = false;
    // FXStep is 0 at the start too, so the loop ends on 0 only after Rose. The top is accepted
    // from 0.98, as a 16 ms step may miss it.
    for (int i = 0; i < 400 && !(Rose && W.FXStep() == 0); ++i) {
        Kit.Step(16);
        Rose = Rose || W.FXStep() > 0.98f;
    }
    EXPECT_TRUE(Rose);
    EXPECT_EQ(W.FXStep(), 0.0f);

    // Blinking while hovered with FX_OnOver: it turns at the top and rises again at the bottom.
    W.SetFXWhen(FX_OnOver);
    W.SetFXBlink(FX_BlinkOnOver);
    // The pointer still rests inside from the press, so it leaves first; hovering has to begin
    // anew.
    Kit.MouseMove(W, {-20, 14});
    Kit.MouseMove(W, {14, 14});
    int Turns = 0;
    bool Up = true;
    for (int i = 0; i < 600; ++i) {
        Kit.Step(16);
        // FXPressed tells the direction here; each flip counts as a turn, and two of them show a
        // fall and a new rise.
        if (Up != W.FXPressed()) {
            Up = W.FXPressed();
            ++Turns;
        }
    }
    EXPECT_GE(Turns, 2);

    // Without fancy animations the look switches at once; the callback still repaints once.
    TWheelProbe& Plain = Kit.Place<TWheelProbe>({50, 10, 79, 39}, 0, 100);
    SetFancyAnimationsLevel(0);
    const int32_t Paints = Plain.ValuePaints;
    Kit.MouseDown(Plain, {14, 14});
    EXPECT_EQ(Plain.FXStep(), 1.0f);
    EXPECT_EQ(Plain.ValuePaints, Paints + 1);
    Kit.MouseUp(Plain, {14, 14});
    EXPECT_EQ(Plain.FXStep(), 0.0f);
    // The level is not tied to this knob; without this line, later tests would run unanimated.
    SetFancyAnimationsLevel(2);
}
