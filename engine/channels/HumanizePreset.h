#pragma once
// Humanize presets (".BPR"): text that fills a channel's step-parameter rows of a pattern.
// "FXID=<row>" picks a row ("Vol" or a note-property name; any other name the on/off row) and
// restarts at step 0; each "Val=<n>" sets the next step. Lines starting with "'" are comments.
#include <cstdint>
#include <string>
#include <string_view>

class TStepLines;

void ApplyHumanizePreset(std::u16string_view Text, TStepLines& Lines, int32_t PatNum);
// False when the file cannot be read; the rows are then unchanged.
bool LoadHumanizePreset(const std::u16string& FileName, TStepLines& Lines, int32_t PatNum);
