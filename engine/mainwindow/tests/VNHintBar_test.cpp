/*
 * Runs the hint bar of a started main window and checks what it paints, when it shows, sinks,
 * fades and closes, and which clicks it takes. Tests either paint a hint straight into a bitmap
 * through the bar's painter, or send it through the main form to the window itself. Pictures are
 * compared by counting differing pixels, in a rectangle or row by row. Time passes by calling the
 * refresh timer's handler, one 16 ms frame per call, and mouse input is fed in and then pumped as
 * messages. The demand for the bar and the switches for hints are globals outside the form, which
 * several tests change.
 */
#include "engine/mainwindow/VNHintBar.h"

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/SpecialFolders.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/WAVScope.h"
#include "Units/controls/tests/ScopeSamples.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/SharedGUISettings.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Menus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "testing/OutsideTools.h"

namespace vn_hint_bar_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Counts pixels of R that are not identical in both pictures. The right and bottom edges are
// exclusive, so a 2 x 2 rectangle gives at most 4.
int32_t Differing(const TDIB& A, const TDIB& B, const TRect& R)
{
    int32_t N = 0;
    for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
        for (int32_t X = R.Left; X < R.Right; ++X)
            N += A.ReadPixel(X, Y) != B.ReadPixel(X, Y);
    return N;
}

// The rows of R in which the two paints differ, as the first and one past the last.
std::pair<int32_t, int32_t> DifferingRows(const TDIB& A, const TDIB& B)
{
    // Both stay -1 when the pictures are equal, so a check that the first row is at least 36 also
    // fails if nothing was drawn.
    int32_t First = -1, End = -1;
    for (int32_t Y = 0; Y < A.Height(); ++Y)
        if (Differing(A, B, {0, Y, A.Width(), Y + 1}) > 0) {
            if (First < 0)
                First = Y;
            End = Y + 1;
        }
    return {First, End};
}

// The hint bar of a started program, shown.
class HintBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Start = std::make_unique<TMainWindowStart>();
        ASSERT_NE(HintBar(), nullptr) << "the program makes the real bar";
        // Far from the bar, because a cursor over or near it makes it sink and would change the
        // alpha values.
        HeadlessBackend()->SetCursorPos({-1000, -1000});
        // The expected animation steps are multiples of this interval, such as 15008 = 938 x 16.
        Main().Refresh->SetFrameInterval(16);
        Main().Refresh->SetCPUBarVisible(false);
    }
    void TearDown() override { Start.reset(); }
    TTamborelMainForm& Main() { return Start->Main(); }
    TVNHintBarForm& Bar() { return *HintBar(); }
    // Shown as a hint that must be seen is.
    void ShowDemanded(const std::u16string& Hint)
    {
        // The demand has to come first: without it a hint leaves a hidden bar hidden.
        ChangeHintBarDemand(true);
        Main().ShowHintMsg(Hint);
    }
    // Paints without a waveform and leaves the painter's report in Painted, which the next call
    // overwrites; read it before painting again.
    std::unique_ptr<TDIB> Paint(const std::u16string& Hint, bool DragDots = true, const std::u16string& Line2 = u"")
    {
        THintBarPainter& P = Bar().Painter;
        auto DIB = std::make_unique<TDIB>(P.Width(), P.Height(), 32, false);
        Painted = P.Paint(*DIB, Hint, Line2, nullptr, DragDots);
        return DIB;
    }
    // The handle's rectangle is relative to the bar, while fed mouse moves and hit tests take
    // screen coordinates, so the bar's position is added.
    TPoint HandleCentreOnScreen()
    {
        const TRect& H = Bar().HandleR();
        return {Bar().Pos().Left + (H.Left + H.Right) / 2, Bar().Pos().Top + (H.Top + H.Bottom) / 2};
    }
    // Calls the timer's handler directly, so animations advance by an exact number of frames
    // without waiting.
    void Frames(int32_t Count)
    {
        for (int32_t I = 0; I < Count; ++I)
            Main().Refresh->VisualTimerTimer();
    }

    // Declared before Start, so it is constructed first and outlives the main window.
    TStartEnvironment Env;
    std::unique_ptr<TMainWindowStart> Start;
    THintBarPainted Painted;
};

