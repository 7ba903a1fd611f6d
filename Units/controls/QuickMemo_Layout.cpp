// The memo's text turned into pixels and back: the format word, the line height, the layout
// into character cells with its scroll ranges and paint bands, hit testing, the optimal size,
// painting, the blinking caret with the system caret that input methods follow, zoom by
// wheel, menu and pinch, touch panning and keeping the caret in view.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/Rounding.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/win/Caret.h"
#include "platform/win/Messages.h"

namespace {

// 2 to the 29th less 1: wide enough to stand for no limit, yet margins and scroll positions can be
// added without overflowing 32 bits.
constexpr int32_t UnlimitedExtent = 536870911;
// Added to the format word when GetTextCharPos measures; Paint passes the word without it.
constexpr uint32_t PositionsOnly = 0x100000;
constexpr uint32_t SingleLineBits = 0x38;
constexpr uint32_t WrapBits = 0x400 | 0x800;
// ZoomAt reads an amount from here on as a height, not a step: 10024 means height 24.
constexpr int32_t AbsoluteZoom = 10000;
constexpr int32_t TextOpacity = 272;
constexpr TSegWeight SoftEdges = 2;

// 2.7 becomes Round(2.2) = 2 and -0.3 becomes Round(-0.8) = -1. RoundUp mirrors it: 2.3 becomes
// Round(2.8) = 3.
int32_t RoundDown(double X) { return int32_t(Round(X - 0.49999999999999994)); }
int32_t RoundUp(double X) { return int32_t(Round(X + 0.49999999999999994)); }
int32_t RoundI(double X) { return int32_t(Round(X)); }

// Each kind of code is a block of 256 characters, from First to First + 0xFF.
bool IsInTextCode(char16_t C, char16_t First) { return C >= First && C <= char16_t(First + 0xFF); }

} // namespace

int32_t TQuickCustomMemo::DisplayPixelSize() const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    return M ? M->PixelSizeRI : 1;
}

// FocusGained and FocusLost both build the callback here, so connecting and disconnecting name the
// same function and object.
TObjProc TQuickCustomMemo::CaretProc()
{
    return {[](void* Self) { static_cast<TQuickCustomMemo*>(Self)->CaretBlinkTick(); }, this};
}

// Builds the format word that layout and painting share. It must run again after a change of
// alignment, options or mode in force. A left-aligned, word-wrapped memo in qmFull gets 0x8000 |
// 0x800 | 0x4000000 = 0x4008800.
void TQuickCustomMemo::UpdateDrawFlags()
{
    uint32_t F = 0x8000;
    if (FAlignment == taRightJustify)
        F |= 0x1;
    else if (FAlignment == taCenter)
        F |= 0x2;
    // Single line overrides both kinds of wrapping, and wrapping by words overrides wrapping by
    // characters.
    if (FOptions & qmSingleLine) {
        F |= 0x18;
    } else if (FOptions & (qmWordBreak | qmCharBreak)) {
        F |= (FOptions & qmWordBreak) ? 0x800 : 0x400;
        // Lines are filled to the width only while the text is not being edited.
        if ((FOptions & qmFillWidth) && FCurAccessMode != qmFull)
            F |= 0x6000;
    }
    if (FCurAccessMode == qmFull)
        F |= 0x4000000;
    FDrawFlags = F;
    UpdateLineHeight();
    UpdateVisual();
    ScrollToCaret();
}

void TQuickCustomMemo::UpdateLineHeight()
{
    FLineHeight = std::max(1, int32_t(QuickFont().GetAdvanceY()));
    // One twentieth of the font's line, but at least one display pixel: a line of 40 gives a caret
    // 2 wide. It is taken before a single-line field replaces the line height.
    FCaretW = std::max(float(FLineHeight) / 20.0f, float(DisplayPixelSize()));
    // A single line fills the client height between the margins, so caret and selection do too:
    // height 21 with margins of 1 gives 19. The client rectangle needs a window handle.
    if ((FOptions & qmSingleLine) && HandleAllocated())
        FLineHeight = GetClientRect().Bottom - GetClientRect().Top - 2 * MarginY();
}

