// The memo's text model: writing the text, filters, the length limit, editing primitives, the
// single undo, the clipboard, loading a file, the display text and the word edges.
#include "Units/controls/QuickMemo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Units/base/AllTools_Color.h"
#include "Units/base/ClipboardTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickPopup.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"

// The star needs a font with it; the default font here has none.
char16_t QuickMemoPasswordChar = u'*';

namespace {

// The memo's line break is a lone CR; FilterInsertedText reduces a CR LF pair to it.
constexpr char16_t CR = u'\r';
// The font layer's secondary style, which the numeric field shows its decimals in.
constexpr char16_t SecondaryStyleCode = u'\xE5A0';
// The project reads and writes numbers with "." whatever the locale.
constexpr char16_t NumberDecimalSeparator = u'.';

int32_t Length(const std::u16string& S) { return int32_t(S.size()); }

// Whether the whole text reads as a floating-point number.
bool ReadsAsNumber(const std::u16string& S)
{
    const std::string A = Utf16ToUtf8(S);
    // strtod would skip leading white space, so it is refused beforehand.
    if (A.empty() || std::isspace(uint8_t(A[0])))
        return false;
    char* End = nullptr;
    const double V = std::strtod(A.c_str(), &End);
    // The parse must reach the end of the text: "12.5" passes and "12.5x" does not. "inf" and
    // "nan" parse but are not finite.
    return End == A.c_str() + A.size() && std::isfinite(V) && V != 2147483647.0;
}

} // namespace

// A selection made backwards has its start after its end, and the text may have become shorter
// since. The result is ordered and within the text, so callers can pass it to substr and erase: 7
// and 3 in a text of 5 give 3 and 5.
void TQuickMemoStrings::GetOrderedSelection(int32_t& A, int32_t& B) const
{
    const int32_t L = Length(Text);
    A = std::clamp(std::min(SelStart, SelEnd), 0, L);
    B = std::clamp(std::max(SelStart, SelEnd), 0, L);
}

// Folds case and accents in one step, so 0xE9 and 0xC9 both give E. What no range covers, digits
// included, comes back unchanged.
char16_t FoldLatinLetter(char16_t C)
{
    if ((C >= 0xC0 && C <= 0xC5) || (C >= 0xE0 && C <= 0xE5))
        return u'A';
    if (C == 0xC7 || C == 0xE7)
        return u'C';
    if (C == 0xD0)
        return u'D';
    if ((C >= 0xC8 && C <= 0xCB) || (C >= 0xE8 && C <= 0xEB))
        return u'E';
    if ((C >= 0xCC && C <= 0xCF) || (C >= 0xEC && C <= 0xEF))
        return u'I';
    if (C == 0xD1 || C == 0xF1)
        return u'N';
    if ((C >= 0xD2 && C <= 0xD6) || C == 0xD8 || (C >= 0xF2 && C <= 0xF6) || C == 0xF8)
        return u'O';
    if (C == 0x160 || C == 0x161)
        return u'S';
    if ((C >= 0xD9 && C <= 0xDC) || (C >= 0xF9 && C <= 0xFC))
        return u'U';
    if (C == 0xDD || C == 0xFD || C == 0xFF || C == 0x178)
        return u'Y';
    if (C >= u'a' && C <= u'z')
        return char16_t(C - 32);
    return C;
}

namespace {

bool IsMemoWordChar(char16_t C)
{
    // After folding, the range A to Z also covers lower case and accented Latin letters; an
    // underscore or a letter of another script counts as a word's edge.
    const char16_t F = FoldLatinLetter(C);
    return (F >= u'0' && F <= u'9') || (F >= u'A' && F <= u'Z');
}

} // namespace

TQuickCustomMemo::TQuickCustomMemo(TComponent* AOwner) : TVectorPanel(AOwner)
{
    QuickFont();
    SetNoFlicker(true);
    SetQuickControlStyle(QuickControlStyle() | csTouchSolid);
    SetScrollOptions(sbPan);
    // The same empty undo state that ClearUndo leaves.
    FUndoLines.Cursor = NoMaxLength;
    UpdateDrawFlags();
    SetCursor(crIBeam);
    ApplyTouchSettings();
}

TQuickCustomMemo::~TQuickCustomMemo()
{
    // The shared timer outlives this memo and must not be left calling its caret procedure.
    DisconnectSharedAnimTimer(CaretProc());
    delete FSysMenu;
}