TEST_F(HintBarTest, AProgressHintRingsHalfTheHandleAndShowsOnTheTaskbar)
{
    const auto Empty = Paint(u"");
    const auto Ring = Paint(u"^.kLoading");
    EXPECT_DOUBLE_EQ(Painted.Progress, 0.5);
    EXPECT_TRUE(Painted.HandleGlyph) << "the cancel glyph in place of the drag dots";
    // The handle is a circle at the bar's right end: R is its radius, cx its centre, and Mid the
    // distance from the centre to the ring. The two 2 x 2 probes lie on the ring at three and nine
    // o'clock. Half the progress, drawn clockwise from the top, has passed the first and not
    // reached the second.
    const int32_t R = Bar().Painter.Height() / 2, cx = Bar().Painter.Width() - R, Mid = R - 7;
    const TRect RightOfHandle{cx + Mid - 1, R - 1, cx + Mid + 1, R + 1}, LeftOfHandle{cx - Mid - 1, R - 1, cx - Mid + 1, R + 1};
    EXPECT_EQ(Differing(*Ring, *Empty, RightOfHandle), 4) << "clockwise from the top: the right half";
    EXPECT_EQ(Differing(*Ring, *Empty, LeftOfHandle), 0);
    EXPECT_GT(Differing(*Ring, *Empty, Bar().HandleR()), 20);

    std::vector<std::string> Calls;
    struct TRecordingTaskbar final : TTaskbarList {
        std::vector<std::string>& Into;
        explicit TRecordingTaskbar(std::vector<std::string>& I) : Into(I) {}
        bool Init() override { return true; }
        bool HasProgress() override { return true; }
        void SetProgressState(HWND, uint32_t) override {}
        void SetProgressValue(HWND, uint64_t Done, uint64_t Total) override
        {
            Into.push_back(std::to_string(Done) + " of " + std::to_string(Total));
        }
    };
    // From here on the form gets this recorder as its taskbar, which writes down each progress
    // value as text.
    SetTaskbarListMaker([&] { return std::make_unique<TRecordingTaskbar>(Calls); });
    Main().TaskbarProgressState(1);
    ShowDemanded(u"^.kLoading");
    Bar().RefreshNow();
    Main().TaskbarProgressState(0);
    // The maker holds a reference to the local Calls, so it must be taken out before the test
    // returns.
    SetTaskbarListMaker(nullptr);
    ASSERT_FALSE(Calls.empty());
    // The taskbar gets the progress on a scale of 65536: 0.5 x 65536 = 32768.
    EXPECT_EQ(Calls.back(), "32768 of 65536");
}

TEST_F(HintBarTest, IconsShortcutsSecondLinesAndReplacementsHaveTheirPlaces)
{
    // The warning's red glyph stands left of the text, which moves right past it.
    const auto Warning = Paint(u"^hFailed");
    int32_t FirstRed = -1, FirstLight = -1;
    // Columns are the outer loop, so the first hit is the leftmost one. The search ends at half
    // the width to keep the handle at the right end out of it.
    for (int32_t X = 0; X < Warning->Width() / 2; ++X)
        for (int32_t Y = 0; Y < 50; ++Y) {
            const uint32_t C = Warning->ReadPixel(X, Y);
            // Pixels are 0xAARRGGBB. Strong red with little green is the glyph; red and green both
            // high is the light text.
            const int32_t Red = C >> 16 & 0xFF, Green = C >> 8 & 0xFF;
            if (FirstRed < 0 && Red > 150 && Green < 90)
                FirstRed = X;
            if (FirstLight < 0 && Red > 150 && Green > 150)
                FirstLight = X;
        }
    ASSERT_GE(FirstRed, 0);
    ASSERT_GE(FirstLight, 0);
    EXPECT_LT(FirstRed, FirstLight);

    // The shortcut text on its line below, the main text above.
    const auto Plain = Paint(u"main");
    const auto Shortcut = Paint(u"^^s^main");
    // The main text is the same in both pictures, so the differing rows belong to the shortcut
    // alone, and the main text has not moved.
    EXPECT_GE(DifferingRows(*Shortcut, *Plain).first, 36);
    // Proves that the text was drawn at all; the next check would also pass with the -1 of two
    // equal pictures.
    EXPECT_GT(DifferingRows(*Plain, *Paint(u"")).first, -1);
    EXPECT_LT(DifferingRows(*Plain, *Paint(u"")).second, 36);

    const auto Text = Paint(u"Text");
    const auto Line2 = Paint(u"^_line^Text");
    EXPECT_GE(DifferingRows(*Line2, *Text).first, Line2->Height() - 25) << "in the bottom strip";
    // A second line passed as an argument starts in the same row as one written into the hint.
    EXPECT_EQ(DifferingRows(*Paint(u"Text", true, u"Loading"), *Line2).first, DifferingRows(*Line2, *Text).first);

    const auto Replaced = Paint(u"^`repl^Text");
    // The replacement is painted exactly as if it were the whole hint, with no trace of the text
    // after it.
    EXPECT_EQ(Differing(*Replaced, *Paint(u"repl"), Replaced->GetRect()), 0);

    Paint(u"^?169^Help");
    EXPECT_EQ(Painted.HelpTopic, u"169");
    EXPECT_TRUE(Painted.HandleGlyph);
    ShowDemanded(u"^?169^Help");
    Bar().RefreshNow();
    EXPECT_EQ(HintBarHelpTopic, u"169") << "kept for the help";
}

