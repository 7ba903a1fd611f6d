/*
 * Drives the memo and its one-line form with keys, typed characters, window messages, the
 * clipboard and files, and checks the text, cursor and selection that result. Most checks compare
 * MemoState's string: the text with | for a line break, @cursor, and [start,end] with -1 for none.
 * PlaceMemo also gives the new memo the focus, which typing needs; where a test uses Place
 * instead, it calls Kit.Focus itself. Tests that paste fill the clipboard first, and loops over
 * cases hide their memos at the end of each turn because the next ones take the same place.
 */
#include "Units/controls/QuickMemo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Units/base/ClipboardTools.h"
#include "Units/controls/tests/MemoKit.h"
#include "platform/win/Messages.h"
#include "testing/TempFolder.h"

namespace {

// GoogleTest builds a new fixture for each test, so memos and focus from one test do not reach the
// next.
class QuickMemo : public ::testing::Test {
protected:
    TMemoKit Kit;
};

} // namespace

TEST_F(QuickMemo, WritingTextFoldsLineBreaksAndClampsTheCursor)
{
    auto& M = Kit.PlaceMemo(u"one\r\ntwo\nthree");
    // Only the pair \r\n is folded to \r here; a lone \n stays. The one-line field below turns
    // either kind of break into one space.
    EXPECT_EQ(M.Text(), u"one\rtwo\nthree");
    auto& E = Kit.PlaceMemo<TQuickEdit>(u"one\r\ntwo\rthree");
    EXPECT_EQ(E.Text(), u"one two three");
    EXPECT_EQ(E.CursorPos(), 13) << "a one-line field puts the cursor at the end";

    // A cursor past a shorter text would insert outside it.
    M.SetText(u"a long first text");
    // 17 is the end of the long text. Writing "short" must pull the cursor back to 5, or the typed
    // character would go past the end.
    M.SetCursorPos(17);
    M.SetText(u"short");
    EXPECT_EQ(M.CursorPos(), 5);
    Kit.Focus(M);
    Kit.Type(u"!");
    EXPECT_EQ(M.Text(), u"short!");
}

TEST_F(QuickMemo, UndoTogglesTheLastStepAndWritingTextClearsIt)
{
    auto& M = Kit.PlaceMemo(u"base");
    // Placing the memo wrote its text, and that clears the undo step, so this call has nothing to
    // restore.
    M.Undo();
    EXPECT_EQ(M.Text(), u"base") << "writing the text leaves nothing to undo";
    M.SetCursorPos(4);
    Kit.Type(u"xy");
    ASSERT_EQ(M.Text(), u"basexy");
    M.Undo();
    // Each typed character is a step of its own: undo takes back the y and leaves the x.
    EXPECT_EQ(MemoState(M), "basex @5 [-1,-1]");
    M.Undo();
    EXPECT_EQ(MemoState(M), "basexy @6 [-1,-1]") << "a second undo redoes";
    int32_t Changes = 0;
    M.OnChange = [&](TObject&) { ++Changes; };
    // Unlike SetText, this raises no OnChange, though it clears the undo step just the same.
    M.SetText_NoChange(u"quiet");
    EXPECT_EQ(Changes, 0);
    EXPECT_FALSE(M.HasUndo());
    M.SetText(u"loud");
    EXPECT_EQ(Changes, 1);
    Kit.Press(VK_BACK); // at 0: nothing to delete, still one change
    EXPECT_EQ(Changes, 2);
}

TEST_F(QuickMemo, ShiftSelectsAndAnEmptySelectionCountsAsNone)
{
    auto& M = Kit.PlaceMemo(u"abcd");
    M.SetCursorPos(2);
    Kit.Chord({VK_SHIFT}, VK_RIGHT);
    EXPECT_EQ(MemoState(M), "abcd @3 [2,3]");
    Kit.Chord({VK_SHIFT}, VK_LEFT);
    // Start and end meet at 2, which is an empty selection. Back therefore deletes the character
    // before the cursor, b, and not a selection.
    EXPECT_EQ(MemoState(M), "abcd @2 [2,2]");
    Kit.Press(VK_BACK);
    EXPECT_EQ(MemoState(M), "acd @1 [-1,-1]");
    Kit.Chord({VK_SHIFT}, VK_END);
    Kit.Press(VK_DELETE);
    EXPECT_EQ(MemoState(M), "a @1 [-1,-1]");
}

