/*
 * Drives controls on the headless window backend: input is fed in, then pumped through the message
 * queue until it is empty. Both fixtures reset the input before and after each test so that no
 * state carries over.
 */
#include "platform/vcl/tests/ControlFixture.h"

#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

namespace vcltest {

int PumpControls()
{
    int Count = 0;
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        // A key message consumed here must not be dispatched as well, but it still counts as
        // handled.
        if (!PreProcessKeyMessage(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
        ++Count;
    }
    return Count;
}

void ResetControlInput()
{
    ReleaseCapture();
    FeedOtherProgramActivated();
    FeedMouseMove(TPoint{-1000, -1000});
    HeadlessBackend()->AdvanceClock(10000);
    // Comes last, so that messages caused by the steps above are used up here and don't reach the
    // next test.
    PumpControls();
}

void ControlTest::SetUp()
{
    ASSERT_NE(HeadlessBackend(), nullptr);
    ResetControlInput();
    // Created without being shown; tests that need pixels or input call Show themselves.
    Form = new TCustomFormBase(nullptr);
    Form->SetBounds(FormOrigin.X, FormOrigin.Y, 300, 200);
}

void ControlTest::TearDown()
{
    // Freed before the reset, which then also drains messages left by its destruction.
    delete Form;
    ResetControlInput();
}

void ControlTest::Click(TPoint Screen, uint16_t Button, TPointerKind Kind)
{
    // Moves first, since the button events carry no position of their own.
    FeedMouseMove(Screen, Kind);
    FeedMouseButton(Button, true, Kind);
    FeedMouseButton(Button, false, Kind);
    PumpControls();
}

void ControlTest::Key(uint16_t VirtualKey)
{
    FeedKey(VirtualKey, true);
    FeedKey(VirtualKey, false);
    PumpControls();
}

void ApplicationTest::SetUp()
{
    ASSERT_NE(HeadlessBackend(), nullptr);
    ResetControlInput();
    App = new TApplication(nullptr);
}

void ApplicationTest::TearDown()
{
    delete App;
    ResetControlInput();
}

} // namespace vcltest
