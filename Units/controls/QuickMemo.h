#pragma once
// The engine's own text box on the vector panel: the whole text in one UTF-16 string with CR
// line breaks, a cursor and a selection, one level of undo, the clipboard, keys, characters,
// mouse selection and a built-in context menu, in three access modes. The model and editing
// live in QuickMemo.cpp, the input in QuickMemo_Input.cpp, the layout, caret, painting and zoom
// in QuickMemo_Layout.cpp. TQuickMemo is the multi-line box, TQuickEdit the one-line field.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Menus.h"

class TQuickPopupMenu;

// Text, cursor (characters before the insertion point) and the selection's anchor and moving
// ends, each -1 when unset.
struct TQuickMemoStrings {
    std::u16string Text;
    int32_t Cursor = 0;
    int32_t SelStart = -1;
    int32_t SelEnd = -1;

    bool HasSelection() const { return SelStart >= 0 && SelEnd >= 0; }
    // The two ends, smaller first, each clamped to the text.
    void GetOrderedSelection(int32_t& A, int32_t& B) const;
    void ResetSelectionVariables() { SelStart = SelEnd = -1; }
    void Assign(const TQuickMemoStrings& Source) { *this = Source; }
};

enum TQuickMemoAccessMode : uint8_t { qmFull, qmReadOnly, qmViewOnly };

// Bit i is the i-th option.
enum TQuickMemoOption : uint16_t {
    qmSingleLine = 1u << 0,
    qmWordBreak = 1u << 1,
    qmCharBreak = 1u << 2,
    qmFillWidth = 1u << 3,
    qmAutoYOffset = 1u << 4,
    qmPassword = 1u << 5,
    qmNumerical = 1u << 6,
    qmNoZoom = 1u << 7,
    qmUseTab = 1u << 8,
    qmNoUnfocus = 1u << 9,
    qmNoUnfocusOnAccept = 1u << 10,
    qmVFadeOut = 1u << 11,
    qmHFadeOut = 1u << 12,
};
using TQuickMemoOptions = uint16_t;

using TAlphaColor = uint32_t;
using TOnQuickMemoGetDisplayText = std::function<void(TObject& Sender, std::u16string& ThisText)>;

// One band of the paint cache: the y of its first line from the layout's top, that line's
// first character (1-based in the display text) and the in-text codes in force there.
struct TBlockCache {
    int32_t Top = 0;
    int32_t CharPos = 0;
    std::u16string Header;
};

// The caret's x when there is no caret position.
constexpr float NoCaretPos = -1048576.0f;
constexpr int32_t NoMaxLength = 2147483647;

// The character a password shows in place of every visible one.
extern char16_t QuickMemoPasswordChar;
// The capital ASCII letter a Latin letter is read as for word edges; anything else unchanged.
char16_t FoldLatinLetter(char16_t C);

class TQuickCustomMemo : public TVectorPanel {
public:
    explicit TQuickCustomMemo(TComponent* AOwner);
    ~TQuickCustomMemo() override;

    // The text and its writers (QuickMemo.cpp).
    const std::u16string& Text() const { return FLines.Text; }
    // CR LF becomes CR (single line: every CR a blank), clipped to MaxLength; the selection is
    // cleared, the cursor kept within the text (single line: at its end); the undo is emptied.
    void SetText(const std::u16string& Value);
    // As SetText without OnChange.
    void SetText_NoChange(const std::u16string& Value);
    const TQuickMemoStrings& Lines() const { return FLines; }
    int32_t CursorPos() const { return FLines.Cursor; }
    void SetCursorPos(int32_t Value);
    int32_t SelStart() const { return FLines.SelStart; }
    int32_t SelEnd() const { return FLines.SelEnd; }
    bool HasUndo() const { return FUndoLines.Cursor != NoMaxLength; }