void TQuickCustomMemo::UpdateFontYOffset()
{
    TQuickFont& F = QuickFont();
    const double U = F.GetAdvanceY_Unscaled();
    double A = 0;
    bool ToDo = false;
    if (F.FYSpacing != 1.0) {
        // Half the extra line spacing goes above the text. With an unscaled advance of 16 and a
        // scaled one of 20 the shift is 2; a real height of 18 then takes 1 off under
        // qmAutoYOffset.
        A = (F.GetAdvanceY() - U) * 0.5;
        ToDo = true;
    }
    if ((FOptions & qmAutoYOffset) && !(FOptions & qmSingleLine)) {
        A -= (F.GetRealHeight() - U) * 0.5;
        ToDo = true;
    }
    // If neither case applies, the font keeps the offset it has.
    if (ToDo)
        F.FYOffset = RoundDown(A);
}

// Lays out the whole display text and refreshes all that depends on it: character cells, scroll
// ranges, paint bands and caret. Without a window handle nothing changes, and GetCharPos and
// CharIndexAt answer from the last layout or their defaults.
void TQuickCustomMemo::Reflow()
{
    if (!HandleAllocated())
        return;
    const TRect R = GetClientRect();
    const std::u16string S = GetDisplayText(false);
    FTextR = {R.Left + MarginX(), R.Top + MarginY(), R.Right - MarginX(), UnlimitedExtent};
    // Keeps a usable wrapping width when the window is very narrow.
    FTextR.Right = std::max(FTextR.Right, FTextR.Left + ScrollerThickness() + 32);
    const bool Wrapping = FDrawFlags & WrapBits;
    if ((FOptions & qmSingleLine) || !Wrapping) {
        FTextR.Right = UnlimitedExtent;
        FTextR.Bottom = R.Bottom - MarginY();
    }
    TRectA<double> Used{};
    int32_t H = 0;
    // Wrapping text is first laid out at full width. If it is higher than the client area, a
    // second pass lays it out again, narrower by the scroller.
    for (int32_t Pass = 0, Passes = Wrapping ? 2 : 1; Pass < Passes; ++Pass) {
        // GetTextCharPos changes this rectangle, so each pass starts it afresh.
        Used = {double(FTextR.Left), double(FTextR.Top), double(FTextR.Right), double(FTextR.Bottom)};
        QuickFont().GetTextCharPos(S, FCharPosT, Used, FDrawFlags | PositionsOnly);
        // There is one entry more than there are characters. The display text always ends in a CR,
        // so the last entry's y lies below the last line and gives the text's height.
        H = RoundI(FCharPosT.back().y);
        if (FCurAccessMode != qmFull)
            H = std::min(H, RoundI(Used.Bottom));
        H += MarginY();
        if (Pass == 0 && Passes == 2) {
            if (H <= R.Bottom - R.Top)
                break;
            // Room for the vertical scroller the text will need.
            FTextR.Right -= ScrollerThickness();
        }
    }
    // -1 means no scrolling in that direction: sideways for wrapped text, up and down for a single
    // line.
    SetHMax(Wrapping ? -1 : RoundUp(Used.Right) + MarginX());
    SetVMax((FOptions & qmSingleLine) ? -1 : H);

    FBlockCache.clear();
    if (!(FDrawFlags & SingleLineBits)) {
        // A band is about four lines high, and Paint starts from a band instead of from the
        // beginning of the text.
        FBlockCacheH = std::max(4, 4 * FLineHeight);
        const int32_t Slots = std::max(1, RoundI(FCharPosT.back().y / FBlockCacheH));
        FBlockCache.reserve(size_t(Slots));
        char16_t Code1 = 0, Code2 = 0;
        for (size_t i = 0; i < S.size() && int32_t(FBlockCache.size()) < Slots; ++i) {
            // Rounding makes a band begin with the first line past the middle between two
            // multiples of the height. With lines of 20 from y 1 and bands of 80, the line at 41
            // gives 0.51 and opens band 1.
            const int32_t m = RoundI(FCharPosT[i].y / FBlockCacheH);
            // A loop, because one tall line may pass several bands; each of them then starts at
            // the same character.
            while (int32_t(FBlockCache.size()) <= std::min(Slots - 1, m)) {
                TBlockCache B;
                B.Top = RoundI(FCharPosT[i].y) - FTextR.Top;
                B.CharPos = int32_t(i) + 1;
                if (Code1)
                    B.Header += Code1;
                if (Code2)
                    B.Header += Code2;
                FBlockCache.push_back(std::move(B));
            }
            // Recorded after the bands are stored, so a header holds the codes before its first
            // character. A code at that character is in the text itself.
            if (IsInTextCode(S[i], u'\xE400'))
                Code1 = S[i];
            else if (IsInTextCode(S[i], u'\xE500'))
                Code2 = S[i];
        }
    }
    // The cells have moved, so the caret is placed again even though the cursor is the same.
    UpdateCaretFromCursor();
}

