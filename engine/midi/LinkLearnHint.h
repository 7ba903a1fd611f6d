#pragma once
// What a link window shows in the hint bar while it learns a control: the incoming value as a
// gauge for a knob, the step of an endless knob, or a switch.
#include <string>

struct TMIDIProcessParams;

std::u16string LinkLearnHintText(const TMIDIProcessParams& Params);
