/*
 * Runs a plugin's editor window: caption buttons, the sheets and their selector, docking, and the
 * hand-over of focus and visibility to the plugin. CreateFormControls builds the controls once,
 * LayoutControls places them, and SetPlugin attaches the window to a plugin, which the handlers
 * test for since it can be null. Preset steps, and preset browsing on activation, are posted to
 * the window as messages rather than run inside the handler. Closing and destroying let go of the
 * plugin's slot in a fixed order, so that the window is freed once.
 */
#include "Units/host/engine/PluginForm.h"

#include "Units/controls/CaptionButton.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/GlobalCommandMessage.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/host/engine/PluginKeyboard.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr TColor TopPanelColor = TColor(0x00403A35);

struct TSheetDesign {
    const char16_t* Name;
    const char16_t* Hint;
    int32_t HelpContext;
};

// In tab order (TPluginSheet).
constexpr std::array<TSheetDesign, PluginSheetCount> SheetDesigns{{
    {u"PluginSheet", u"|Плагин редактора", 1000},
    {u"VSTSheet", u"|Параметры VST", 40},
    {u"KV720Sheet", u"", 41},
    {u"InsSheet", u"", 43},
    {u"SmpSheet", u"", 42},
    {u"FuncSheet", u"", 44},
}};

} // namespace

// OnResize is hooked after the controls exist, so resizes before that do not reach FormResize;
// UpdateSize comes last, with everything in place.
TPluginForm::TPluginForm(TComponent* AOwner, TPluginFormLinks& Links) : TChildVectorForm(AOwner), FLinks(Links)
{
    SetName(u"PluginForm");
    KeyPreview = true;
    Position = TPosition::poDesigned;
    SetBorderStyle(vfbsSingle);
    SetBounds(0, 0, 400, 300);
    CreateFormControls();
    SetMainDispMetrics(*this);
    SetCaptionSize({180, CaptionHeight() + 2 * CaptionMargin()[0].Y});
    OnResize = [this](TObject&) { FormResize(); };
    UpdateSize();
}

// After DoClose, Plugin is null and the work ends at the test below. The rest is for a window
// destroyed with its plugin still attached. The resize handler goes first, so that taking the
// window apart cannot call FormResize.
TPluginForm::~TPluginForm()
{
    OnResize = nullptr;
    RevokeDropTarget();
    if (!Plugin)
        return;
    if (FLinks.FocusedPlugin == Plugin)
        FLinks.FocusedPlugin = nullptr;
    // Freed with the work area it is docked in (the main window going first): the slot keeps
    // the window's state and lets go of it, so that it does not free it again.
    if (Plugin->EditorForm.get() == this)
        Plugin->DestroyEditorForm(true);
    // The editor is the plugin's: it leaves before its parent sheet goes.
    if (Plugin->EditorParent)
        Plugin->ShowBrivoEditor(0);
}

