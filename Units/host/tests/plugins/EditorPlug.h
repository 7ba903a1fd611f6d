#pragma once
// The Editor test plugin's own dispatcher IDs and records: a test sets the editor it makes and
// what it answers, reads the calls it recorded, and can destroy its editor window behind the
// host's back.
#include "CallLog.h"

#include <cstdint>

struct TEditorPlugSetup {
    int32_t Width = 300, Height = 200;  // the editor window's size when it is made
    bool AnswerLimits = false;          // ID 5 writes the limits and the step below
    int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    int32_t StepX = 1, StepY = 1;
    intptr_t BackColor = 0;   // the answer to ID 33
    intptr_t KeyAnswer = 0;   // the editor window's answer to the key notifications
    intptr_t CommandAnswer = 0;  // the answer to ID 23
};

constexpr intptr_t EditorPlugSetupID = 1100;    // Value: TEditorPlugSetup*
constexpr intptr_t EditorPlugCallLogID = 1101;  // the result: the plugin's TCallLog*
constexpr intptr_t EditorPlugDestroyID = 1102;  // the editor window goes, its handle stays
// In the log: Slot is the dispatcher ID (or the key notification's message), Args its Index
// and Value (for ID 18 the file name's length).

// The pattern it paints: 8-pixel squares of two colours (COLORREF), the top left one the first.
constexpr uint32_t EditorPatternA = 0x0030C0F0;
constexpr uint32_t EditorPatternB = 0x00602010;
constexpr int32_t EditorPatternCell = 8;
