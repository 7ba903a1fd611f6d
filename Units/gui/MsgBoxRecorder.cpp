/*
 * Answers message boxes without a window: each box takes the oldest scripted answer or a default,
 * and is kept until the record is taken.
 */
#include "Units/gui/MsgBoxRecorder.h"

#include <deque>
#include <utility>

namespace {

std::deque<TMsgBoxAnswer> ScriptedAnswers;
std::vector<TMsgBoxContent> Presented;

} // namespace

void ScriptMsgBoxAnswers(std::vector<TMsgBoxAnswer> Answers)
{
    // Replaces answers left over from an earlier script.
    ScriptedAnswers.assign(Answers.begin(), Answers.end());
}

std::vector<TMsgBoxContent> TakePresentedMsgBoxes() { return std::exchange(Presented, {}); }

int32_t RecordMsgBox(TMsgBoxContent& Box)
{
    TMsgBoxAnswer Answer{Box.Buttons.empty() ? IDCANCEL : Box.Buttons.front().Result};
    if (!ScriptedAnswers.empty()) {
        Answer = ScriptedAnswers.front();
        ScriptedAnswers.pop_front();
    }
    // A scripted tick counts only if the box offers the checkbox. It is set before the box is
    // copied, so the record shows it too.
    Box.DontShowAgainChecked = Answer.DontShowAgain && Box.DontShowAgainVisible;
    Presented.push_back(Box);
    return Answer.Result;
}