void TPluginForm::CreateFormControls()
{
    FNewCaption = new TNewCaption(this);
    FNewCaption->SetName(u"NewCaption");
    FNewCaption->SetParent(this);
    FNewCaption->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
        CaptionMouseDown(Button, Shift, X, Y);
    };
    FNewCaption->OnDblClick = [this](TObject&) { CaptionDblClick(); };
    FCaptionizeBtn = MakeCaptionButton(this, *FNewCaption, u"CaptionizeBtn", u"", u"|Свернуть");
    FCaptionizeBtn->OnClick = [this](TObject&) { SetCaptionized(!GetCaptionized()); };
    FMaxBtn = MakeCaptionButton(this, *FNewCaption, u"MaxBtn", u"o", u"|Развернуть / Восстановить");
    FMaxBtn->OnClick = [this](TObject&) { SetMaximized(!GetMaximized()); };
    FCloseBtn = MakeCaptionButton(this, *FNewCaption, u"CloseBtn", u"", u"|^^Escape^Закрыть");
    FCloseBtn->OnClick = [this](TObject&) { Close(); };
    FMenuBtn = MakeCaptionButton(this, *FNewCaption, u"MenuBtn", u"", u"|Настройка плагинов");
    FMenuBtn->SetPopupButton(TMouseButton::mbLeft);
    FMenuBtn->SetPopupAlign(Popup_Bottom);
    FMenuBtn->SetBeforePopup([this](TObject&, TPoint& P) {
        if (Plugin)
            FLinks.PopupPluginMenu(*Plugin, FMenuBtn->ClientToScreen(P));
    });
    FPrevPresetBtn = MakeCaptionButton(this, *FNewCaption, u"PrevPresetBtn", u"", u"|^dПредыдущий пресет");
    FNextPresetBtn = MakeCaptionButton(this, *FNewCaption, u"NextPresetBtn", u"", u"|^dСледующий пресет");
    for (TQuickBtn* Btn : {FPrevPresetBtn, FNextPresetBtn}) {
        // Posted, not called, so the step runs after the click is done. Tag is read at the click,
        // so setting it below is in time; the cast through intptr_t keeps the sign of -1.
        Btn->OnClick = [this, Btn](TObject&) { PostMessage(Handle(), WM_PLUGINPRESETSTEP, WPARAM(intptr_t(Btn->Tag)), 0); };
        Btn->OnMouseDown = [this, Btn](TObject&, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
            PresetBtnMouseDown(*Btn, Button, X, Y);
        };
    }
    FPrevPresetBtn->Tag = -1;
    FNextPresetBtn->Tag = 1;
    FSettingsBtn = MakeCaptionButton(this, *FNewCaption, u"SettingsBtn", u"", u"|^dПодробные параметры");
    FSettingsBtn->SetStayDown(true);
    FSettingsBtn->OnClick = [this](TObject&) {
        if (Plugin)
            Plugin->ShowSettings(FSettingsBtn->Down());
    };

    for (size_t S = 0; S < SheetDesigns.size(); ++S) {
        auto* Sheet = new TVectorSheet(this);
        Sheet->SetName(SheetDesigns[S].Name);
        Sheet->SetParent(this);
        Sheet->SetSheetIndex(int32_t(S));
        Sheet->Hint = SheetDesigns[S].Hint;
        Sheet->SetColor(S == psPlugin ? DefaultEditorBackColor : TopPanelColor);
        FSheets[S] = Sheet;
    }
    FTopPanel = new TVectorPanel(this);
    FTopPanel->SetName(u"TopPanel");
    FTopPanel->SetParent(this);
    FTopPanel->SetColor(TopPanelColor);
    FSheetSelect = new TQuickSheetSelector(this);
    FSheetSelect->SetName(u"SheetSelect");
    FSheetSelect->SetParent(FTopPanel);
    for (TVectorSheet* Sheet : FSheets)
        Sheet->SetSelector(FSheetSelect);
    FSheetSelect->SetActiveSheet(FSheets[psSmp]);
    // Hooked after the first sheet is chosen: SheetSelectChange must not run before the helpers
    // below exist.
    FSheetSelect->OnChange = [this](TObject&) { SheetSelectChange(!FSheetFromCode); };
    FTopPanelHeight = ScaledPixels(45);
    // TPluginEnvSheet builds its controls on the form's sheets and copies the top panel's colour,
    // so both are made before it.
    FChannelControls = std::make_unique<TPluginChannelControls>(*this);
    FEnvSheet = std::make_unique<TPluginEnvSheet>(*this);
    FSampleSheet = std::make_unique<TPluginSampleSheet>(*this);
    LayoutControls();
    UpdateHelpContext();
}

void TPluginForm::LayoutControls()
{
    const TRect Inner = GetInnerRect();
    const int32_t L = Inner.Left, T = Inner.Top, W = Inner.Right - Inner.Left, H = Inner.Bottom - Inner.Top;
    const int32_t CaptionH = CaptionHeight();
    FNewCaption->SetBounds(L, T, W, CaptionH);
    int32_t X = 0;
    for (TQuickBtn* Btn : {FMenuBtn, FPrevPresetBtn, FNextPresetBtn, FSettingsBtn}) {
        Btn->SetBounds(X, 0, CaptionH, CaptionH);
        // A hidden button takes no room: with a caption 20 high the four stand at 0, 20, 40 and
        // 60, and without the second the third moves to 20.
        X += Btn->Visible() ? CaptionH : 0;
    }
    X = W;
    for (TQuickBtn* Btn : {FCloseBtn, FMaxBtn, FCaptionizeBtn}) {
        // From the right edge inwards: width 400 and caption 20 give close at 380, maximize at 360
        // and captionize at 340. X moves before the button is placed, as SetBounds takes the left
        // side.
        X -= Btn->Visible() ? CaptionH : 0;
        Btn->SetBounds(X, 0, CaptionH, CaptionH);
    }
    const int32_t PanelH = FTopPanelHeight;
    FTopPanel->SetBounds(L, T + CaptionH, W, PanelH);
    FSheetSelect->SetBounds(0, 0, FSheetSelect->Width(), PanelH);
    const int32_t SheetsTop = FTopPanel->Visible() ? CaptionH + PanelH : CaptionH;
    for (size_t S = 0; S < FSheets.size(); ++S) {
        // The plugin's own sheet starts right under the caption even when the top panel is
        // visible, so the two overlap; SetPlugin decides which is in front.
        const int32_t Top = S == psPlugin ? CaptionH : SheetsTop;
        FSheets[S]->SetBounds(L, T + Top, W, std::max(H - Top, 0));
    }
}

