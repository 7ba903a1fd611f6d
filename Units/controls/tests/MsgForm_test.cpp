// The message-box window on the headless desktop, with the real controls and a font of fixed
// cells: its buttons and icon by the flags, its layout against a worked-out script, keys and
// global commands, and the presenter the message-box calls go through.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <functional>
#include <sstream>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MsgForm.h"
#include "Units/controls/MyTransBtn_FocusBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/MemoKit.h"
#include "Units/gui/GlobalCommandMessage.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Focus.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// Collects the buttons in the bottom panel's child order, passing over children of other classes.
// The tests pick buttons by index, such as 0 for Yes and 1 for No, so they rely on that order.
std::vector<TQuickFocusBtn*> Buttons(TMsgForm& F)
{
    std::vector<TQuickFocusBtn*> List;
    for (int32_t I = 0; I < F.BottomPanel->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TQuickFocusBtn*>(F.BottomPanel->Controls(I)))
            List.push_back(B);
    return List;
}

// Null when no form is active or the active one is of another class; callers test for that.
TMsgForm* ShownMsgForm() { return dynamic_cast<TMsgForm*>(Screen->ActiveForm()); }

// Runs Inside while the box shows (the form that shows it as argument), then ShowMsgBox's answer.
int32_t AnswerShownBox(const std::u16string& Msg, uint32_t Flags, std::function<void(TMsgForm&)> Inside,
                       const std::vector<std::string>& Captions = {})
{
    // Queued before the box opens because the call below returns only once the box is answered;
    // its message loop is what runs this. Inside therefore has to end the box itself, by a click,
    // a key or ModalResult.
    QueueCall([Inside] {
        TMsgForm* F = ShownMsgForm();
        // Leaves only this queued call on failure, so Inside never gets a null form.
        ASSERT_NE(F, nullptr);
        Inside(*F);
    });
    return ShowMsgBoxButtons(Msg, Flags, Captions);
}

// Feeds the key down and up and handles the messages at once, so a test can check the effect, or
// feed a key that depends on it, right after the call.
void KeyThroughLoop(uint16_t Key)
{
    FeedKey(Key, true);
    FeedKey(Key, false);
    Application->ProcessMessages();
}

// Routes the message-box calls to the real form for the length of one test. The kit is a member,
// so it is built before the presenter is set and still exists when the destructor takes the
// presenter away.
class MsgFormTest : public ::testing::Test {
protected:
    MsgFormTest() { SetMsgBoxPresenter(PresentMsgForm); }
    ~MsgFormTest() override
    {
        SetMsgBoxPresenter(nullptr);
        // A global that the tests set; cleared so that the next test does not start with this
        // one's question.
        DSTITFIdent.clear();
    }
    TMemoKit Kit;
};

} // namespace

TEST_F(MsgFormTest, FlagsChooseButtonsIconAndCheckBoxCaption)
{
    // Captions are listed in button order. An empty CheckCaption means that no check box is
    // expected, and the loop then leaves the identifier empty too.
    const struct {
        const char* Name;
        uint32_t Flags;
        std::vector<std::u16string> Captions;
        std::u16string Icon;
        std::u16string CheckCaption;
    } Cases[] = {
        {"ok, error icon", MB_OK | MB_ICONHAND | MBF_DONTSHOWAGAIN, {u"&Ok"}, u"\uF010", u"Больше не показывать         "},
        {"yes no, question", MB_YESNO | MB_ICONQUESTION | MBF_DONTSHOWAGAIN, {u"&Да ", u"Нет"}, u"\uF0CD",
         u"Больше не спрашивать"},
        {"yes no cancel, warning", MB_YESNOCANCEL | MB_ICONEXCLAMATION, {u"&Да ", u"Нет", u"&Отмена"}, u"\uF0CC", u""},
        {"none, information", 2 | MB_ICONASTERISK, {}, u"\uF0CB", u""},
        {"unknown icon keeps the question mark", MB_OK | 0x50, {u"&Ok"}, u"?", u""},
    };
    DSTITFSection = u"Test";
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        DSTITFIdent = C.CheckCaption.empty() ? u"" : u"Box";
        AnswerShownBox(u"Title|Body", C.Flags, [&](TMsgForm& F) {
            std::vector<std::u16string> Shown;
            for (TQuickFocusBtn* B : Buttons(F))
                Shown.push_back(B->Btn().Caption());
            EXPECT_EQ(Shown, C.Captions);
            EXPECT_EQ(F.IconLabel->Caption(), C.Icon);
            // The mask 0xF0 singles out the icon bits of the flags. Only the error icon is
            // expected at 56; the other cases, the unknown 0x50 included, expect 96.
            EXPECT_EQ(F.IconLabel->QuickFont().Height(), (C.Flags & 0xF0) == MB_ICONHAND ? 56.0f : 96.0f);
            EXPECT_EQ(F.DSTITFBox->Visible(), !C.CheckCaption.empty());
            if (!C.CheckCaption.empty()) {
                EXPECT_EQ(F.DSTITFBox->Caption(), C.CheckCaption);
            }
            EXPECT_EQ(F.Caption(), u"Title");
            EXPECT_EQ(F.MsgMemo->Text(), u"Body");
            // Ends the box without a click, which also works for the case that has no buttons.
            F.ModalResult = 2;
        });
    }
}

