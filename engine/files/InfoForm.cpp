/*
 * Shows a project's texts in a popup that frees itself and is reachable through the global
 * InfoForm. ShowInfoForm closes an earlier window, creates the new one, then calls Fill,
 * ResizeForm and Show in that order, because the size is measured from the texts. A click on the
 * form or memo, a key press or a loss of focus leads to Close, and the close handler clears
 * InfoForm and has the window freed.
 */
#include "engine/files/InfoForm.h"

#include <algorithm>

#include "Units/base/NetTools.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Container.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/WallPaper.h"
#include "platform/vcl/Screen.h"

TInfoForm* InfoForm = nullptr;

namespace {

// TColor holds blue, green and red from the high byte down, so the red part of 0x373D3E is its
// last byte, 0x3E or 62.
constexpr TColor InfoTextColor = 0x373D3E; // RGB (62, 61, 55)
constexpr TColor InfoMemoColor = 0x282C2D; // RGB (45, 44, 40)
constexpr TColor InfoBackColor = 0xD5D1CC; // RGB (204, 209, 213)
constexpr int32_t InfoMinMemoWidth = 360;
constexpr int32_t InfoMinMemoHeight = 128;

TQuickLabel* InfoLabel(TWinControl* Parent, const char16_t* Name, TAlign Align, const char* Font,
                       TQuickLabelOptions Options)
{
    TQuickLabel* L = new TQuickLabel(Parent);
    L->SetName(Name);
    L->SetParent(Parent);
    L->SetAlign(Align);
    // With ParentFont off, the label keeps its own font and colour when the parent's font changes.
    L->SetParentFont(false);
    L->QuickFont().SetName(Font);
    L->QuickFont().SetColor(InfoTextColor);
    L->SetOptions(Options);
    if (Align == alRight)
        L->SetAlignment(taRightJustify);
    return L;
}

TQuickContainer* InfoStrip(TWinControl* Parent, const char16_t* Name, TAlign Align, int32_t Height)
{
    TQuickContainer* C = new TQuickContainer(Parent);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetAlign(Align);
    C->SetHeight(Height);
    C->Padding().SetBounds(4, 2, 4, 2);
    return C;
}

} // namespace

TInfoForm::TInfoForm(TComponent* AOwner) : TVectorForm(AOwner)
{
    {
        TLoadingBracket Design(*this);
        DesignControls();
    }
    // Runs after the controls exist, because it changes their fonts and margins.
    FormCreate();
}

TInfoForm::~TInfoForm()
{
    // Compared first because a closed window is freed later, when InfoForm may already point to
    // its successor. Clearing it without the check would lose the new window.
    if (InfoForm == this)
        InfoForm = nullptr;
}

void TInfoForm::DesignControls()
{
    // Unnamed: a window closed just before this one is made frees itself only after the
    // current message, beside it under the same owner.
    SetCaption(u"Инфо");
    SetFormStyle(TFormStyle::fsStayOnTop);
    Position = TPosition::poMainFormCenter;
    // Lets the form see keys before the focused control does, so a key press closes the window
    // even when the memo has the focus.
    KeyPreview = true;
    SetColor(InfoBackColor);
    SetClientSize(400, 200);

    constexpr TQuickLabelOptions Shared = loTransparent | loNoMoveUp | loNoFlicker | loVCenter | loAutoWidth;
    TopContainer = InfoStrip(this, u"TopContainer", alTop, 30);
    TitleLabel = InfoLabel(TopContainer, u"TitleLabel", alLeft, "P_Normal", Shared | loEndEllipsis | loNoClicks);
    TitleLabel->SetCaption(u"Заголовок");
    TitleLabel->SetEnabled(false);
    GenreLabel = InfoLabel(TopContainer, u"GenreLabel", alRight, "P_NormalLight", Shared | loNoClicks);
    GenreLabel->SetCaption(u"Жанр");
    GenreLabel->SetEnabled(false);

    BottomContainer = InfoStrip(this, u"BottomContainer", alBottom, 26);
    // Unlike the title and genre labels, this one is made without loNoClicks, because it has a
    // click handler.
    URLLabel = InfoLabel(BottomContainer, u"URLLabel", alRight, "P_NormalLight", Shared);
    URLLabel->SetCursor(crHandPoint);
    URLLabel->OnClick = [this](TObject&) { URLLabelClick(); };

    InfoMemo = new TQuickMemo(this);
    InfoMemo->SetName(u"InfoMemo");
    InfoMemo->SetParent(this);
    InfoMemo->SetAlign(alClient);
    InfoMemo->SetAlignWithMargins(true);
    InfoMemo->Margins().SetBounds(10, 4, 14, 14);
    InfoMemo->SetBorderStyle(bsNone);
    InfoMemo->SetTransparent(true);
    InfoMemo->SetAlpha(0);
    InfoMemo->SetParentFont(false);
    InfoMemo->QuickFont().SetName("P_NormalLight");
    InfoMemo->QuickFont().SetColor(InfoMemoColor);
    InfoMemo->SetAccessMode(qmViewOnly);
    InfoMemo->SetOptions(InfoMemo->Options() | qmUseTab | qmWordBreak | qmFillWidth | qmVFadeOut);
    InfoMemo->SetScrollOptions(InfoMemo->ScrollOptions() | sbParentAlphaAlt | sbPan | sbInvalidate | sbInertia |
                               sbElastic);

    // The memo fills the client area and receives its own mouse clicks, so the form's handler
    // alone would miss most of them.
    const auto CloseOnClick = [this](TObject&) { Close(); };
    OnClick = CloseOnClick;
    InfoMemo->OnClick = CloseOnClick;
    OnKeyPress = [this](TObject&, char16_t&) { Close(); };
    OnDeactivate = [this](TObject&) { FormDeactivate(); };
    OnClose = [this](TObject&, TCloseAction& Action) {
        // With caFree the VCL frees the form only after the current message. InfoForm is cleared
        // at once so that nobody uses the closing window in the meantime.
        Action = caFree;
        if (InfoForm == this)
            InfoForm = nullptr;
    };
}