// Gives a cell in layout coordinates, before scrolling; callers subtract HPos and VPos themselves.
// Without a layout it gives the top left corner inside the margins.
TQFCharPos TQuickCustomMemo::GetCharPos(int32_t Index) const
{
    const int32_t N = int32_t(FCharPosT.size());
    if (N <= 1)
        return {float(MarginX()), float(MarginX()), float(MarginY())};
    TQFCharPos P;
    if (Index < N - 1) {
        P = FCharPosT[size_t(std::max(Index, 0))];
    } else {
        // An index at or past the extra last entry gives the right edge of the last real
        // character, so the position stays on that character's line.
        P = FCharPosT[size_t(N - 2)];
        P.x1 = P.x2;
    }
    if (FOptions & qmSingleLine)
        P.y = float(MarginY());
    return P;
}

// Takes client coordinates and returns the insertion point nearest to them, from 0 to the text's
// length.
int32_t TQuickCustomMemo::CharIndexAt(float X, float Y) const
{
    if (FCharPosT.empty())
        return 0;
    if (FOptions & qmSingleLine)
        Y = float(FLineHeight / 2 + MarginY());
    const float x = X + float(HPos()), y = Y + float(VPos());
    // Line tops never fall along the text: the last entry at or above the point is its line's.
    const auto Above =
        std::upper_bound(FCharPosT.begin(), FCharPosT.end(), y, [](float v, const TQFCharPos& P) { return v < P.y; });
    if (Above == FCharPosT.begin())
        return 0;
    const int32_t E = int32_t(Above - FCharPosT.begin()) - 1;
    const float T = FCharPosT[size_t(E)].y;
    const int32_t L = int32_t(Text().size());
    // Walks back from the line's end to the first cell whose middle lies left of the point. With
    // cells at 4 to 14 and 14 to 24, x 20 is past the middle 19 and gives 2, while x 15 gives 1.
    // Reaching the line above gives this line's first character.
    for (int32_t J = E; J >= 0; --J) {
        const TQFCharPos& P = FCharPosT[size_t(J)];
        // The limit E keeps a click beyond the line's end on that line, and the clamp leaves out
        // the CR added for display.
        if (x > (P.x1 + P.x2) * 0.5f || P.y < T)
            return std::clamp(std::min(J + 1, E), 0, L);
    }
    return 0;
}

