/*
 * Runs a small modal dialog for renaming an item. EditNameColorIcon loads the caller's values into
 * the controls, builds just the menus the call needs, sizes the form, places it, and then either
 * pops up one menu alone or shows the dialog and copies the result back. The values being edited
 * live in the controls themselves: the colour button's colour, the icon button's Tag and the
 * edit's text. Hovering a menu item writes straight into these, and SavedColor holds what to put
 * back. Order matters: the colour is set before the colour menu is built, and the layout is done
 * before the placing, which reads the final size.
 */
#include "Units/controls/NameEditForm.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "Units/base/mt19937.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/NameEditTables.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/EditName.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Keyboard.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"

namespace {

constexpr TColor NameDialogColor = 0x2B2721;
constexpr int32_t DefaultTextHeight = 19;
constexpr int32_t FirstPaletteItem = 12;
// Positions follow BuildColMenu's order: 0 the custom colour, 1 the random one, 2 to 11 the ten
// recent colours, 12 onwards the palette. Starting at 10 therefore takes in the last two recent
// entries. Adding an item before the palette shifts all these numbers.
constexpr int32_t FirstRandomItem = 10;
constexpr int32_t TouchInput = 2;

// Without display metrics both helpers work at scale 1, so they can be called before any have been
// set.
float PopupsScale() { return PopupsDispMetrics ? PopupsDispMetrics->PPIScaling : 1; }
int32_t ScaledPopupPixels(float V) { return PopupsDispMetrics ? PopupsDispMetrics->ScalePixels(V) : RoundInt32(V); }

TQuickMenuItem* AddItem(TQuickPopupMenu& Menu, const std::u16string& Caption, TNotifyEvent OnClick)
{
    return TQuickMenuItem::InsertNewItem(Menu.Items(), -1, Caption, std::move(OnClick));
}

// The colour's last Count hexadecimal digits, as the hints and the custom colours show them.
std::u16string HexDigits(uint32_t C, int32_t Count)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string S(size_t(Count), u'0');
    // Fills from the right, four bits at a time, so digits above Count are dropped: 0xFF123456
    // with Count 6 gives "123456", and 0x1F gives "00001F".
    for (int32_t I = Count - 1; I >= 0; --I, C >>= 4)
        S[size_t(I)] = Digits[C & 0xF];
    return S;
}

void SetMenuOptions(TQuickPopupMenu& Menu)
{
    Menu.SetOptions(poHideGutter | poHideSubArrows | poMultiAlphaBlend | poScrollOnMouseWheel);
}

} // namespace

TNameEditForm::TNameEditForm(TComponent* AOwner) : TVNBaseVectorForm(AOwner)
{
    {
        // The inner block ends the bracket's lifetime once the controls exist, before SetNoResize
        // and FormCreate run.
        TLoadingBracket Design(*this);
        DesignControls();
    }
    SetNoResize();
    FormCreate();
    SetActiveControl(NameEdit);
    OnActivate = [this](TObject&) { FormActivate(); };
}