void TQuickCustomMemo::ClampLines()
{
    const int32_t L = Length(FLines.Text);
    FLines.Cursor = std::clamp(FLines.Cursor, 0, L);
    // The selection ends are capped from above only: a negative one stays as it is, whereas the
    // cursor is raised to 0.
    if (FLines.SelStart > L)
        FLines.SelStart = L;
    if (FLines.SelEnd > L)
        FLines.SelEnd = L;
}

void TQuickCustomMemo::FilterInsertedText(std::u16string& S) const
{
    for (size_t i = S.find(u"\r\n"); i != std::u16string::npos; i = S.find(u"\r\n", i))
        S.erase(i + 1, 1);
    // Comes after the pairs are reduced, so CR LF turns into one space; the other way round, the
    // LF would stay behind.
    if (FOptions & qmSingleLine)
        std::replace(S.begin(), S.end(), CR, u' ');
}

void TQuickCustomMemo::ClipToMaxLength()
{
    // A limit below 1 still leaves one character; NoMaxLength means no limit.
    if (MaxLength < NoMaxLength && Length(FLines.Text) > std::max(MaxLength, 1))
        FLines.Text.resize(size_t(std::max(MaxLength, 1)));
}

void TQuickCustomMemo::SetText(const std::u16string& Value)
{
    BeginUpdate();
    FLines.Text = Value;
    // Filtered before it is cut, so a dropped LF does not use up the limit: with MaxLength 3, a,
    // CR, LF, b, c becomes a, CR, b.
    FilterInsertedText(FLines.Text);
    ClipToMaxLength();
    FLines.ResetSelectionVariables();
    if (FOptions & qmSingleLine)
        FLines.Cursor = Length(FLines.Text);
    // A cursor kept from a longer text would point past this one.
    ClampLines();
    EndUpdate();
    // OnChange may have run inside EndUpdate, so an undo state saved by its handler is dropped
    // here as well.
    ClearUndo();
}

void TQuickCustomMemo::SetText_NoChange(const std::u16string& Value)
{
    // The handler is taken away while SetText runs. Within an outer BeginUpdate it is back in
    // place by the time the outer EndUpdate fires it.
    TNotifyEvent Saved = std::move(OnChange);
    OnChange = nullptr;
    SetText(Value);
    OnChange = std::move(Saved);
}

void TQuickCustomMemo::SetCursorPos(int32_t Value)
{
    FLines.Cursor = std::clamp(Value, 0, Length(FLines.Text));
    ScrollToCaret();
}

void TQuickCustomMemo::SetAccessMode(TQuickMemoAccessMode Value)
{
    if (Value == FAccessMode)
        return;
    FAccessMode = Value;
    SetCurAccessMode(Value);
}

void TQuickCustomMemo::SetOptions(TQuickMemoOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    UpdateDrawFlags();
}

void TQuickCustomMemo::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    UpdateDrawFlags();
}

void TQuickCustomMemo::SetSelColor(TAlphaColor Value)
{
    FSelColor = Value;
    // TAlphaColor and TColor hold red and blue in opposite places, hence the swap; the mask clears
    // the top byte, which in a TColor does not hold alpha.
    SetAltColor(TColor(MixColors(SwapRB(Value), uint32_t(Color()), 160) & 0xFFFFFF));
}

void TQuickCustomMemo::EndUpdate()
{
    // Nested updates end in one repaint and one OnChange, both from the outermost call. OnChange
    // fires there whether or not the text differs.
    if (--FUpdateCount > 0)
        return;
    FUpdateCount = 0;
    UpdateVisual();
    if (OnChange)
        OnChange(*this);
}

void TQuickCustomMemo::UpdateVisual()
{
    InvalidateRect(InnerRect());
    Reflow();
}

void TQuickCustomMemo::ClearUndo()
{
    FUndoLines.Text.clear();
    FUndoLines.Cursor = NoMaxLength;
}

// There is one undo state and each save replaces it, so this has to run before the text is
// changed.
void TQuickCustomMemo::SaveUndo() { FUndoLines.Assign(FLines); }