void TQuickCustomMemo::GetOptimalSize(int32_t& W, int32_t& H)
{
    const std::u16string S = GetDisplayText(false);
    // Measures into its own vector, so the memo's current layout and caret stay as they are.
    std::vector<TQFCharPos> Pos;
    TRect R{MarginX(), MarginY(), W - MarginX(), UnlimitedExtent};
    R.Right = std::max(R.Right, R.Left + ScrollerThickness() + 32);
    TRectA<double> Used{double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
    QuickFont().GetTextCharPos(S, Pos, Used, FDrawFlags | PositionsOnly);
    const int32_t MaxW = W, MaxH = H;
    W = RoundUp(Used.Right) + MarginX();
    H = RoundI(Pos.back().y);
    if (FAccessMode != qmFull)
        H = std::min(H, RoundI(Used.Bottom + 2 * QuickFont().FYOffset));
    H += MarginY();
    // Text that is too high gets the full height and room for a scroller, but no more than the
    // largest width: 100 plus a scroller of 16 under a limit of 110 gives 110.
    if (H > MaxH) {
        W = std::min(W + ScrollerThickness(), MaxW);
        H = MaxH;
    }
}

void TQuickCustomMemo::AutoSize(int32_t MinW, int32_t MinH, int32_t MaxW, int32_t MaxH)
{
    int32_t W = MaxW, H = MaxH;
    GetOptimalSize(W, H);
    // The smallest size is applied last, so it wins if it exceeds the largest.
    SetBounds(Left(), Top(), std::max(MinW, W), std::max(MinH, H));
}

// Cuts out the text around the visible part and adds the y of its first line to YOffset. Top and
// Bottom are in scrolled coordinates. Without bands, as in a single-line field, it returns the
// whole text and leaves YOffset alone.
std::u16string TQuickCustomMemo::GetVisibleText(int32_t Top, int32_t Bottom, float& YOffset)
{
    if (FBlockCache.empty())
        return GetDisplayText(true);
    const int32_t Size = int32_t(FCharPosT.size()) - 1; // the display text's length
    const int32_t Last = int32_t(FBlockCache.size()) - 1;
    // Going back one line makes up for the rounding in Reflow, so the chosen band starts at or
    // above Top. With lines of 20, bands of 80 and Top 200, 180 / 80 gives band 2, whose first
    // line is the first at or below 120.
    const int32_t F = std::min(Last, RoundI(double(Top - FLineHeight) / FBlockCacheH));
    int32_t Start = 1;
    std::u16string Header;
    if (F >= 0) {
        YOffset += float(FBlockCache[size_t(F)].Top);
        Start = FBlockCache[size_t(F)].CharPos;
        Header = FBlockCache[size_t(F)].Header;
    }
    // The text ends at a band that starts below Bottom: for Bottom 480, 500 / 80 rounds to 6, plus
    // 1 is band 7, which starts at 520 or lower.
    const int32_t L = std::max(0, RoundI(double(Bottom + FLineHeight) / FBlockCacheH) + 1);
    const int32_t End = L > Last ? Size : FBlockCache[size_t(L)].CharPos;
    // The header brings back the in-text codes set before the cut, so the part is drawn as it
    // would be within the whole.
    return Header + GetDisplayRange(Start - 1, End - 1);
}

// Draws the selection first, the text over it and the caret on top. These are clipped to the inner
// rectangle; the fade comes after the clip is restored.
void TQuickCustomMemo::Paint()
{
    TVectorPanel::Paint();
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TRect Inner = InnerRect();
    TRect SavedClip;
    DIB->SaveClipR(SavedClip);
    const float sx = float(HPos()), sy = float(VPos());
    if (DIB->MergeClipR(Inner, 0)) {
        if (FLines.HasSelection()) {
            // The colour's top byte becomes an opacity up to 256. For 0xFF that is 256 in a
            // focused editable memo, 170 in the other modes and 85 without the focus. The fill
            // colour itself is made opaque, so the opacity is not applied twice.
            int32_t A = int32_t(FSelColor >> 24) + 1;
            if (FCurAccessMode != qmFull)
                A = A * 2 / 3;
            else if (!MemoFocused())
                A = A / 3;
            const uint32_t Fill = FSelColor | 0xFF000000;
            int32_t B1, B2;
            FLines.GetOrderedSelection(B1, B2);
            for (int32_t I = B1; I < B2;) {
                const TQFCharPos P = GetCharPos(I);
                TRectA<float> Band{P.x1, P.y, P.x2, P.y + float(FLineHeight)};
                for (;;) {
                    const TQFCharPos Next = GetCharPos(I + 1);
                    // The next character is on a lower line, so the band ends at the right edge of
                    // this one and reaches down to the next line's top, leaving no gap between
                    // lines.
                    if (Next.y > Band.Top) {
                        Band.Bottom = Next.y;
                        Band.Right = GetCharPos(I).x2;
                        ++I;
                        break;
                    }
                    Band.Right = Next.x1;
                    ++I;
                    if (I >= B2)
                        break;
                }
                Band = {Band.Left - sx, Band.Top - sy, Band.Right - sx, Band.Bottom - sy};
                if (Band.Right > Band.Left)
                    DIB->FillRect_A(Band, Fill, A, SoftEdges);
            }
        }
        float YOffset = 0;
        const TRect Clip = DIB->ClipR();
        const std::u16string Visible = GetVisibleText(Clip.Top + VPos(), Clip.Bottom + VPos(), YOffset);
        // The part starts at its band's line, so the top moves down by YOffset to put it where the
        // full layout has it.
        TRectA<double> R{double(FTextR.Left) - sx, double(FTextR.Top) - sy + YOffset, double(FTextR.Right) - sx,
                         double(FTextR.Bottom) - sy};
        DIB->DrawText(QuickFont(), Visible, R, FDrawFlags, QuickFont().GetDrawColor(), TextOpacity);
        if (FCaretA > 0 && FCaretPos.X != NoCaretPos) {
            const TRectA<float> C{FCaretPos.X - sx, FCaretPos.Y - sy, FCaretPos.X + FCaretW - sx,
                                  FCaretPos.Y + float(FLineHeight) - sy};
            DIB->FillRect_A(C, QuickFont().GetDrawColor(), FCaretA, SoftEdges);
        }
    }
    DIB->RestoreClipR(SavedClip, 0);
    const int32_t M = MarginY();
    if ((FOptions & qmVFadeOut) && M > 0) {
        const uint32_t Back = SwapRB(uint32_t(BackColor()));
        for (int32_t i = 0; i < M; ++i) {
            // Strongest at the outer edge and weaker inwards: a margin of 3 gives 192, 128 and 64.
            // The same row is drawn at the top and mirrored at the bottom.
            const int32_t A = 256 - RoundI((i + 1) * 256.0 / (M + 1));
            DIB->FillRect({Inner.Left, i, Inner.Right, i + 1}, Back, A);
            DIB->FillRect({Inner.Left, Inner.Bottom - 1 - i, Inner.Right, Inner.Bottom - i}, Back, A);
        }
    }
}

void TQuickCustomMemo::ScrollToCaret()
{
    TPointA<float> P;
    if (FCurAccessMode == qmFull) {
        UpdateCaretFromCursor();
        P = FCaretPos;
    } else {
        // Outside qmFull no caret position is kept, so the cursor's cell is used directly.
        const TQFCharPos C = GetCharPos(FLines.Cursor);
        P = {float(RoundI(C.x1)), C.y};
    }
    if (P.X == NoCaretPos)
        return;
    const int32_t X = RoundI(P.X), Y = RoundI(P.Y);
    // The margins and half a line to the right are included, so the caret does not stop right at
    // the edge.
    AutoScrollRect({X - MarginX(), Y - MarginY(), X + FLineHeight / 2 + MarginX(), Y + FLineHeight + MarginY()});
}

void TQuickCustomMemo::UpdateCaretFromCursor()
{
    if (FCurAccessMode != qmFull)
        return;
    const TQFCharPos C = GetCharPos(FLines.Cursor);
    SetCaretPosition(float(RoundI(C.x1)), C.y);
}

void TQuickCustomMemo::PlaceSystemCaret()
{
    SetCaretPos(RoundI(FCaretPos.X) - HPos(), RoundI(FCaretPos.Y) - VPos());
}

// Moves the painted caret and the system caret together. An unchanged position returns at once and
// leaves FCaretHitX alone.
void TQuickCustomMemo::SetCaretPosition(float X, float Y)
{
    if (FCurAccessMode != qmFull || (X == FCaretPos.X && Y == FCaretPos.Y))
        return;
    // Called before and after the move, to repaint both the place the caret leaves and the one it
    // takes.
    InvalidateCaret();
    FCaretPos = {X, Y};
    if (MemoFocused()) {
        if (X == NoCaretPos) {
            HideSystemCaret();
        } else {
            // Input methods follow every move, not only the first showing.
            PlaceSystemCaret();
            if (!FCaretVisible) {
                ShowCaret(Handle());
                FCaretVisible = true;
            }
        }
    }
    FCaretHitX = X;
    InvalidateCaret();
}

void TQuickCustomMemo::InvalidateCaret()
{
    if (FCaretPos.X == NoCaretPos)
        return;
    // The edges are rounded outwards so the soft sides are repainted too: a caret from 10.3 to
    // 11.3 repaints pixels 10 to 12.
    const int32_t L = RoundI(FCaretPos.X - 0.4999999701976776) - HPos();
    const int32_t R = RoundI(FCaretPos.X + FCaretW + 0.4999999701976776) - HPos();
    const int32_t T = RoundI(FCaretPos.Y) - VPos();
    InvalidateRect({L, T, R, T + FLineHeight});
}

// Restarting the cycle shows the caret fully lit after a key or click.
void TQuickCustomMemo::ResetCaretBlink() { FCaretTime = GetTickCount(); }

void TQuickCustomMemo::CaretBlinkTick()
{
    // The unsigned difference stays right when the tick count wraps round to 0.
    const double t = double(uint32_t(GetTickCount() - FCaretTime)) - 100.0;
    const double v = std::cos(t * std::numbers::pi / 400.0);
    const double e = 1.0 - std::fabs(v);
    const double Sign = v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
    // One blink lasts 800 ms. 100 ms after a reset the cosine is 1 and the level 1; 200 ms later
    // it passes 0.5, and at 500 ms it is 0. The cubed term holds the caret near fully on or off
    // and makes the change between them quick.
    const double Level = (1.0 - e * e * e) * Sign * 0.5 + 0.5;
    // Sixteen steps of 16 keep the opacity from 0 to 256, and a tick that stays on the same step
    // repaints nothing.
    const int32_t A = RoundI(Level * 16) * 16;
    if (A == FCaretA)
        return;
    FCaretA = A;
    InvalidateCaret();
}

// Windows counts calls to hide and show a caret, so FCaretVisible keeps them in pairs.
void TQuickCustomMemo::HideSystemCaret()
{
    if (FCaretVisible)
        HideCaret(Handle());
    FCaretVisible = false;
}

void TQuickCustomMemo::RecreateSystemCaret()
{
    if (FCurAccessMode == qmViewOnly || !MemoFocused())
        return;
    const bool WasShown = FCaretVisible;
    HideSystemCaret();
    DestroyCaret();
    CreateCaret(Handle());
    // A newly created system caret is hidden, so it is placed and shown again if the old one was
    // showing.
    if (WasShown) {
        PlaceSystemCaret();
        ShowCaret(Handle());
        FCaretVisible = true;
        InvalidateCaret();
    }
}

void TQuickCustomMemo::FocusGained()
{
    ResetCaretBlink();
    InvalidateRect(InnerRect());
    RecreateSystemCaret();
    // A caret placed before the focus came shows now.
    if (FCaretPos.X != NoCaretPos && FCurAccessMode == qmFull && !FCaretVisible) {
        PlaceSystemCaret();
        ShowCaret(Handle());
        FCaretVisible = true;
    }
    ConnectSharedAnimTimer(CaretProc(), true);
}

void TQuickCustomMemo::FocusLost()
{
    DisconnectSharedAnimTimer(CaretProc());
    // With no ticks to change it, opacity 0 keeps Paint from drawing the caret until the focus
    // returns.
    FCaretA = 0;
    InvalidateRect(InnerRect());
    HideSystemCaret();
    DestroyCaret();
}

void TQuickCustomMemo::ZoomAt(int32_t Amount, TPoint P)
{
    if (FOptions & (qmSingleLine | qmNoZoom))
        return;
    // The character under the point is found in the old layout; after the zoom its line is
    // scrolled back to that point.
    const int32_t Index = CharIndexAt(float(P.X), float(P.Y));
    TQuickFont& F = QuickFont();
    int32_t NewHeight = Amount >= AbsoluteZoom ? Amount - AbsoluteZoom : RoundI(F.Height()) + Amount;
    const TDispMetrics* M = GetDispMetrics(*this);
    const int32_t Upper = M ? M->ScalePixels(32) : 32;
    // The upper limit is 32 scaled to the display, but the lower limit of 8 is applied last and
    // wins.
    NewHeight = std::max(8, std::min(NewHeight, Upper));
    if (float(NewHeight) != F.Height())
        F.SetHeight(float(NewHeight));
    // The font's offset depends on its height, and GetCharPos below needs the new layout, so this
    // order matters.
    UpdateFontYOffset();
    Reflow();
    CancelSmoothing();
    // If the character's line is now at y 300 and the point at 100, the text scrolls to 200,
    // within the scroll range.
    SetVPos(std::min(VMax(), std::max(0, RoundI(GetCharPos(Index).y) - P.Y)));
    CancelSmoothing();
}

void TQuickCustomMemo::ZoomClick(TMenuItem& Item)
{
    // Without a caret the position is far to the left, so it is raised to 0.
    const float X = std::max(0.0f, FCaretPos.X);
    ZoomAt(int32_t(2 * Item.Tag - 1), {RoundI(X) - HPos(), RoundI(FCaretPos.Y) - VPos()});
}

bool TQuickCustomMemo::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (!(Shift & ssCtrl))
        return TVectorPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
    const TPoint P = ScreenToClient(MousePos);
    const int32_t Sign = WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0;
    // One display pixel for each wheel message, in the wheel's direction, whatever the size of
    // WheelDelta.
    ZoomAt(Sign * DisplayPixelSize(), {P.X, P.Y + FLineHeight / 2});
    Update();
    return true;
}