TEST_F(HintBarTest, OverTheBarItSinksAwayItRisesAndWithoutHintsItFadesAndCloses)
{
    ShowDemanded(u"Hello");
    ASSERT_TRUE(Bar().Visible());
    EXPECT_EQ(Bar().AnimStep, 0);
    HeadlessBackend()->SetCursorPos({Bar().Pos().Left + 20, Bar().Pos().Top + 20});
    std::vector<int32_t> Sunk;
    for (int32_t F = 0; F < 8; ++F) {
        Frames(1);
        Sunk.push_back(Bar().MaxAlpha);
    }
    // The limit falls by 32 a frame from 255: 223, 191 and so on to 63. The next step would give
    // 31 and is held at 48.
    EXPECT_EQ(Sunk, (std::vector<int32_t>{223, 191, 159, 127, 95, 63, 48, 48}));
    EXPECT_EQ(Bar().Alpha(), 48);
    HeadlessBackend()->SetCursorPos({Bar().Pos().Left - 7, Bar().Pos().Top}) ;
    Frames(1);
    // Seven pixels to the left is just outside the near zone, so the limit rises again, by 16 a
    // frame: 48 + 16 = 64, two more frames give 96, and ten more reach 255, where it stays.
    EXPECT_EQ(Bar().MaxAlpha, 64) << "6 pixels around the bar are still near";
    HeadlessBackend()->SetCursorPos({-1000, -1000});
    Frames(2);
    EXPECT_EQ(Bar().MaxAlpha, 96);
    Frames(20);
    EXPECT_EQ(Bar().MaxAlpha, 255);

    // The demand ends: the bar holds one more second, then fades for five.
    ChangeHintBarDemand(false);
    // Starts the count at 0 again, so that the loop runs through the whole time up to the closing.
    Bar().AnimStep = 0;
    std::vector<int32_t> Steps;
    std::vector<int32_t> Alphas;
    while (Bar().Visible() && Steps.size() < 2000) {
        Frames(1);
        // Every 25th frame is sampled, as 25 x 16 = 400: steps 10400, 10800 and on to 14800.
        // Visibility is asked again because the frame just run may have closed the bar.
        if (Bar().Visible() && Bar().AnimStep > 10000 && Bar().AnimStep % 400 == 0) {
            Steps.push_back(Bar().AnimStep);
            Alphas.push_back(Bar().Alpha());
        }
    }
    EXPECT_FALSE(Bar().Visible());
    // Frame 937 stands at 14992, still short of 15000; frame 938 is the first past it.
    EXPECT_EQ(Bar().AnimStep, 15008) << "closed at the first frame 15 s after the hint";
    ASSERT_TRUE(vntest::ToolInstalled("python3"));
    std::ostringstream Cmd;
    // The script gets the full alpha and the sampled steps, and prints a step and its alpha for
    // each.
    Cmd << "python3 " VN_TEST_DATA "/hint_fade_reference.py 255";
    for (const int32_t S : Steps)
        Cmd << ' ' << S;
    std::istringstream Out(vntest::ToolOutput(Cmd.str()));
    int32_t Step, Alpha;
    size_t I = 0;
    for (; Out >> Step >> Alpha; ++I) {
        // Guards the index into Alphas; the count after the loop catches a script that prints too
        // little or nothing.
        ASSERT_LT(I, Steps.size());
        EXPECT_EQ(Alphas[I], Alpha) << Step;
    }
    EXPECT_EQ(I, Steps.size());
}