// Ctrl with an arrow goes to the start of a word of Latin letters, passing over what lies between.
TEST_F(QuickMemo, WordEdgesSkipPunctuationAndOtherScripts)
{
    struct TCase {
        std::u16string Text;
        int32_t From;
        uint16_t Key;
        int32_t To;
    };
    // In "word, word" the second word starts at 6, reached from 0 as well as from 10. In the
    // fourth case the Cyrillic words are passed over and the cursor stops at x, at 10.
    const TCase Cases[] = {
        {u"word, word", 0, VK_RIGHT, 6},
        {u"word, word", 10, VK_LEFT, 6},
        {u"caf\u00E9s ok", 0, VK_RIGHT, 6}, // accented Latin letters are word letters
        {u"go \u0434\u0430 \u043D\u0435\u0442 x", 0, VK_RIGHT, 10},
        {u"go \u0434\u0430\rnext", 0, VK_RIGHT, 5}, // stops at a line break
    };
    for (const TCase& C : Cases) {
        auto& M = Kit.PlaceMemo(C.Text);
        M.SetCursorPos(C.From);
        Kit.Chord({VK_CONTROL}, C.Key);
        EXPECT_EQ(M.CursorPos(), C.To) << MemoState(M);
        M.SetVisible(false);
    }
    auto& M = Kit.PlaceMemo(u"one two three");
    // 8 is the start of "three", so Ctrl+Back removes "two " with its space, from 4 to 8.
    M.SetCursorPos(8);
    Kit.Chord({VK_CONTROL}, VK_BACK);
    EXPECT_EQ(MemoState(M), "one three @4 [-1,-1]");
    Kit.Chord({VK_CONTROL}, VK_DELETE);
    EXPECT_EQ(MemoState(M), "one  @4 [-1,-1]") << "up to the start of the next word";
}

TEST_F(QuickMemo, KeysInsertSpacesTabsAndLineBreaks)
{
    auto& M = Kit.PlaceMemo();
    // Ctrl and Shift choose other widths of space: U+2000 with Ctrl, U+2006 with Shift, and the
    // ordinary space with neither.
    Kit.Chord({VK_CONTROL}, VK_SPACE);
    Kit.Chord({VK_SHIFT}, VK_SPACE);
    Kit.Press(VK_SPACE);
    Kit.Press(VK_RETURN);
    EXPECT_EQ(M.Text(), u"\u2000\u2006 \r");
    auto& E = Kit.PlaceMemo<TQuickEdit>();
    // qmNoUnfocus keeps Return from leaving the field, so the check is about the text alone.
    E.SetOptions(qmSingleLine | qmNoUnfocus);
    Kit.Press(VK_RETURN);
    EXPECT_EQ(E.Text(), u"") << "a one-line field takes no line break";
    auto& T = Kit.PlaceMemo();
    T.SetOptions(qmWordBreak | qmUseTab);
    Kit.Press(VK_TAB);
    EXPECT_EQ(T.Text(), u"\t");
}

TEST_F(QuickMemo, TypedCharactersPassTheFilters)
{
    auto& N = Kit.PlaceMemo<TQuickEdit>();
    N.SetOptions(qmSingleLine | qmNumerical);
    // Letters are dropped, even the e of an exponent, while digits, signs, comma and point pass in
    // any order: this filters characters and does not check for a valid number.
    Kit.Type(u"-1a,5.e+2");
    EXPECT_EQ(N.Text(), u"-1,5.+2");
    auto& K = Kit.PlaceMemo();
    // The handler may change the character: 0 drops it, another value replaces it. \x7F leaves the
    // handler unchanged and is still not inserted.
    K.OnKeyPress = [](TObject&, char16_t& C) { C = C == u'x' ? 0 : C == u'a' ? u'b' : C; };
    Kit.Type(u"axa\x7F");
    EXPECT_EQ(K.Text(), u"bb");
}