int32_t TPluginForm::ScaledPixels(float V) const { return GetDispMetrics(*this)->ScalePixels(V); }

// Attaches the window to a plugin, or to none with null. Two buttons carry the pointer in Tag, the
// sheets for channels are enabled to suit, and a plugin that is no channel goes to its own sheet.
void TPluginForm::SetPlugin(TDSPPlugin* Value)
{
    Plugin = Value;
    for (TControl* Btn : {static_cast<TControl*>(FMenuBtn), FChannelControls->ControlByName(u"ACToolsBtn")})
        Btn->Tag = reinterpret_cast<intptr_t>(Value);
    const bool IsChannel = Channel() != nullptr;
    for (TPluginSheet S : {psKV720, psIns, psSmp, psFunc})
        FSheets[S]->SetEnabled(IsChannel);
    if (!IsChannel)
        FSheetSelect->SetActiveSheetNum_Safe(psPlugin);
    if (Plugin && Plugin->IsNative()) {
        const intptr_t Answer = Plugin->BrivoPlug->Dispatcher(PlugMsg_EditorBackColor, 0, 0);
        const TColor Color = Answer == 0 ? DefaultEditorBackColor : TColor(Answer);
        TVectorSheet& Sheet = *FSheets[psPlugin];
        Sheet.SetColor(Color);
        // A sheet darker than the top panel goes in front of its siblings, any other behind them.
        if (ColorLuma(Color) < ColorLuma(FTopPanel->Color()))
            Sheet.BringToFront();
        else
            Sheet.SendToBack();
    }
    UpdateEditorMetrics();
}

// Brightness scaled by 65536, which is the sum of the three weights; red is the low byte. The top
// panel's 0x403A35 (red 53, green 58, blue 64) gives 3747939, about 57 of 255. White gives
// 16711680, well within 32 bits.
uint32_t TPluginForm::ColorLuma(TColor Color)
{
    const uint32_t C = uint32_t(Color);
    return 19595 * (C & 0xFF) + 38470 * ((C >> 8) & 0xFF) + 7471 * ((C >> 16) & 0xFF);
}

TExPlugin* TPluginForm::Slot() const { return dynamic_cast<TExPlugin*>(Plugin); }
TPublicChannel* TPluginForm::Channel() const { return dynamic_cast<TPublicChannel*>(Plugin); }

HWND TPluginForm::EditorHandle() const
{
    return Plugin && Plugin->IsNative() ? Plugin->BrivoPlug->EditorHandle : nullptr;
}

