/*
 * Turns a text and its format word into pixel positions for glyphs and underlines and, on request,
 * a cell for each UTF-16 unit. LayoutText runs the steps in order: ReadItems lists the characters,
 * BreakLines cuts the list into lines, Elide and Spread fit a line to the width, and a last pass
 * walks a pen over the items. Lines are index ranges that together cover every item once and in
 * order, which keeps CharPos in step with the text. Placed glyphs point at what Face returned;
 * they are not copies.
 */
#include "platform/fontcache/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/fontcache/InTextCodes.h"

namespace {

constexpr char32_t Ellipsis = 0x2026;

double Finite(double Value, double Default)
{
    return std::isfinite(Value) ? Value : Default;
}

bool IsSpace(char32_t Code)
{
    return Code == ' ' || Code == '\t' || Code == 0xA0;
}

// Characters that draw nothing get an item too, so later steps can account for every unit of the
// text. A null text leaves no items.
void ReadItems(TFontFace& Face, const TQFTextParams& P, double XSpacing, bool OneLine, std::vector<TLayoutItem>& Items)
{
    Items.clear();
    if (!P.s)
        return;
    TInlineStyle Style;
    int32_t CodeOpacity = 255;
    bool UnderlineNext = false;
    for (int32_t I = 0; P.s[I];) {
        TLayoutItem Item;
        Item.Index = I;
        char32_t C = P.s[I];
        // Joins a surrogate pair: D83D DE00 becomes 1F600 with two units. Looking one unit ahead
        // at worst meets the terminating zero, and a lone half goes on as a character of its own.
        if (C >= 0xD800 && C < 0xDC00 && P.s[I + 1] >= 0xDC00 && P.s[I + 1] < 0xE000) {
            C = 0x10000 + ((C - 0xD800) << 10) + (P.s[I + 1] - 0xDC00);
            Item.Units = 2;
        }
        I += Item.Units;
        Item.Code = C;
        switch (InTextCodeClass(C)) {
        case 1: Style = InlineStyleOf(C); Item.Kind = TLayoutItemKind::Silent; break;
        case 2: CodeOpacity = int32_t(C - OpacityCodeFirst); Item.Kind = TLayoutItemKind::Silent; break;
        default:
            if (C == '\r' || C == '\n')
                Item.Kind = OneLine ? TLayoutItemKind::Silent : TLayoutItemKind::Break;
            else if (C == '&' && !(P.Format & tfNoAccelerator) && !UnderlineNext && P.s[I]) {
                // "&x" underlines x; "&&" is one "&".
                Item.Kind = TLayoutItemKind::Silent;
                // The continue skips the reset below, so the flag reaches the next character. In
                // "&&" the second one finds it set, is drawn and gets no accelerator underline; an
                // & that ends the text is drawn as itself.
                UnderlineNext = true;
                Items.push_back(Item);
                continue;
            }
        }
        if (Item.Kind == TLayoutItemKind::Glyph) {
            Item.Underline = (UnderlineNext && C != '&') || Style.Underline;
            Item.Color = Style.OwnColor && !(P.Format & tfAllInColor) ? Style.Color : P.Color;
            // The two opacities multiply: 128 from a code and 128 from a dim style give 64.
            Item.Opacity = CodeOpacity * Style.Opacity / 255;
            Item.Glyph = &Face.Glyph(C);
            Item.Width = Item.Glyph->Advance + XSpacing;
        }
        UnderlineNext = false;
        // A CR LF pair is one break.
        if (C == '\n' && !Items.empty() && Items.back().Code == '\r' && Items.back().Kind == TLayoutItemKind::Break)
            Item.Kind = TLayoutItemKind::Silent;
        Items.push_back(Item);
    }
}

// Spaces at the end are taken off again, so a range of nothing but spaces has width 0. Silent and
// elided items do not count.
double VisibleWidth(const std::vector<TLayoutItem>& Items, size_t First, size_t End)
{
    double Width = 0, Trailing = 0;
    for (size_t I = First; I < End; ++I) {
        if (Items[I].Elided || Items[I].Kind != TLayoutItemKind::Glyph)
            continue;
        Width += Items[I].Width;
        Trailing = IsSpace(Items[I].Code) ? Trailing + Items[I].Width : 0;
    }
    return Width - Trailing;
}

// Makes at least one line, even from no items, and a text ending in a break gets an empty last
// line. A character wider than MaxWidth is still placed, because a line wraps only once it holds
// something visible.
void BreakLines(const std::vector<TLayoutItem>& Items, uint32_t Format, double MaxWidth, bool OneLine,
                std::vector<TLayoutLine>& Lines)
{
    const bool Wrap = !OneLine && (Format & (tfWrapAnywhere | tfWrapWords)) && MaxWidth > 0;
    Lines.clear();
    TLayoutLine Line;
    double Width = 0;
    size_t AfterSpace = 0; // first item after the line's last space, 0 when none
    for (size_t I = 0; I < Items.size(); ++I) {
        const TLayoutItem& Item = Items[I];
        if (Item.Kind == TLayoutItemKind::Break) {
            Line.End = I + 1;
            Lines.push_back(Line);
            Line = TLayoutLine{I + 1, I + 1};
            Width = 0;
            AfterSpace = 0;
            continue;
        }
        if (Item.Kind != TLayoutItemKind::Glyph)
            continue;
        // Spaces may hang past the edge; anything else that does not fit starts a new line.
        if (Wrap && !IsSpace(Item.Code) && Width + Item.Width > MaxWidth + 1e-9 &&
            VisibleWidth(Items, Line.First, I) > 0) {
            // With widths of 10 and MaxWidth 50, "ab cdef" overflows at e: word wrapping breaks
            // before c and carries "cd" over as Width 20. Without a space on the line the break
            // falls at the character itself.
            const size_t BreakAt = (Format & tfWrapWords) && AfterSpace > Line.First ? AfterSpace : I;
            Line.End = BreakAt;
            Line.EndsParagraph = false;
            Lines.push_back(Line);
            Line = TLayoutLine{BreakAt, BreakAt};
            Width = 0;
            for (size_t J = BreakAt; J < I; ++J)
                Width += Items[J].Kind == TLayoutItemKind::Glyph ? Items[J].Width : 0;
            AfterSpace = 0;
        }
        Width += Item.Width;
        if (IsSpace(Item.Code))
            AfterSpace = I + 1;
    }
    Line.End = Items.size();
    Lines.push_back(Line);
}

// Hides characters of a line too wide for MaxWidth and marks where the ellipsis goes.
void Elide(std::vector<TLayoutItem>& Items, TLayoutLine& Line, uint32_t Format, double MaxWidth, double EllipsisWidth)
{
    std::vector<size_t> Visible;
    for (size_t I = Line.First; I < Line.End; ++I)
        if (Items[I].Kind == TLayoutItemKind::Glyph)
            Visible.push_back(I);
    // For ten letters of 10 in a width of 50 with an ellipsis of 10, Room is 40: the end form
    // keeps the first four, the start form the last four, the middle form two at each side. When
    // Room is negative, letters of positive width are all hidden.
    const double Room = MaxWidth - EllipsisWidth;
    double Kept = 0;
    size_t Head = 0, Tail = Visible.size(); // Visible[0, Head) and [Tail, end) stay
    const bool FromStart = (Format & tfStartEllipsis) == tfStartEllipsis;
    const bool Middle = !FromStart && (Format & tfMiddleEllipsis);
    bool TakeHead = !FromStart;
    while (Head < Tail) {
        const size_t Next = TakeHead ? Visible[Head] : Visible[Tail - 1];
        if (Kept + Items[Next].Width > Room)
            break;
        Kept += Items[Next].Width;
        TakeHead ? ++Head : --Tail;
        if (Middle)
            TakeHead = !TakeHead;
    }
    for (size_t K = Head; K < Tail; ++K)
        Items[Visible[K]].Elided = true;
    if (Head < Tail) {
        Line.EllipsisColor = Items[Visible[Head]].Color;
        Line.EllipsisOpacity = Items[Visible[Head]].Opacity;
    }
    // With nothing kept at the tail the ellipsis belongs after the last item, which Line.End
    // stands for; the pen loop in LayoutText takes one more step to reach it.
    Line.EllipsisBefore = int64_t(Tail < Visible.size() ? Visible[Tail] : Line.End);
}

// Nothing is added from the last non-space character on, so five letters have four gaps. Spaces
// share all that is missing, letters get at most MaxGap each: 30 missing gives two spaces 15 each
// or four letter gaps 7.5 each, while 60 missing stops those letter gaps at a MaxGap of 8. A line
// without spaces falls back to letters.
void Spread(const std::vector<TLayoutItem>& Items, TLayoutLine& Line, double MaxWidth, double MaxGap, bool SpacesOnly)
{
    const double Missing = MaxWidth - Line.Width;
    if (Missing <= 0)
        return;
    int32_t Spaces = 0, Glyphs = 0;
    size_t LastVisible = Line.First;
    for (size_t I = Line.First; I < Line.End; ++I)
        if (Items[I].Kind == TLayoutItemKind::Glyph && !IsSpace(Items[I].Code))
            LastVisible = I;
    for (size_t I = Line.First; I < LastVisible; ++I)
        if (Items[I].Kind == TLayoutItemKind::Glyph && !Items[I].Elided) {
            ++Glyphs;
            Spaces += IsSpace(Items[I].Code);
        }
    Line.GapEnd = LastVisible;
    Line.GapsAreSpaces = SpacesOnly && Spaces > 0;
    Line.Gaps = Line.GapsAreSpaces ? Spaces : Glyphs;
    if (Line.Gaps > 0)
        Line.ExtraPerGap = std::min(Missing / Line.Gaps, Line.GapsAreSpaces ? Missing : MaxGap);
}

} // namespace