TEST_F(MsgFormTest, AButtonAnswersItsResultAndCloseOrEscapeAnswerTwo)
{
    EXPECT_EQ(AnswerShownBox(u"Q|Really?", MB_YESNO,
                             [&](TMsgForm& F) {
                                 TQuickFocusBtn* No = Buttons(F)[1];
                                 Kit.Click(No->Btn(), {5, 5});
                             }),
              IDNO);
    // No buttons at all: only the caption bar's close button ends the box, Escape reaching it.
    EXPECT_EQ(AnswerShownBox(u"Q|Wait", 2,
                             [&](TMsgForm& F) {
                                 EXPECT_TRUE(Buttons(F).empty());
                                 KeyThroughLoop(VK_RETURN); // no default button
                                 // Return must leave the box open here; if it ended it, the Escape
                                 // below would prove nothing.
                                 EXPECT_TRUE(F.Visible());
                                 KeyThroughLoop(VK_ESCAPE);
                             }),
              IDCANCEL);
    // Own captions follow the standard button: index 0 is Ok, 1 is First and 2 is Second, so the
    // click answers the first own result plus 1.
    EXPECT_EQ(AnswerShownBox(u"Q|Own", MB_OK, [&](TMsgForm& F) { Kit.Click(Buttons(F)[2]->Btn(), {5, 5}); },
                             {"First", "Second"}),
              MsgBoxFirstOwnButton + 1);
}

TEST_F(MsgFormTest, ATickedBoxIsRememberedAndTheNextCallShowsNoWindow)
{
    DSTITFSection = u"Questions";
    DSTITFIdent = u"DeleteAll";
    EXPECT_EQ(AnswerShownBox(u"Q|Delete?", MB_YESNO | MBF_DONTSHOWAGAIN,
                             [&](TMsgForm& F) {
                                 // The tick comes before the click on Yes, since that click ends
                                 // the box.
                                 Kit.Click(*F.DSTITFBox, {5, 5});
                                 EXPECT_TRUE(F.DSTITFBox->Checked());
                                 Kit.Click(Buttons(F)[0]->Btn(), {5, 5});
                             }),
              IDYES);
    bool Shown = false;
    // Looks for a window from inside the message loop: if the second call did open a box, this
    // would run while it was the active form and set Shown.
    QueueCall([&] { Shown = ShownMsgForm() != nullptr; });
    DSTITFIdent = u"DeleteAll";
    // The remembered question gives MsgBoxNotShown, not the IDYES of the first call, so a caller
    // has to handle that value as well.
    EXPECT_EQ(ShowMsgBox(u"Q|Delete?", MB_YESNO | MBF_DONTSHOWAGAIN), MsgBoxNotShown);
    // Without a box no loop has run the queued probe yet. It has to run here, before Shown is read
    // and while the local it refers to still exists.
    Application->ProcessMessages();
    EXPECT_FALSE(Shown);
}