// The handle comes from the plugin, which may have closed its window, so it is tested first.
// RDW_INVALIDATE just marks the area; painting follows later through messages.
void TPluginForm::RepaintEditor()
{
    HWND Editor = EditorHandle();
    if (Editor && IsWindow(Editor) && IsWindowVisible(Editor))
        RedrawWindow(Editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TPluginForm::Show() { TChildVectorForm::Show(); }

void TPluginForm::Hide() { TChildVectorForm::Hide(); }

void TPluginForm::Focus()
{
    if (Parent())
        ForceActive();
    else
        SetFocus();
}

void TPluginForm::SetParented(bool Value)
{
    SetParent(Value ? FLinks.WorkArea() : nullptr);
}

// Docks the window in AParent or, with null, sets it free. The same parent returns at once and
// spares remaking the handle.
void TPluginForm::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    // The window is made again, as a child or as a top-level window: the plugin takes its own
    // editor out of the old window first and shows it in the new one.
    if (Plugin && Plugin->EditorParent)
        Plugin->ShowBrivoEditor(0);
    TChildVectorForm::SetParent(AParent);
    RevokeDropTarget();
    DestroyHandle();
    UpdatePlugEditorVisible();
}

void TPluginForm::MoveParentKeepingPosition(bool Value)
{
    ::MoveParentKeepingPosition(*this, Value ? FLinks.WorkArea() : nullptr);
}

void TPluginForm::SetMaximized(bool Value) { TChildVectorForm::SetMaximized(Value); }

// A hidden window just remembers the choice; DoShow applies it, and DoHide stores the state the
// window had.
void TPluginForm::SetCaptionOnly(bool Value)
{
    FCaptionOnlyWhenShown = Value;
    if (Visible())
        SetCaptionized(Value);
}

int32_t TPluginForm::SheetIndex() const { return FSheetSelect->ActiveSheetNum(); }
void TPluginForm::SetSheetIndex(int32_t Value)
{
    // Marks the change as made by code: SheetSelectChange then gets ByUser false and neither
    // stores the sheet for the channel type nor takes the focus.
    FSheetFromCode = true;
    FSheetSelect->SetActiveSheetNum_Safe(Value);
    FSheetFromCode = false;
}

void TPluginForm::SetSettingsButtonDown(bool Value) { FSettingsBtn->SetDown_NoAnim(Value); }

void TPluginForm::SetSettingsButtonVisible(bool Value)
{
    FSettingsBtn->SetVisible(Value);
    LayoutControls();
}

void TPluginForm::SetCaptionHint(const std::u16string& Value) { FNewCaption->Hint = Value; }

void TPluginForm::RefreshControlsAndLayout()
{
    EnableResizeUpdate(false);
    UpdateControls();
    EnableResizeUpdate(true);
    FormResize();
}

int32_t TPluginForm::SettingsButtonRight() const { return FSettingsBtn->Left() + FSettingsBtn->Width(); }
int32_t TPluginForm::MenuButtonRight() const { return FMenuBtn->Left() + FMenuBtn->Width(); }
int32_t TPluginForm::CaptionHeight() const { return ScaledPixels(20); }
void TPluginForm::SetCaptionTextLeft(int32_t X) { FNewCaption->SetTextLeft(X); }
int32_t TPluginForm::CanvasPPI() const { return GetDispMetrics(*this)->PPI; }

void TPluginForm::UpdateHelpContext() { HelpContext = SheetDesigns[size_t(std::max(SheetIndex(), 0))].HelpContext; }

void TPluginForm::ClipWindowPos(int32_t& X, int32_t& Y, int32_t W, int32_t H)
{
    if (Parent() && FLinks.DockedWindowsStay())
        return;
    TChildVectorForm::ClipWindowPos(X, Y, W, H);
}

void TPluginForm::SheetSelectChange(bool ByUser)
{
    if (ByUser)
        if (TPublicChannel* C = Channel())
            KindSheet(C->ChanType) = SheetIndex();
    PlaceKeyboardPanel();
    UpdatePlugEditorVisible();
    UpdateSize();
    if (ByUser && Visible() && CanFocus())
        SetFocus();
    UpdateHelpContext();
}

// The plugin becomes the focused one, and a native one is told so, even while the song loads;
// track selection, preset browsing and the news panel are skipped then.
void TPluginForm::Activate()
{
    TChildVectorForm::Activate();
    if (!FHooked || Destroying() || !Visible() || !Plugin)
        return;
    FLinks.FocusedPlugin = Plugin;
    if (Plugin->IsNative())
        Plugin->BrivoPlug->Dispatcher(PlugMsg_WindowActive, 0, 1);
    if (Plugin->Hosting.Song.Loading)
        return;
    if (FLinks.SelectTrackOnFocus())
        SelectMixerTrack();
    if (FLinks.BrowserFollowsPlugins())
        PostMessage(Handle(), WM_PLUGINBROWSEPRESETS, 0, 0);
    FLinks.SetNewsPanelPlugin(Plugin->GetUID());
}

void TPluginForm::Deactivate()
{
    TChildVectorForm::Deactivate();
    if (!FHooked || !Plugin)
        return;
    FLinks.SetNewsPanelPlugin(u"");
    if (Plugin->IsNative())
        Plugin->BrivoPlug->Dispatcher(PlugMsg_WindowActive, 0, 0);
    // Another window may have taken the focus already, so FocusedPlugin is cleared only if it is
    // still this plugin.
    if (FLinks.FocusedPlugin == Plugin)
        FLinks.FocusedPlugin = nullptr;
}

void TPluginForm::DoShow()
{
    TChildVectorForm::DoShow();
    if (!FHooked)
        return;
    PlugEditorVisible = true;
    UpdateControls();
    // The bit of value 2, set by DoHide, is cleared first so that FormResize below runs without
    // it.
    NoResize &= ~2;
    FormResize();
    if (FCaptionOnlyWhenShown != GetCaptionized())
        SetCaptionized(FCaptionOnlyWhenShown);
    if (Channel())
        FChannelControls->Keyboard().ScrollToRoot();
    // A count, not a flag: DoHide takes off what is added here, so the two must stay paired.
    if (TExPlugin* S = Slot())
        ++S->HasVisualKb;
}

void TPluginForm::DoHide()
{
    // Read before the base class hides the window; DoShow brings the state back.
    FCaptionOnlyWhenShown = GetCaptionized();
    TChildVectorForm::DoHide();
    if (!FHooked)
        return;
    if (TExPlugin* S = Slot())
        --S->HasVisualKb;
    PlugEditorVisible = false;
    UpdatePlugEditorVisible();
    NoResize |= 2;
}

// The order matters. Hide runs while Plugin is still set, so DoHide can lower the slot's
// HasVisualKb; then the slot releases the window, and Plugin becomes null last, which makes the
// destructor stop at its test.
void TPluginForm::DoClose(TCloseAction& Action)
{
    TChildVectorForm::DoClose(Action);
    Action = caFree;
    if (!Plugin)
        return;
    if (FLinks.FocusedPlugin == Plugin)
        FLinks.FocusedPlugin = nullptr;
    Hide();
    // The slot lets go of the window, which frees itself as the close ends.
    Plugin->DestroyEditorForm(true);
    Plugin = nullptr;
}

// The side buttons step presets, X1 back and X2 forward, like the two caption buttons. A middle
// click, or Shift with the left button, asks for a name at the mouse position.
void TPluginForm::CaptionMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2)
        PostMessage(Handle(), WM_PLUGINPRESETSTEP, WPARAM(intptr_t(Button == TMouseButton::mbX1 ? -1 : 1)), 0);
    else if (Button == TMouseButton::mbMiddle || (Button == TMouseButton::mbLeft && (Shift & ssShift))) {
        if (TExPlugin* S = Slot()) {
            const TPoint At = FNewCaption->ClientToScreen({X, Y});
            S->PromptName(At.X, At.Y, 0);
        }
    }
}