    TQuickMemoAccessMode AccessMode() const { return FAccessMode; }
    void SetAccessMode(TQuickMemoAccessMode Value);
    TQuickMemoAccessMode CurAccessMode() const { return FCurAccessMode; }
    TQuickMemoOptions Options() const { return FOptions; }
    void SetOptions(TQuickMemoOptions Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TAlphaColor SelColor() const { return FSelColor; }
    void SetSelColor(TAlphaColor Value);
    int32_t MaxLength = NoMaxLength;
    TPoint TextMargin{4, 1};
    TOnQuickMemoGetDisplayText OnGetDisplayText;
    TNotifyEvent OnChange;

    void BeginUpdate() { ++FUpdateCount; }
    // The outermost one lays the text out, repaints and fires OnChange, changed or not.
    void EndUpdate();
    void UpdateVisual();
    void ClearUndo();
    void SaveUndo();
    // Swaps the current and the undo state: a second Undo redoes.
    void Undo();
    std::u16string SelectionText() const;
    void CopyToClipboard();
    void CutToClipboard(bool ToClipboard);
    void PasteFromClipboard();
    void SelFromTo(int32_t SetStart, int32_t SetEnd);
    void Selectall();
    // A file that cannot be read gives the empty text.
    void LoadFromFile(const std::u16string& FileName);
    // The text as layout (ForDrawing false) and painter see it, always ending in one CR.
    std::u16string GetDisplayText(bool ForDrawing);
    // Characters From up to To of GetDisplayText(true), without making the rest.
    std::u16string GetDisplayRange(int32_t From, int32_t To);

    // Editing primitives, each refused outside qmFull.
    void DeleteSelection();
    void InsertChar(char16_t C);
    void InsertText(std::u16string S);
    // P (0-based) moved to the word's (or paragraph's) edge in direction D (+1 or -1).
    void MoveToWordEdge(int32_t& P, int32_t D, bool Paragraph) const;

    // Menu and message handlers (QuickMemo_Input.cpp).
    void UndoClick();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void ClearClick();
    void SelectAllClick();
    void CharMapClick();
    void EditClick();
    void ZoomClick(TMenuItem& Item);
    // The built-in context menu, made on first use.
    TQuickPopupMenu& GetSysMenu();
    void UpdateSysMenuItems();

    // Layout, caret and painting (QuickMemo_Layout.cpp).
    void UpdateDrawFlags();
    void UpdateLineHeight();
    void UpdateFontYOffset();
    void Reflow();
    TQFCharPos GetCharPos(int32_t Index) const;
    int32_t CharIndexAt(float X, float Y) const;
    std::u16string GetVisibleText(int32_t Top, int32_t Bottom, float& YOffset);
    void GetOptimalSize(int32_t& W, int32_t& H);
    void AutoSize(int32_t MinW, int32_t MinH, int32_t MaxW, int32_t MaxH);
    void ScrollToCaret();
    void UpdateCaretFromCursor();
    void SetCaretPosition(float X, float Y);
    void InvalidateCaret();
    void ResetCaretBlink();
    void CaretBlinkTick();
    void HideSystemCaret();
    void RecreateSystemCaret();
    void ZoomAt(int32_t Amount, TPoint P);

    uint32_t DrawFlags() const { return FDrawFlags; }
    int32_t LineHeight() const { return FLineHeight; }
    float CaretW() const { return FCaretW; }
    int32_t CaretA() const { return FCaretA; }
    TPointA<float> CaretPos() const { return FCaretPos; }
    bool CaretVisible() const { return FCaretVisible; }
    const TRect& TextR() const { return FTextR; }
    const std::vector<TQFCharPos>& CharPosT() const { return FCharPosT; }
    const std::vector<TBlockCache>& BlockCache() const { return FBlockCache; }
    int32_t BlockCacheH() const { return FBlockCacheH; }

    void Paint() override;
    void UpdateScrollers() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    void WndProc(TMessage& Message) override;

protected:
    void Loaded() override;
    void ScrollerChanged(TNumBar& Scroller) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    LRESULT DialogCodes() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void SetCurAccessMode(TQuickMemoAccessMode M);
    void ApplyTouchSettings();
    void FilterInsertedText(std::u16string& S) const;
    void ClipToMaxLength();
    void ClampLines();
    void MaskPassword(std::u16string& S) const;
    void MoveCursorByKey(uint16_t Key, TShiftState Shift, int32_t& C);
    void DeleteByKey(uint16_t Key, TShiftState Shift);
    bool DialogKey(uint16_t Key);
    bool AppCommand(int32_t Command);
    void FocusGained();
    void FocusLost();
    void ShowContextMenu(TPoint ScreenPos);
    void PlaceSystemCaret();
    TObjProc CaretProc();
    int32_t MarginX() const { return TextMargin.X; }
    int32_t MarginY() const { return TextMargin.Y; }
    int32_t DisplayPixelSize() const;
    int32_t ScrollerThickness() const { return VScrollerSize(); }
    bool MemoFocused();

    TQuickMemoStrings FLines;
    TQuickMemoStrings FUndoLines;
    TAlignment FAlignment = taLeftJustify;
    int32_t FLineHeight = 1;
    TQuickMemoAccessMode FAccessMode = qmFull;
    TQuickMemoAccessMode FCurAccessMode = qmFull;
    TQuickMemoOptions FOptions = qmSingleLine;
    TPointA<float> FCaretPos{NoCaretPos, 0};
    float FCaretHitX = 0;
    uint32_t FCaretTime = 0;
    float FCaretW = 1;
    int32_t FCaretA = 0;
    bool FCaretVisible = false;
    TAlphaColor FSelColor = 0xFF0080FF;
    uint32_t FDrawFlags = 0;
    TQuickPopupMenu* FSysMenu = nullptr;
    int32_t FCurrentAction = 0;
    int32_t FUpdateCount = 0;
    int32_t FOrigSelStart = -1, FOrigSelEnd = -1;
    TPoint FGScroll{0, 0};
    float FGScrollV = 1;
    TRect FTextR{0, 0, 0, 0};
    std::vector<TQFCharPos> FCharPosT;
    int32_t FBlockCacheH = 4;
    std::vector<TBlockCache> FBlockCache;
};

// The multi-line box: wraps between words.
class TQuickMemo : public TQuickCustomMemo {
public:
    explicit TQuickMemo(TComponent* AOwner);
    // In: the largest size; out: the size that shows the whole text, or that size scrolling.
    using TQuickCustomMemo::GetOptimalSize;
};

// The one-line field: no scrollers take room.
class TQuickEdit : public TQuickCustomMemo {
public:
    explicit TQuickEdit(TComponent* AOwner);

protected:
    // A class name with "edit" in it, as other programs' windows tell an edit (a plugin's
    // editor leaves its keys to it).
    void CreateParams(TCreateParams& Params) override;
};