TEST_F(HintBarTest, APressOnTheHandleShowsItFullyAndAbortsASearch)
{
    ShowDemanded(u"Searching");
    // Four of the fade's five seconds are over, so the bar is clearly faint before the press.
    Bar().AnimStep = 14000;
    Frames(1);
    ASSERT_LT(Bar().Alpha(), 200);
    EXPECT_FALSE(Bar().AbortSearch());

    FeedMouseMove(HandleCentreOnScreen());
    FeedMouseButton(VK_RBUTTON, true);
    PumpWindowMessages();
    EXPECT_FALSE(Bar().AbortSearch()) << "the right button";
    FeedMouseButton(VK_RBUTTON, false);
    FeedMouseButton(VK_LBUTTON, true);
    // Fed input reaches the bar when messages are pumped, so the state is checked after this call.
    PumpWindowMessages();
    EXPECT_EQ(Bar().MaxAlpha, 255);
    EXPECT_EQ(Bar().AnimStep, 0);
    EXPECT_EQ(Bar().Alpha(), 255);
    EXPECT_TRUE(Bar().AbortSearch());
    FeedMouseButton(VK_LBUTTON, false);
    PumpWindowMessages();
    // The abort lasts as long as the button is held and ends with its release.
    EXPECT_FALSE(Bar().AbortSearch());

    FeedMouseMove({Bar().Pos().Left + 20, Bar().Pos().Top + 20});
    FeedMouseButton(VK_LBUTTON, true);
    PumpWindowMessages();
    EXPECT_FALSE(Bar().AbortSearch()) << "outside the handle";
    FeedMouseButton(VK_LBUTTON, false);
    PumpWindowMessages();
    Bar().Hide();
    EXPECT_FALSE(Bar().AbortSearch()) << "hidden";
}

TEST_F(HintBarTest, OnlyTheHandleCatchesTheMouseAndWithLockedToolBarsNothingDoes)
{
    ShowDemanded(u"Hello");
    int32_t Presses = 0;
    Bar().OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { ++Presses; };
    const auto HitAt = [&](TPoint P) {
        // The message carries screen coordinates as two 16 bit halves, X low and Y high. The cast
        // to uint16_t keeps a negative X from spilling its sign bits into Y.
        return SendMessage(Bar().Handle(), WM_NCHITTEST, 0, LPARAM(uint32_t(uint16_t(P.X)) | uint32_t(uint16_t(P.Y)) << 16));
    };
    const TPoint Body{Bar().Pos().Left + 20, Bar().Pos().Top + 20};
    EXPECT_EQ(HitAt(HandleCentreOnScreen()), HTCLIENT);
    // HTTRANSPARENT hands the mouse on to the window beneath, which is how clicks pass through the
    // bar's body.
    EXPECT_EQ(HitAt(Body), HTTRANSPARENT);
    const auto Click = [&](TPoint P) {
        FeedMouseMove(P);
        FeedMouseButton(VK_LBUTTON, true);
        FeedMouseButton(VK_LBUTTON, false);
        PumpWindowMessages();
    };
    Click(Body);
    EXPECT_EQ(Presses, 0) << "the body lets the click through";
    Click(HandleCentreOnScreen());
    EXPECT_EQ(Presses, 1);

    Bar().RefreshNow();
    const auto WithDots = std::make_unique<TDIB>(Bar().Painter.Width(), Bar().Painter.Height(), 32, false);
    // Copied because the refresh after locking repaints the bar's own bitmap.
    Bar().DIB()->DrawPart(*WithDots, 0, 0, Bar().DIB()->GetRect());
    Main().TBLockMenu->Click();
    ASSERT_TRUE(Main().TBLockMenu->Checked());
    EXPECT_EQ(Bar().IntSolid, 0);
    EXPECT_EQ(HitAt(HandleCentreOnScreen()), HTTRANSPARENT);
    Click(HandleCentreOnScreen());
    EXPECT_EQ(Presses, 1) << "locked: every click falls through";
    Bar().RefreshNow();
    EXPECT_GT(Differing(*Bar().DIB(), *WithDots, Bar().HandleR()), 0) << "no drag dots";
    // The locked bar matches a paint without drag dots pixel for pixel, so nothing but the dots
    // has changed.
    EXPECT_EQ(Differing(*Bar().DIB(), *Paint(u"Hello", false), Bar().DIB()->GetRect()), 0);
    Main().TBLockMenu->Click();
    EXPECT_EQ(Bar().IntSolid, 1);
}