void TNameEditForm::DesignControls()
{
    SetName(u"NameEditForm");
    SetClientSize(233, 75);
    SetColor(NameDialogColor);
    TFont Font;
    Font.Name = u"Arial";
    SetFont(Font);
    // The form sees each key before the focused edit does. NameEditKeyDown zeroes the keys it
    // handles, so the edit doesn't act on them as well.
    KeyPreview = true;
    OnKeyDown = [this](TObject&, uint16_t& Key, TShiftState) { NameEditKeyDown(Key); };

    ColMenu = new TQuickPopupMenu(this);
    IconMenu = new TQuickPopupMenu(this);
    PresetsMenu = new TQuickPopupMenu(this);
    SetMenuOptions(*ColMenu);
    SetMenuOptions(*IconMenu);
    // Taken at each opening, so that leaving the menu without a choice can undo the previews. The
    // icon menu stores its icon in the same field, which works as long as one menu is open at a
    // time.
    ColMenu->OnPopup = [this](TObject&) { SavedColor = CurrentColor(); };
    ColMenu->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { ColMenuOpenWindow(W); };
    ColMenu->OnSelectItem = [this](TObject&, TMenuItem* Item) { ColMenuSelectItem(Item); };
    IconMenu->OnPopup = [this](TObject&) { IconMenuPopup(); };
    IconMenu->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { IconMenuOpenWindow(W); };
    IconMenu->OnSelectItem = [this](TObject&, TMenuItem* Item) { IconMenuSelectItem(Item); };
    PresetsMenu->OnOpenWindow = [this](TObject&, TQuickPopupMenuWindow& W) { PresetsMenuOpenWindow(W); };

    ColorBtn = new TQuickBtn(this);
    ColorBtn->SetName(u"ColorBtn");
    ColorBtn->SetParent(this);
    ColorBtn->SetAlign(alRight);
    ColorBtn->SetAlignWithMargins(true);
    ColorBtn->Margins().SetBounds(0, 2, 2, 2);
    ColorBtn->Hint = u"|^^F2 / F3^Выберать цвет";
    ColorBtn->SetPopupMenu(ColMenu);
    // The left button opens the menu, which leaves the middle and right buttons free for the
    // shortcuts in ColorBtnMouseDown.
    ColorBtn->SetPopupButton(TMouseButton::mbLeft);
    ColorBtn->SetOptions(ColorBtn->Options() | tbTransparent);
    ColorBtn->SetStyle(FS_SoberLight);
    ColorBtn->SetCorner(FrameTopLeft, BC_Arrow_Out_H);
    ColorBtn->SetCorner(FrameBottomLeft, BC_Arrow_Out_H);
    ColorBtn->SetParentFont(false);
    ColorBtn->QuickFont().SetName("Brivo fonts");
    ColorBtn->SetBeforePopup([this](TObject&, TPoint& P) { ColorBtnBeforePopup(P); });
    ColorBtn->OnMouseDown = [this](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        ColorBtnMouseDown(Button);
    };
    ColorBtn->SetCursor(crHandPoint);

    SearchLabel = new TQuickLabel(this);
    SearchLabel->SetName(u"SearchLabel");
    SearchLabel->SetParent(this);
    SearchLabel->SetAlign(alLeft);
    SearchLabel->SetAlignWithMargins(true);
    SearchLabel->Margins().SetBounds(2, 2, 0, 22);
    SearchLabel->SetCaption(u"\uF05B");
    SearchLabel->SetParentFont(false);
    SearchLabel->QuickFont().SetName("P_QVGlyphs");
    SearchLabel->SetOptions(SearchLabel->Options() | loAutoWidth | loNoClicks);

    IconBtn = new TSysBtn(this);
    IconBtn->SetName(u"IconBtn");
    IconBtn->SetParent(this);
    IconBtn->SetAlign(alLeft);
    IconBtn->SetAlignWithMargins(true);
    IconBtn->Margins().SetBounds(0, 0, 0, 20);
    IconBtn->Hint = u"|^^F5^Значок";
    IconBtn->SetPopupMenu(IconMenu);
    IconBtn->SetPopupAlign(Popup_Bottom);
    IconBtn->SetPopupButton(TMouseButton::mbLeft);
    IconBtn->SetOptions(IconBtn->Options() | tbDirectClick | tbTransparent);
    IconBtn->SetStyle(FS_SoberOutlineTransparent);
    IconBtn->SetFXType(FX_Blend);
    IconBtn->SetFXWhen(FX_OnOver);
    IconBtn->SetAllCorners(BC_Bean);
    IconBtn->SetParentFont(false);
    IconBtn->QuickFont().SetName("P_QVGlyphs");
    IconBtn->SetBeforePopup([this](TObject&, TPoint& P) { IconBtnBeforePopup(P); });

    NewCaption->SetTextLeft(45);
    NewCaption->QuickFont().SetName("P_TitleBar");
    MenuBtn->Control().SetVisible(true);
    MenuBtn->Control().Hint = u"|Пресеты";
    MenuBtn->Control().SetPopupMenu(PresetsMenu);
    // Shares the icon button's handler, which measures from this button whichever of the two menus
    // is opening.
    MenuBtn->SetBeforePopup([this](TObject&, TPoint& P) { IconBtnBeforePopup(P); });

    OkBtn = new TSysBtn(this);
    OkBtn->SetName(u"OkBtn");
    OkBtn->SetParent(NewCaption);
    OkBtn->SetAlign(alLeft);
    OkBtn->SetBounds(0, 0, 21, 21);
    OkBtn->Hint = u"|Принять";
    OkBtn->SetAlignWithMargins(true);
    OkBtn->Margins().SetBounds(0, 1, 0, 1);
    OkBtn->SetCaption(u"b");
    OkBtn->SetParentFont(false);
    OkBtn->QuickFont().SetName("P_QVGlyphs");
    OkBtn->SetOptions(OkBtn->Options() | tbTransparent);
    OkBtn->SetStyle(FS_SoberOutlineTransparent);
    OkBtn->SetFXType(FX_Blend);
    OkBtn->SetFXWhen(FX_OnOver);
    OkBtn->SetAllCorners(BC_Bean);
    OkBtn->SetCursor(crHandPoint);
    // The close button follows OK and the presets on the left; the caption's text starts after it.
    CloseBtn->Control().SetAlign(alLeft);
    // Left-aligned controls line up by their Left, and 43 lies beyond two buttons of 21 pixels.
    CloseBtn->Control().SetLeft(2 * 21 + 1);
    OkBtn->SetAccelKey(13);
    OkBtn->SetSysCommand(TSysCommand::scModalOk);

    NameEdit = new TQuickEdit(this);
    NameEdit->SetName(u"NameEdit");
    NameEdit->SetParent(this);
    NameEdit->SetAlign(alClient);
    NameEdit->SetAlignWithMargins(true);
    NameEdit->Margins().SetBounds(2, 2, 2, 22);
    NameEdit->SetText(u"Имя");
    NameEdit->SetOptions(NameEdit->Options() | qmSingleLine | qmNoUnfocus);
    NameEdit->SetBorderStyle(bsNone);
    NameEdit->SetTransparent(true);
    NameEdit->SetAlpha(0);
    NameEdit->SetParentFont(false);
    NameEdit->QuickFont().SetName("P_Large");
}