void TQuickCustomMemo::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    switch (EventInfo.GestureID) {
    case igiZoom:
        if (EventInfo.Flags & gfBegin)
            FGScrollV = float(std::max(1, EventInfo.Distance)) / QuickFont().Height();
        else
            ZoomAt(AbsoluteZoom + std::max(0, RoundI(std::fabs(EventInfo.Distance / FGScrollV))), EventInfo.Location);
        Handled = true;
        return;
    case igiPan:
        if (EventInfo.Flags & gfBegin)
            FGScroll.Y = VPos() + EventInfo.Location.Y;
        else
            SetPosEx(1, FGScroll.Y - EventInfo.Location.Y, TNumBarPosFlags(3));
        if ((EventInfo.Flags & gfEnd) && VScroller())
            VScroller()->DoRelease();
        Handled = true;
        return;
    default: TVectorPanel::DoGesture(EventInfo, Handled);
    }
}

void TQuickCustomMemo::UpdateScrollers()
{
    TVectorPanel::UpdateScrollers();
    if (TQuickScrollBoxScroller* V = VScroller()) {
        V->SetLineSize(FLineHeight);
        V->SetPageSize(8 * FLineHeight);
    }
    // A single line's height comes from the client area, so it is worked out again here before the
    // text is laid out.
    UpdateLineHeight();
    UpdateVisual();
}

