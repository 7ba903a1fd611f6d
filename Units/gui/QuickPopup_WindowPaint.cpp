/*
 * Draws the menu into the bitmap its canvas holds: frame, background, column bars and the rows
 * that meet the clip, or during a click flash just the saved picture of one row. Paint lends that
 * bitmap to the other methods through DIB, and PaintItem leaves the current item and its two
 * colours in members that the content, mark and arrow drawing read. Those helpers therefore work
 * only below PaintItem, with DIB set. The animation steps are read here and turned into offsets,
 * weights and fades; the clock's ticks change them.
 */
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickPopup_Window.h"

namespace {

// Text formats: 0x18 middle, 1 right, 2 centred, 0x40 end ellipsis, 0xC0 start ellipsis,
// 0x8000 "&" as plain text.
constexpr uint32_t MenuTextFormat = 0x18;
constexpr uint32_t MenuRightFormat = 0x8019;
constexpr uint32_t MenuCentredFormat = 0x1A;
constexpr uint32_t MenuPlainAmpersand = 0x8000;
constexpr uint32_t MenuStartEllipsis = 0xC0;
// This bit is also part of MenuStartEllipsis, so when a caption asks for both, 0xC0 | 0x40 is
// still 0xC0 and the start ellipsis wins.
constexpr uint32_t MenuEndEllipsis = 0x40;

// Mark letters of the glyph font: "a" + mark.
constexpr int32_t MarkArrow = 0, MarkCheck = 1, MarkBox = 2, MarkDrag = 3, MarkRadio = 9, MarkRadioDot = 11;
constexpr int32_t FaintMarkAlpha = 72;

// The horizontal edges stay fractional so that sliding text can move by less than a pixel; the
// vertical ones are whole.
TRectA<double> MenuTextRect(double L, int32_t T, double R, int32_t B) { return {L, double(T), R, double(B)}; }

bool MenuRectsMeet(const TRect& A, const TRect& B) { return !IsEmpty(Intersection(A, B)); }

} // namespace

void TQuickPopupMenuWindow::Paint()
{
    TDIB* Target = QuickCanvas().FDIB;
    if (!Target)
        return;
    const TPaintingScope Painting(*this);
    DIB = Target;
    if (AnimDIB) {
        // The window's region has been cut to AnimR by then, so nothing else needs painting.
        AnimDIB->DrawPart(*DIB, AnimR.Left, AnimR.Top, AnimDIB->GetRect());
    } else {
        const TQuickMenuProp& P = Prop;
        const int32_t Frame = P.BorderFrameSize;
        const TRect Client{0, 0, ClientWidth(), ClientHeight()};
        DIB->DrawRoundedRect_A(Client, 0, Frame, OpaqueFromTColor(P.BorderColor), 256, false, false, false, false);
        TRect Inner{Frame, Frame, Client.Right - Frame, Client.Bottom - Frame};
        // Inner already ends one frame above the client edge. With a client height of 100, a frame
        // of 1 and a bar of 10 it now ends at 99 - 9 = 90, just where the bar begins.
        if (ScrollBar->Control().Visible())
            Inner.Bottom -= ScrollBarHeight() - 1;
        TRect Saved;
        DIB->SaveClipR(Saved);
        if (DIB->MergeClipR(Inner, 1)) {
            DIB->FillRect(Inner, OpaqueFromTColor(P.BackColor), 256);
            const TRect Clip = DIB->ClipR();
            // X follows the left edge of the current column's rows, moved left by the scroll
            // offset.
            int32_t X = P.Border.Left + Frame - XOfs, Column = 0;
            for (int32_t I = 0; I < int32_t(ItemInfos.size()); ++I) {
                if (!ParentItem->Items(I)->Visible())
                    continue;
                const TMenuInfo& Info = ItemInfos[size_t(I)];
                // X advances by one column at a change, so the visible items have to come in
                // column order with no column left out.
                if (Info.Column != Column) {
                    const TColumnInfo& Before = Columns[size_t(Column)];
                    X += Before.Width;
                    // The bar fills what the two neighbouring borders leave of the gap: with
                    // SepWidth 9 and borders of 4 it runs from X + 4 to X + 5, one pixel wide. It
                    // spans the height of the clip, not that of the rows.
                    DIB->FillRect({X + P.Border.Right, Clip.Top, X + Before.SepWidth - P.Border.Left, Clip.Bottom},
                                  OpaqueFromTColor(P.BorderColor), 256);
                    X += Before.SepWidth;
                    Column = Info.Column;
                    // Further columns lie still more to the right, so none of them can show.
                    if (X > Clip.Right)
                        break;
                }
                if (const TRect R = ItemRowRect(I); MenuRectsMeet(R, Clip))
                    PaintItem(I, R);
            }
        }
        DIB->RestoreClipR(Saved, 1);
    }
    DIB = nullptr;
}