TEST_F(MsgFormTest, GlobalCommandsBecomeKeysOfTheFocusedControl)
{
    // Key 0 means that no key may be posted. Command 7 goes by the sign of its value, with 0
    // counting as left; 10 and 43 with value 0 are answered with 1 yet post nothing, while 99 is
    // answered with 0.
    const struct {
        int32_t Command, Value;
        LRESULT Answer;
        uint16_t Key;
    } Cases[] = {
        {7, -1, 1, VK_LEFT}, {7, 0, 1, VK_LEFT}, {7, 3, 1, VK_RIGHT}, {10, 1, 1, VK_RETURN}, {10, 0, 1, 0},
        {11, 1, 1, VK_ESCAPE}, {13, 1, 1, VK_LEFT}, {42, 1, 1, VK_LEFT}, {40, 1, 1, VK_RIGHT}, {43, 0, 1, 0},
        {99, 1, 0, 0},
    };
    AnswerShownBox(u"Q|Keys", MB_YESNO, [&](TMsgForm& F) {
        TQuickFocusBtn* Yes = Buttons(F)[0];
        // The keys go to whichever control has the focus, so it is fixed here for the window check
        // below.
        Kit.Focus(*Yes);
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::to_string(C.Command) + " " + std::to_string(C.Value));
            EXPECT_EQ(SendMessage(F.Handle(), WM_GLOBALCOMMAND, WPARAM(C.Command), LPARAM(C.Value)), C.Answer);
            TMsg Msg;
            // Takes the key out of the queue before a loop can deliver it. Left there, it would be
            // found by the next case, and a Return or Escape could end the box halfway through the
            // table.
            const bool Posted = PeekMessage(Msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
            EXPECT_EQ(Posted, C.Key != 0);
            if (Posted) {
                EXPECT_EQ(Msg.hwnd, Yes->Handle());
                EXPECT_EQ(Msg.wParam, C.Key);
            }
        }
        F.ModalResult = IDCANCEL;
    });
}

TEST_F(MsgFormTest, TheWindowNeverGrowsTallerThanMostOfTheDesktop)
{
    AnswerShownBox(u"Q|Tall", MB_OK, [&](TMsgForm& F) {
        // Height goes in as the wish and comes back as the allowed one: 5000 is cut to 1080 * 0.95
        // = 1026, while 300 further down passes unchanged.
        int32_t W = F.Width(), H = 5000;
        bool Resize = true;
        F.OnCanResize(F, W, H, Resize);
        EXPECT_EQ(H, 1026); // 95 % of 1080
        H = 300;
        F.OnCanResize(F, W, H, Resize);
        EXPECT_EQ(H, 300);
        F.ModalResult = IDOK;
    });
}

// Buttons in a row or a column, the box's size and the buttons' places, as the script works
// them out from the captions, the memo's size and the check box.
TEST_F(MsgFormTest, LayoutMatchesTheWorkedOutLayouts)
{
    VN_REQUIRE_TOOLS("python3");
    const struct {
        const char* Name;
        uint32_t Flags;
        std::u16string Body;
        std::vector<std::string> Captions;
    } Cases[] = {
        {"yes-no", MB_YESNO | MB_ICONQUESTION, u"Save the changes?", {}},
        {"yes-no-ticked", MB_YESNO | MBF_DONTSHOWAGAIN, u"Save?", {}},
        {"four-wide", 2, u"Which one?", {"Fourteen chars", "Fourteen char2", "Fourteen char3", "Fourteen char4"}},
        {"stacked", MB_OKCANCEL | MBF_STACKBUTTONS, u"Short", {}},
        {"wide-text", MB_OK | MBF_WIDE, std::u16string(150, u'x'), {}},
        {"narrow-text", MB_OK, std::u16string(150, u'x'), {}},
    };
    DSTITFSection = u"Layout";
    // Json carries the measured inputs to the script, Ours the form's resulting layout as text.
    // Both get one entry for each case, in the same order.
    std::ostringstream Json, Ours;
    Json << "[";
    for (const auto& C : Cases) {
        DSTITFIdent = u"Case";
        AnswerShownBox(u"T|" + C.Body, C.Flags, [&](TMsgForm& F) {
            std::vector<TQuickFocusBtn*> B = Buttons(F);
            // The text's own size within the maxima: the memo's part (its tests), not the box's.
            int32_t OptimalW = (C.Flags & MBF_WIDE) ? 1440 : 448, OptimalH = 810;
            // Takes the two maxima and replaces them with the size the text needs, which is what
            // the script is given as memo_w and memo_h.
            F.MsgMemo->GetOptimalSize(OptimalW, OptimalH);
            // After the opening bracket the write position is 1, so the first case gets no comma
            // and each later one does.
            Json << (Json.tellp() > 1 ? "," : "") << "{\"name\":\"" << C.Name << "\",\"flags\":" << C.Flags
                 << ",\"captions\":[";
            for (size_t I = 0; I < B.size(); ++I)
                Json << (I ? "," : "") << "\"" << Utf16ToUtf8(B[I]->Btn().Caption()) << "\"";
            // Needs at least one button, which each case has; the one with type 2 gets its four
            // from its own captions. The panel's offsets are taken less the window border, so they
            // count from inside the frame, and a hidden check box counts as height 0.
            Json << "],\"nice_height\":" << B.front()->Btn().QuickFont().GetNiceHeight(1)
                 << ",\"memo_w\":" << OptimalW << ",\"memo_h\":" << OptimalH
                 << ",\"memo_left\":" << F.MsgMemo->Left() << ",\"panel_left\":" << F.ClientPanel->Left() - F.NCBorder().Left
                 << ",\"panel_top\":" << F.ClientPanel->Top() - F.NCBorder().Top
                 << ",\"check_h\":" << (F.DSTITFBox->Visible() ? F.DSTITFBox->Height() : 0)
                 << ",\"bottom_inset\":" << F.GetInnerRect().Right - F.GetInnerRect().Left - F.BottomPanel->ClientWidth() << "}";
            const TRect Inner = F.GetInnerRect();
            // This text is compared whole with the script's output, so spaces, separators and line
            // ends have to agree with what the script writes. Buttons are listed as left, top,
            // width and height.
            Ours << C.Name << " " << Inner.Right - Inner.Left << "x" << Inner.Bottom - Inner.Top << " bottom " << F.BottomPanel->Height()
                 << " ";
            for (size_t I = 0; I < B.size(); ++I)
                Ours << (I ? " / " : "") << B[I]->Left() << " " << B[I]->Top() << " " << B[I]->Width() << " "
                     << B[I]->Height();
            Ours << "\n";
            F.ModalResult = IDCANCEL;
        }, C.Captions);
    }
    Json << "]";
    vntest::TTempFolder Folder;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the script reads it.
    std::ofstream(Folder.Path("cases.json")) << Json.str();
    const std::string Command = "python3 " VN_TEST_DATA "/msgbox_layout.py " + Folder.Path("cases.json") + " " +
                                Folder.Path("layout.txt");
    // Stops here if the script fails, so that a missing or partial result is not reported as a
    // layout difference.
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::ifstream In(Folder.Path("layout.txt"));
    std::stringstream Expected;
    Expected << In.rdbuf();
    EXPECT_EQ(Ours.str(), Expected.str());
}