void TNameEditForm::FormCreate()
{
    SetBorderStyle(vfbsMinimal);
    Style = fsFlat;
    Options |= wpNoFocusAnim;
    // Comes first because the loop below reads it as the buttons' glyph colour.
    NewCaption->SetTextInactiveColor(BrightenColor(Color(), 64));
    TQuickGraphicControl& Close = CloseBtn->Control();
    // The cast gives all three pointers one type, without which the braced list can't be deduced.
    for (TQuickGraphicControl* B : {&Close, &MenuBtn->Control(), static_cast<TQuickGraphicControl*>(OkBtn)}) {
        B->SetColor(NewCaption->TextActiveColor());
        B->QuickFont().SetColor(int32_t(NewCaption->TextInactiveColor()));
    }
    // Copies what the loop has just given the close button, so it has to follow the loop.
    IconBtn->SetColor(Close.Color());
    IconBtn->QuickFont().SetColor(int32_t(Close.Color()));
    // Comes after the buttons have taken the old active colour. From here on the caption's text
    // looks the same whether or not the form is active.
    NewCaption->SetTextActiveColor(NewCaption->TextInactiveColor());
    NameEdit->TextMargin = {1, 0};
    // Released from alignment so that LayOut can put the bar below the name with SetBounds.
    NewCaption->SetAlign(alNone);
}

// The button's colour is the only store of the colour in force; there is no separate field to keep
// in step.
int32_t TNameEditForm::CurrentColor() const { return int32_t(ColorBtn->Color()); }

void TNameEditForm::SetCurrentColor(int32_t C)
{
    ColorBtn->SetColor(TColor(C));
    float H, S, L;
    ColorToHSL(uint32_t(C), H, S, L);
    // The selection keeps the colour's hue and lightness but has a fixed saturation of 0.38, so a
    // vivid choice doesn't give a glaring highlight behind the text. The menus take their glass
    // colour from this too, so they follow the chosen colour.
    NameEdit->SetSelColor(OpaqueFromTColor(HSLToColor(H, 0.38f, L)));
    NameEdit->Invalidate();
}

int32_t TNameEditForm::CurrentIcon() const { return int32_t(IconBtn->Tag); }

