#pragma once
// A shown form on the headless window core, an application, the message loop's key step, and
// resetting the input between tests.
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/FormBase.h"
#include "platform/vcl/KeyChain.h"
#include "platform/win/InputFeed.h"
#include "platform/win/WindowBackend.h"

namespace vcltest {

// Dispatches everything ready now as the program's loop does; returns the count.
int PumpControls();
// No capture, focus or activation; the pointer far away; the clock past any double click.
void ResetControlInput();

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Screen point of a client point of the form.
    TPoint OnForm(int32_t X, int32_t Y) { return {FormOrigin.X + X, FormOrigin.Y + Y}; }
    void Click(TPoint Screen, uint16_t Button = VK_LBUTTON, TPointerKind Kind = TPointerKind::Mouse);
    void Key(uint16_t VirtualKey);
    TCustomFormBase* Form = nullptr;
    const TPoint FormOrigin{100, 100};
};

// A fresh application for each test, freed with its forms at the end.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TApplication* App = nullptr;
};

} // namespace vcltest