void TQuickCustomMemo::Undo()
{
    if (!HasUndo())
        return;
    // The current state takes the place of the undone one, which makes a second Undo a redo: after
    // "ab" became "abc", the first call shows "ab" and the next "abc". The copy keeps the old
    // state while the two change places.
    const TQuickMemoStrings Copy = FUndoLines;
    FUndoLines.Assign(FLines);
    BeginUpdate();
    FLines.Assign(Copy);
    EndUpdate();
}

std::u16string TQuickCustomMemo::SelectionText() const
{
    if (!FLines.HasSelection())
        return {};
    int32_t A, B;
    FLines.GetOrderedSelection(A, B);
    return FLines.Text.substr(size_t(A), size_t(B - A));
}

void TQuickCustomMemo::CopyToClipboard()
{
    if (FLines.HasSelection())
        SetClipboardText(SelectionText());
}

void TQuickCustomMemo::CutToClipboard(bool ToClipboard)
{
    // Copied first, while the selection still exists. With ToClipboard false this is a plain
    // delete that leaves the clipboard alone.
    if (ToClipboard)
        CopyToClipboard();
    SaveUndo();
    BeginUpdate();
    DeleteSelection();
    FLines.ResetSelectionVariables();
    EndUpdate();
    ScrollToCaret();
}

void TQuickCustomMemo::PasteFromClipboard()
{
    std::u16string S;
    GetClipboardText(S);
    InsertText(S);
}

void TQuickCustomMemo::SelFromTo(int32_t SetStart, int32_t SetEnd)
{
    const int32_t L = Length(FLines.Text);
    // The ends keep the order given, which GetOrderedSelection sorts out later. The cursor stays
    // where it was, unlike in Selectall.
    FLines.SelStart = std::clamp(SetStart, 0, L);
    FLines.SelEnd = std::clamp(SetEnd, 0, L);
    InvalidateRect(InnerRect());
    ScrollToCaret();
}

void TQuickCustomMemo::Selectall()
{
    FLines.Cursor = Length(FLines.Text);
    FLines.SelStart = 0;
    FLines.SelEnd = FLines.Cursor;
    InvalidateRect(InnerRect());
    ScrollToCaret();
}

void TQuickCustomMemo::LoadFromFile(const std::u16string& FileName)
{
    std::u16string Joined;
    try {
        TStringList List;
        List.LoadFromFile(FileName);
        // The last line gets its CR too: a file with the lines a and b loads as a, CR, b, CR.
        for (int32_t i = 0; i < List.Count(); ++i)
            Joined += List.Strings(i) + CR;
    } catch (const std::exception&) {
        // Lines joined before the failure are discarded; SetText still runs, so an unreadable file
        // empties the memo and its undo.
        Joined.clear();
    }
    SetText(Joined);
}

void TQuickCustomMemo::MaskPassword(std::u16string& S) const
{
    // Masks one character for one and spares spaces and control characters, so line breaks and
    // text positions stay valid.
    if (FOptions & qmPassword)
        for (char16_t& C : S)
            if (C > u' ')
                C = QuickMemoPasswordChar;
}

std::u16string TQuickCustomMemo::GetDisplayRange(int32_t From, int32_t To)
{
    // Only the owner's event needs the whole text; the rest is per character.
    if (OnGetDisplayText || ((FOptions & qmSingleLine) && (FOptions & qmNumerical))) {
        // The owner's event and the inserted style code can both shift positions, so the range is
        // cut from the finished display text.
        const std::u16string S = GetDisplayText(true);
        From = std::clamp(From, 0, Length(S));
        return S.substr(size_t(From), size_t(std::clamp(To, From, Length(S)) - From));
    }
    // The display text is one longer than the text because of its closing CR, hence L + 1: for
    // "abc", the range 1 to 4 gives b, c, CR.
    const int32_t L = Length(FLines.Text);
    From = std::clamp(From, 0, L + 1);
    To = std::clamp(To, From, L + 1);
    std::u16string S = FLines.Text.substr(size_t(std::min(From, L)), size_t(std::min(To, L) - std::min(From, L)));
    MaskPassword(S);
    if (To > L)
        S += CR;
    return S;
}