void TNameEditForm::SetCurrentIcon(int32_t Icon)
{
    IconBtn->Tag = Icon;
    // Zero and negative values count as no icon: the caption is emptied and a down arrow shows
    // that the button opens a menu. The Tag keeps the value as given, so CurrentIcon returns it
    // unchanged. The clamp keeps the font height between 1 and 1000 at any scale.
    if (Icon > 0) {
        IconBtn->SetCaption(std::u16string(1, char16_t(IconGlyphBase + Icon)));
        IconBtn->SetOptions(IconBtn->Options() & ~tbDownArrow);
        IconBtn->QuickFont().SetHeight(float(std::clamp(ScaledPopupPixels(16), 1, 1000)));
    } else {
        IconBtn->SetCaption(u"");
        IconBtn->SetOptions(IconBtn->Options() | tbDownArrow);
        IconBtn->QuickFont().SetHeight(float(std::clamp(ScaledPopupPixels(26), 1, 1000)));
    }
}

void TNameEditForm::BuildIconMenu()
{
    // Replaces the font set in DesignControls with the one IconDraw uses, so the button shows the
    // same glyph as the menu item.
    IconBtn->QuickFont().SetName("QVGlyphsEx");
    for (const TMixerIcon& Row : MixerIcons) {
        const bool Heading = Row.I < 0;
        const std::u16string Caption =
            Heading ? Utf8ToUtf16(Row.N) : std::u16string(1, char16_t(IconGlyphBase + Row.I));
        TQuickMenuItem* Item = AddItem(*IconMenu, Caption, [this](TObject& Sender) {
            SetCurrentIcon(int32_t(static_cast<TMenuItem&>(Sender).Tag));
        });
        // Both kinds of heading get -1, which is not the number of any icon in the table.
        Item->Tag = Heading ? -1 : Row.I;
        // Only a -1 heading opens a new column; a -2 heading, such as "-Quad", stays in the column
        // of the rows above it.
        if (Row.I == -1)
            Item->Break = mbBarBreak;
        if (!Heading) {
            Item->Hint = Utf8ToUtf16(Row.N);
            // The measuring and drawing functions are static, so these handlers need no form
            // pointer, unlike the colour swatches, which read the colour button's height.
            Item->OnMeasureItem = [](TObject&, TCanvas&, int32_t& W, int32_t& H) { IconMeasure(W, H); };
            Item->OnAdvancedDrawItem = [](TObject& Sender, TCanvas&, TRect R, TOwnerDrawState State) {
                IconDraw(static_cast<TMenuItem&>(Sender), R, State & odSelected);
            };
        }
    }
}

void TNameEditForm::BuildColMenu()
{
    const auto Add = [this](intptr_t Tag, const std::u16string& Hint) {
        TQuickMenuItem* Item = AddItem(*ColMenu, u"", [this](TObject& Sender) {
            // The Tag carries the colour itself. A negative one marks the custom colour item,
            // which opens the dialog instead of setting a colour.
            const intptr_t Tag = static_cast<TMenuItem&>(Sender).Tag;
            if (Tag < 0)
                CustomColorDialog();
            else
                SetCurrentColor(int32_t(Tag));
        });
        Item->Tag = Tag;
        Item->Hint = Hint;
        Item->Flags |= qmfNoAnim;
        Item->OnMeasureItem = [this](TObject& Sender, TCanvas&, int32_t& W, int32_t& H) {
            SwatchMeasure(static_cast<TMenuItem&>(Sender), W, H);
        };
        Item->OnAdvancedDrawItem = [this](TObject& Sender, TCanvas&, TRect R, TOwnerDrawState State) {
            SwatchDraw(static_cast<TMenuItem&>(Sender), R, State & odSelected);
        };
        return Item;
    };
    // Negated so that one number both marks the item and keeps its colour: SwatchDraw negates it
    // again to paint the plus.
    Add(-intptr_t(BrightenColor(NewCaption->ActiveColor() & 0xFFFFFF, 16)), u"Свой цвет...  ");
    // The zero is a placeholder; ColorBtnBeforePopup puts a fresh random colour here before the
    // menu shows.
    Add(0, u"Разный цвет ");
    for (size_t I = 0; I < RecentColors.size(); ++I) {
        // Colour 0 means an unused entry, and it is filled with the colour in force, in the shared
        // list itself. SetCurrentColor must therefore have run before this method. It also gives
        // F3 a usable first entry in a session where nothing has been chosen yet.
        if (RecentColors[I].Color == 0)
            RecentColors[I].Color = CurrentColor();
        Add(RecentColors[I].Color, u"Недавно выбранный цвет   " + IntToStrPadded(int64_t(I + 1), 1, u'0'));
    }
    for (int32_t J = 0; J < PaletteSize; ++J) {
        const uint32_t C = PaletteColor(J);
        TQuickMenuItem* Item = Add(intptr_t(C), u"Цвет  " + HexDigits(C, 6));
        // Each run of PaletteColumn colours starts a new column, the first one too, which
        // separates the palette from the special and recent items.
        if (J % PaletteColumn == 0)
            Item->Break = mbBarBreak;
    }
}

