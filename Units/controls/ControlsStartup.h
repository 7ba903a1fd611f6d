#pragma once
// The controls' start and end: the framework's forms get the real controls through the control
// factory (the dialog base's caption buttons), the skin's check glyphs the real mark. Start-up
// calls it after the GUI units, tests with their kit.
void InitQuickControls();
// Takes the makers out again; controls already made stay.
void DoneQuickControls();
