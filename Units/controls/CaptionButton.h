#pragma once
// A button of a window's own caption bar (close, maximise, roll up, the window's menu, view
// toggles): a push button on the bar with its glyph and hint.
#include <string>

class TComponent;
class TQuickBtn;
class TWinControl;

TQuickBtn* MakeCaptionButton(TComponent* Owner, TWinControl& Caption, const std::u16string& Name,
                             const std::u16string& Glyph, const std::u16string& Hint);