// The caption bar maximizes an editor that can be maximized by itself.
void TPluginForm::CaptionDblClick()
{
    if (!EditorMaximizable())
        SetCaptionized(!GetCaptionized());
}

void TPluginForm::StepPreset(int32_t Step)
{
    if (TExPlugin* S = Slot())
        S->IncCurrentPresetNum(Step);
}

void TPluginForm::PresetBtnMouseDown(TQuickBtn& Btn, TMouseButton Button, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbRight && Plugin)
        FLinks.PopupPluginPresetMenu(*Plugin, Btn.ClientToScreen({X, Y}));
    else if (Button == TMouseButton::mbMiddle)
        if (TExPlugin* S = Slot())
            S->BrowsePresets();
}

void TPluginForm::BrowsePresets()
{
    TExPlugin* S = Slot();
    if (!S || S->Hosting.Song.Loading)
        return;
    S->BrowsePresets();
}

// Offers the command to a native plugin first, unless the song is loading; a result above 0 ends
// it there. Otherwise the form answers the menu command itself: it returns 1 in either case but
// opens the menu only when Value is not 0, so 0 just asks whether the command is supported.
LRESULT TPluginForm::GlobalCommand(WPARAM Command, LPARAM Value)
{
    LRESULT Result = 0;
    if (Plugin && Plugin->IsNative() && !Plugin->Hosting.Song.Loading)
        Result = Plugin->BrivoPlug->Dispatcher(PlugMsg_GlobalCommand, intptr_t(Command), Value);
    if (Result <= 0 && Command == GlobalCommand_PluginMenu) {
        if (Value != 0)
            FMenuBtn->SwitchPopup(false);
        Result = 1;
    }
    return Result;
}