void TNameEditForm::BuildPresetsMenu()
{
    const auto Add = [this](const std::u16string& Name, intptr_t Tag) {
        TQuickMenuItem* Item = AddItem(*PresetsMenu, Name, [this](TObject& Sender) {
            ApplyPreset(static_cast<TMenuItem&>(Sender));
        });
        Item->Tag = Tag;
        return Item;
    };
    bool AddedRecent = false;
    for (const TNameColor& Recent : RecentNames)
        if (Recent.Color != 0) {
            Add(Recent.Name, PresetTag(Recent.Color, Recent.IconIndex));
            AddedRecent = true;
        }
    const std::vector<TNamePreset> Presets = ReadNamePresets(NamePresetsFile);
    for (size_t I = 0; I < Presets.size(); ++I) {
        TQuickMenuItem* Item = Add(Presets[I].Name, Presets[I].Tag);
        // Presets run in columns of ten: items 10, 20 and so on start a new column with a bar.
        // Item 0 gets a plain break, and only when recent names precede it, as otherwise the menu
        // would begin with a break.
        if (I % 10 == 0 && (I > 0 || AddedRecent))
            Item->Break = I > 0 ? mbBarBreak : mbBreak;
    }
}

void TNameEditForm::ApplyPreset(TMenuItem& Item)
{
    // The Tag unpacks into colour and icon, and the caption is the name. Setting ModalResult ends
    // ShowModal, so choosing a preset accepts the dialog at once and its values go back to the
    // caller.
    SetCurrentColor(PresetColor(Item.Tag));
    SetCurrentIcon(PresetIcon(Item.Tag));
    NameEdit->SetText(Item.Caption);
    ModalResult = mrOk;
}

int32_t TNameEditForm::RandomMenuColor() const
{
    const int32_t Count = ColMenu->Items().Count();
    // Covers a colour menu that was not built, or is too short to draw from: the colour then stays
    // as it is.
    if (Count <= FirstRandomItem)
        return CurrentColor();
    return int32_t(ColMenu->Items().Items(FirstRandomItem + GlobalRandomInt(Count - FirstRandomItem))->Tag);
}

void TNameEditForm::NameEditKeyDown(uint16_t& Key)
{
    // Colour keys do nothing when the call has no colour, as the menu and recent list may then not
    // be filled. They are still swallowed below.
    const bool WithColor = ColorBtn->Visible();
    switch (Key) {
    case VK_RETURN: ModalResult = mrOk; break;
    case VK_F2:
        if (WithColor)
            SetCurrentColor(RandomMenuColor());
        break;
    case VK_F3:
        if (WithColor)
            SetCurrentColor(RecentColors[0].Color);
        break;
    case VK_F5:
        if (IconBtn->Visible() && CurrentIcon() > 0) {
            // Replaces the text with the icon's name and selects it, so that typing overwrites it.
            // Without an icon the text is left alone.
            NameEdit->SetText(MixerIconName(CurrentIcon()));
            NameEdit->Selectall();
        }
        break;
    // Other keys return with Key untouched and go on to the edit; without this, the line below
    // would block all typing.
    default: return;
    }
    Key = 0;
}

void TNameEditForm::ColorBtnBeforePopup(TPoint& P)
{
    P.Y -= (DefaultMenuProp ? DefaultMenuProp->BorderFrameSize : 0);
    if (ColMenu->Items().Count() > 1)
        ColMenu->Items().Items(1)->Tag = RandomMenuColor();
}

void TNameEditForm::ColorBtnMouseDown(TMouseButton Button)
{
    if (Button == TMouseButton::mbMiddle)
        CustomColorDialog();
    else if (Button == TMouseButton::mbRight)
        SetCurrentColor(RandomMenuColor());
}