// Paints one row whose rectangle R is in the coordinates DIB has been set up for. Paint uses it
// for the window and PaintItemPicture for the flash picture, so it must not count on the window's
// frame or clip. The colours are settled in steps where a later one overrides an earlier one:
// selected, then disabled, then labelled separator.
void TQuickPopupMenuWindow::PaintItem(int32_t Index, const TRect& R)
{
    TMenuItem& Item = *ParentItem->Items(Index);
    const TMenuInfo& Info = ItemInfos[size_t(Index)];
    const TQuickMenuProp& P = Prop;
    CurItem = &Item;
    CurItemIndex = Index;
    CurTextColor = P.TextColor;
    CurBackColor = P.BackColor;
    // A selected row that is not selectable keeps the normal colours.
    if (&Item == SelectedItem && Info.Selectable) {
        CurTextColor = P.SelTextColor;
        CurBackColor = P.SelBackColor;
        // The selection brightens from 176/256 to full as it settles.
        if (FancyAnimationsLevel > 2)
            CurBackColor = TColor(MixColors(uint32_t(P.SelBackColor), uint32_t(P.BackColor),
                                            int32_t(Round(Info.SelAnimStep * 80 / (1.75 * P.Scale()))) + 176));
    }
    // After the selection, so a disabled item shows its disabled text colour even while selected,
    // on the selection's background.
    if (!Item.Enabled)
        CurTextColor = P.DisTextColor;
    if (Info.SeparatorKind == skLabelled) {
        CurTextColor = P.LSepTextColor;
        CurBackColor = P.LSepBackColor;
    }
    // The plain background has been filled already by whoever called.
    if (CurBackColor != P.BackColor)
        DIB->FillRect(R, OpaqueFromTColor(CurBackColor), 256);

    TRect C = R;
    // C is the part between gutter and arrow column, for the caption; R stays the whole row.
    C.Left += HasGutter ? P.GutterWidth : P.NoGutterWidth;
    C.Right -= HasSubMenus ? P.SubArrowWidth : P.NoSubArrowWidth;
    PaintItemContent(Item, Info, C, R);
    if (HasGutter)
        PaintGutterMark(Item, Info, R, C.Left);
    // The arrow goes out and back: at scale 1 the left edge lies 3 pixels before C.Right for step
    // 1, 0 for step 0.5 and 3 again for step 0. Being centred, the arrow itself moves by half of
    // that.
    if (HasSubMenus && Item.Count() > 0)
        PaintMark(MarkArrow, MenuTextRect(C.Right - std::abs(6 * Info.ArrowAnimStep - 3) * P.Scale(), R.Top, R.Right, R.Bottom),
                  256);
}

// The mark's number selects the letter, so 1 draws "b". The colour is the one PaintItem settled
// for the row.
void TQuickPopupMenuWindow::PaintMark(int32_t Mark, const TRectA<double>& R, int32_t Alpha)
{
    TRectA<double> At = R;
    DIB->DrawText(Prop.FontT[4], std::u16string(1, char16_t(u'a' + Mark)), At, MenuCentredFormat,
                  OpaqueFromTColor(CurTextColor), Alpha);
}

void TQuickPopupMenuWindow::PaintGutterMark(TMenuItem& Item, const TMenuInfo& Info, const TRect& R, int32_t Left)
{
    // ImageIndex holds two numbers: the low half is the gutter mark, the high half the glyph
    // PaintItemContent draws. All bits set in a half means none, so -1 gives neither. Marks above
    // 11 are drawn as 11.
    const uint32_t Low = uint32_t(Item.ImageIndex) & 0xFFFF;
    int32_t Mark = Low == 0xFFFF ? -1 : int32_t(std::min(Low, 11u));
    if (Info.Flags & qmfDraggable)
        Mark = MarkDrag;
    // Last, so a check or radio state replaces both the item's own mark and the drag mark.
    if (Item.Checked() || Item.AutoCheck)
        Mark = Item.RadioItem() ? MarkRadio : MarkCheck;
    if (Mark < 0)
        return;
    // The marks slide in from the left while the window opens.
    const double Shift = std::sqrt(StartAnimStep) * 1.5 * Prop.Scale();
    // Both edges move together, so the mark keeps its centring while it slides.
    const TRectA<double> At = MenuTextRect(R.Left - 1 - Shift, R.Top, Left - Shift, R.Bottom);
    // An empty box, an unchecked check and every radio circle are faint, and gone when disabled.
    const bool Faint = ((Mark == MarkCheck || Mark == MarkBox) && !Item.Checked()) || Mark == MarkRadio;
    // An unchecked check is drawn as the empty box rather than as a pale tick.
    if (!Faint)
        PaintMark(Mark, At, 256);
    else if (Item.Enabled)
        PaintMark(Mark == MarkCheck ? MarkBox : Mark, At, FaintMarkAlpha);
    // The dot goes on top of the faint circle. A disabled checked item has no circle but still
    // shows its dot.
    if (Mark == MarkRadio && Item.Checked())
        PaintMark(MarkRadioDot, At, 256);
}

