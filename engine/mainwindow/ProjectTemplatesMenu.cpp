/*
 * Builds the templates menu, draws its rows and marks the current template. Filling gives each
 * item its caption and its own measure and draw handlers; these run later, while a menu window is
 * open, and take scale, fonts and colours from PaintingMenuWindow. Marking is a separate pass over
 * the finished items that finds each template again by the item's Tag, so it needs the same
 * template list the menu was filled from.
 */
#include "engine/mainwindow/ProjectTemplatesMenu.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"

namespace {

constexpr char16_t TemplateGlyphBase = u'\uF400';
constexpr uint32_t PlainTopLeft = 0x8000, PlainRightMiddle = 0x8019;

// nullptr when the Tag is no index into Templates.
const TMMMenuProp* TemplateProp(const std::vector<TProjectTemplate>& Templates, const TMenuItem& Item)
{
    return Item.Tag >= 0 && size_t(Item.Tag) < Templates.size() ? &Templates[size_t(Item.Tag)].Prop : nullptr;
}

float MenuScale() { return PaintingMenuWindow ? PaintingMenuWindow->Prop.Scale() : 1; }

// Measuring and drawing both ask this, so a row's height always fits its layout.
bool IsTall(const TMMMenuProp& Prop) { return !Prop.Description.empty() || Prop.MenuIconIndex != 0; }

void MeasureTemplateItem(const TMMMenuProp& Prop, int32_t& W, int32_t& H)
{
    const float Scale = MenuScale();
    W = RoundInt32(252 * Scale);
    // At scale 1 a row with a description or icon is 76 high, one with a title alone 23; at scale
    // 2 they are 152 and 46.
    H = RoundInt32((IsTall(Prop) ? 76 : 23) * Scale);
}

// The menu's item font at Factor of its height.
void ScaleMenuFont(TQuickFont& Font, double Factor, double LetterSpacing)
{
    // The clamp keeps a usable height at extreme scales. With the factors used below, a height of
    // 22 becomes 29 for the title and 19 for the description.
    Font.SetHeight(float(std::clamp(RoundInt32(Font.Height() * Factor), 1, 1000)));
    Font.FXSpacing = LetterSpacing;
}

void DrawTemplateItem(const TMMMenuProp& Prop, TRect R, bool Selected)
{
    TQuickPopupMenuWindow* Window = PaintingMenuWindow;
    if (!Window || !Window->DIB)
        return;
    TDIB& DIB = *Window->DIB;
    const TQuickMenuProp& P = Window->Prop;
    const float Scale = P.Scale();
    // Rows further down arrive later while the window opens, as the plain rows do.
    const double Depth = 4.0 * R.Bottom / std::max(double(Window->Height()), 256.0 * Scale);
    // E is how far the row still is from its place: 0 in place and fully drawn, 1 invisible. In a
    // 400 high window at scale 1 and step 0.25, a row ending at 200 has Depth 2 and E 0.4, so
    // Alpha is 98 and Shift about -3.2; a row ending at 400 has Depth 4, and E is cut to 1.
    const double E = std::clamp(Window->StartAnimStep * 0.4 * Depth * Depth, 0.0, 1.0);
    const double Shift = -std::sqrt(E) * 5 * Scale;
    const int32_t Alpha = int32_t(Round((1 - E) * (1 - E) * 272));
    const uint32_t Color = OpaqueFromTColor(Selected ? P.SelTextColor : P.TextColor);
    const double Left = R.Left + P.HSpacing + Shift, Right = R.Right - P.HSpacing + Shift;
    // The glyph is drawn first and at a third of the opacity, so the texts lie over it.
    if (Prop.MenuIconIndex != 0) {
        TRectA<double> At{Left, double(R.Top), Right, double(R.Bottom)};
        TQuickFont Glyphs(P.FontT[4]);
        Glyphs.SetHeight(float(std::clamp(RoundInt32(Scale * 32), 1, 1000)));
        DIB.DrawText(Glyphs, std::u16string(1, char16_t(TemplateGlyphBase + Prop.MenuIconIndex)), At,
                     PlainRightMiddle, Color, Alpha / 3);
    }
    TQuickFont Title(P.FontT[0]);
    ScaleMenuFont(Title, 1.3181818, 0.3);
    if (!IsTall(Prop)) {
        TRectA<double> At{Left, double(R.Top), Right, double(R.Bottom)};
        DIB.DrawText(Title, Prop.Title, At, PlainTopLeft | 0x18, Color, Alpha);
        return;
    }
    const double Top = R.Top + 6 * Scale;
    TRectA<double> TitleAt{Left, Top, Right, double(R.Bottom)};
    DIB.DrawText(Title, Prop.Title, TitleAt, PlainTopLeft, Color, Alpha);
    TQuickFont Text(P.FontT[0]);
    ScaleMenuFont(Text, 0.8636364, 0);
    // The description begins 1.2 title heights below the title's top: 34.8 lower for a title
    // height of 29.
    TRectA<double> TextAt{Left, Top + Title.Height() * 1.2, Right, double(R.Bottom)};
    DIB.DrawText(Text, Prop.Description, TextAt, PlainTopLeft, Color, Alpha);
}

// True when Item or one of its children is the current template's.
bool MarkItems(TMenuItem& Item, const std::vector<TProjectTemplate>& Templates, const std::u16string& Folder,
               const std::u16string& Current)
{
    bool Marked = false;
    for (int32_t I = 0; I < Item.Count(); ++I) {
        TMenuItem& Child = *Item.Items(I);
        // Runs before any test and for every child, without an early exit, so that marks left from
        // the previous template are cleared in all sub-menus.
        bool Mark = MarkItems(Child, Templates, Folder, Current);
        // The handler is tested as well as the Tag: a sub-menu item without one could carry a Tag
        // such as 0 and pass for the first template.
        if (Child.OnClick && Child.Tag >= 0 && size_t(Child.Tag) < Templates.size())
            Mark = Mark || SameText(Folder + Templates[size_t(Child.Tag)].FileName, Current);
        // A sub-menu gets the mark from its children, which makes the whole path to the current
        // template bold.
        Child.Default = Mark;
        // The automatic check follows the mark: a cancelled click must not leave it on an item
        // that, checked, would no longer answer.
        if (Child.RadioItem())
            Child.SetChecked(Mark);
        Marked = Marked || Mark;
    }
    return Marked;
}

} // namespace