// A value that is not finite becomes 0. 2.5 gives 3 and -2.5 gives -2.
int32_t ToPixel(double Value)
{
    // Halves round up, never to even: callers pass positions relative to their clip corner, and
    // a text must land on the same pixels wherever that corner lies.
    return int32_t(std::floor(std::clamp(Finite(Value, 0), -1073741824.0, 1073741824.0) + 0.5));
}

void LayoutText(TFontFace& Face, const TQFTextParams& P, TTextLayout& Layout)
{
    const TQuickFontMetrics& M = Face.Metrics();
    const uint32_t Format = P.Format;
    const bool OneLine = Format & tfVertMask;
    const double MaxX = Finite(P.MaxXSpacing, 8);
    const double XSpacing = std::min(Finite(P.XSpacing, 0), MaxX);
    // Zero, negative and non-finite line spacing all become 1, so lines cannot collapse or stack
    // upwards.
    const double YSpacing = Finite(P.YSpacing, 1) > 0 ? Finite(P.YSpacing, 1) : 1;
    const double LineAdvance = M.AdvanceY * YSpacing;
    const double Left = Finite(P.Left, 0), Right = Finite(P.Right, 0);
    const double Top = Finite(P.Top, 0), Bottom = Finite(P.Bottom, 0);
    const double MaxWidth = Right - Left;

    std::vector<TLayoutItem>& Items = Layout.Items;
    std::vector<TLayoutLine>& Lines = Layout.Lines;
    ReadItems(Face, P, XSpacing, OneLine, Items);
    BreakLines(Items, Format, MaxWidth, OneLine, Lines);
    const TGlyph& EllipsisGlyph = Face.Glyph(Ellipsis);
    const double EllipsisWidth = EllipsisGlyph.Advance + XSpacing;
    for (TLayoutLine& Line : Lines) {
        Line.Width = VisibleWidth(Items, Line.First, Line.End);
        if ((Format & (tfEndEllipsis | tfMiddleEllipsis)) && MaxWidth > 0 && Line.Width > MaxWidth + 1e-9) {
            Elide(Items, Line, Format, MaxWidth, EllipsisWidth);
            Line.Width = VisibleWidth(Items, Line.First, Line.End) + EllipsisWidth;
        }
        // Justifying leaves the last line of a paragraph alone, and filling by letters works on
        // one-line texts only.
        if ((Format & tfJustify) == tfJustify ? !Line.EndsParagraph : (OneLine && (Format & tfFillWidth)))
            Spread(Items, Line, MaxWidth, MaxX, (Format & tfJustify) == tfJustify);
    }

    const double TextHeight = double(Lines.size()) * LineAdvance;
    const double Middle = (Top + Bottom) / 2;
    double LinesTop = Top;
    switch (Format & tfVertMask) {
    case 0: case 8: break;
    case 16: LinesTop = Bottom - TextHeight; break;
    // Puts the baseline half a capital below the middle: Middle 20, CapHeight 10 and Baseline 14
    // give LinesTop 11, so the baseline is at 25 and capitals reach from 15 to 25.
    case 32: LinesTop = Middle + M.CapHeight / 2 - M.Baseline; break; // capitals centred
    case 40: LinesTop = Middle + M.XHeight / 2 - M.Baseline; break;   // lower case centred
    default: LinesTop = Middle - TextHeight / 2; break;
    }

    Layout.Glyphs.clear();
    Layout.Underlines.clear();
    Layout.CharPos.clear();
    const bool Cells = Format & tfCharPos;
    if (Cells)
        Layout.CharPos.reserve(Items.empty() ? 1 : size_t(Items.back().Index + Items.back().Units) + 1);
    double BoxLeft = INFINITY, BoxRight = -INFINITY, Pen = Left;
    for (size_t L = 0; L < Lines.size(); ++L) {
        const TLayoutLine& Line = Lines[L];
        const double Spread = Line.ExtraPerGap * Line.Gaps;
        const double Width = Line.Width + Spread;
        const int32_t Align = Format & tfHorzMask;
        // Width leaves trailing spaces out but includes the spread, so hanging spaces do not shift
        // right-aligned or centred text.
        Pen = Align == 0 ? Left : Align == 1 ? Right - Width : (Left + Right - Width) / 2;
        BoxLeft = std::min(BoxLeft, Pen);
        BoxRight = std::max(BoxRight, Pen + Width);
        const double LineTop = LinesTop + double(L) * LineAdvance;
        const int32_t Baseline = ToPixel(LineTop) + M.Baseline;
        // Runs up to and including Line.End for an ellipsis after the last item; the break below
        // comes before Items[I] is read, since that index may be past the end.
        for (size_t I = Line.First; I <= Line.End; ++I) {
            if (int64_t(I) == Line.EllipsisBefore) {
                Layout.Glyphs.push_back({&EllipsisGlyph, ToPixel(Pen), Baseline, Line.EllipsisColor, Line.EllipsisOpacity});
                Pen += EllipsisWidth;
            }
            if (I == Line.End)
                break;
            const TLayoutItem& Item = Items[I];
            double Cell = 0;
            if (Item.Kind == TLayoutItemKind::Glyph && !Item.Elided) {
                Cell = Item.Width;
                // The extra space goes behind the glyph and widens its cell, but its underline
                // keeps to Item.Width.
                if (Line.Gaps > 0 && I < Line.GapEnd && (!Line.GapsAreSpaces || IsSpace(Item.Code)))
                    Cell += Line.ExtraPerGap;
                if (!IsSpace(Item.Code))
                    Layout.Glyphs.push_back({Item.Glyph, ToPixel(Pen), Baseline, Item.Color, Item.Opacity});
                if (Item.Underline)
                    Layout.Underlines.push_back({ToPixel(Pen), ToPixel(Pen + Item.Width), Baseline, Item.Color, Item.Opacity});
            }
            // The second unit of a surrogate pair gets an empty cell at the right edge; silent and
            // elided items get empty cells at the pen.
            for (int32_t U = 0; Cells && U < Item.Units; ++U)
                Layout.CharPos.push_back({float(U == 0 ? Pen : Pen + Cell), float(Pen + Cell), float(LineTop)});
            Pen += Cell;
        }
    }
    if (Cells)
        Layout.CharPos.push_back({float(Pen), float(Pen), float(LinesTop + TextHeight)});
    Layout.Left = BoxLeft;
    Layout.Right = BoxRight;
    Layout.Top = LinesTop;
    Layout.Bottom = LinesTop + TextHeight;
}