void TQuickCustomMemo::ScrollerChanged(TNumBar& Scroller)
{
    TVectorPanel::ScrollerChanged(Scroller);
    // Scrolling moves the text but not the system caret, so input methods would otherwise follow
    // the old place.
    if (MemoFocused() && FCaretPos.X != NoCaretPos)
        PlaceSystemCaret();
}

void TQuickCustomMemo::ChangeScale(int32_t M, int32_t D)
{
    // Whole-number division drops the fraction: from 96 to 144 a margin of 4 becomes 6 while 1
    // stays 1.
    TextMargin = {M * TextMargin.X / D, M * TextMargin.Y / D};
    TVectorPanel::ChangeScale(M, D);
}

void TQuickCustomMemo::Loaded()
{
    TVectorPanel::Loaded();
    UpdateFontYOffset();
}

TQuickMemo::TQuickMemo(TComponent* AOwner) : TQuickCustomMemo(AOwner)
{
    // Replaces the whole option set, and with it the single-line default.
    SetOptions(qmWordBreak);
    Reflow();
}

TQuickEdit::TQuickEdit(TComponent* AOwner) : TQuickCustomMemo(AOwner) { SetScrollerSize(3, 0); }

void TQuickEdit::CreateParams(TCreateParams& Params)
{
    TQuickCustomMemo::CreateParams(Params);
    // Set after the inherited call so that it is the name that stays.
    Params.WinClassName = "TQuickEdit";
}