TEST_F(QuickMemo, MaxLengthClipsPastesAndRefusesTyping)
{
    SetClipboardText(u"123456");
    auto& M = Kit.PlaceMemo();
    M.MaxLength = 3;
    M.PasteFromClipboard();
    // A paste keeps what fits, the first three of six characters, whereas a typed character over
    // the limit is refused whole.
    EXPECT_EQ(MemoState(M), "123 @3 [-1,-1]");
    Kit.Type(u"4");
    EXPECT_EQ(M.Text(), u"123");
    M.MaxLength = 0;
    M.SetText(u"xyz");
    EXPECT_EQ(M.Text(), u"x") << "a limit below 1 keeps the first character";
}

TEST_F(QuickMemo, ReadOnlyAndViewOnlyRefuseEditing)
{
    SetClipboardText(u"pasted");
    for (TQuickMemoAccessMode Mode : {qmReadOnly, qmViewOnly}) {
        auto& M = Kit.Place<TQuickMemo>({10, 10, 210, 110}, nullptr);
        M.SetText(u"fixed");
        M.SetAccessMode(Mode);
        // Focus is given by hand, so that the keys reach the memo and their refusal is due to the
        // mode.
        Kit.Focus(M);
        // With the cursor in the middle, both Back and Delete would have a character to remove.
        M.SetCursorPos(2);
        Kit.Press(VK_BACK);
        Kit.Press(VK_DELETE);
        Kit.Type(u"q");
        // In the second round the clipboard holds the "x" copied in the first, so a paste that got
        // through would still show.
        M.PasteFromClipboard();
        EXPECT_EQ(M.Text(), u"fixed") << int(Mode);
        Kit.Chord({VK_SHIFT}, VK_RIGHT);
        EXPECT_EQ(MemoState(M), "fixed @3 [2,3]") << "keys still select";
        // A known text on the clipboard shows whether Cut wrote to it: "x" is the selected
        // character, and "before" means it was left alone.
        SetClipboardText(u"before");
        M.Perform(WM_CUT);
        std::u16string Clip;
        GetClipboardText(Clip);
        EXPECT_EQ(Clip, Mode == qmReadOnly ? u"x" : u"before") << "Cut copies in read-only mode";
        if (Mode == qmViewOnly) {
            EXPECT_FALSE(M.TabStop()) << "a view-only memo is skipped by Tab";
        }
        M.SetVisible(false);
    }
}

// The answer 1 says that the message was taken, not that the text changed: it comes in read-only
// and view-only modes too.
TEST_F(QuickMemo, EditMessagesAnswerInEveryMode)
{
    for (TQuickMemoAccessMode Mode : {qmFull, qmReadOnly, qmViewOnly}) {
        auto& M = Kit.Place<TQuickMemo>({10, 10, 210, 110}, nullptr);
        M.SetAccessMode(Mode);
        for (UINT Msg : {WM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR})
            EXPECT_EQ(M.Perform(Msg), 1) << Msg << " in mode " << int(Mode);
        // WM_APPCOMMAND carries the command in the high word of lParam, hence the shift by 16. A
        // command that is not about editing gets 0.
        for (int32_t Command : {34, 35, 36, 37, 38})
            EXPECT_EQ(M.Perform(WM_APPCOMMAND, 0, LPARAM(Command) << 16), 1) << Command;
        EXPECT_EQ(M.Perform(WM_APPCOMMAND, 0, LPARAM(APPCOMMAND_VOLUME_UP) << 16), 0);
        M.SetVisible(false);
    }
}

TEST_F(QuickMemo, AppCommandsEditTheText)
{
    auto& M = Kit.PlaceMemo(u"hello");
    M.SelFromTo(1, 3);
    M.Perform(WM_APPCOMMAND, 0, LPARAM(APPCOMMAND_CUT) << 16);
    // Cut removes "el" from 1 to 3 and puts it on the clipboard, from where the paste below brings
    // it back.
    EXPECT_EQ(MemoState(M), "hlo @1 [-1,-1]");
    M.Perform(WM_APPCOMMAND, 0, LPARAM(APPCOMMAND_PASTE) << 16);
    EXPECT_EQ(MemoState(M), "hello @3 [-1,-1]");
    M.Perform(WM_APPCOMMAND, 0, LPARAM(APPCOMMAND_UNDO) << 16);
    EXPECT_EQ(M.Text(), u"hlo");
    M.Perform(WM_APPCOMMAND, 0, LPARAM(APPCOMMAND_REDO) << 16);
    EXPECT_EQ(M.Text(), u"hello");
    M.SelFromTo(0, 2);
    M.Perform(WM_CLEAR);
    EXPECT_EQ(M.Text(), u"llo");
    // Pasting from an empty clipboard still deletes the selection.
    SetClipboardText(u"");
    M.SelFromTo(0, 1);
    M.PasteFromClipboard();
    EXPECT_EQ(M.Text(), u"lo");
}