std::u16string TQuickCustomMemo::GetDisplayText(bool ForDrawing)
{
    std::u16string S = FLines.Text;
    if (FOptions & qmPassword) {
        MaskPassword(S);
    } else if ((FOptions & qmSingleLine) && (FOptions & qmNumerical) && ForDrawing && ReadsAsNumber(S)) {
        // The code goes in before the separator, so "12.5" becomes 12, the code, then .5, one
        // character longer than the text.
        if (const size_t i = S.find(NumberDecimalSeparator); i != std::u16string::npos)
            S.insert(i, 1, SecondaryStyleCode);
    }
    if (ForDrawing && OnGetDisplayText)
        OnGetDisplayText(*this, S);
    // Added last, so OnGetDisplayText's handler gets the text without it.
    return S + CR;
}

void TQuickCustomMemo::DeleteSelection()
{
    // Saves no undo and opens no update: cutting and inserting do both before they call this.
    if (FCurAccessMode != qmFull || !FLines.HasSelection())
        return;
    int32_t A, B;
    FLines.GetOrderedSelection(A, B);
    if (A == B)
        return;
    FLines.Text.erase(size_t(A), size_t(B - A));
    // The cursor goes to where the removed text began, so an insertion that follows takes its
    // place.
    FLines.Cursor = A;
    FLines.ResetSelectionVariables();
}

void TQuickCustomMemo::InsertChar(char16_t C)
{
    if (FCurAccessMode != qmFull || Length(FLines.Text) >= MaxLength)
        return;
    // Saved before the selection is deleted, so a single Undo brings back the replaced text as
    // well.
    SaveUndo();
    BeginUpdate();
    DeleteSelection();
    FLines.Text.insert(size_t(FLines.Cursor), 1, C);
    ++FLines.Cursor;
    ResetCaretBlink();
    EndUpdate();
    ScrollToCaret();
}

void TQuickCustomMemo::InsertText(std::u16string S)
{
    if (FCurAccessMode != qmFull)
        return;
    FilterInsertedText(S);
    ClipToMaxLength();
    SaveUndo();
    BeginUpdate();
    DeleteSelection();
    FLines.Text.insert(size_t(FLines.Cursor), S);
    // The limit cuts the end of the whole text, not the inserted piece: with MaxLength 5, "XY" put
    // at 1 in "abcd" leaves "aXYbc".
    ClipToMaxLength();
    // Clamped because the cut may have taken part of the insertion: "XY" at the end of "abcd" with
    // the same limit leaves "abcdX" and the cursor at 5, not 6.
    FLines.Cursor = std::clamp(FLines.Cursor + Length(S), 0, Length(FLines.Text));
    FLines.ResetSelectionVariables();
    EndUpdate();
    ScrollToCaret();
}

void TQuickCustomMemo::MoveToWordEdge(int32_t& P, int32_t D, bool Paragraph) const
{
    const std::u16string& T = FLines.Text;
    const int32_t L = Length(T);
    auto Inside = [L](int32_t I) { return I >= 1 && I <= L; };
    auto At = [&T](int32_t I) { return T[size_t(I - 1)]; };
    // P comes in as a gap between characters and is turned into the 1-based number of the
    // character after it, or of the last one at the text's end. Counting from 1 lets the loops run
    // off either end, to 0 or L + 1, where Inside stops them.
    P = std::min(P + 1, L);
    // The same walk with CR as the only separator: in a, b, CR, c, d, going right from 1 gives 3,
    // the next paragraph's start, and going left from 4 gives 3 too.
    if (Paragraph) {
        while (Inside(P) && At(P) == CR)
            --P;
        while (Inside(P) && At(P) != CR)
            P += D;
        if (D < 0)
            ++P;
        else
            while (Inside(P) && At(P) == CR)
                P += D;
    } else {
        // This step goes left whatever D is, so a gap between words belongs to the word before it.
        while (Inside(P) && !IsMemoWordChar(At(P)))
            --P;
        // In "one two", going right from 1 passes the word and the blank and gives 4; going left
        // from 5 also gives 4. Going left from 4 stays there, since the character after it already
        // starts the word.
        while (Inside(P) && IsMemoWordChar(At(P)))
            P += D;
        // Going left, the loop stopped one before the word. Going right, the blanks after it are
        // skipped but a CR is not, so the edge stays on its line.
        if (D < 0)
            ++P;
        else
            while (Inside(P) && At(P) != CR && !IsMemoWordChar(At(P)))
                P += D;
    }
    // Back from a character's number to the gap before it; a walk past the last character gives L.
    P = std::clamp(P - 1, 0, L);
}