void TInfoForm::FormCreate()
{
    SetBorderStyle(vfbsSingle);
    Style = fsFlat;
    Options |= wpNoBorderAnimOnShow;
    InfoMemo->TextMargin = {10, 10};
    TitleLabel->QuickFont().SetHeight(19);
    GenreLabel->QuickFont().SetHeight(19);
    URLLabel->QuickFont().SetHeight(16);
    TQuickFont& MemoFont = InfoMemo->QuickFont();
    MemoFont.SetHeight(13);
    MemoFont.SetFilter(QFF_Sharper);
    // Read once, because both new values are taken from the original spacing: 1.0 gives a spacing
    // of 0.75 and a maximum of 1.25.
    const double Spacing = MemoFont.FXSpacing;
    MemoFont.FMaxXSpacing = Spacing + 0.25;
    MemoFont.FXSpacing = Spacing - 0.25;
}

void TInfoForm::Fill(const TProjectInfoTexts& Texts)
{
    // The separator appears only with an author: "Ann" and "Song" give "Ann - Song", while no
    // author gives just "Song".
    TitleLabel->SetCaption(Texts.Author + (Texts.Author.empty() ? u"" : u" - ") + Texts.Title);
    GenreLabel->SetCaption(Texts.Genre);
    InfoMemo->SetText(Texts.Comments);
    URLLabel->SetCaption(Texts.URL);
    // ResizeForm adds the strip's height only when it is visible, so this must be settled before
    // the window is measured.
    BottomContainer->SetVisible(!Texts.URL.empty());
}

void TInfoForm::ResizeForm()
{
    // In the VCL this creates the window handle at once, together with those of its parents. The
    // form is still hidden at this point and would otherwise get them only when shown.
    TopContainer->HandleNeeded();
    SetPopupsDispMetrics(*this);
    // The memo's place with the window's own frame in effect.
    Realign();
    const int32_t LW = Screen->Width() * 3 / 4;
    const int32_t LH = Screen->Height() * 3 / 4;
    // OW and OH go in as the limits, three quarters of the screen, and are read afterwards as the
    // size the memo wants.
    int32_t OW = LW, OH = LH;
    InfoMemo->GetOptimalSize(OW, OH);
    const int32_t D = std::max(TitleLabel->Width() + GenreLabel->Width(), URLLabel->Width()) + 2 * TitleLabel->Height();
    const TDispMetrics* Metrics = GetDispMetrics(*InfoMemo);
    // Without display metrics the minimum is used unscaled.
    const int32_t MinWidth = Metrics ? Metrics->ScalePixels(InfoMinMemoWidth) : InfoMinMemoWidth;
    // The labels' need is raised to the minimum and held to the screen limit before the memo's own
    // width is compared. With D 300, MinWidth 360, LW 1440 and OW 500 the steps give 360, 360 and
    // then 500.
    const int32_t W = std::max(std::min(std::max(D, MinWidth), LW), OW);
    const int32_t H = std::max(OH, InfoMinMemoHeight);
    const TMargins& M = InfoMemo->Margins();
    int32_t Bottom = InfoMemo->Top() + H + M.Bottom();
    if (BottomContainer->Visible())
        Bottom += BottomContainer->Height();
    const int32_t Right = InfoMemo->Left() + W + M.Right();
    // The user cannot resize the window: its fixed size follows the text.
    const TRect& B = NCBorder();
    // The first pair is the minimum and the second the maximum. Both are sizes inside the frame: a
    // Right of 500 with a left border of 2 gives a width of 498.
    DirectMinMax() = {Right - B.Left, Bottom - B.Top, Right - B.Left, Bottom - B.Top};
    SetInnerBottomRight(Right, Bottom);
    // Done last, because the right-aligned genre label reaches its place only with the final
    // width. The title is then cut to the gap before it, so the two do not overlap.
    TitleLabel->SetWidth(std::min(TitleLabel->Width(), GenreLabel->Left() - TitleLabel->Left()));
}

void TInfoForm::FormDeactivate()
{
    // Calling an empty std::function throws, so it is tested before it is asked.
    if (StartingUp && StartingUp())
        return;
    Close();
}

void TInfoForm::URLLabelClick()
{
    // InfoForm is null once closing has begun, and a click arriving after that opens nothing.
    if (InfoForm)
        OpenWebPage(URLLabel->Caption());
}

TInfoForm& ShowInfoForm(TComponent* Owner, const TProjectInfoTexts& Texts, std::function<bool()> StartingUp)
{
    // Must come before the assignment below, because CloseInfoForm works on whatever InfoForm
    // points to.
    CloseInfoForm();
    InfoForm = new TInfoForm(Owner);
    // Set before Show, since focus can change as soon as the window appears and FormDeactivate
    // then asks this function.
    InfoForm->StartingUp = std::move(StartingUp);
    InfoForm->Fill(Texts);
    InfoForm->ResizeForm();
    InfoForm->Show();
    return *InfoForm;
}

void CloseInfoForm()
{
    if (!InfoForm)
        return;
    // Hiding can take the focus away, which makes FormDeactivate close the window and clear
    // InfoForm. That is why the pointer is tested again before Close.
    InfoForm->Hide();
    if (InfoForm)
        InfoForm->Close();
}