void TNameEditForm::CustomColorDialog()
{
    TColorDialog Dialog(this);
    Dialog.Options = cdFullOpen;
    Dialog.Color = TColor(CurrentColor());
    float H, S, L;
    ColorToHSL(uint32_t(CurrentColor()), H, S, L);
    for (int32_t K = 0; K < 16; ++K) {
        // Sixteen hues, a sixteenth of the circle apart, starting at the current one. Subtracting
        // the floor wraps them into 0 to 1: from hue 0.9, step 4 gives 1.15, which becomes 0.15.
        const float Hue = H + float(K) / 16;
        const uint32_t C = HSLToColor(Hue - std::floor(Hue), S, L);
        // Builds the "ColorA=" to "ColorP=" entries that the dialog's CustomColors list expects,
        // each with eight hexadecimal digits.
        Dialog.CustomColors.Add(u"Color" + std::u16string(1, char16_t(u'A' + K)) + u"=" + HexDigits(C, 8));
    }
    if (Dialog.Execute())
        SetCurrentColor(int32_t(Dialog.Color));
}

void TNameEditForm::ColMenuSelectItem(TMenuItem* Item)
{
    // Runs as the selection moves, which makes the preview. With no item selected, or on the
    // custom colour item with its negative Tag, the colour from before the menu opened comes back.
    SetCurrentColor(Item && Item->Tag >= 0 ? int32_t(Item->Tag) : SavedColor);
}

void TNameEditForm::ColMenuOpenWindow(TQuickPopupMenuWindow& Window)
{
    float S = Window.Prop.Scale();
    if (InputDeviceType == TouchInput)
        S = std::max(S, 1.5f);
    const TRect Work = Screen->WorkAreaRect();
    // Caps the scale so that the tall swatch columns fit the screen: a work area whose shorter
    // side is 600 pixels allows 1.5, and one of 400 or less allows 1. The cap is applied last, so
    // it also overrides the 1.5 minimum for touch.
    const float A = std::max(1.0f, float(std::min(Work.Right - Work.Left, Work.Bottom - Work.Top)) / 400);
    Window.Prop.SetScale(std::min(A, S));
    Window.Prop.SetGlassColors(BrightenColor(Color(), 164), NameEdit->SelColor());
    Window.Prop.Alpha = 255;
    Window.Prop.Border = {0, 0, 0, 0};
    // With no gutter, arrow or separator widths the swatches touch and form an unbroken grid.
    Window.Prop.NoGutterWidth = Window.Prop.NoSubArrowWidth = Window.Prop.ColSepWidth = 0;
}

void TNameEditForm::IconMenuPopup()
{
    SavedColor = CurrentIcon();
    // Redone at each opening, since the icon may have changed since the last one; the item with
    // the current icon becomes the default.
    for (int32_t I = 0; I < IconMenu->Items().Count(); ++I)
        IconMenu->Items().Items(I)->Default = IconMenu->Items().Items(I)->Tag == SavedColor;
}

void TNameEditForm::IconMenuSelectItem(TMenuItem* Item) { SetCurrentIcon(Item ? int32_t(Item->Tag) : SavedColor); }

void TNameEditForm::IconMenuOpenWindow(TQuickPopupMenuWindow& Window)
{
    const TRect Desktop = Screen->DesktopRect();
    // Allows an eighth of scale for each hundred pixels of desktop height, rounded: 1080 pixels
    // give 11, so at most 1.375. A smaller scale is left as it is.
    Window.Prop.SetScale(std::min(Window.Prop.Scale(), float(Round((Desktop.Bottom - Desktop.Top) * 0.01) * 0.125)));
    Window.Prop.SetGlassColors(BrightenColor(Color(), 164), NameEdit->SelColor());
    Window.Prop.Alpha = 250;
    Window.Prop.Border = {0, 0, 0, 0};
    Window.Prop.NoGutterWidth = Window.Prop.NoSubArrowWidth = Window.Prop.ColSepWidth = 0;
}

void TNameEditForm::IconBtnBeforePopup(TPoint& P)
{
    const TQuickGraphicControl& M = MenuBtn->Control();
    P.X -= M.Left();
    // Adds the distance from the menu button's bottom to the form's height, less half a scaled
    // pixel. With a form 60 high, the caption at 30, the button at 1 and 19 high, and scale 2, the
    // menu moves down by 60 - 30 - 1 - 19 - 1 = 9.
    P.Y += RoundInt32(Height() - NewCaption->Top() - M.Top() - M.Height() - 0.5f * PopupsScale());
}