// Exits counts OnExit calls: with qmNoUnfocusOnAccept Return raises the event although the focus
// stays, and with qmNoUnfocus neither happens.
TEST_F(QuickMemo, ReturnAndEscapeAsDialogKeys)
{
    struct TCase {
        TQuickMemoOptions Options;
        uint16_t Key;
        bool KeepsFocus;
        int32_t Exits;
    };
    const TCase Cases[] = {
        {qmSingleLine, VK_RETURN, false, 1},
        {qmSingleLine | qmNoUnfocusOnAccept, VK_RETURN, true, 1},
        {qmSingleLine | qmNoUnfocus, VK_RETURN, true, 0},
        {qmSingleLine, VK_ESCAPE, false, 1},
        {qmSingleLine | qmNoUnfocus, VK_ESCAPE, true, 0},
    };
    for (const TCase& C : Cases) {
        auto& Next = Kit.Place<TQuickEdit>({10, 150, 210, 170}, nullptr);
        Next.SetTabStop(true);
        auto& E = Kit.Place<TQuickEdit>({10, 120, 210, 140}, nullptr);
        E.SetTabStop(true);
        // Next was placed first, so E is moved to the front of the tab order for Next to follow
        // it.
        E.SetTabOrder(0);
        E.SetOptions(C.Options);
        int32_t Exits = 0;
        E.OnExit = [&](TObject&) { ++Exits; };
        Kit.Focus(E);
        Kit.Press(C.Key);
        EXPECT_EQ(E.Focused(), C.KeepsFocus) << C.Options << " key " << C.Key;
        EXPECT_EQ(Exits, C.Exits) << C.Options << " key " << C.Key;
        if (C.Key == VK_RETURN && !C.KeepsFocus) {
            EXPECT_TRUE(Next.Focused()) << "Return moves on as Tab does";
        }
        // The handler refers to Exits, which ends with this turn of the loop while E lives on in
        // the kit. It is removed before hiding E, which can take the focus away.
        E.OnExit = nullptr;
        E.SetVisible(false);
        Next.SetVisible(false);
    }
}

TEST_F(QuickMemo, LoadFromFileEndsEveryLineWithCR)
{
    vntest::TTempFolder Folder;
    // Binary mode keeps \r\n as written. The first three bytes are the UTF-8 byte order mark,
    // which must not appear in the text, and \xC3\xB6 is ö.
    std::ofstream(Folder.Path("a.txt"), std::ios::binary) << "\xEF\xBB\xBFone\r\ntw\xC3\xB6";
    auto& M = Kit.PlaceMemo(u"old");
    M.LoadFromFile(Folder.Path16("a.txt"));
    // The last line has no break in the file and gets one.
    EXPECT_EQ(M.Text(), u"one\rtwö\r");
    // A file that cannot be found empties the memo; the earlier text does not stay.
    M.LoadFromFile(Folder.Path16("missing.txt"));
    EXPECT_EQ(M.Text(), u"");
}

TEST_F(QuickMemo, DisplayTextMasksPasswordsAndMarksDecimals)
{
    auto& P = Kit.PlaceMemo<TQuickEdit>(u"a b\tc");
    P.SetOptions(qmSingleLine | qmPassword);
    // Spaces and tabs stay visible in a password, other characters become asterisks, and a closing
    // line break is added.
    EXPECT_EQ(P.GetDisplayText(true), u"* *\t*\r");
    auto& N = Kit.PlaceMemo<TQuickEdit>(u"12.50");
    N.SetOptions(qmSingleLine | qmNumerical);
    // The mark stands before the decimal point, so the drawn text is one character longer than the
    // one used for layout.
    EXPECT_EQ(N.GetDisplayText(true), u"12\uE5A0.50\r");
    EXPECT_EQ(N.GetDisplayText(false), u"12.50\r") << "layout sees the plain text";
    N.SetText(u"1.2.3");
    EXPECT_EQ(N.GetDisplayText(true), u"1.2.3\r") << "no number, no mark";
}
