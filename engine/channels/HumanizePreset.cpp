/*
 * Walks the preset text line by line, holding a row and a step: a row line chooses the row and
 * rewinds the step, a value line writes there and advances. The loader decodes the bytes as UTF-8
 * and hands them over only after reading them all.
 */
#include "engine/channels/HumanizePreset.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Units/base/AllTools_Text.h"
#include "engine/channels/StepLines.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t UnknownRow = spDot;

int32_t HumanizeRow(std::u16string_view Name)
{
    if (SameText(Name, u"Vol"))
        return spVelocity;
    const auto& Params = StepParams();
    for (int32_t Row = 0; Row < spDot; ++Row)
        if (SameText(Name, Params[size_t(Row)].Name))
            return Row;
    return UnknownRow;
}

} // namespace

void ApplyHumanizePreset(std::u16string_view Text, TStepLines& Lines, int32_t PatNum)
{
    Lines.AllocPat(PatNum);
    int32_t Row = -1, Step = 0;  // values before the first row name have nowhere to go
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find(u'\n', Start);
        if (End == std::u16string_view::npos)
            End = Text.size();
        std::u16string_view Line = Text.substr(Start, End - Start);
        // After a last line without a newline this lands beyond the text, which ends the loop.
        Start = End + 1;
        const size_t Eq = Line.find(u'=');
        if (Line.empty() || Line[0] == u'\'' || Eq == std::u16string_view::npos)
            continue;
        // Trim drops control characters too, so the carriage return of a CRLF line does not spoil
        // the match.
        const std::u16string Key = Trim(Line.substr(0, Eq)), Value = Trim(Line.substr(Eq + 1));
        if (SameText(Key, u"FXID")) {
            Row = HumanizeRow(Value);
            Step = 0;
        } else if (SameText(Key, u"Val") && Row >= 0 && Step < StepLineSteps) {
            // Text that is no number becomes the row's default, and a number above MaxVal is cut
            // to it. Values past the last step are dropped until the next row line.
            const TFXInfo& Info = StepParams()[size_t(Row)];
            // A negative value would wrap in the step's byte.
            const int32_t V = std::clamp(StrToIntDef(Value, Info.DefaultVal), 0, Info.MaxVal);
            Lines.SetFX(PatNum, Step, Row, uint8_t(V));
            ++Step;
        }
    }
}

bool LoadHumanizePreset(const std::u16string& FileName, TStepLines& Lines, int32_t PatNum)
{
    std::ifstream F;
    if (!OpenTextFile(F, FileName))
        return false;
    const std::string Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
    if (F.bad())
        return false;
    ApplyHumanizePreset(Utf8ToUtf16(Bytes), Lines, PatNum);
    return true;
}