void TNameEditForm::PresetsMenuOpenWindow(TQuickPopupMenuWindow& Window)
{
    Window.Prop.SetGlassColors(BrightenColor(Color(), 164), NameEdit->SelColor());
    Window.Prop.Alpha = 250;
}

void TNameEditForm::FormActivate()
{
    // With touch input the presets popup is switched as soon as the dialog becomes active, sparing
    // a tap on the small caption button.
    if (MenuBtn->Control().Visible() && InputDeviceType == TouchInput)
        MenuBtn->SwitchPopup(false);
}

namespace {

// The client position: the work area of the chosen monitor shrunk by the frame's top, the dialog
// kept inside it.
TPoint ClampToWorkArea(TNameEditForm& F, TPoint P, TMonitor* Monitor)
{
    const int32_t W = F.Width(), H = F.Height();
    // Only the pointer case supplies a monitor. Otherwise the one matching the dialog's rectangle
    // is looked up, and the general work area serves if none is found.
    if (!Monitor)
        Monitor = Screen->MonitorFromRect({P.X, P.Y, P.X + W, P.Y + H});
    TRect Work = Monitor ? Monitor->WorkareaRect() : Screen->WorkAreaRect();
    const int32_t Inset = F.NCBorder().Top + 1;
    Work = {Work.Left + Inset, Work.Top + Inset, Work.Right - Inset, Work.Bottom - Inset};
    // The right and bottom limits are applied last and so win when the dialog doesn't fit. In an
    // area from 5 to 995, a 300-pixel dialog asked for at 900 lands at 695, while one 1200 wide
    // lands at -205.
    return {std::min(std::max(P.X, Work.Left), Work.Right - W), std::min(std::max(P.Y, Work.Top), Work.Bottom - H)};
}

void PlaceDialog(TNameEditForm& F, int32_t X, int32_t Y)
{
    const int32_t W = F.Width(), H = F.Height();
    TMonitor* Monitor = nullptr;
    TPoint P{X, Y};
    TPoint Mouse;
    if (X != -1) {
        // Y is the middle of the name, so half the edit's height and its top margin come off: with
        // 22 and 2, the dialog starts 13 pixels higher.
        P.Y -= Round(0.5 * F.NameEdit->Height()) + F.NameEdit->Margins().Top();
    } else if (GetCursorPos(Mouse)) {
        const int32_t S = ScaledPopupPixels(9);
        // Puts the lower right corner just past the pointer, which thus lies over the dialog. At
        // scale 1, a 200 by 40 dialog with the pointer at (500, 400) starts at (309, 369).
        P = {Mouse.X + S - W, Mouse.Y + S - H};
        Monitor = Screen->MonitorFromPoint(Mouse);
    } else {
        const TRect Work = Screen->WorkAreaRect();
        P = {Work.Left + (Work.Right - Work.Left - W) / 2, Work.Top + (Work.Bottom - Work.Top - H) / 2};
    }
    P = ClampToWorkArea(F, P, Monitor);
    F.SetBounds(P.X, P.Y, W, H);
}

void LayOut(TNameEditForm& F, int32_t TextHeight, bool WithColor)
{
    TQuickFont& Font = F.NameEdit->QuickFont();
    Font.SetHeight(float(std::clamp(TextHeight == 0 ? DefaultTextHeight : TextHeight, 1, 1000)));
    const int32_t Nice = Font.GetNiceHeight(1);
    // The client height is one text line plus the edit's margins, less the frame's top. A line of
    // 24 with margins 2 and 22 and a frame of 3 gives 45; the width is then 7 * 24 = 168, or 213
    // with room for the colour button.
    const int32_t H = Nice + F.NameEdit->Margins().Top() + F.NameEdit->Margins().Bottom() - F.NCBorder().Top;
    int32_t W = 7 * Nice;
    if (WithColor)
        W += H;
    F.SetClientSize(W, H);
    F.SetNoResize();
    F.MenuBtn->Control().Margins().SetRight(-1);
    F.OkBtn->Margins().SetRight(-1);
    // Follows SetClientSize because the right-aligned button takes its height from the form. A
    // width of 0 gives the whole row to the name when there is no colour.
    F.ColorBtn->SetWidth(WithColor ? RoundInt32(0.85 * F.ColorBtn->Height()) : 0);

    TNewCaption& Bar = *F.NewCaption;
    const int32_t BarLeft = Bar.Margins().Left();
    const int32_t BarWidth = std::min(W + Bar.TextRightGap - BarLeft + 2, F.ColorBtn->Left() - BarLeft + 8);
    // The bar goes into the edit's wide bottom margin, overlapping its last pixel row. Its width
    // reads the colour button's Left, so the button must have been sized by now.
    Bar.SetBounds(BarLeft - 2, F.NameEdit->Top() + F.NameEdit->Height() - 1, BarWidth, Bar.Height());
    TQuickGraphicControl& Close = F.CloseBtn->Control();
    Bar.SetTextLeft(Close.Left() + Close.Width() + Close.Margins().Left() + Close.Margins().Right());
    SetPopupsDispMetrics(F);
}

} // namespace

