#pragma once
// Memos on the controls' kit with a font of fixed cells: every character 10 pixels wide, lines
// 16 pixels apart, so that cursor and hit positions can be read off the text. Keys with
// modifiers held, fed through the program's key chain, and the state a step leaves behind.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

constexpr float MemoCellW = 10;
constexpr float MemoLineH = 16;

class TMemoKit : public TControlKit {
public:
    TMemoKit()
    {
        RecordedFont().WidthPerChar = MemoCellW;
        RecordedFont().Metrics.AdvanceY = MemoLineH;
        RecordedFont().Metrics.Height = int32_t(MemoLineH);
    }
    // 200 x 100 at (10, 10) of the host, focused.
    template <class T = TQuickMemo> T& PlaceMemo(const std::u16string& Text = u"", TRect Bounds = {10, 10, 210, 110})
    {
        T& M = Place<T>(Bounds, nullptr);
        M.SetText(Text);
        Focus(M);
        return M;
    }
    // Keys through the program's own loop, so that dialog keys reach the form.
    void Key(uint16_t VirtualKey, bool Down) { LoopKey(VirtualKey, Down); }
    void Press(uint16_t VirtualKey)
    {
        Key(VirtualKey, true);
        Key(VirtualKey, false);
    }
    // The key pressed with the modifiers held down around it.
    void Chord(std::initializer_list<uint16_t> Modifiers, uint16_t VirtualKey) { LoopChord(Modifiers, VirtualKey); }
};

// Text, cursor and selection in one line for failure messages and comparisons.
inline std::string MemoState(const TQuickCustomMemo& M)
{
    std::string S;
    for (char16_t C : M.Text())
        S += C == u'\r' ? std::string("|") : C < 0x80 ? std::string(1, char(C)) : std::string("?");
    return S + " @" + std::to_string(M.CursorPos()) + " [" + std::to_string(M.SelStart()) + "," +
           std::to_string(M.SelEnd()) + "]";
}