void TQuickPopupMenuWindow::PaintItemContent(TMenuItem& Item, const TMenuInfo& Info, const TRect& C, const TRect& R)
{
    // The item's own drawing replaces the caption, icon and shortcut; PaintItem still adds the
    // gutter mark and the arrow afterwards.
    if (Item.OnAdvancedDrawItem || Item.OnDrawItem) {
        const TOwnerDrawState State = (&Item == SelectedItem ? odSelected : 0) | (Item.Enabled ? 0 : odDisabled) |
                                      (Item.Default ? odDefault : 0);
        Item.DrawOwnerDrawn(*Canvas(), C, State);
        return;
    }
    const TQuickMenuProp& P = Prop;
    const uint32_t Color = OpaqueFromTColor(CurTextColor);
    TRect Saved;
    DIB->SaveClipR(Saved);
    // The clip is the whole row and not C, so a sliding caption may reach into the gutter but not
    // into the neighbouring rows.
    if (!DIB->MergeClipR(R, 1)) {
        DIB->RestoreClipR(Saved, 1);
        return;
    }
    if (Info.SeparatorKind == skPlain) {
        DIB->FillRect({R.Left, R.Top + P.SepVSpacing, R.Right, R.Top + P.SepVSpacing + P.SepHeight},
                      OpaqueFromTColor(P.LSepBackColor), 256);
    } else if (Info.SeparatorKind == skLabelled) {
        // A negative indent lines the label up with the content of ordinary rows; otherwise it
        // counts from the row's left edge.
        const int32_t X = P.LSepIndent >= 0 ? R.Left + P.LSepIndent : C.Left + P.HSpacing;
        const uint32_t Format = (Info.Flags & qmfStartEllipsis ? MenuStartEllipsis | MenuTextFormat : MenuTextFormat) |
                                (Info.Flags & qmfEndEllipsis ? MenuEndEllipsis : 0);
        TRectA<double> At = MenuTextRect(X, R.Top, C.Right, R.Bottom);
        // The caption's first character is not shown. The caption must have one, as substr(1)
        // throws on an empty string.
        DIB->DrawText(Prop.FontT[2], Item.Caption.substr(1), At, Format, Color, 272);
    } else {
        // Rows further down arrive later while the window opens.
        const double Depth = 4.0 * C.Bottom / std::max(double(Height()), 256.0 * P.Scale());
        // For a height of 1000 at scale 1, a row ending at 500 has Depth 2 and E = 1.6 *
        // StartAnimStep: it is invisible down to a step of 0.625, and at 0.5 E is 0.8 and the fade
        // 0.04. The last row, with Depth 4, stays invisible down to about 0.156.
        const double E = std::clamp(StartAnimStep * 0.4 * Depth * Depth, 0.0, 1.0);
        // Two movements in one: the selection pushes the caption right, the opening holds it up to
        // 5 scaled pixels to the left.
        const double Shift = Info.SelAnimStep - std::sqrt(E) * 5 * P.Scale();
        const double Fade = (1 - E) * (1 - E);
        double X = C.Left + P.HSpacing;
        if (const uint32_t Icon = uint32_t(Item.ImageIndex) >> 16; Icon != 0xFFFF) {
            TRectA<double> At = MenuTextRect(X - P.ImageSpacing + Shift, C.Top, X + P.ImageWidth + Shift, C.Bottom);
            DIB->DrawText(Prop.FontT[4], std::u16string(1, char16_t(Icon)), At, MenuPlainAmpersand | MenuCentredFormat,
                          Color, int32_t(Round(Fade * 226)));
        }
        // Also without an icon, so that all captions start at the same place.
        X += P.ImageWidth;
        const uint32_t Plain = (Info.Flags & qmfNormalCaption) ? MenuPlainAmpersand : 0;
        TRectA<double> At = MenuTextRect(X + Shift, C.Top, C.Right + Shift, C.Bottom);
        DIB->DrawText(Prop.FontT[Item.Default ? 1 : 0], Item.Caption, At, Plain | MenuTextFormat, Color,
                      int32_t(Round(Fade * 272)));
        if (const std::u16string ShortCut = ShortCutToText(Item.ShortCut); !ShortCut.empty()) {
            // The right edge takes no Shift, so the right-aligned shortcut stands still while the
            // caption moves.
            TRectA<double> Right = MenuTextRect(X + Shift, C.Top, C.Right - P.HSpacing, C.Bottom);
            DIB->DrawText(Prop.FontT[3], ShortCut, Right, MenuRightFormat, Color, 188);
        }
    }
    DIB->RestoreClipR(Saved, 1);
}