TEST_F(HintBarTest, DemandShowsTheBarAndPlainHintsOnlyRepaintIt)
{
    Main().ShowHintMsg(u"Plain");
    EXPECT_FALSE(Bar().Visible()) << "no demand: a hidden bar stays hidden";
    Main().ShowHintMsg(u"^_Second^Popup");
    EXPECT_TRUE(Bar().Visible()) << "a popup line raises the demand for its hint";
    EXPECT_EQ(HintBarDemand, 0);
    // The fade starts at 10000, so a count of 9000 leaves one second.
    EXPECT_EQ(Bar().AnimStep, 9000) << "it fades a second after";
    Main().ViewHintBarMenu->Click();
    EXPECT_EQ(HintBarDemand, 1) << "the View menu's item asks for the bar";
    Main().ShowHintMsg(u"Again");
    EXPECT_EQ(Bar().AnimStep, 0);
    FadeHintBarAfter(3000);
    // The count is set to 10000 less the delay: 10000 - 3000 = 7000. A delay of 5000 would mean
    // 5000, which is behind the present count and is therefore ignored.
    EXPECT_EQ(Bar().AnimStep, 7000);
    FadeHintBarAfter(5000);
    EXPECT_EQ(Bar().AnimStep, 7000) << "never moved back";
    Main().ViewHintBarMenu->Click();
    EXPECT_EQ(HintBarDemand, 0);
}

TEST_F(HintBarTest, HintsSwitchedOffOrAnOpenPickerKeepTheBarAsItIs)
{
    // Each On undoes its Off, since the switches are global and would otherwise affect the next
    // case.
    const struct {
        const char* Case;
        std::function<void()> Off, On;
    } Cases[] = {
        {"hints off", [] { Application->ShowHint = false; }, [] { Application->ShowHint = true; }},
        {"the shared hint option off", [] { SharedShowHints = false; }, [] { SharedShowHints = true; }},
        {"the plugin picker open", [] { ShowPluginPicker(PluginPickerMode, -1, -10); }, [] { HidePluginPicker(); }},
    };
    for (const auto& C : Cases) {
        Bar().Hide();
        C.Off();
        // The request is made while hints are held back. It is remembered, so the visibility
        // update further down shows the bar without a second request.
        SetHintBarShown(1);
        EXPECT_FALSE(Bar().Visible()) << C.Case;
        C.On();
        UpdateHintBarVisibility();
        EXPECT_TRUE(Bar().Visible()) << C.Case << ": shown again";
        SetHintBarShown(0);
    }
}

TEST_F(HintBarTest, TheLookWithRingIconShortcutSecondLineAndWaveform)
{
    const auto Sample = MakeScopeSample(2, WF_32F, 44100, StereoTone);
    Main().PreviewWAVScope->SetWAVSample(Sample.get());
    THintBarPainter& P = Bar().Painter;
    TDIB Look(P.Width(), P.Height(), 32, false);
    // One hint combines progress, warning glyph and shortcut before its main text; the second line
    // and the waveform come in as arguments.
    P.Paint(Look, u"^.k^h^^Ctrl+S^Saving the project", u"Загрузка проекта, ESC.. для отмены",
            Main().PreviewWAVScope, true);
    // The scope was given a plain pointer to Sample, so it is detached before Sample is freed at
    // the end of the test.
    Main().PreviewWAVScope->SetWAVSample(nullptr);
    ExpectDIBGolden(Look, VN_TEST_DATA "/HintBar.png", 8);
}

} // namespace vn_hint_bar_test
