/*
 * Checks that controls are made through the installed makers, and that a missing maker or one that
 * returns null ends in an error naming the control. The second test works with fake controls
 * through their interfaces alone, from creation through alignment to release with the form that
 * owns them.
 */
#include "Units/gui/ControlFactory.h"

#include <gtest/gtest.h>

#include "Units/gui/tests/FakeControls.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"

namespace {

// Returns the message so that a test can search it. An exception of another type is not caught and
// fails the test.
template <class TCreate>
std::string FactoryFailure(TCreate Create)
{
    try {
        Create();
    } catch (const EControlFactoryError& E) {
        return E.what();
    }
    return "nothing thrown";
}

} // namespace

TEST(ControlFactory, ACreationWithoutItsMakerFailsClearly)
{
    SetControlFactory({});
    EXPECT_NE(FactoryFailure([] { CreateSysBtn(nullptr); }).find("No maker of TSysBtn is installed"), std::string::npos);
    // Only the second maker, for TNumBar, is set, and it returns null; TSysBtn still has none.
    SetControlFactory({nullptr, [](TComponent*) -> INumBar* { return nullptr; }});
    EXPECT_NE(FactoryFailure([] { CreateNumBar(nullptr); }).find("The maker of TNumBar made nothing"), std::string::npos);
    EXPECT_NE(FactoryFailure([] { CreateSysBtn(nullptr); }).find("TSysBtn"), std::string::npos);
    // The installed makers outlast this test, so they are cleared again.
    SetControlFactory({});
}

TEST(ControlFactory, MadeControlsAreOwnedPlacedControlsThatAnswerTheirInterface)
{
    TFakeControlsScope Fakes;
    TApplication App(nullptr);
    auto* Form = new TForm(&App);
    Form->SetBounds(0, 0, 300, 200);

    ISysBtn& Close = CreateSysBtn(Form);
    Close.Control().SetParent(Form);
    Close.Control().SetAlign(alRight);
    Close.SetSysCommand(TSysCommand::scClose);
    IQuickBtn& AsButton = Close; // the button members through the shared base
    AsButton.SetOptions(tbTransparent | tbDownArrow);
    // Code that finds the button among the form's components reaches the same interface.
    ASSERT_EQ(Form->ComponentCount(), 1);
    auto* Found = dynamic_cast<ISysBtn*>(Form->Components(0));
    ASSERT_EQ(Found, &Close);
    EXPECT_EQ(Found->SysCommand(), TSysCommand::scClose);
    EXPECT_EQ(Found->Options(), tbTransparent | tbDownArrow);
    EXPECT_EQ(Close.Control().Left(), 300 - Close.Control().Width()); // aligned as any control

    INumBar& Bar = CreateNumBar(Form);
    Bar.Control().SetParent(Form);
    int32_t Changes = 0;
    Bar.SetOnChange([&](TObject&) { ++Changes; });
    Bar.SetMax(120);
    Bar.Control().SetVisible(false);
    Bar.Control().SetHeight(17);
    Bar.SetPositionI(40); // no event
    // 500 is limited to the maximum of 120, while the log keeps the value as it was passed.
    Bar.UpdatePosition(500, true, nbpSmoothed | nbpInertia);
    EXPECT_EQ(Fakes.NumBars.at(0)->Calls, (std::vector<std::string>{"SetMax 120", "Visible 0", "Height 17",
                                                                     "SetPositionI 40", "UpdatePosition 500 1 3"}));
    EXPECT_EQ(Bar.GetPositionI(), 120);
    EXPECT_EQ(Changes, 1);
    delete Form; // frees both
}