// The Yes/No warning as the user sees it, with the real fonts: icon, text, the buttons at the
// bottom right.
TEST(MsgFormLook, YesNoWarningLooksAsReviewed)
{
    // Needs the real fonts, which the fixture's kit does not use, so this test stands outside the
    // fixture and sets and removes the presenter itself.
    TControlKit Kit(TKitFonts::Real);
    SetMsgBoxPresenter(PresentMsgForm);
    // Declared outside the queued call so that the picture outlives the box and is compared after
    // it has closed.
    std::unique_ptr<TDIB> Picture;
    QueueCall([&] {
        TMsgForm* F = ShownMsgForm();
        ASSERT_NE(F, nullptr);
        // Both effects are ended and the window repainted before the picture is taken, so that it
        // does not depend on how far they had got.
        F->AbortFX_Active();
        F->AbortFX_Show();
        UpdateWindow(F->Handle());
        TControlKit::Pump();
        const auto S = HeadlessBackend()->Shown(F->Handle());
        ASSERT_TRUE(S);
        Picture = std::make_unique<TDIB>(S->Width, S->Height, 32, true);
        // Copied row by row through GetScanLine, so the bitmap may lay out its rows as it likes;
        // the source holds Width pixels of 4 bytes for each row without gaps.
        for (int32_t y = 0; y < S->Height; ++y)
            std::memcpy(Picture->GetScanLine(y), &S->Pixels[size_t(y) * S->Width], size_t(S->Width) * 4);
        F->ModalResult = IDNO;
    });
    EXPECT_EQ(ShowMsgBox(u"Warning|Save the changes to the project before closing?", MB_YESNO | MB_ICONEXCLAMATION),
              IDNO);
    // Comes before the assertion below, which would leave the test early and keep the presenter
    // set for later tests.
    SetMsgBoxPresenter(nullptr);
    ASSERT_TRUE(Picture);
    ExpectDIBGolden(*Picture, VN_TEST_DATA "/MsgBoxYesNoWarning.png", 0);
}

// The first button has the focus: Tab moves it to the next, Return clicks the focused one.
TEST_F(MsgFormTest, TabAndReturnWorkTheFocusedButton)
{
    EXPECT_EQ(AnswerShownBox(u"Q|Sure?", MB_YESNO,
                             [&](TMsgForm& F) {
                                 EXPECT_EQ(GetFocus(), Buttons(F)[0]->Handle());
                                 // Its messages are handled before Return is fed, so Return
                                 // already finds No focused and the answer is IDNO.
                                 KeyThroughLoop(VK_TAB);
                                 KeyThroughLoop(VK_RETURN);
                             }),
              IDNO);
}