void FillTemplatesMenu(TQuickMenuItem& Menu, const std::vector<TProjectTemplate>& Templates, TNotifyEvent OnClick)
{
    Menu.Clear();
    // Each template is listed by its folder: the last folder names its item.
    TStringList Folders;
    for (const TProjectTemplate& T : Templates) {
        const size_t Cut = T.FileName.rfind(u'/');
        // "Synth/Lead/Lead.vnp" is listed as "Synth/Lead"; a name without a slash stays whole. One
        // entry per template, in the same order, keeps list positions equal to template indexes.
        Folders.Add(Cut == std::u16string::npos ? T.FileName : T.FileName.substr(0, Cut));
    }
    Menu.FillWithFileList(Folders, 0, 0, std::move(OnClick), [&Templates](TQuickMenuItem& Item) {
        Item.SetRadioItem(true);
        Item.SetGroupIndex(1);
        Item.AutoCheck = true;
        Item.Default = false;
        const TMMMenuProp* Prop = TemplateProp(Templates, Item);
        // An item that stands for no template keeps its plain caption and drawing.
        if (!Prop)
            return;
        Item.Caption = Prop->Title;
        // The handlers run after this function has returned, so they hold their own copy instead
        // of a pointer into Templates.
        const TMMMenuProp Kept = *Prop;
        Item.OnMeasureItem = [Kept](TObject&, TCanvas&, int32_t& W, int32_t& H) { MeasureTemplateItem(Kept, W, H); };
        Item.OnAdvancedDrawItem = [Kept](TObject&, TCanvas&, TRect R, TOwnerDrawState State) {
            DrawTemplateItem(Kept, R, State & odSelected);
        };
    });
}

void MarkCurrentTemplate(TMenuItem& Menu, const std::vector<TProjectTemplate>& Templates, const std::u16string& Folder,
                         const std::u16string& Current)
{
    MarkItems(Menu, Templates, Folder, Current);
}
