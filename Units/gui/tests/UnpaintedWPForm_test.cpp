/*
 * Checks two things these forms do with real activation and mouse input: remembering the form the
 * user last left for another program, and cancelling a modal form on a right click in the border
 * of another window. Input is fed to the headless window system and takes effect when messages are
 * pumped, by the test itself or by the modal loop while ShowModal runs.
 */
#include "Units/gui/UnpaintedWPForm.h"

#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"

namespace {

void PumpUnpaintedForms()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

// Like the browser window: never the form files go to.
class TNeverLastForm : public TUnpaintedWPForm {
public:
    using TUnpaintedWPForm::TUnpaintedWPForm;
    bool CanBeLastActive() override { return false; }
};

class UnpaintedWPForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
    }
    void TearDown() override { delete App; }
    // The application owns the form. Shown is false for a form that ShowModal will show, as a
    // visible form cannot be made modal.
    template <typename TFormClass> TFormClass* NewForm(TRect Bounds, bool Shown = true)
    {
        auto* Form = new TFormClass(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBoundsRect(Bounds);
        if (Shown)
            Form->Show();
        PumpUnpaintedForms();
        return Form;
    }
    TApplication* App = nullptr;
};

} // namespace

TEST_F(UnpaintedWPForm, TheLastActiveFormIsTheOneTheUserLeftUnlessItDeclines)
{
    auto* Plugin = NewForm<TUnpaintedWPForm>({100, 100, 300, 300});
    auto* Browser = NewForm<TNeverLastForm>({400, 100, 600, 300});
    // Starts from no form, so that the result below comes from the switch to another program and
    // not from the setup.
    SetLastActiveForm(nullptr);
    SetActiveWindow(Plugin->Handle());
    FeedOtherProgramActivated();
    PumpUnpaintedForms();
    EXPECT_EQ(GetLastActiveForm(), Plugin);

    SetActiveWindow(Browser->Handle());
    FeedOtherProgramActivated();
    PumpUnpaintedForms();
    EXPECT_EQ(GetLastActiveForm(), Plugin);

    // A hidden form must not be handed out as the last active one, so hiding it clears the record.
    Plugin->Hide();
    EXPECT_EQ(GetLastActiveForm(), nullptr);
}

TEST_F(UnpaintedWPForm, ARightClickInAWindowBorderCancelsTheModalFormUnlessItsOptionsSayNo)
{
    for (TMouseHookOptions Options : {mhoClickOutsideCancelsModalWindow, TMouseHookOptions(0)}) {
        NewForm<TCustomWPForm>({0, 0, 500, 500});
        // A palette shown with the dialog stays usable beside it.
        auto* Palette = NewForm<TCustomWPForm>({600, 100, 800, 300}, false);
        Palette->SetWindowBorder({4, 4, 4, 4});
        auto* Dialog = NewForm<TUnpaintedWPForm>({200, 200, 400, 400}, false);
        Dialog->MouseHookOptions = Options;
        Dialog->SetFormStyle(TFormStyle::fsStayOnTop);
        Dialog->OnShow = [&](TObject&) { Palette->Show(); };
        int Idles = 0;
        // The first idle feeds the click from inside the modal loop. If that brought no result by
        // the next idle, mrAbort ends the loop, so the test cannot hang and mrCancel can come from
        // the click alone.
        App->OnIdle = [&](TObject&, bool& Done) {
            if (++Idles == 1) {
                // The palette starts at y = 100 with a border of 4, so y = 101 is in the border
                // and not in the client area.
                FeedMouseMove({700, 101}); // the palette's top border
                FeedMouseButton(VK_RBUTTON, true);
                FeedMouseButton(VK_RBUTTON, false);
            } else if (Dialog->ModalResult == mrNone) {
                Dialog->ModalResult = mrAbort;
                Done = false;
            }
        };
        EXPECT_EQ(Dialog->ShowModal(), Options ? mrCancel : mrAbort) << int(Options);
        EXPECT_EQ(Dialog->FormStyle(), TFormStyle::fsNormal);
        // The handler refers to locals of this pass and must not run after them.
        App->OnIdle = nullptr;
        // Without a modal form the same click cancels nothing.
        Dialog->ModalResult = mrNone;
        Dialog->Show();
        PumpUnpaintedForms();
        FeedMouseMove({700, 101});
        FeedMouseButton(VK_RBUTTON, true);
        FeedMouseButton(VK_RBUTTON, false);
        PumpUnpaintedForms();
        EXPECT_EQ(Dialog->ModalResult, mrNone);
        // Frees this pass's forms before the next ones are placed at the same spots.
        delete App;
        App = new TApplication(nullptr);
    }
}
