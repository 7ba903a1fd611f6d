#pragma once
// Until the message-box window is there, and in runs without a display, boxes are recorded
// and answered from a script: by default with the first button's result, or as closed when
// the box has none.
#include <vector>

#include "Units/gui/MsgBoxes.h"

struct TMsgBoxAnswer {
    int32_t Result;
    bool DontShowAgain = false;
};

// Answers for the next boxes, oldest first.
void ScriptMsgBoxAnswers(std::vector<TMsgBoxAnswer> Answers);
// The boxes shown so far, oldest first; taking them empties the record.
std::vector<TMsgBoxContent> TakePresentedMsgBoxes();

int32_t RecordMsgBox(TMsgBoxContent& Box);