bool EditNameColorIcon(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                       int32_t& IconIndex, int32_t TextHeight, TPEOptions Options)
{
    TNameEditForm F(Application);
    F.PEOptions = Options;
    F.SetCaption(Caption);
    F.NameEdit->SetText(Name);
    F.NameEdit->Selectall();
    F.SearchLabel->SetVisible(Options & PE_SearchIcon);
    // Decided once from the values passed in; the same flags later guard the writing back, so a
    // hidden button leaves its argument alone.
    const bool WithIcon = IconIndex != NoNameColor, WithColor = Color != NoNameColor;
    F.IconBtn->SetVisible(WithIcon);
    if (WithIcon) {
        F.BuildIconMenu();
        F.SetCurrentIcon(IconIndex);
    }
    F.ColorBtn->SetVisible(WithColor);
    if (WithColor) {
        // Must precede BuildColMenu, which fills unused recent entries with the colour in force.
        F.SetCurrentColor(Color);
        F.BuildColMenu();
    }
    F.MenuBtn->Control().SetVisible(Options & PE_Presets);
    if (Options & PE_Presets)
        F.BuildPresetsMenu();
    LayOut(F, TextHeight, WithColor);
    PlaceDialog(F, X, Y);

    // Menu-only calls skip the modal loop. The icon menu wins if both are asked for and the call
    // has an icon. The result is true even when nothing was picked, Name stays as passed, and the
    // recent lists are not updated.
    if (Options & (PE_OpenIconMenu | PE_OpenColorMenu)) {
        if ((Options & PE_OpenIconMenu) && WithIcon) {
            F.IconBtn->SwitchPopup(true);
            // Handles the messages still queued after the popup, so that a choice has reached the
            // button before its value is read.
            Application->ProcessMessages();
            IconIndex = F.CurrentIcon();
        } else if ((Options & PE_OpenColorMenu) && WithColor) {
            F.ColorBtn->SwitchPopup(true);
            Application->ProcessMessages();
            Color = F.CurrentColor();
        }
        return true;
    }

    const bool Accepted = F.ShowModal() == mrOk;
    // Nothing is copied on a cancel, so previewed colours and icons don't reach the caller.
    if (Accepted) {
        Name = F.NameEdit->Text();
        if (WithColor)
            Color = F.CurrentColor();
        if (WithIcon)
            IconIndex = F.CurrentIcon();
    }
    // This part runs after a cancel as well, and then moves the caller's unchanged values to the
    // front. An empty name is not remembered.
    if (WithColor)
        RememberRecentColor(Color);
    if (!Name.empty())
        RememberRecentName({Name, Color, IconIndex});
    return Accepted;
}

bool EditNameColor(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                   int32_t TextHeight, TPEOptions Options)
{
    // A local stands in for the icon reference; its value hides the button, so it is not written
    // back.
    int32_t NoIcon = NoNameColor;
    return EditNameColorIcon(X, Y, Caption, Name, Color, NoIcon, TextHeight, Options);
}

void InstallNameEditDialog()
{
    EditNameHook = [](int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t FontSize,
                      uint32_t Flags) {
        // The hook has no colour or icon to pass, so both are locals that hide their buttons.
        // FontSize serves as the text height, and Flags are taken bit for bit as the dialog's
        // options.
        int32_t NoColor = NoNameColor, NoIcon = NoNameColor;
        return EditNameColorIcon(X, Y, Caption, Name, NoColor, NoIcon, FontSize, TPEOptions(Flags));
    };
}

// Clears the hook whoever set it, so another dialog installed in the meantime is removed too.
void RemoveNameEditDialog() { EditNameHook = nullptr; }
